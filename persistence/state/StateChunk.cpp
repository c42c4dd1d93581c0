/*
 * Converts the plugin's host state to a JSON chunk and back. stateToJson builds one object with
 * the project, mix routing, pitch-bend settings, tempo, flags, novelty memory and part settings,
 * and stateChunkText writes it as text. readStateChunk caps the size, cuts the text at the first
 * zero byte and parses it. stateFromJson then requires the expected format and reads each member
 * with its own fallback, truncating and clamping integers into the fixed ranges below. The 64-bit
 * fingerprint fields travel as 16-digit hex strings through hexValue and hexBits. The novelty ring
 * is written oldest first and restored from its newest valid entries.
 */
#include "persistence/state/StateChunk.h"

#include "persistence/forms/JsonRules.h"
#include "persistence/forms/ProjectJson.h"
#include "persistence/json/JsonReader.h"
#include "persistence/json/JsonWriter.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

namespace qv::io {

namespace {

constexpr int kStateSchema = 1;
constexpr int kTempoSchema = 1;
// 16 digits of 4 bits each hold exactly 64 bits.
constexpr size_t kMaxHexDigits = 16;

// The index of each name is its PluginRole code: roleFromName casts the position in this list, so
// the order must match the enum.
constexpr std::string_view kRoleNames[] = {"Hub", "Chords", "Bass", "Arp", "Melody"};

// Ranges of the chunk's integer settings.
constexpr gen::IntRange kChannelRange{1, 16};
constexpr gen::IntRange kMpeMembersRange{1, 15};
constexpr gen::IntRange kOctaveRange{-3, 3};
constexpr gen::IntRange kVelocityPctRange{10, 200};
// Ranges of the fingerprint's integer fields.
constexpr gen::IntRange kContourLengthRange{0, 32};
// -1 is allowed here because fingerprintFromJson uses it as the fallback progression.
constexpr gen::IntRange kProgressionRange{-1, 100000};
constexpr gen::IntRange kArchetypeRange{0, 6};
constexpr gen::IntRange kKeptMaskRange{0, 15};

// A number truncated towards zero and clamped to the range; the fallback for
// any other kind.
int32_t truncatedNumber(const json::Value& member, int32_t fallback, gen::IntRange range)
{
    const double v = member.asDouble(std::nan(""));
    if (std::isnan(v))
        return fallback;
    // Truncation comes before clamping: 3.9 gives 3, and -0.5 gives 0. An octave of 7.2 becomes 7
    // and is then clamped to 3, and +infinity clamps to the range's top.
    return static_cast<int32_t>(std::clamp(std::trunc(v), double(range.lo), double(range.hi)));
}

json::Value hexValue(uint64_t bits)
{
    constexpr char kDigits[] = "0123456789abcdef";
    // Digits are filled from the right, 4 bits at a time, so the text is always 16 digits with
    // leading zeros: 0x1F gives "000000000000001f".
    std::string text(kMaxHexDigits, '0');
    for (size_t i = kMaxHexDigits; i-- > 0; bits >>= 4)
        text[i] = kDigits[bits & 0xF];
    return json::Value(std::move(text));
}

// A String of 1 to 16 hexadecimal digits of either case, as its value.
std::optional<uint64_t> hexBits(const json::Value& value)
{
    // More than 16 digits is refused, so the shifts below never push bits out of the 64-bit value.
    if (value.kind != json::Kind::String || value.text.empty() || value.text.size() > kMaxHexDigits)
        return std::nullopt;
    uint64_t bits = 0;
    for (const char c : value.text) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // Each digit shifts the earlier ones up by 4 bits: "A1" gives 10 << 4 | 1 = 161.
        bits = bits << 4 | static_cast<uint64_t>(digit);
    }
    return bits;
}

ui::RoutingState routingFromJson(const json::Value& mix)
{
    ui::RoutingState routing; // channels 3, 1, 2, 4, no mute, no solo
    const json::Value& channels = mix.get("channels");
    const json::Value& mute = mix.get("mute");
    const json::Value& solo = mix.get("solo");
    // A missing member, a non-array or an array too short yields the null value. That layer then
    // keeps its default channel and false mute and solo.
    auto element = [](const json::Value& array, size_t i) -> const json::Value& {
        return array.kind == json::Kind::Array && i < array.items.size() ? array.items[i] : json::nullValue();
    };
    for (size_t layer = 0; layer < kNumLayers; ++layer) {
        routing.channel[layer] = truncatedNumber(element(channels, layer), routing.channel[layer], kChannelRange);
        routing.mute[layer] = readFlag(element(mute, layer), false);
        routing.solo[layer] = readFlag(element(solo, layer), false);
    }
    return routing;
}

json::Value routingToJson(const ui::RoutingState& routing)
{
    json::Value mix = json::Value::object();
    // Each array is written in layer order, the same indices routingFromJson reads back.
    mix.set("channels", arrayValue(routing.channel, [](int32_t channel) { return channel; }));
    mix.set("mute", arrayValue(routing.mute, [](bool on) { return on; }));
    mix.set("solo", arrayValue(routing.solo, [](bool on) { return on; }));
    return mix;
}

} // namespace

