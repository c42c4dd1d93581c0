#include "ui/shell/ScaleMenu.h"

#include "theory/ChordNames.h"
#include "ui/toolkit/Utf8String.h"

#include <array>

namespace qv::ui::scalemenu {

namespace {

constexpr std::array<const char*, 12> tonicNames{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

constexpr std::array<const char*, 12> scaleNames{
    "Major",          "Dorian",           "Phrygian",          "Lydian",
    "Mixolydian",     "Natural Minor",    "Harmonic Minor",    "Phrygian Dominant",
    "Melodic Minor",  "Major Pentatonic", "Minor Pentatonic",  "Pentatonic Blues",
};

} // namespace

juce::String tonicLabel(int pitchClass)
{
    return tonicNames[static_cast<std::size_t>(((pitchClass % 12) + 12) % 12)];
}

juce::String scaleLabel(theory::ScaleId scale)
{
    if (scale < scaleNames.size())
        return scaleNames[scale];
    return stringFromUtf8(theory::scaleName(scale));
}

} // namespace qv::ui::scalemenu
