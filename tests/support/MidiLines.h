#pragma once
// The events of a MIDI buffer as text, for comparing what a block sent.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qv::test {

// "<sample> <hex bytes>" for every event of the buffer, in buffer order.
inline std::vector<std::string> midiLines(const juce::MidiBuffer& midi)
{
    std::vector<std::string> lines;
    for (const auto meta : midi) {
        std::string s = std::to_string(meta.samplePosition);
        for (int i = 0; i < meta.numBytes; ++i) {
            char b[4];
            std::snprintf(b, sizeof b, " %02X", meta.data[i]);
            s += b;
        }
        lines.push_back(s);
    }
    return lines;
}

} // namespace qv::test
