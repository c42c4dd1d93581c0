#include "persistence/forms/ProjectJson.h"

#include "persistence/forms/ClipJson.h"
#include "persistence/forms/JsonRules.h"
#include "persistence/forms/LayerParamsJson.h"
#include "persistence/forms/SongSettingsJson.h"
#include "persistence/json/JsonReader.h"
#include "persistence/json/JsonWriter.h"
#include "plugin/Utf8Text.h"

#include <utility>

namespace qv::io {

namespace {

constexpr std::string_view kProjectFormat = "Quorvandel";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// Project files are pretty-printed with this many spaces per level.
constexpr int kProjectFileIndent = 2;

// A name read from a document as valid UTF-8 of at most kMaxProjectNameBytes:
// every ill-formed part becomes U+FFFD, so the name is written back as text
// that strict JSON readers take. Cut before the repair too, so a huge name
// costs nothing.
std::string projectNameFrom(std::string_view text)
{
    const std::string valid = validUtf8(utf8Prefix(text, kMaxProjectNameBytes));
    return std::string(utf8Prefix(valid, kMaxProjectNameBytes));
}

} // namespace

json::Value projectToJson(const Project& project)
{
    json::Value o = json::Value::object();
    o.set("format", kProjectFormat);
    o.set("schema", 1);
    o.set("name", utf8Prefix(project.name, kMaxProjectNameBytes));
    o.set("state", songSettingsToJson(project.settings));
    o.set("layerParams", layerParamsToJson(project.layerParams));
    json::Value clips = json::Value::object();
    for (size_t layer = 0; layer < kLayerKeys.size(); ++layer)
        if (const OptionalClip& clip = project.clips[layer])
            clips.set(kLayerKeys[layer], clipToJson(*clip));
    o.set("clips", std::move(clips));
    return o;
}

bool projectFromJson(const json::Value& value, Project& project)
{
    if (value.kind != json::Kind::Object || json::emptyString(value.get("format")) != kProjectFormat)
        return false;
    Project p;
    p.name = projectNameFrom(json::emptyString(value.get("name")));
    songSettingsFromJson(value.get("state"), p.settings);
    layerParamsFromJson(value.get("layerParams"), p.layerParams);
    const json::Value& clips = value.get("clips");
    for (size_t layer = 0; layer < kLayerKeys.size(); ++layer) {
        Clip clip;
        if (clipFromJson(clips.get(kLayerKeys[layer]), clip))
            p.clips[layer] = std::move(clip);
    }
    project = std::move(p);
    return true;
}

std::string projectFileText(const Project& project)
{
    const std::string text = json::write(projectToJson(project), kProjectFileIndent);
    // Line feeds inside strings are written escaped, so every one here ends a line.
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

ProjectOpenResult projectFromFileText(std::string_view text, Project& project)
{
    ProjectOpenResult result;
    if (text.size() > static_cast<uint64_t>(kMaxProjectFileBytes))
        return result;
    const size_t bom = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    json::Parser skipper(text.data() + bom, text.size() - bom);
    skipper.skipWhitespace();
    const size_t start = bom + skipper.position;
    result.offset = start;
    if (start >= text.size() || text[start] != '{')
        return result;

    json::ParseResult parsed = json::parse(text.substr(start), kMaxDocumentTreeBytes);
    result.offset = start + parsed.offset;
    if (!parsed.ok) {
        result.status = ProjectOpenStatus::NotJson;
        result.error = std::move(parsed.error);
        return result;
    }
    Project opened;
    if (projectFromJson(parsed.value, opened)) {
        project = std::move(opened);
        result.status = ProjectOpenStatus::Opened;
    }
    return result;
}

} // namespace qv::io
