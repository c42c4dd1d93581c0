/*
 * Holds the shape-preset helpers and the two pieces of a letter's shape tile: a Canvas that turns
 * mouse drags into a curve sampled on fixed columns, and a Tile that surrounds it with a preset
 * menu, lock, copy-A, drift, quick-preset buttons and a strength slider. The owner writes the
 * Tile's fields (shape, locked, used, editable, compact), then calls refresh to push them into the
 * controls; refresh runs with `updating` set so the slider's handler ignores it. Every user edit
 * builds a new shape and goes through applyShape, which stores it, refreshes and reports it
 * through onShapeChanged. The Canvas keeps its own copy of the shape, set by refresh, and reports
 * finished curves and clears back to the Tile through callbacks.
 */
#include "ui/layer_panels/MelodyShapeTile.h"

#include "generators/MelodyForm.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

// Used for the preset button, the menu's first item and the canvas caption, so all three read the
// same.
constexpr const char* autoText = "Auto (style contour)";
constexpr int presetCount = static_cast<int>(EnumNames<gen::ShapePreset>::names.size());

// The index is the ShapeDir value that driftClicked sets and refresh compares, so this order has
// to match that enum.
const char* const driftTooltips[3] = {
    "Flat: No drift: the shape as it is",
    "Up: The whole shape drifts upwards",
    "Down: The whole shape drifts downwards",
};

