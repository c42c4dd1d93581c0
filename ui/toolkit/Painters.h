#pragma once

// The basic shapes every component of the interface is drawn from: pills,
// circles and the knob ring, and the colour arithmetic they share. Colours are
// 32-bit ARGB values (0xAARRGGBB).

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace qv::ui {

// Mixes a toward b by t per red, green and blue channel: a + (b - a) * t + 0.5
// in float, truncated and kept to its low 8 bits. The result is always opaque.
// t is meant to lie in 0..1 and is not clamped.
std::uint32_t blendColour(std::uint32_t a, std::uint32_t b, float t);

// The alpha byte of an opacity: alpha * 255 rounded, 0 at or below 0 (and for
// NaN), 255 at or above 1.
std::uint8_t alphaByte(float alpha);

// The red, green and blue of an ARGB colour with the alpha byte of an opacity
// (the colour's own alpha is not used).
juce::Colour colourAt(std::uint32_t argb, float alpha);

// A rounded rectangle whose corner radius is half its height, in `fill`; when
// the outline's alpha is not 0, a 1.5 px outline inset by 0.75 px on top. A
// rectangle with no width or height draws nothing.
void fillPill(juce::Graphics& g, juce::Rectangle<float> r, std::uint32_t fill, std::uint32_t outline);

// A filled circle of the diameter centred on (centreX, centreY).
void fillCircle(juce::Graphics& g, float centreX, float centreY, float diameter, std::uint32_t colour);

// A knob's ring in `box` (only its width sets the size): the whole track from
// startAngle to endAngle in the dark accent, and over it the value arc for the
// proportion (clamped to 0..1; drawn only above 0.001) in the accent's red,
// green and blue. Both at the alpha byte of `alpha`. Angles are radians,
// clockwise from twelve o'clock.
void drawKnobRing(juce::Graphics& g, juce::Rectangle<float> box, float proportion, float startAngle,
                  float endAngle, std::uint32_t accent, float alpha);

} // namespace qv::ui
