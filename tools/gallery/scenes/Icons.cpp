// The icon set at the sizes the interface uses, and the shape glyph buttons in
// every state.

#include "tools/gallery/Gallery.h"
#include "ui/layer_panels/ShapeGlyphButton.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"

namespace {

using namespace qv::ui;

void caption(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
             juce::Justification justification = juce::Justification::centredLeft)
{
    g.setFont(uiFont(11.0f, false));
    g.setColour(juce::Colour(palette::dimText));
    g.drawText(text, area, justification, true);
}

} // namespace

// Each kind at 16, 24 and 48 px on a faint square (the icon's own square),
// with its number.
QV_GALLERY_SCENE(iconSheet, "icons", 1130, 420)
{
    return qv::gallery::painted([](juce::Graphics& g, juce::Rectangle<int>) {
        constexpr int columns = 10, cellWidth = 112, cellHeight = 100, left = 10, top = 10;
        for (IconKind kind = 0; kind < iconKindCount; ++kind) {
            const int x = left + (kind % columns) * cellWidth;
            const int y = top + (kind / columns) * cellHeight;
            caption(g, juce::String(kind) + (isPathIcon(kind) ? " path" : " line"), {x, y, 100, 14});
            float ix = static_cast<float>(x);
            for (const int size : {16, 24, 48}) {
                const juce::Rectangle<float> square(ix, static_cast<float>(y + 20), static_cast<float>(size),
                                                    static_cast<float>(size));
                g.setColour(juce::Colour(palette::control));
                g.fillRect(square);
                drawIcon(g, kind, square, palette::text);
                ix += static_cast<float>(size) + 8.0f;
            }
        }
        // The same icons in the accent colour, and a wide and a tall rectangle
        // (the icon takes the centred square).
        const int y = top + 4 * cellHeight - 20;
        caption(g, "accent, 20 px; centred in 40 x 20 and 20 x 40:", {left + 7 * cellWidth, top + 3 * cellHeight, 330, 14});
        const juce::Rectangle<float> wide(static_cast<float>(left + 7 * cellWidth), static_cast<float>(y - 50), 40.0f, 20.0f);
        const juce::Rectangle<float> tall(wide.getRight() + 10.0f, wide.getY(), 20.0f, 40.0f);
        for (const auto& area : {wide, tall}) {
            g.setColour(juce::Colour(palette::control));
            g.fillRect(area);
            drawIcon(g, icon::dice, area, palette::accent);
        }
        for (IconKind kind = 0; kind < iconKindCount; ++kind)
            drawIcon(g, kind, {static_cast<float>(left + kind * 30), static_cast<float>(y), 20.0f, 20.0f},
                     palette::accent);
    });
}

// The eight glyphs in each state at the drift buttons' size, and the sizes at
// which the glyph is left out.
QV_GALLERY_SCENE(shapeGlyphButtons, "shape_glyph_buttons", 660, 380)
{
    return qv::gallery::painted([](juce::Graphics& g, juce::Rectangle<int>) {
        struct State {
            const char* name;
            bool on, highlighted, enabled, focused;
        };
        const State states[] = {
            {"normal", false, false, true, false},  {"hovered", false, true, true, false},
            {"on", true, false, true, false},       {"on, hovered", true, true, true, false},
            {"focused", false, false, true, true},  {"disabled", false, false, false, false},
            {"disabled, on, focus", true, false, false, true},
        };
        const char* glyphs[] = {"zigzag", "rising zigzag", "falling zigzag", "tight zigzag",
                                "sawtooth", "flat", "rising", "falling"};
        constexpr int left = 110, colWidth = 76, rowHeight = 32, top = 28;
        for (int c = 0; c < 7; ++c)
            caption(g, states[c].name, {left + c * colWidth, 6, colWidth - 4, 14});
        for (int glyph = 0; glyph < shapeGlyphCount; ++glyph) {
            const int y = top + glyph * rowHeight;
            caption(g, glyphs[glyph], {10, y + 4, 96, 16});
            for (int c = 0; c < 7; ++c) {
                const auto& s = states[c];
                juce::Graphics::ScopedSaveState save(g);
                g.setOrigin(left + c * colWidth, y);
                paintShapeGlyphButton(g, 40, 24, glyph, s.on, s.highlighted, s.enabled, s.focused);
            }
        }
        // Sizes: compact drift (34 x 20), a wide preset cell, the smallest with
        // a glyph, and three without one (20 px wide, 12 px high, glyph 8).
        struct Size {
            const char* name;
            int width, height, glyph;
        };
        const Size sizes[] = {{"34 x 20", 34, 20, glyphRising}, {"60 x 24", 60, 24, glyphZigzag},
                              {"21 x 13", 21, 13, glyphZigzag}, {"20 x 24", 20, 24, glyphZigzag},
                              {"40 x 12", 40, 12, glyphZigzag}, {"glyph 8", 40, 24, 8}};
        const int y = top + shapeGlyphCount * rowHeight + 12;
        caption(g, "sizes", {10, y + 4, 96, 16});
        for (int i = 0; i < 6; ++i) {
            const int x = left + i * 88;
            caption(g, sizes[i].name, {x, y - 2, 80, 14});
            juce::Graphics::ScopedSaveState save(g);
            g.setOrigin(x, y + 16);
            paintShapeGlyphButton(g, sizes[i].width, sizes[i].height, sizes[i].glyph, false, false, true, false);
        }
    });
}
