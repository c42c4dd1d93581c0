/*
 * Runs one compose without the editor, from song settings and a seed, and turns the result into
 * what the editor would produce: project file text, a MIDI file and its name, a host state chunk
 * and a plain-text report. composeCheck sanitizes the settings and composes with a fresh novelty
 * memory. It then copies the plan's key, scale and progression back into the settings before
 * building the project, so every later output uses the composed key. embeddedPool parses the
 * built-in pool once, and settingsFromJsonText reads settings from JSON text with a readable
 * error.
 */
#include "tools/composecheck/ComposeCheck.h"

#include "persistence/forms/JsonRules.h"
#include "persistence/forms/ProjectJson.h"
#include "persistence/forms/SongSettingsJson.h"
#include "persistence/json/JsonReader.h"
#include "persistence/state/StateChunk.h"
#include "plugin/MusicalTime.h"
#include "plugin/NoveltyMemory.h"
#include "theory/ChordNames.h"
#include "theory/Scales.h"
#include "theory/pool/EmbeddedPool.h"
#include "theory/pool/PoolLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace qv::tools {

namespace {

std::string format(const char* fmt, double a)
{
    // snprintf truncates any text longer than the 64-byte buffer instead of overflowing it.
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

std::string reportText(const ComposeCheckOutput& out)
{
    const engine::ComposeResult& r = out.result;
    const SongSettings& s = out.settings;
    std::string text;
    text += "loop " + theory::noteName(s.key, false) + " " + std::string(theory::kScales[s.scale].name) + ", " +
            std::to_string(s.numerator) + "/" + std::to_string(s.denominator) + ", " + std::to_string(s.loopBars) +
            " bars, " + format("%.2f", s.tempo) + " bpm\n";
    text += "notes";
    for (size_t layer = 0; layer < kNumLayers; ++layer)
        text += " " + std::string(io::kLayerKeys[layer]) + " " + std::to_string(r.layers.clips[layer].noteCount());
    text += "\ncritic failed " + std::to_string(r.report.failed) + " score " + format("%.4f", r.report.score) + "\n";
    // Each critic rule gets one line, marked n/a when the rule does not apply, otherwise ok or
    // FAIL, followed by its value, target and count.
    for (int rule = 0; rule < engine::kCriticRuleCount; ++rule) {
        const engine::CheckResult& check = r.report.checks[static_cast<size_t>(rule)];
        text += "  " + std::string(check.applicable ? (check.ok ? "ok  " : "FAIL") : "n/a ") + " " +
                std::string(engine::kCriticChecks[static_cast<size_t>(rule)].name) + " (value " +
                format("%.3f", check.value) + ", target " + format("%.3f", check.target) + ", count " +
                std::to_string(check.count) + ")\n";
    }
    text += "score total " + format("%.2f", r.score.total) + "\n";
    text += "novelty " + std::string(r.novel ? "novel" : "repeat") + " similarity " + format("%.4f", r.similarity) +
            " chosen " + std::to_string(r.chosenIndex) + " of " + std::to_string(r.candidateCount) + "\n";
    text += "midi " + out.midiName + "\n";
    return text;
}

} // namespace

const pool::PoolIndex* embeddedPool()
{
    // The static local is built once, on the first call; if parsing fails it stays null, and every
    // later call returns null without parsing again.
    static const std::unique_ptr<pool::PoolIndex> index = []() -> std::unique_ptr<pool::PoolIndex> {
        const pool::EmbeddedBlock block = pool::embeddedPoolData();
        pool::ParseResult parsed = engine::PoolLoader::parseWithScanIndex(block.data, block.size, {});
        if (parsed.first != pool::ReadStatus::Ok)
            return nullptr;
        return std::move(parsed.second);
    }();
    return index.get();
}

bool settingsFromJsonText(std::string_view text, SongSettings& settings, std::string& error)
{
    const json::ParseResult parsed = json::parse(text);
    if (!parsed.ok) {
        // The parser's message is joined with the byte offset where parsing stopped.
        error = parsed.error + " at byte " + std::to_string(parsed.offset);
        return false;
    }
    // The text was valid JSON but did not convert into settings.
    if (!io::songSettingsFromJson(parsed.value, settings)) {
        error = "not a settings object";
        return false;
    }
    return true;
}

ComposeCheckOutput composeCheck(const ComposeCheckInput& input)
{
    ComposeCheckOutput out;
    const SongSettings sanitized = sanitizeSongSettings(input.settings);

    engine::ComposeRequest request;
    request.seed = input.seed;
    request.pool = input.pool;
    request.keepKey = sanitized.keyScaleLock; // Compose keeps key and scale under the lock
    // Each call starts from an empty memory, so novelty is judged only against this compose; the
    // memory as the compose leaves it is stored in the state chunk.
    engine::NoveltyMemory memory;
    out.result = engine::composeLoop(sanitized, request, &memory);

    // The project takes the loop's key, scale and progression, as the editor
    // stores them after a Compose.
    out.settings = sanitized;
    out.settings.key = out.result.plan.keyRoot;
    out.settings.scale = out.result.plan.scale;
    out.settings.progression = out.result.plan.chords;
    // The settings are sanitized again because the plan's values have just replaced three fields.
    out.settings = sanitizeSongSettings(out.settings);

    out.project.name = input.name;
    out.project.settings = out.settings;
    // Only layers with notes are copied; the other layers keep the project's default clips.
    for (size_t layer = 0; layer < kNumLayers; ++layer)
        if (out.result.layers.clips[layer].noteCount() > 0)
            out.project.clips[layer] = out.result.layers.clips[layer];
    out.projectText = io::projectFileText(out.project);

    // The MIDI file and its name are built from the updated settings, so they use the composed
    // key.
    out.midi = loopMidiFile(out.result.layers.clips, out.settings);
    out.midiName = loopMidiFileName(out.result.layers.clips, out.settings);

    io::HostState state;
    state.project = out.project;
    state.noveltyMemory = memory;
    out.stateChunk = io::stateChunkText(state);

    out.report = reportText(out);
    return out;
}

} // namespace qv::tools
