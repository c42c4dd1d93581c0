#pragma once

// One chord-tone segment of the loop's harmony over the open clip: the span
// in beats where one set of chord pitches sounds, and their pitch classes.
// The chord-tone overlay tints the rows of these classes over the span.

#include <cstdint>
#include <vector>

namespace qv::ui {

struct PatternGuide {
    double startBeat = 0.0;
    double endBeat = 0.0;
    std::vector<int32_t> pitches; // sounding pitches, ascending, each once
    uint16_t mask = 0;            // their pitch classes, bit n = class n
};

} // namespace qv::ui