double clampUnit(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

juce::String shapePresetName(int preset)
{
    const auto& names = EnumNames<gen::ShapePreset>::names;
    // Anything outside the names table is shown as Arch.
    if (preset < 0 || preset >= presetCount)
        preset = static_cast<int>(gen::ShapePreset::Arch);
    return juce::String(std::string(names[static_cast<std::size_t>(preset)]));
}

// The "contrast" shape offered for B and C. Mirror pairs swap with each other, but Zigzag,
// ZigzagTight and Sawtooth map one way, so applying it twice does not always give back the
// original.
gen::ShapePreset complementPreset(gen::ShapePreset preset)
{
    using P = gen::ShapePreset;
    switch (preset) {
    case P::Up: return P::Down;
    case P::Down: return P::Up;
    case P::Flat: return P::Wave;
    case P::Arch: return P::ReverseArch;
    case P::ReverseArch: return P::Arch;
    case P::Wave: return P::Flat;
    case P::Zigzag: return P::Flat;
    case P::StaircaseUp: return P::StaircaseDown;
    case P::StaircaseDown: return P::StaircaseUp;
    case P::RiseThenFall: return P::FallThenRise;
    case P::FallThenRise: return P::RiseThenFall;
    case P::ZigzagUp: return P::ZigzagDown;
    case P::ZigzagDown: return P::ZigzagUp;
    case P::ZigzagTight: return P::Wave;
    case P::Sawtooth: return P::ZigzagTight;
    }
    // Reached only for values outside the listed enumerators.
    return P::Arch;
}

gen::LetterShape complementShape(const gen::LetterShape& shape)
{
    gen::LetterShape out = shape;
    out.preset = complementPreset(shape.preset);
    // Up and Down swap; any other direction becomes Flat.
    out.dir = shape.dir == gen::ShapeDir::Up     ? gen::ShapeDir::Down
              : shape.dir == gen::ShapeDir::Down ? gen::ShapeDir::Up
                                                 : gen::ShapeDir::Flat;
    // Only the first count points are mirrored (v becomes 1 - v, so 0.8 becomes 0.2). A NaN point
    // is treated as 0.5 and out-of-range points are clamped first. Strength and the other fields
    // are copied as they are.
    if (shape.curve.hasCurve())
        for (int i = 0; i < shape.curve.count; ++i) {
            const double v = shape.curve.points[static_cast<std::size_t>(i)];
            out.curve.points[static_cast<std::size_t>(i)] = 1.0 - (std::isnan(v) ? 0.5 : clampUnit(v));
        }
    return out;
}

gen::LetterShape withoutCurve(gen::LetterShape shape)
{
    // Picking a preset goes through here, so the preset, not an older drawing, decides the shape.
    shape.curve = {};
    return shape;
}

// ---------------------------------------------------------------------------
// Canvas

void MelodyShapeBar::Canvas::fillSpan(int column, double value)
{
    // For the first point of a stroke, or another point in the same column, only that column is
    // set.
    if (lastIndex < 0 || lastIndex == column) {
        values[static_cast<std::size_t>(column)] = value;
        return;
    }
    // Otherwise every column between the previous point and this one is filled by linear
    // interpolation, so a fast drag leaves no gaps. Example: the last point is column 2 at 0.2 and
    // the new one is column 5 at 0.8, so columns 3, 4 and 5 get 0.4, 0.6 and 0.8. The formula
    // works in either drag direction.
    const int from = std::min(lastIndex, column);
    const int to = std::max(lastIndex, column);
    for (int j = from; j <= to; ++j)
        values[static_cast<std::size_t>(j)] =
            clampUnit(lastValue + (value - lastValue) * (j - lastIndex) / static_cast<double>(column - lastIndex));
}

void MelodyShapeBar::Canvas::recordPoint(juce::Point<float> position)
{
    const double w = getWidth();
    const double h = getHeight();
    // x picks the nearest column; positions past either edge pin to the first or last column.
    const int column =
        w > 0 ? std::clamp(static_cast<int>(std::lround(clampUnit(position.x / w) * (columns - 1))), 0, columns - 1)
              : 0;
    // The screen y is inverted, so the top edge is 1 and the bottom is 0; a zero-height canvas
    // records 0.5.
    const double value = h > 0 ? clampUnit(1.0 - position.y / h) : 0.5;
    fillSpan(column, value);
    lastValue = value;
    lastIndex = column;
    repaint();
}

OptionalShape MelodyShapeBar::Canvas::shownShape() const
{
    // While a stroke is in progress, the preview joins the stored shape (or the default when on
    // Auto) with the columns drawn so far.
    if (!drawing)
        return shape;
    gen::LetterShape s = shape.value_or(defaultLetterShape);
    s.curve = gen::ShapeCurve::fromPoints(values);
    return s;
}

void MelodyShapeBar::Canvas::mouseDown(const juce::MouseEvent& e)
{
    if (!editable)
        return;
    drawing = true;
    // Seeds every column from the current curve, or from the preset sampled at that column, so
    // columns the stroke never reaches keep the existing shape; on Auto they start flat at 0.5.
    for (int i = 0; i < columns; ++i) {
        const double x = i / static_cast<double>(columns - 1);
        double v = 0.5;
        if (shape)
            v = shape->curve.hasCurve() ? shape->curve.valueAt(x)
                                        : gen::presetShapeValue(static_cast<uint8_t>(shape->preset), x);
        values[static_cast<std::size_t>(i)] = v;
    }
    // Resets the previous point, so the press itself does not interpolate from the last stroke.
    lastIndex = -1;
    lastValue = 0.0;
    recordPoint(e.position);
}

void MelodyShapeBar::Canvas::mouseDrag(const juce::MouseEvent& e)
{
    if (drawing)
        recordPoint(e.position);
}

void MelodyShapeBar::Canvas::mouseUp(const juce::MouseEvent&)
{
    if (!drawing)
        return;
    drawing = false;
    const auto curve = gen::ShapeCurve::fromPoints(values);
    // The canvas keeps its own shape updated at once, so the finished curve stays on screen until
    // the tile refreshes it.
    if (!shape)
        shape = defaultLetterShape;
    shape->curve = curve;
    repaint();
    if (onCurveDrawn)
        onCurveDrawn(curve);
}

void MelodyShapeBar::Canvas::mouseDoubleClick(const juce::MouseEvent&)
{
    // Only requests the clear; the curve disappears when the tile applies the change and refreshes
    // the canvas.
    if (editable && shape && shape->curve.hasCurve() && onCleared)
        onCleared();
}

std::vector<TextLine> MelodyShapeBar::Canvas::textLines() const
{
    // Empty when the tile's "not used" cover text is showing or a shape is drawn; the caption
    // appears only on Auto.
    if (covered || shownShape())
        return {};
    return {{autoText, uiFont(11.0f, false), getLocalBounds().toFloat(), 1.0f, juce::Justification::centred}};
}

void MelodyShapeBar::Canvas::paint(juce::Graphics& g)
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    g.fillAll(juce::Colour(palette::drawArea));

    g.setColour(juce::Colour(palette::gridLine));
    // Three vertical lines split the canvas into quarters, and a midline marks 0.5.
    for (int k = 1; k <= 3; ++k)
        g.fillRect(juce::Rectangle<float>(std::floor(k * W / 4.0f), 0.0f, 1.0f, H));
    g.setColour(juce::Colour(palette::midLine));
    g.fillRect(juce::Rectangle<float>(0.0f, std::floor(H / 2.0f), W, 1.0f));
    g.setColour(juce::Colour(palette::panelLine));
    g.drawRect(getLocalBounds(), 1);

    const auto shown = shownShape();
    if (!shown) {
        g.setColour(juce::Colour(palette::dimText));
        for (const auto& line : textLines()) {
            g.setFont(line.font);
            g.drawText(line.text, line.box, line.justification, true);
        }
        return;
    }

    // A non-editable canvas draws its line dimmed.
    const auto colour = editable ? juce::Colour(palette::melody) : juce::Colour(palette::melody).withAlpha(juce::uint8(115));
    auto px = [&](double t) { return static_cast<float>(t * (W - 2.0f) + 1.0f); };
    // A value of 1 maps to 3 px from the top and 0 to 3 px from the bottom, so the 2 px stroke is
    // never clipped.
    auto py = [&](double v) { return static_cast<float>((1.0 - v) * (H - 6.0f) + 3.0f); };

    juce::Path line;
    // 65 samples from t = 0 to 1 draw the effective shape, whether it comes from a preset or a
    // curve.
    for (int i = 0; i <= 64; ++i) {
        const double t = i / 64.0;
        const double v = clampUnit(shown->valueAt(t));
        if (i == 0)
            line.startNewSubPath(px(t), py(v));
        else
            line.lineTo(px(t), py(v));
    }
    g.setColour(colour);
    g.strokePath(line, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    if (shown->curve.hasCurve()) {
        const int n = shown->curve.count;
        // The drawn points are marked at their evenly spaced positions, t = j / (n - 1).
        for (int j = 0; j < n; ++j) {
            const double t = j / static_cast<double>(n - 1);
            const double v = clampUnit(shown->curve.points[static_cast<std::size_t>(j)]);
            g.fillEllipse(px(t) - 2.0f, py(v) - 2.0f, 4.0f, 4.0f);
        }
    }
}

// ---------------------------------------------------------------------------
// Tile

MelodyShapeBar::Tile::Tile(int letterIndex)
    : letter(letterIndex),
      lockButton(icon::lockOpen,
                 "Lock this letter's curve: Compose / Variation keep its bars on this curve; it cannot be "
                 "redrawn while locked",
                 {})
{
    // Each tile owns its controls; the constructor wires their callbacks to the handlers below,
    // and refresh fills in their state later.
    setFill(presetButton, palette::panel);
    presetButton.setTooltip("Shape of this letter: preset, Auto (style contour) or the complement of A");
    presetButton.onClick = [this] { showPresetMenu(); };

    lockButton.iconSize = 16.0f;
    lockButton.setClickingTogglesState(true);
    lockButton.onClick = [this] { lockClicked(); };

    copyAButton.setTooltip("Copy the shape of letter A to this letter");
    copyAButton.onClick = [this] { copyAClicked(); };

    for (int k = 0; k < 3; ++k) {
        auto& b = driftButtons[static_cast<std::size_t>(k)];
        b.glyph = glyphFlat + k;
        b.setTooltip(driftTooltips[k]);
        b.setClickingTogglesState(true);
        // The drift buttons share radio group 1, so choosing one turns the others off; that
        // turning off also fires onClick, which driftClicked ignores.
        b.setRadioGroupId(1, juce::dontSendNotification);
        b.onClick = [this, k] { driftClicked(k); };
    }
    for (int i = 0; i < static_cast<int>(quickShapePresets.size()); ++i) {
        auto& b = quickPresetButtons[static_cast<std::size_t>(i)];
        b.glyph = quickShapePresets[static_cast<std::size_t>(i)].glyph;
        b.setTooltip(quickShapePresets[static_cast<std::size_t>(i)].tooltip);
        b.onClick = [this, i] { quickPresetClicked(i); };
        addAndMakeVisible(b);
    }

    strengthSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    strengthSlider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    strengthSlider.setRange(0.0, 1.0, 0.01);
    strengthSlider.setTooltip("Strength: how wide the shape climbs inside the hook window (0 = stays in the middle)");
    strengthSlider.onValueChange = [this] { strengthChanged(); };
    // While the slider is dragged, strengthChanged only previews; the drag end reports the value
    // once.
    strengthSlider.onDragStart = [this] { strengthDragging = true; };
    strengthSlider.onDragEnd = [this] {
        strengthDragging = false;
        strengthCommitted();
    };

    canvas.onCurveDrawn = [this](const gen::ShapeCurve& c) { curveDrawn(c); };
    canvas.onCleared = [this] { curveCleared(); };

    addAndMakeVisible(canvas);
    addAndMakeVisible(presetButton);
    addAndMakeVisible(lockButton);
    addAndMakeVisible(copyAButton);
    addAndMakeVisible(strengthSlider);
    for (auto& b : driftButtons)
        addAndMakeVisible(b);
    showTextControls();
}

void MelodyShapeBar::Tile::showTextControls()
{
    // The preset button hides and the canvas shows no caption while the letter is unused, so only
    // the cover text from paintOverChildren shows.
    presetButton.setVisible(used);
    // Copy A exists only for B and C, and only in the wide layout; in compact it moves into the
    // preset menu.
    copyAButton.setVisible((letter == 1 || letter == 2) && !compact && used);
    canvas.covered = !used;
}

void MelodyShapeBar::Tile::refresh()
{
    // Set for the whole refresh so that strengthChanged ignores any value change made here.
    updating = true;
    const bool live = interactive();
    const bool hasCurve = shape && shape->curve.hasCurve();

    presetButton.setButtonText(!shape ? juce::String(autoText)
                               : hasCurve ? juce::String("Drawn curve")
                                          : shapePresetName(static_cast<int>(shape->preset)));

    canvas.shape = shape;
    canvas.editable = live;
    showTextControls();
    canvas.repaint();

    presetButton.setEnabled(live);

    // The lock follows `editable` alone, while the shape controls follow interactive().
    lockButton.setEnabled(editable);
    lockButton.setToggleState(locked, juce::dontSendNotification);
    lockButton.kind = locked ? icon::lockClosed : icon::lockOpen;
    lockButton.repaint();

    // Copy A is enabled only when A has a shape of its own.
    copyAButton.setEnabled(live && shapeOfA && shapeOfA().has_value());

    for (int k = 0; k < 3; ++k) {
        auto& b = driftButtons[static_cast<std::size_t>(k)];
        // Drift and strength act on an existing shape, so both stay disabled on Auto.
        b.setEnabled(live && shape.has_value());
        b.setToggleState(shape && static_cast<int>(shape->dir) == k, juce::dontSendNotification);
    }
    for (std::size_t i = 0; i < quickPresetButtons.size(); ++i) {
        auto& b = quickPresetButtons[i];
        b.setEnabled(live);
        // A quick preset is ticked only while its preset is shown without a drawn curve.
        b.setToggleState(shape && !hasCurve && shape->preset == quickShapePresets[i].preset,
                         juce::dontSendNotification);
    }

    strengthSlider.setEnabled(live && shape.has_value());
    // On Auto the slider rests at 1.0.
    strengthSlider.setValue(shape ? shape->strength : 1.0, juce::dontSendNotification);

    updating = false;
    repaint();
}

void MelodyShapeBar::Tile::applyShape(const OptionalShape& s)
{
    // Stores and shows the new shape before reporting it, so the tile is up to date even before
    // the owner pushes state back.
    shape = s;
    refresh();
    if (onShapeChanged)
        onShapeChanged(letter, shape);
}

void MelodyShapeBar::Tile::lockClicked()
{
    // clickingTogglesState flips the toggle before onClick, so this reads the new state; the
    // `locked` field is left for the owner's next refresh.
    const bool on = lockButton.getToggleState();
    lockButton.kind = on ? icon::lockClosed : icon::lockOpen;
    lockButton.repaint();
    if (onLockChanged)
        onLockChanged(letter, on);
}

void MelodyShapeBar::Tile::copyAClicked()
{
    // Reports A's shape directly; this tile's own shape and controls change only on its next
    // refresh.
    if (onShapeChanged && shapeOfA)
        onShapeChanged(letter, shapeOfA());
}

void MelodyShapeBar::Tile::driftClicked(int k)
{
    // Clicks that leave the button off (the radio group turning it off) and clicks on Auto do
    // nothing.
    if (!shape || k < 0 || k > 2 || !driftButtons[static_cast<std::size_t>(k)].getToggleState())
        return;
    auto s = *shape;
    s.dir = static_cast<gen::ShapeDir>(k);
    applyShape(s);
}

void MelodyShapeBar::Tile::quickPresetClicked(int i)
{
    if (!interactive() || i < 0 || i >= static_cast<int>(quickShapePresets.size()))
        return;
    // A quick preset drops any drawn curve and starts from the default shape when the letter was
    // on Auto.
    auto s = withoutCurve(shape.value_or(defaultLetterShape));
    s.preset = quickShapePresets[static_cast<std::size_t>(i)].preset;
    applyShape(s);
}

void MelodyShapeBar::Tile::strengthChanged()
{
    if (updating || !shape)
        return;
    shape->strength = strengthSlider.getValue();
    // The canvas copy is updated as well, so the line redraws with the new strength during a drag.
    if (canvas.shape) {
        canvas.shape->strength = shape->strength;
    }
    canvas.repaint();
    // Keyboard and click changes report at once; drags report in strengthCommitted.
    if (!strengthDragging)
        applyShape(shape);
}

void MelodyShapeBar::Tile::strengthCommitted()
{
    if (shape)
        applyShape(shape);
}

void MelodyShapeBar::Tile::curveDrawn(const gen::ShapeCurve& curve)
{
    // Drawing on an Auto letter gives it the default shape with the drawn curve.
    auto s = shape.value_or(defaultLetterShape);
    s.curve = curve;
    applyShape(s);
}

void MelodyShapeBar::Tile::curveCleared()
{
    if (shape)
        applyShape(withoutCurve(*shape));
}

OptionalShape MelodyShapeBar::Tile::menuShapeOfA() const
{
    // Only B and C are offered A's shape; for A it stays empty, so Complement and Copy A never
    // appear in A's menu.
    return (letter == 1 || letter == 2) && shapeOfA ? shapeOfA() : OptionalShape{};
}

juce::PopupMenu MelodyShapeBar::Tile::buildPresetMenu(const OptionalShape& aShape) const
{
    const bool hasCurve = shape && shape->curve.hasCurve();
    juce::PopupMenu menu;
    // Ids use the named constants, with presets from shapeMenuFirstPreset on; Auto is ticked when
    // there is no shape, and a preset only when no curve overrides it.
    menu.addItem(shapeMenuAuto, autoText, true, !shape);
    menu.addSeparator();
    for (int p = 0; p < presetCount; ++p)
        menu.addItem(shapeMenuFirstPreset + p, shapePresetName(p), true,
                     shape && !hasCurve && static_cast<int>(shape->preset) == p);
    if (aShape || hasCurve)
        menu.addSeparator();
    if (aShape) {
        menu.addItem(shapeMenuComplement, "Complement of A (contrast)");
        // Copy A is listed only in compact mode, where its button is hidden.
        if (compact)
            menu.addItem(shapeMenuCopyA, "Copy A");
    }
    if (hasCurve)
        menu.addItem(shapeMenuClearCurve, "Clear drawn curve");
    return menu;
}

void MelodyShapeBar::Tile::handlePresetMenuResult(int result, const OptionalShape& aShape)
{
    if (result == shapeMenuAuto) {
        applyShape(std::nullopt);
    } else if (result == shapeMenuComplement) {
        if (aShape)
            applyShape(complementShape(*aShape));
    } else if (result == shapeMenuClearCurve) {
        if (shape)
            applyShape(withoutCurve(*shape));
    } else if (result == shapeMenuCopyA) {
        if (aShape)
            applyShape(aShape);
    } else if (result >= shapeMenuFirstPreset && result < shapeMenuFirstPreset + presetCount) {
        // A preset pick, like a quick preset, drops the drawn curve and starts from the default
        // shape on Auto.
        auto s = withoutCurve(shape.value_or(defaultLetterShape));
        s.preset = static_cast<gen::ShapePreset>(result - shapeMenuFirstPreset);
        applyShape(s);
    }
}

void MelodyShapeBar::Tile::showPresetMenu()
{
    const auto aShape = menuShapeOfA();
    auto menu = buildPresetMenu(aShape);
    menu.setLookAndFeel(&getLookAndFeel());
    // The weak reference makes a result arriving after the tile is destroyed a no-op; 0
    // (dismissed) is ignored.
    juce::WeakReference<Tile> weak(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&presetButton),
                       [weak, aShape](int result) {
                           if (result != 0 && weak != nullptr)
                               weak->handlePresetMenuResult(result, aShape);
                       });
}

