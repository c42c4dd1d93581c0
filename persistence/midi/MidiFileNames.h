#pragma once
// File names of written MIDI files: "QV_", what the file holds, key and scale,
// tempo and length in bars, so that the system's files sort together and tell
// their content at a glance.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::io {

// "QV_<part1>_<part2>_<bpm>bpm_<bars>bars.mid", both parts cleaned.
std::string midiFileName(std::string_view part1, std::string_view part2, int32_t bpm, int32_t bars);
// Keeps ASCII letters, digits, "-" and "_", spells "#" as "sharp" and drops every other byte.
std::string cleanFileNamePart(std::string_view text);

} // namespace qv::io
