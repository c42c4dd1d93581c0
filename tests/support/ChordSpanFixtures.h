#pragma once
// Chord spans for the dice tests: pitch-class sets and a span builder.

#include "generators/MelodyRetune.h"

#include <cstdint>

namespace qv::test {

inline constexpr uint16_t kCMajorTriad = (1u << 0) | (1u << 4) | (1u << 7);
inline constexpr uint16_t kFMajorTriad = (1u << 5) | (1u << 9) | (1u << 0);

inline gen::ChordSpan span(double start, double end, uint16_t tones)
{
    gen::ChordSpan s;
    s.start = start;
    s.end = end;
    s.tones = tones;
    return s;
}

} // namespace qv::test