void MelodyShapeBar::Tile::paint(juce::Graphics& g)
{
    const int pad = compact ? 3 : 4;
    g.fillAll(juce::Colour(palette::panel));
    g.setColour(juce::Colour(palette::panelLine));
    g.drawRect(getLocalBounds(), 1);

    const juce::Rectangle<float> badge(static_cast<float>(pad), static_cast<float>(pad), compact ? 20.0f : 22.0f,
                                       compact ? 20.0f : 24.0f);
    // The letter badge is drawn at half alpha when the tile is not interactive.
    g.setColour(juce::Colour(palette::melody).withAlpha(juce::uint8(interactive() ? 255 : 128)));
    g.fillRoundedRectangle(badge, 4.0f);
    g.setColour(juce::Colour(palette::badgeText));
    g.setFont(uiFont(13.0f, true));
    g.drawText(juce::String::charToString(static_cast<juce::juce_wchar>('A' + std::clamp(letter, 0, 2))),
               badge, juce::Justification::centred, false);
}

void MelodyShapeBar::Tile::paintOverChildren(juce::Graphics& g)
{
    if (used)
        return;
    const int W = getWidth();
    const int H = getHeight();
    // Drawn over the children so the veil covers every control of an unused letter: the panel
    // colour with its alpha byte set to 0xBF, then the cover text.
    g.setColour(juce::Colour(0xBF000000u | (palette::panel & 0x00FFFFFFu)));
    g.fillRect(1, 1, W - 2, H - 2);
    g.setColour(juce::Colour(palette::dimText));
    drawLines(g, coverLines());
}

