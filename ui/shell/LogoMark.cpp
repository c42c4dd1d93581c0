#include "ui/shell/LogoMark.h"

#include "ui/toolkit/Fonts.h"

#include <algorithm>

namespace qv::ui {

namespace {

constexpr std::uint32_t kColour = 0xFFA2A1B0u;
constexpr float kEmblemSize = 28.0f;
constexpr float kWordMarkGap = 40.0f; // from the emblem's left edge to the word mark
constexpr float kWordMarkSize = 20.0f;
constexpr float kWordMarkSmallest = 14.0f; // the word mark steps down to fit its room, not below this
constexpr float kWordMarkKerning = 0.08f;

// Drawn on a 720-unit grid with y pointing up. The ring: a pointed-top
// hexagon of circumradius 240 around (360, 360) with a hexagonal hole of
// circumradius 217.52. The glyph: a hexagonal Q, a ring of circumradii 132
// and 92 around (360, 380) with a tail that leaves its lower right side
// along the hexagon's -30 degree direction. Holes run against the outlines,
// so the non-zero fill keeps the tail where it crosses the glyph's ring.
const char* const kRingPath = "M360 600 L567.85 480 L567.85 240 L360 120 L152.15 240 L152.15 480 Z "
                              "M171.62 468.76 L171.62 251.24 L360 142.48 L548.38 251.24 L548.38 468.76 "
                              "L360 577.52 Z";
const char* const kGlyphPath = "M360 512 L474.32 446 L474.32 314 L360 248 L245.68 314 L245.68 446 Z "
                               "M280.33 426 L280.33 334 L360 288 L439.67 334 L439.67 426 L360 472 Z "
                               "M392 322 L478 272.35 L478 228.35 L392 278 Z";

} // namespace

const juce::Path& logoEmblem()
{
    static const juce::Path emblem = [] {
        juce::Path p = juce::Drawable::parseSVGPath(kRingPath);
        p.addPath(juce::Drawable::parseSVGPath(kGlyphPath));
        p.applyTransform(juce::AffineTransform::verticalFlip(720.0f));
        return p;
    }();
    return emblem;
}

LogoMark::LogoMark(const juce::String& wordMark) : text(wordMark)
{
    setInterceptsMouseClicks(false, false);
}

LogoMark::~LogoMark() = default;

juce::Rectangle<float> LogoMark::emblemBox() const
{
    const float x0 = compact ? (static_cast<float>(getWidth()) - kEmblemSize) / 2.0f : 2.0f;
    return {x0, static_cast<float>(getHeight()) / 2.0f - kEmblemSize / 2.0f, kEmblemSize, kEmblemSize};
}

std::vector<TextLine> LogoMark::textLines() const
{
    if (compact)
        return {};
    const float left = emblemBox().getX() + kWordMarkGap;
    const juce::Rectangle<float> box(left, 0.0f, std::max(static_cast<float>(getWidth()) - left, 0.0f),
                                     static_cast<float>(getHeight()));
    // The full name at 20 px is a few pixels wider than the room of the
    // widest bar layout: it steps down by half pixels until it fits.
    float size = kWordMarkSize;
    juce::Font font = displayFont(size).withExtraKerningFactor(kWordMarkKerning);
    while (textWidth(font, text) > box.getWidth() && size > kWordMarkSmallest) {
        size -= 0.5f;
        font = displayFont(size).withExtraKerningFactor(kWordMarkKerning);
    }
    return {{text, font, box, 1.0f, juce::Justification::centredLeft}};
}

void LogoMark::paint(juce::Graphics& g)
{
    const juce::Path& emblem = logoEmblem();
    g.setColour(juce::Colour(kColour));
    g.fillPath(emblem, emblem.getTransformToScaleToFit(emblemBox(), true, juce::Justification::centred));
    for (const TextLine& line : textLines()) {
        g.setFont(line.font);
        g.drawText(line.text, line.box, line.justification, false);
    }
}

} // namespace qv::ui
