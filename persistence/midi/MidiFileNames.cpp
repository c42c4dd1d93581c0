/*
 * Builds names for written MIDI files from two text parts, a tempo and a bar count, reducing each
 * part to ASCII letters, digits, "-", "_" and "sharp".
 */
#include "persistence/midi/MidiFileNames.h"

namespace qv::io {

std::string cleanFileNamePart(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Every byte of a multi-byte UTF-8 character is 0x80 or above, so all of them are dropped;
    // e.g. "C#" becomes "Csharp".
    for (const char c : text) {
        if (c == '#')
            out += "sharp";
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                 || c == '_')
            out += c;
    }
    return out;
}

std::string midiFileName(std::string_view part1, std::string_view part2, int32_t bpm, int32_t bars)
{
    return "QV_" + cleanFileNamePart(part1) + "_" + cleanFileNamePart(part2) + "_" + std::to_string(bpm)
           + "bpm_" + std::to_string(bars) + "bars.mid";
}

} // namespace qv::io
