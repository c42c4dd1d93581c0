#pragma once
// One-line description of a melody-rhythm library row for the pattern bar:
// grid, lengths of letters A and B, hit counts and gate, for example
// "1/16  |  A 1 bar, B 2 bars  |  6 + 11 hits  |  gate 90 %".

#include "theory/patterns/MelodyRhythmLibrary.h"
#include "theory/patterns/StepString.h" // gridName

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::gen {

// The value rounded to the nearest quarter (half away from zero), printed
// without trailing zeros or point: 2, 1.5, 0.25, 0.
std::string formatBeats(double value);

std::string describeMelodyRhythm(const MelodyRhythmPreset& preset);

} // namespace qv::gen