std::vector<TextLine> MelodyShapeBar::Tile::coverLines() const
{
    if (used)
        return {};
    const juce::Rectangle<float> box(8.0f, 8.0f, static_cast<float>(getWidth() - 16),
                                     static_cast<float>(getHeight() - 16));
    // The text wraps to at most three lines inside the tile, inset by 8 px.
    return placeLines(layoutWords("Not used in this form.\nPick a form with this letter (ABAC / ABCB).",
                                  uiFont(12.0f, false), box.getWidth(), 3, 1.0f),
                      box, juce::Justification::centred, 1.0f);
}

void MelodyShapeBar::Tile::resized()
{
    const int pad = compact ? 3 : 4;
    const int row = compact ? 20 : 24;
    auto inner = getLocalBounds().reduced(pad);

    // Every cut is capped at the remaining size, so a very small tile gives zero-size controls
    // instead of negative ones.
    auto top = inner.removeFromTop(std::min(row, inner.getHeight()));
    // The left part of the top row is left free for the letter badge painted in paint.
    top.removeFromLeft(std::min(top.getWidth(), compact ? 23 : 26));
    lockButton.setBounds(top.removeFromRight(std::min(top.getWidth(), row)));
    top.removeFromRight(std::min(top.getWidth(), pad));
    presetButton.setBounds(top);

    inner.removeFromTop(std::min(pad, inner.getHeight()));
    auto bottom = inner.removeFromBottom(std::min(row, inner.getHeight()));
    inner.removeFromBottom(std::min(pad, inner.getHeight()));

    auto quick = inner.removeFromBottom(std::min(row, inner.getHeight()));
    // The quick-preset row is split into fifths; the fifth button also takes the leftover pixels
    // from the integer division.
    const int cell = quick.getWidth() / 5;
    for (std::size_t i = 0; i < 4; ++i)
        quickPresetButtons[i].setBounds(quick.removeFromLeft(cell).reduced(1, 0));
    quickPresetButtons[4].setBounds(quick);

    inner.removeFromBottom(std::min(pad, inner.getHeight()));
    // The canvas gets whatever height remains between the top row and the quick-preset row.
    canvas.setBounds(inner);

    // Copy A is placed only where showTextControls can show it, at the right end of the bottom
    // row.
    if ((letter == 1 || letter == 2) && !compact) {
        copyAButton.setBounds(bottom.removeFromRight(std::min(bottom.getWidth(), 58)));
        bottom.removeFromRight(std::min(bottom.getWidth(), 4));
    }
    for (auto& b : driftButtons) {
        b.setBounds(bottom.removeFromLeft(std::min(bottom.getWidth(), compact ? 34 : 40)));
        bottom.removeFromLeft(std::min(bottom.getWidth(), 2));
    }
    bottom.removeFromLeft(std::min(bottom.getWidth(), pad));
    // The strength slider takes the rest of the bottom row after the drift buttons.
    strengthSlider.setBounds(bottom);
}

} // namespace qv::ui
