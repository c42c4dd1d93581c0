#pragma once

// The interface's icons: vector artwork in one colour, drawn into the largest
// square that fits a rectangle, centred. Two families:
//   path icons (kinds 10, 11, 12, 19..35), designed on a 24-unit grid, parsed
//     once from SVG path data and stroked 1.7 units wide;
//   line icons (kinds 0..9, 13..18, 36), designed on a 16-unit grid, built on
//     every paint from a stroked part (1.5 units wide) and a filled part.
// Strokes have curved joints and round ends. Any other kind draws nothing.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace qv::ui {

using IconKind = int;

// The kinds by picture, for readable call sites.
namespace icon {
inline constexpr IconKind pointer = 0;
inline constexpr IconKind pencil = 1;
inline constexpr IconKind eraser = 2;
inline constexpr IconKind split = 3;
inline constexpr IconKind join = 4;
inline constexpr IconKind mute = 5;
inline constexpr IconKind magnet = 6;
inline constexpr IconKind target = 7;
inline constexpr IconKind fitClip = 8;
inline constexpr IconKind shapeBend = 9;
inline constexpr IconKind undo = 10;
inline constexpr IconKind redo = 11;
inline constexpr IconKind dice = 12;
inline constexpr IconKind chevronLeft = 13;
inline constexpr IconKind chevronRight = 14;
inline constexpr IconKind chevronUp = 15;
inline constexpr IconKind chevronDown = 16;
inline constexpr IconKind lockClosed = 17;
inline constexpr IconKind lockOpen = 18;
inline constexpr IconKind wave = 19;
inline constexpr IconKind bars = 20;
inline constexpr IconKind staircase = 21;
inline constexpr IconKind notes = 22;
inline constexpr IconKind sparkle = 23;
inline constexpr IconKind shuffle = 24;
inline constexpr IconKind copy = 25;
inline constexpr IconKind helix = 26;
inline constexpr IconKind pin = 27;
inline constexpr IconKind pulse = 28;
inline constexpr IconKind verticalArrows = 29;
inline constexpr IconKind star = 30;
inline constexpr IconKind flame = 31;
inline constexpr IconKind download = 32;
inline constexpr IconKind link = 33;
inline constexpr IconKind play = 34;
inline constexpr IconKind stop = 35;
inline constexpr IconKind dragClip = 36;
} // namespace icon

// The number of kinds: 0 .. iconKindCount - 1 draw something.
inline constexpr int iconKindCount = 37;

// True for the kinds of the 24-unit path family.
bool isPathIcon(IconKind kind);

// An icon placed in a rectangle: the part to stroke (lineWidth wide, curved
// joints, round ends) and the part to fill, both in target coordinates. Both
// are empty for a kind outside 0..36 or a rectangle with no area.
struct IconShape {
    juce::Path stroke;
    juce::Path fill;
    float lineWidth = 0.0f;
};
IconShape iconShape(IconKind kind, juce::Rectangle<float> area);

// Draws the icon of the kind into the largest square centred in `area`, in the
// ARGB colour. Nothing for an unknown kind or an empty rectangle.
void drawIcon(juce::Graphics& g, IconKind kind, juce::Rectangle<float> area, std::uint32_t argb);

} // namespace qv::ui