json::Value tempoToJson(bool syncToHost, double globalBpm)
{
    json::Value tempo = json::Value::object();
    tempo.set("schema", kTempoSchema);
    tempo.set("syncToHost", syncToHost);
    // The tempo is clamped on writing as well as on reading, so a written chunk always holds a
    // tempo the reader keeps unchanged.
    tempo.set("globalBpm", clampTempo(globalBpm));
    return tempo;
}

json::Value fingerprintToJson(const engine::NoveltyFingerprint& fingerprint)
{
    json::Value entry = json::Value::object();
    entry.set("on", arrayValue(fingerprint.onsets, hexValue));
    entry.set("c", hexValue(fingerprint.contour));
    entry.set("cl", fingerprint.contourLength);
    entry.set("p", fingerprint.progression);
    entry.set("f", fingerprint.archetype);
    entry.set("ah", hexValue(fingerprint.anchorHash));
    entry.set("ar", hexValue(fingerprint.anchorRelations));
    entry.set("sk", fingerprint.keptMask);
    return entry;
}

std::optional<engine::NoveltyFingerprint> fingerprintFromJson(const json::Value& value)
{
    // "on" and "c" are required: without them the whole entry is dropped. The other fields fall
    // back: "ah" and "ar" to 0 and "p" to -1.
    const json::Value& onsets = value.get("on");
    if (onsets.kind != json::Kind::Array || onsets.items.size() != kNumLayers)
        return std::nullopt;
    engine::NoveltyFingerprint f;
    for (size_t layer = 0; layer < kNumLayers; ++layer) {
        const auto bits = hexBits(onsets.items[layer]);
        if (!bits)
            return std::nullopt;
        f.onsets[layer] = *bits;
    }
    const auto contour = hexBits(value.get("c"));
    if (!contour)
        return std::nullopt;
    f.contour = *contour;
    f.contourLength = readInt(value.get("cl"), 0, kContourLengthRange);
    f.progression = readInt(value.get("p"), -1, kProgressionRange);
    f.archetype = readInt(value.get("f"), 0, kArchetypeRange);
    f.anchorHash = hexBits(value.get("ah")).value_or(0);
    f.anchorRelations = hexBits(value.get("ar")).value_or(0);
    f.keptMask = readInt(value.get("sk"), 0, kKeptMaskRange);
    return f;
}

json::Value noveltyMemoryToJson(const engine::NoveltyMemory& memory)
{
    // The ring's oldest entry sits at the write index.
    const auto& entries = memory.entries();
    // The rotation starts at the write index: with 4 entries and write index 2, the order is 2, 3,
    // 0, 1. With no entries the loop never runs, so the modulo never divides by zero.
    const size_t count = entries.size();
    json::Value list = json::Value::array();
    list.items.reserve(count);
    for (size_t i = 0; i < count; ++i)
        list.push(fingerprintToJson(entries[(static_cast<size_t>(memory.writeIndex()) + i) % count]));
    json::Value object = json::Value::object();
    object.set("novelty", std::move(list));
    return object;
}

engine::NoveltyMemory noveltyMemoryFromJson(const json::Value& value)
{
    const json::Value& list = value.get("novelty");
    // Anything but an array restores an empty memory.
    if (list.kind != json::Kind::Array)
        return {};
    // Pushing every valid entry in order keeps the newest kCapacity of them:
    // find those from the end and restore them oldest first.
    constexpr size_t kCapacity = engine::NoveltyMemory::kCapacity;
    std::vector<engine::NoveltyFingerprint> newest;
    newest.reserve(std::min(list.items.size(), kCapacity));
    // Invalid entries are skipped and do not count toward the capacity. With a capacity of 3 and
    // five entries whose last is invalid, entries 3, 2 and 1 are taken, then reversed to 1, 2, 3.
    for (size_t i = list.items.size(); i-- > 0 && newest.size() < kCapacity;)
        if (auto fingerprint = fingerprintFromJson(list.items[i]))
            newest.push_back(*fingerprint);
    std::reverse(newest.begin(), newest.end());
    return engine::NoveltyMemory::restore(newest);
}

PluginRole roleFromName(std::string_view text)
{
    // Folding is ASCII-only and lengths must match, so "chords" finds Chords, while an unknown or
    // empty name falls to Hub.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t code = 0; code < std::size(kRoleNames); ++code) {
        const std::string_view name = kRoleNames[code];
        if (name.size() == text.size()
            && std::equal(name.begin(), name.end(), text.begin(),
                          [&](char a, char b) { return lower(a) == lower(b); }))
            return static_cast<PluginRole>(code);
    }
    return PluginRole::Hub;
}

