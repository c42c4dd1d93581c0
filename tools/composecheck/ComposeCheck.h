#pragma once
// One composed loop from end to end, for test tooling: song settings and a
// seed go through composeLoop with the pattern pool ready, and the chosen
// loop comes back with its critic report, loop score and novelty result, as
// a ".qvproj" project text, as the bytes of a Standard MIDI File with its
// file name, and as a host state chunk holding the project.

#include "compose/ComposeLoop.h"
#include "plugin/Project.h"
#include "tools/composecheck/ComposeCheckMidi.h"
#include "plugin/SongSettings.h"
#include "theory/pool/PoolFormat.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::tools {

struct ComposeCheckInput {
    SongSettings settings;   // sanitised by the run
    uint32_t seed = 1;       // the run seed of the request
    std::string name = "Composecheck loop";
    const pool::PoolIndex* pool = nullptr; // the pattern pool; null runs without it
};

struct ComposeCheckOutput {
    SongSettings settings;  // sanitised, with the loop's key, scale and progression
    engine::ComposeResult result;
    Project project;
    std::string projectText;   // the ".qvproj" file's content
    std::vector<uint8_t> midi; // the Standard MIDI File's bytes
    std::string midiName;      // its file name, from midiFileName
    std::string stateChunk;    // the host state chunk holding the project
    std::string report;        // what the program prints
};

// The pattern pool embedded in the module, parsed with its pick lists once
// per process; null when the parse failed.
const pool::PoolIndex* embeddedPool();

// Composes one loop (24 candidates, a fresh novelty memory) and builds
// every output. A pure function of the input.
ComposeCheckOutput composeCheck(const ComposeCheckInput& input);

// Reads song settings from the JSON text of their saved form; false (and the
// settings untouched) when the text is not JSON.
bool settingsFromJsonText(std::string_view text, SongSettings& settings, std::string& error);

} // namespace qv::tools
