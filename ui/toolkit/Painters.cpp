/*
 * These are colour helpers and shape painters shared by the toolkit's components. blendColour
 * mixes each of red, green and blue through blendChannel and forces the result opaque. alphaByte
 * turns an opacity into the alpha byte used by colourAt and drawKnobRing. The shape painters
 * return without drawing when given an empty size, a non-positive radius or an empty track path.
 */
#include "ui/toolkit/Painters.h"

#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

// One channel of blendColour. The float is truncated toward zero; values out
// of any sensible range (t far outside 0..1) are held to the int range first,
// so the conversion stays defined.
std::uint32_t blendChannel(std::uint32_t a, std::uint32_t b, float t)
{
    const float fa = static_cast<float>(a);
    // Adding 0.5 before truncation rounds non-negative values to the nearest integer. For a = 0, b
    // = 255 and t = 0.5, v = 128.0, which gives 128.
    const float v = fa + (static_cast<float>(b) - fa) * t + 0.5f;
    if (!std::isfinite(v))
        return 0;
    const float held = std::clamp(v, -1.0e9f, 1.0e9f);
    // Going through int32 keeps the cast defined before masking. With t = 1.5, a = 0 and b = 255,
    // v = 383, which masks to 127.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(held)) & 0xFFu;
}

} // namespace

std::uint32_t blendColour(std::uint32_t a, std::uint32_t b, float t)
{
    // The alpha byte starts at 0xFF and no channel writes into it, so the inputs' alpha bytes
    // never reach the result.
    std::uint32_t result = 0xFF000000u;
    for (const int shift : {16, 8, 0})
        result |= blendChannel((a >> shift) & 0xFFu, (b >> shift) & 0xFFu, t) << shift;
    return result;
}

std::uint8_t alphaByte(float alpha)
{
    // Written as !(alpha > 0) so that NaN also yields 0.
    if (!(alpha > 0.0f))
        return 0;
    if (alpha >= 1.0f)
        return 255;
    return static_cast<std::uint8_t>(juce::roundToInt(alpha * 255.0f));
}

juce::Colour colourAt(std::uint32_t argb, float alpha)
{
    return juce::Colour(argb).withAlpha(alphaByte(alpha));
}

void fillPill(juce::Graphics& g, juce::Rectangle<float> r, std::uint32_t fill, std::uint32_t outline)
{
    if (!(r.getWidth() > 0.0f) || !(r.getHeight() > 0.0f))
        return;
    const float half = r.getHeight() * 0.5f;
    g.setColour(juce::Colour(fill));
    // A corner radius of half the height gives semicircular ends.
    g.fillRoundedRectangle(r, half);
    if ((outline >> 24) == 0)
        return;
    // The 0.75 px inset is half the 1.5 px stroke, so the outline stays inside r.
    const juce::Rectangle<float> inner(r.getX() + 0.75f, r.getY() + 0.75f, std::max(r.getWidth() - 1.5f, 0.0f),
                                       std::max(r.getHeight() - 1.5f, 0.0f));
    g.setColour(juce::Colour(outline));
    g.drawRoundedRectangle(inner, std::max(half - 0.75f, 0.0f), 1.5f);
}

void fillCircle(juce::Graphics& g, float centreX, float centreY, float diameter, std::uint32_t colour)
{
    g.setColour(juce::Colour(colour));
    g.fillEllipse(centreX - diameter * 0.5f, centreY - diameter * 0.5f, diameter, diameter);
}

void drawKnobRing(juce::Graphics& g, juce::Rectangle<float> box, float proportion, float startAngle,
                  float endAngle, std::uint32_t accent, float alpha)
{
    // Width 48 gives radius 18 and a 4 px stroke. Width 22 gives radius 8.25, and the stroke of
    // 1.83 is raised to 2.
    const float radius = box.getWidth() * 18.0f / 48.0f;
    if (!(radius > 0.0f) || g.isClipEmpty())
        return;
    const auto centre = box.getCentre();
    const juce::PathStrokeType stroke(std::max(box.getWidth() * 4.0f / 48.0f, 2.0f), juce::PathStrokeType::curved,
                                      juce::PathStrokeType::rounded);
    const std::uint8_t alpha8 = alphaByte(alpha);
    // A NaN proportion is treated as 0, so only the track is drawn.
    const float p = std::isnan(proportion) ? 0.0f : std::clamp(proportion, 0.0f, 1.0f);

    juce::Path track;
    track.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, startAngle, endAngle, true);
    if (track.isEmpty())
        return;
    g.setColour(juce::Colour(palette::darkAccent).withAlpha(alpha8));
    g.strokePath(track, stroke);

    if (p <= 0.001f)
        return;
    juce::Path value;
    // The value arc covers the share p of the sweep; p = 0.5 ends halfway between startAngle and
    // endAngle.
    value.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, startAngle, startAngle + (endAngle - startAngle) * p,
                        true);
    g.setColour(juce::Colour(accent).withAlpha(alpha8));
    g.strokePath(value, stroke);
}

} // namespace qv::ui