json::Value stateToJson(const HostState& state)
{
    json::Value root = json::Value::object();
    root.set("format", kStateFormat);
    root.set("schema", kStateSchema);
    root.set("project", projectToJson(state.project));
    root.set("mix", routingToJson(state.routing));

    json::Value bend = json::Value::object();
    bend.set("mpe", state.bend.mpe);
    bend.set("mpeMembers", state.bend.mpeMembers);
    bend.set("bassRange", state.bend.bassRange);
    bend.set("otherRange", state.bend.otherRange);
    root.set("bend", std::move(bend));

    root.set("tempo", tempoToJson(state.syncToHost, state.globalBpm));
    root.set("sendMmc", state.sendMmc);
    root.set("auditionToMidi", state.auditionToMidi);
    root.set("liveFollow", state.liveFollow);
    root.set("noveltyMemory", noveltyMemoryToJson(state.noveltyMemory));

    json::Value part = json::Value::object();
    part.set("role", pluginRoleName(state.role));
    part.set("group", std::string_view(state.group));
    part.set("mute", state.part.mute);
    part.set("octave", state.part.octave);
    part.set("velocityPct", state.part.velocityPct);
    part.set("hubOutputAll", state.hubOutputAll);
    root.set("part", std::move(part));
    return root;
}

std::string stateChunkText(const HostState& state)
{
    return json::write(stateToJson(state), -1);
}

std::optional<HostState> stateFromJson(const json::Value& root, bool insideHost)
{
    // A root that is not an object, or whose format differs, gives no state at all rather than a
    // partial one.
    if (root.kind != json::Kind::Object || json::emptyString(root.get("format")) != kStateFormat)
        return std::nullopt;
    HostState s;
    // A project document of another format leaves the default project.
    projectFromJson(root.get("project"), s.project);
    s.routing = routingFromJson(root.get("mix"));

    const json::Value& bend = root.get("bend");
    s.bend.mpe = readFlag(bend.get("mpe"), false);
    // Absent or non-numeric member counts fall back to 15, and any value is held to 1..15.
    s.bend.mpeMembers = truncatedNumber(bend.get("mpeMembers"), 15, kMpeMembersRange);
    // The bend ranges are taken as stored numbers, without a range clamp in this function.
    s.bend.bassRange = bend.getNumber("bassRange", 12.0);
    s.bend.otherRange = bend.getNumber("otherRange", 2.0);

    // Without a tempo object, sync follows whether the chunk is read inside a host, and the tempo
    // is 120.
    if (const json::Value& tempo = root.get("tempo"); tempo.kind == json::Kind::Object) {
        s.syncToHost = readFlag(tempo.get("syncToHost"), true);
        s.globalBpm = clampTempo(tempo.getNumber("globalBpm", 120.0));
    } else {
        s.syncToHost = insideHost;
        s.globalBpm = 120.0;
    }

    s.sendMmc = readFlag(root.get("sendMmc"), false);
    s.auditionToMidi = readFlag(root.get("auditionToMidi"), true);
    s.liveFollow = readFlag(root.get("liveFollow"), false);
    s.noveltyMemory = noveltyMemoryFromJson(root.get("noveltyMemory"));

    const json::Value& part = root.get("part");
    s.part.mute = readFlag(part.get("mute"), false);
    s.part.octave = truncatedNumber(part.get("octave"), 0, kOctaveRange);
    s.part.velocityPct = truncatedNumber(part.get("velocityPct"), 100, kVelocityPctRange);
    s.hubOutputAll = readFlag(part.get("hubOutputAll"), true);
    s.group = json::emptyString(part.get("group"));
    // The role is read by name, so an unrecognised role text restores as Hub.
    s.role = roleFromName(json::emptyString(part.get("role")));
    return s;
}

std::optional<HostState> readStateChunk(std::string_view bytes, bool insideHost)
{
    // Refused before the zero byte is looked for: a huge chunk costs nothing.
    if (bytes.size() > kMaxStateChunkBytes)
        return std::nullopt;
    // Only the text before the first zero byte is parsed: "{...}\0xyz" parses as "{...}".
    if (const size_t zero = bytes.find('\0'); zero != std::string_view::npos)
        bytes = bytes.substr(0, zero);
    // The parse is bounded by kMaxDocumentTreeBytes as well as by the chunk-size check above.
    const json::ParseResult parsed = json::parse(bytes, kMaxDocumentTreeBytes);
    if (!parsed.ok)
        return std::nullopt;
    return stateFromJson(parsed.value, insideHost);
}

} // namespace qv::io
