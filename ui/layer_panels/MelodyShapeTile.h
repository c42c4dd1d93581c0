#pragma once

// A letter tile of the melody shape bar: a badge with the letter, the shape's
// name (opening the shape menu), a padlock for the letter's curve, "Copy A"
// (B and C), a canvas to draw a curve on, five quick presets, three drift
// buttons and a strength slider. The tile shows what its owner pushes and
// reports each user change of the shape; it never touches the project.

#include "plugin/MelodyParams.h"
#include "ui/layer_panels/MelodyShapeBar.h"
#include "ui/layer_panels/ShapeGlyphButton.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qv::ui {

using OptionalShape = std::optional<gen::LetterShape>;

// The shape an action starts from when the tile has none: Arch, Flat,
// strength 1, no drawn curve.
inline constexpr gen::LetterShape defaultLetterShape{};

struct QuickShapePreset {
    int glyph;
    const char* tooltip;
    gen::ShapePreset preset;
};

// The quick preset buttons, in order.
inline constexpr std::array<QuickShapePreset, 5> quickShapePresets{{
    {glyphZigzag, "Zigzag: up, down, up, down", gen::ShapePreset::Zigzag},
    {glyphRisingZigzag, "Zigzag that climbs overall", gen::ShapePreset::ZigzagUp},
    {glyphFallingZigzag, "Zigzag that falls overall", gen::ShapePreset::ZigzagDown},
    {glyphTightZigzag, "Tight zigzag: many quick ups and downs", gen::ShapePreset::ZigzagTight},
    {glyphSawtooth, "Sawtooth: slow climbs that drop back down", gen::ShapePreset::Sawtooth},
}};

// The name a tile shows for a preset ("Arch" for values above 14).
juce::String shapePresetName(int preset);
// The contrasting preset of a preset (Arch for unknown values).
gen::ShapePreset complementPreset(gen::ShapePreset preset);
// The contrast of a shape: complementary preset, opposite drift (Flat stays
// Flat), same strength, a drawn curve of 4..16 points turned upside down.
gen::LetterShape complementShape(const gen::LetterShape& shape);
// The shape without its drawn curve.
gen::LetterShape withoutCurve(gen::LetterShape shape);

// Menu ids of the shape menu.
enum ShapeMenuId : int {
    shapeMenuAuto = 1,
    shapeMenuComplement = 2,
    shapeMenuClearCurve = 3,
    shapeMenuCopyA = 4,
    shapeMenuFirstPreset = 10, // 10..24: the fifteen presets in order
};

class MelodyShapeBar::Canvas : public juce::Component {
public:
    static constexpr int columns = 16;

    std::function<void(const gen::ShapeCurve&)> onCurveDrawn; // a stroke ended
    std::function<void()> onCleared;                          // double-click on a drawn curve

    OptionalShape shape;              // the tile's shape as last given
    std::array<double, columns> values{}; // the curve being drawn, one value per column
    std::int32_t lastIndex = -1;      // column of the previous recorded point
    double lastValue = 0.0;
    bool drawing = false;
    bool editable = true;
    bool covered = false; // the tile's cover lies over it: the canvas paints no text of its own

    // Records a mouse position: its column and value, joined to the previous
    // point by a straight line across skipped columns.
    void recordPoint(juce::Point<float> position);
    // Sets the columns from lastIndex to column along the line to value.
    void fillSpan(int column, double value);
    // The shape painted now: the stroke being drawn over the shape, or the shape.
    OptionalShape shownShape() const;
    // The text paint sets: "Auto (style contour)" across the canvas while it
    // shows no shape and is not covered; otherwise none.
    std::vector<TextLine> textLines() const;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
};

class MelodyShapeBar::Tile : public juce::Component {
public:
    explicit Tile(int letter);

    std::function<void(int letter, const OptionalShape&)> onShapeChanged;
    std::function<void(int letter, bool locked)> onLockChanged;
    std::function<OptionalShape()> shapeOfA;

    std::int32_t letter = 0; // 0 A, 1 B, 2 C
    OptionalShape shape;
    bool locked = false, editable = true, used = true, updating = false, compact = false;

    Canvas canvas;
    juce::TextButton presetButton{"Auto (style contour)"};
    IconButton lockButton;
    juce::TextButton copyAButton{"Copy A"};
    std::array<ShapeGlyphButton, 3> driftButtons;
    std::array<ShapeGlyphButton, 5> quickPresetButtons;
    juce::Slider strengthSlider;

    // Editable and not locked.
    bool interactive() const { return editable && !locked; }

    // Shows the tile's fields on its controls; reports nothing.
    void refresh();
    // Shows the controls that carry text only where they belong: "Copy A"
    // for B and C outside the compact layout, and neither it nor the preset
    // button while the letter is unused, so that no text of the tile's own
    // lies under its cover.
    void showTextControls();
    // The cover's text as paintOverChildren sets it on an unused tile: at
    // most three lines, broken only between words, smaller when needed;
    // none while the letter is used.
    std::vector<TextLine> coverLines() const;
    // Stores the shape, refreshes and reports it.
    void applyShape(const OptionalShape& s);

    // The actions behind the controls.
    void lockClicked();
    void copyAClicked();
    void driftClicked(int k);
    void quickPresetClicked(int i);
    void strengthChanged();
    void strengthCommitted();
    void curveDrawn(const gen::ShapeCurve& curve);
    void curveCleared();

    // The shape menu, built for the current state with A's shape as given;
    // and the handling of its result against that A shape.
    juce::PopupMenu buildPresetMenu(const OptionalShape& aShape) const;
    void handlePresetMenuResult(int result, const OptionalShape& aShape);
    // A's shape as the menu sees it: none for tile A or without shapeOfA.
    OptionalShape menuShapeOfA() const;
    void showPresetMenu();

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

private:
    bool strengthDragging = false; // a slider drag is in progress

    JUCE_DECLARE_WEAK_REFERENCEABLE(Tile)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Tile)
};

} // namespace qv::ui
