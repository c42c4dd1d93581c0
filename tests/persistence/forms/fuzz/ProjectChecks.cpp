/*
 * Implements the shared fuzz checks, each of which aborts through QV_FUZZ_REQUIRE. The settings
 * and layer parameters must equal their sanitised forms, and each present clip must equal its
 * normalised copy and stay within the clip bounds. The project is then written as compact text,
 * parsed and read into a fresh Project, which must give the same text, equal settings and equal
 * clip data layer by layer. projectText supplies that compact text both here and to the fuzz
 * targets.
 */
#include "tests/persistence/forms/fuzz/ProjectChecks.h"

#include "persistence/forms/LayerParamsJson.h"
#include "persistence/forms/ProjectJson.h"
#include "persistence/json/JsonReader.h"
#include "persistence/json/JsonWriter.h"
#include "plugin/MusicalTime.h"

#include <cmath>

namespace qv::fuzz {

namespace {

// Bounds of the clip form: times and lengths in beats, events per list.
constexpr double kMaxBeats = 1'000'000.0;
// The most notes, bends or CCs allowed in any one list of a clip.
constexpr size_t kMaxEvents = 200'000;

bool timeInRange(double t)
{
    return std::isfinite(t) && t >= 0.0 && t <= kMaxBeats;
}

bool lengthInRange(double len)
{
    // Lengths below kMinNoteBeats fail, as do NaN and infinity.
    return std::isfinite(len) && len >= kMinNoteBeats && len <= kMaxBeats;
}

void checkClip(const ClipData& clip)
{
    // Normalising a copy and comparing shows the clip was already normalised without changing it.
    ClipData normalised = clip;
    normalised.normalize();
    QV_FUZZ_REQUIRE(normalised == clip);
    QV_FUZZ_REQUIRE(lengthInRange(clip.length));
    QV_FUZZ_REQUIRE(clip.notes.size() <= kMaxEvents && clip.bends.size() <= kMaxEvents
                    && clip.ccs.size() <= kMaxEvents);
    for (const NoteEvent& n : clip.notes)
        QV_FUZZ_REQUIRE(timeInRange(n.start) && lengthInRange(n.length));
    for (const BendPoint& b : clip.bends)
        QV_FUZZ_REQUIRE(timeInRange(b.time));
    for (const CcPoint& c : clip.ccs)
        QV_FUZZ_REQUIRE(timeInRange(c.time));
}

std::string paramsText(const builder::LayerParams& params)
{
    return json::write(io::layerParamsToJson(params), -1);
}

} // namespace

std::string projectText(const Project& project)
{
    return json::write(io::projectToJson(project), -1);
}

void checkRestoredProject(const Project& project)
{
    QV_FUZZ_REQUIRE(project.name.size() <= io::kMaxProjectNameBytes);
    QV_FUZZ_REQUIRE(sanitizeSongSettings(project.settings) == project.settings);
    // Layer parameters are compared through their written compact text rather than with ==.
    QV_FUZZ_REQUIRE(paramsText(project.layerParams.sanitized()) == paramsText(project.layerParams));
    for (const OptionalClip& clip : project.clips)
        if (clip)
            checkClip(clip->data());

    // What was restored survives saving and restoring unchanged.
    const std::string text = projectText(project);
    const json::ParseResult parsed = json::parse(text);
    QV_FUZZ_REQUIRE(parsed.ok);
    Project back;
    // Reads into a default Project, so nothing carries over from the project being checked.
    QV_FUZZ_REQUIRE(io::projectFromJson(parsed.value, back));
    QV_FUZZ_REQUIRE(projectText(back) == text);
    // Beyond equal text, the settings and each layer's clip presence and data must compare equal
    // directly.
    QV_FUZZ_REQUIRE(back.settings == project.settings);
    for (size_t layer = 0; layer < kNumLayers; ++layer) {
        QV_FUZZ_REQUIRE(back.clips[layer].has_value() == project.clips[layer].has_value());
        if (project.clips[layer])
            QV_FUZZ_REQUIRE(back.clips[layer]->data() == project.clips[layer]->data());
    }
}

} // namespace qv::fuzz
