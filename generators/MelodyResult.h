#pragma once
// What one run of the melody generator returns: the clip and what was used
// to make it (style, form, contour, hook window, range), the tension notes
// and the rest share it aimed at and reached.

#include "plugin/ClipModel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::gen {

struct MelodyResult {
    Clip clip;
    uint8_t style = 4;   // MelodyStyle, "Pop vocal"
    uint8_t form = 1;    // MelodyForm, "AABA"
    std::string formText; // the form letters used, as printed by formLettersToText
    uint8_t contour = 0; // MelodyContour
    std::vector<size_t> tensionNotes; // clip note indices placed as tension notes
    double restShare = 1.0;  // share of the clip length covered by no note
    double restTarget = 0.0; // the rest share aimed at
    int32_t windowLow = 0;   // hook window, MIDI pitches
    int32_t windowHigh = 127;
    int32_t rangeLow = 0;
    int32_t rangeHigh = 127;
};

// The share (0..1) of the result clip's length covered by no note, counting
// overlapping notes once; 1.0 for a clip without length. (A free function:
// the record's own field carries the name restShare.)
double restShare(const MelodyResult& result);

} // namespace qv::gen
