#pragma once

// One chord-tone segment of the loop's harmony over the open clip: the span
// in beats where one set of chord pitches sounds, and their pitch classes.
// The chord-tone overlay tints the rows of these classes over the span.
// Standard C++ only.

#include "plugin/ClipModel.h"

#include <cstdint>
#include <vector>

namespace qv::ui {

struct PatternGuide {
    double startBeat = 0.0;
    double endBeat = 0.0;
    std::vector<int32_t> pitches; // sounding pitches, ascending, each once
    uint16_t pitchClassMask = 0;  // their pitch classes, bit n = class n
};

// The Chords clip tiled from beat 0 to the target length, cut into spans at
// every start and end of a note; each span where something sounds gives a
// guide of the pitches sounding there, and neighbouring spans of the same
// pitches join. In time order; none for a clip or target of length 0.
std::vector<PatternGuide> buildPatternGuides(const ClipData& chords, double targetBeats);

} // namespace qv::ui
