// The interface faces at every size the components use, regular and bold, and
// the display faces. The thin line under each sample is the width that the
// measuring helper reports for it.

#include "tools/gallery/Gallery.h"
#include "ui/toolkit/Fonts.h"

namespace {

// Sample lines are drawn in this colour, the row labels and headings in the dim one below, and
// each width rule in the accent at 80 % alpha.
const juce::Colour fontSheetText{0xFFEFEDF5u};
const juce::Colour fontSheetDimText{0xFFA2A1B0u};
const juce::Colour fontSheetAccent{0xFF8A6BFFu};

constexpr const char* sample = "Compose Chords Arp Melody 0123456789 C#m7/G 50 %";

// Draws one sample line at (x, baseline) and its measured width under it.
void drawSample(juce::Graphics& g, const juce::Font& font, const juce::String& line, float x, float baseline)
{
    g.setFont(font);
    g.setColour(fontSheetText);
    g.drawSingleLineText(line, juce::roundToInt(x), juce::roundToInt(baseline));
    g.setColour(fontSheetAccent.withAlpha(0.8f));
    // The rule starts at the sample's x and sits one pixel below the descent, so it clears
    // descenders; a rule longer or shorter than the drawn text shows that the measuring helper and
    // the renderer disagree.
    g.fillRect(x, baseline + font.getDescent() + 1.0f, qv::ui::textWidth(font, line), 1.0f);
}

} // namespace

QV_GALLERY_SCENE(fontSheet, "font_sheet", 1180, 560)
{
    return qv::gallery::painted([](juce::Graphics& g, juce::Rectangle<int>) {
        const auto label = qv::ui::uiFont(11.0f, false);
        // y is the top of the next row; each heading's baseline is set 8 px below it.
        float y = 16.0f;
        g.setColour(fontSheetDimText);
        g.setFont(label);
        g.drawSingleLineText("uiFont, regular (left) and bold = Comfortaa Medium (right)", 16, juce::roundToInt(y + 8));
        y += 22.0f;

        // Twelve rows, 10 to 21 px. Each baseline is the row top plus the regular font's ascent,
        // and the row advances by the regular height plus 12, so the bold sample shares that
        // baseline and spacing.
        for (int px = 10; px <= 21; ++px) {
            const auto regular = qv::ui::uiFont(static_cast<float>(px), false);
            const auto bold = qv::ui::uiFont(static_cast<float>(px), true);
            const float baseline = y + regular.getAscent();
            g.setColour(fontSheetDimText);
            g.setFont(label);
            g.drawSingleLineText(juce::String(px) + " px", 16, juce::roundToInt(baseline));
            drawSample(g, regular, sample, 70.0f, baseline);
            drawSample(g, bold, sample, 630.0f, baseline);
            y += regular.getHeight() + 12.0f;
        }

        y += 12.0f;
        g.setColour(fontSheetDimText);
        g.setFont(label);
        g.drawSingleLineText("display faces: Comfortaa SemiBold (displayFont), Doto Bold, Doto Medium", 16,
                             juce::roundToInt(y + 8));
        y += 24.0f;

        const auto& display = qv::ui::displayTypefaces();
        // When a Doto typeface slot is empty, the row falls back to a default 24 px font, so its
        // label and sample still appear in that face.
        const std::pair<juce::Font, const char*> faces[] = {
            {qv::ui::displayFont(20.0f), "SemiBold 20"},
            {qv::ui::displayFont(12.0f), "SemiBold 12"},
            {display[qv::ui::displayDotoBold] ? juce::Font(display[qv::ui::displayDotoBold]).withHeight(24.0f)
                                              : juce::Font(24.0f),
             "Doto Bold 24"},
            {display[qv::ui::displayDotoMedium] ? juce::Font(display[qv::ui::displayDotoMedium]).withHeight(24.0f)
                                                : juce::Font(24.0f),
             "Doto Medium 24"},
        };
        // Rows advance by each font's own height plus 14, so the 20 and 12 px faces take different
        // amounts of room.
        for (const auto& [font, name] : faces) {
            const float baseline = y + font.getAscent();
            g.setColour(fontSheetDimText);
            g.setFont(label);
            g.drawSingleLineText(name, 16, juce::roundToInt(baseline));
            drawSample(g, font, "Quorvandel  IDEAS  Compose 0123456789", 120.0f, baseline);
            y += font.getHeight() + 14.0f;
        }
    });
}
