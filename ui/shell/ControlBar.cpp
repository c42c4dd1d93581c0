/*
 * Lays out and drives the editor's top bar. `resized` picks a width class from the bar's width,
 * sizes the cells' columns, puts the logo at the left margin and undo and redo at the right, then
 * centres the plate of play, key, scale, key lock, BPM and bars cells, with Sync beside it and the
 * capsule behind both. The cells and buttons report gestures through callbacks that the
 * constructor wires to the bar's own callbacks or to its tempo and bars handling. Every tempo
 * change from the bar goes through `nudgeTempo`, which rounds, clamps and reports only a real
 * change. `setTempo` and `setBars` only update the shown text.
 */
#include "ui/shell/ControlBar.h"

#include "plugin/MusicalTime.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv::ui {

namespace {

// The icon colour of a toggle that is on: the LED buttons, and amber buttons that toggle on click.
constexpr std::uint32_t kOnColour = 0xFFB9A6FFu;
// The plate fill for undo and redo, set on them in the constructor through `setFill`.
constexpr std::uint32_t kUndoRedoFill = 0xFF1A1A22u;

// The height of the strip at the bar's foot; it is painted in the bottom line colour and no
// control is placed in it.
constexpr int kBottomLine = 3;
constexpr int kCaptionGap = 8;
constexpr int kButtonWidth = 36;
constexpr int kButtonHeight = 38;
constexpr int kPlateHeight = 46;
constexpr int kSyncGap = 10;
// Room for undo and redo: a 36 px button, 4 px, then redo at offset 40, which ends at 76.
constexpr int kUndoGroupWidth = 76;
constexpr int kRedoOffset = 40;
// The capsule is 58 px tall against the 46 px plate, so it also shows 6 px above and below the
// plate.
constexpr int kCapsuleReach = 14; // the capsule reaches this far beyond the plate and the Sync button
constexpr int kCapsuleHeight = 58;

// The tempo bounds for nudging and for typed tempos.
constexpr double kMinTempo = 20.0;
constexpr double kMaxTempo = 300.0;

// Width classes from the widest down: the first whose least width the bar has.
struct WidthClass {
    int leastWidth;
    ControlBar::Row row;
};
// Ordered from the widest down, because `rowFor` takes the first match. For example, a 900 px bar
// gets the third class with its 34 px compact logo. The last class has no key, BPM or bars caption
// and always matches.
constexpr std::array<WidthClass, 4> kWidthClasses{{
    {1130, {20, 190, 16, 24, 26, 44, 150, 28, 74, 32, 38}},
    {1064, {16, 190, 12, 18, 26, 40, 130, 28, 66, 32, 38}},
    {828, {12, 34, 12, 18, 26, 40, 130, 28, 66, 32, 38}},
    {0, {10, 34, 10, 14, 0, 36, 112, 0, 60, 0, 30}},
}};
// A row whose logo width equals this switches the logo to its compact form; the two narrowest
// classes use it.
constexpr int kCompactLogoWidth = 34;

// The alpha factor of a control that is disabled, itself or through a parent.
float enabledAlpha(const juce::Component& c)
{
    return c.isEnabled() ? 1.0f : palette::disabledAlpha;
}

// Each channel moved a fifth of the way to white, truncated.
std::uint32_t lightened(std::uint32_t argb)
{
    // Alpha is kept as it is; only the colour channels move.
    std::uint32_t out = argb & 0xFF000000u;
    for (const int shift : {16, 8, 0}) {
        const double c = static_cast<double>((argb >> shift) & 0xFFu);
        // For example, a channel of 0 becomes 51 and one of 200 becomes 211 (211.0 truncated).
        out |= static_cast<std::uint32_t>(255.0 - (255.0 - c) * 0.8) << shift;
    }
    return out;
}

// Takes `width` (no more than the room up to `right`) from the left at x.
juce::Rectangle<int> takeFromLeft(int& x, int right, int y, int width, int height)
{
    // The width is cut to the room left and never goes below 0. For example, x 100, right 130 and
    // width 40 give a 30 px rectangle and leave x at 130; once x reaches right, every later take
    // is 0 wide.
    const int w = std::clamp(width, 0, std::max(0, right - x));
    const juce::Rectangle<int> r(x, y, w, height);
    x += w;
    return r;
}

} // namespace

// ---------------------------------------------------------------- PillCell

ControlBar::PillCell::PillCell(const juce::String& caption) : label(caption)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void ControlBar::PillCell::setValueText(const juce::String& text)
{
    if (text == valueText)
        return;
    valueText = text;
    repaint();
}

void ControlBar::PillCell::setColumnWidths(float captionWidth, float valueColumnWidth)
{
    if (captionWidth == labelWidth && valueColumnWidth == valueWidth)
        return;
    labelWidth = captionWidth;
    valueWidth = valueColumnWidth;
    repaint();
}

float ControlBar::PillCell::preferredWidth() const
{
    // For example, a 26 px caption and a 44 px value give 26 + 8 + 44 = 78.
    return (labelWidth > 0.0f ? labelWidth + static_cast<float>(kCaptionGap) : 0.0f) + valueWidth;
}

float ControlBar::PillCell::valueLeft() const
{
    return labelWidth > 0.0f ? labelWidth + static_cast<float>(kCaptionGap) : 0.0f;
}

std::vector<TextLine> ControlBar::PillCell::textLines() const
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    std::vector<TextLine> lines;
    if (labelWidth > 0.0f)
        lines.push_back({label, uiFont(12.0f, false), {0.0f, 0.0f, std::min(labelWidth, w), h}, 1.0f,
                         juce::Justification::centredLeft});
    const float left = valueLeft();
    // The value's box runs from `valueLeft` to the cell's right edge, so any width beyond the
    // value column goes to the value.
    lines.push_back({valueText, uiFont(13.0f, true), {left, 0.0f, std::max(0.0f, w - left), h}, 0.8f,
                     labelWidth > 0.0f ? juce::Justification::centredLeft : juce::Justification::centred});
    return lines;
}

void ControlBar::PillCell::paint(juce::Graphics& g)
{
    const auto lines = textLines();
    const bool captioned = labelWidth > 0.0f;
    // Each line is drawn on its own so that only the first line, and only in a captioned cell,
    // takes the dim colour.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool caption = captioned && i == 0;
        g.setColour(juce::Colour(caption ? palette::dimText : palette::text));
        drawLines(g, {lines[i]});
    }
}

void ControlBar::PillCell::mouseDown(const juce::MouseEvent&)
{
    // Offsets are measured from this press, so each gesture starts with no drag reported.
    lastDragOffset = 0;
    dragged = false;
}

void ControlBar::PillCell::mouseDrag(const juce::MouseEvent& e)
{
    if (!onDrag)
        return;
    // The offset from the press is rounded to whole pixels and grows downward. A change smaller
    // than a pixel gives the same offset and reports nothing.
    const int offset = static_cast<int>(std::lround(e.position.y - e.mouseDownPosition.y));
    if (offset == lastDragOffset)
        return;
    dragged = true;
    // For example, moving from offset 0 to −3 (3 px up) reports 3 steps; coming back to −1 then
    // reports −2.
    const int steps = lastDragOffset - offset; // upward is positive
    lastDragOffset = offset;
    onDrag(steps, e.mods.isShiftDown());
}

void ControlBar::PillCell::mouseUp(const juce::MouseEvent& e)
{
    // A reported drag, or one JUCE counted as a drag, is not a click; cells without `onDrag`
    // depend on JUCE's check alone.
    if (!dragged && !e.mouseWasDraggedSinceMouseDown() && onClick)
        onClick(*this);
}

void ControlBar::PillCell::mouseDoubleClick(const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

void ControlBar::PillCell::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (onWheel)
        onWheel(wheel.deltaY);
}

// ---------------------------------------------------------------- buttons

ControlBar::LedIconButton::LedIconButton(IconKind offKind, IconKind onKind)
    : juce::Button({}), offIcon(offKind), onIcon(onKind)
{
    // The state is flipped before `onClick` runs, so the callbacks read the new state.
    setClickingTogglesState(true);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void ControlBar::LedIconButton::paintButton(juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    // The icon is drawn in a 15 px square centred in the button, whatever its size.
    const auto box = getLocalBounds().toFloat().withSizeKeepingCentre(15.0f, 15.0f);
    drawIcon(g, on ? onIcon : offIcon, box,
             colourAt(on ? kOnColour : palette::text, enabledAlpha(*this)).getARGB());
}

ControlBar::AmberButton::AmberButton(const juce::String& buttonText, IconKind kind, int buttonStyle)
    : juce::Button(buttonText), icon(kind), style(buttonStyle)
{
}

std::uint32_t ControlBar::AmberButton::plateColour(bool highlighted, bool down) const
{
    // A fill of 0 means none was set, and the palette's control or hover colour is used instead.
    const std::uint32_t fill = getFill(*this);
    // A disabled button never shows the hover or pressed colour.
    if ((highlighted || down) && isEnabled())
        return fill != 0 ? lightened(fill) : palette::hover;
    return fill != 0 ? fill : palette::control;
}

void ControlBar::AmberButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const float a = enabledAlpha(*this);
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    juce::Rectangle<float> area = getLocalBounds().toFloat();
    // Only the plated style draws a plate and a focus ring; the bare style draws just the icon,
    // centred in its full bounds.
    if (style == platedStyle) {
        // The plate is at most the button height and 1 px shorter than the component, inset half a
        // pixel on each side.
        const float plateHeight = std::min(h - 1.0f, static_cast<float>(kButtonHeight));
        area = {0.5f, (h - plateHeight) / 2.0f, w - 1.0f, plateHeight};
        const juce::Colour base(plateColour(highlighted, down));
        fillPill(g, area, base.withMultipliedAlpha(a).getARGB(), palette::transparent);
        if (hasKeyboardFocus(false) && isEnabled()) {
            g.setColour(juce::Colour(palette::accent));
            // The ring radius is half the plate less the 1.5 px inset, and at least 1.
            g.drawRoundedRectangle(area.reduced(1.5f), std::max(1.0f, plateHeight / 2.0f - 1.5f), 1.5f);
        }
    }
    // Buttons that do not toggle, such as undo and redo, never take the on colour.
    const bool on = getClickingTogglesState() && getToggleState();
    drawIcon(g, icon, area.withSizeKeepingCentre(16.0f, 16.0f), colourAt(on ? kOnColour : palette::text, a).getARGB());
}

// ---------------------------------------------------------------- the bar

const ControlBar::Row& ControlBar::rowFor(int width)
{
    // The first class the width reaches wins; the table's last class, at 0, takes every width that
    // is not negative.
    for (const WidthClass& c : kWidthClasses)
        if (width >= c.leastWidth)
            return c.row;
    // Only a negative width gets here.
    return kWidthClasses.back().row;
}

juce::String ControlBar::barsText(int count)
{
    // For example, 1 gives "1 bar" and 0 gives "0 bars".
    return juce::String(count) + (count == 1 ? " bar" : " bars");
}

ControlBar::ControlBar()
    : logo("QUORVANDEL"),
      keyCell("Key"),
      scaleCell({}),
      bpmCell("BPM"),
      barsCell("Bars"),
      syncButton("Sync", icon::link, AmberButton::bareStyle),
      playButton(icon::play, icon::stop),
      keyLockButton(icon::lockOpen, icon::lockClosed),
      undoButton({}, icon::undo, AmberButton::platedStyle),
      redoButton({}, icon::redo, AmberButton::platedStyle)
{
    for (juce::Component* c :
         {static_cast<juce::Component*>(&logo), static_cast<juce::Component*>(&playButton),
          static_cast<juce::Component*>(&keyCell), static_cast<juce::Component*>(&scaleCell),
          static_cast<juce::Component*>(&keyLockButton), static_cast<juce::Component*>(&bpmCell),
          static_cast<juce::Component*>(&barsCell), static_cast<juce::Component*>(&syncButton),
          static_cast<juce::Component*>(&undoButton), static_cast<juce::Component*>(&redoButton)})
        addAndMakeVisible(*c);
    // Added last and hidden, so while it is shown it sits in front of the BPM cell it covers.
    addChildComponent(tempoEditor);

    // Sync toggles on click; undo and redo stay plain buttons.
    syncButton.setClickingTogglesState(true);
    setFill(undoButton, kUndoRedoFill);
    setFill(redoButton, kUndoRedoFill);

    keyCell.onClick = [this](juce::Component& cell) {
        if (onKeyClicked)
            onKeyClicked(cell);
    };
    scaleCell.onClick = [this](juce::Component& cell) {
        if (onScaleClicked)
            onScaleClicked(cell);
    };
    // One pixel up is a tenth of a BPM, a hundredth with Shift; a wheel notch 1 BPM.
    bpmCell.onDrag = [this](int steps, bool fine) { nudgeTempo(steps * (fine ? 0.01 : 0.1)); };
    // Any positive wheel delta is +1 BPM and any negative one is −1; a zero delta reaches
    // `nudgeTempo` and is ignored there.
    bpmCell.onWheel = [this](float dy) { nudgeTempo(dy > 0.0f ? 1.0 : dy < 0.0f ? -1.0 : 0.0); };
    bpmCell.onDoubleClick = [this] { startTypingTempo(); };
    barsCell.onClick = [this](juce::Component& cell) { showBarsMenu(cell); };
    playButton.onClick = [this] {
        if (onPlayToggled)
            onPlayToggled(playButton.getToggleState());
    };
    keyLockButton.onClick = [this] {
        if (onKeyLockToggled)
            onKeyLockToggled(keyLockButton.getToggleState());
    };
    syncButton.onClick = [this] {
        if (onSyncToggled)
            onSyncToggled(syncButton.getToggleState());
    };
    undoButton.onClick = [this] {
        if (onUndo)
            onUndo();
    };
    redoButton.onClick = [this] {
        if (onRedo)
            onRedo();
    };

    // At most 7 characters, digits and points only; "300.00" needs 6.
    tempoEditor.setInputRestrictions(7, "0123456789.");
    tempoEditor.setScrollbarsShown(false);
    tempoEditor.setJustification(juce::Justification::centredLeft);
    tempoEditor.setFont(uiFont(13.0f, true));
    // The focus loss that follows a Return finds the field closed.
    tempoEditor.onReturnKey = [this] { commitTypedTempo(true); };
    // Clicking away applies the typed tempo, as Return does.
    tempoEditor.onFocusLost = [this] { commitTypedTempo(true); };
    tempoEditor.onEscapeKey = [this] { commitTypedTempo(false); };

    keyCell.setTooltip("Key (tonic) of the loop: click to change. Existing notes move to the new key.");
    scaleCell.setTooltip("Scale of the loop: click to change. Existing notes move to the new scale.");
    bpmCell.setTooltip("Tempo: drag up / down (Shift = fine), mouse wheel, or double click to type");
    barsCell.setTooltip("Loop length in bars");
    keyLockButton.setTooltip("Lock key and scale: Compose keeps this key and scale (only the chords and notes "
                             "change). Click again to unlock.");
    playButton.setTooltip("Play / Stop the loop with the plugin's own clock (when the DAW transport is stopped). "
                          "In a DAW the host transport drives it.");
    syncButton.setTooltip("Sync: follow the tempo of the host");
    undoButton.setTooltip("Undo the last Compose or key / scale change (notes, chords and key come back). Gone "
                          "after the next note edit.");
    redoButton.setTooltip("Redo what Undo took back.");

    // The starting values go through the display setters, which report nothing.
    setTempo(120.0);
    setBars(4);
    keyCell.setValueText("C");
    scaleCell.setValueText("Major");
    // Undo and redo start disabled; the owner has to enable them.
    undoButton.setEnabled(false);
    redoButton.setEnabled(false);
}

ControlBar::~ControlBar() = default;

void ControlBar::setTempo(double bpm)
{
    tempo = clampTempo(bpm);
    bpmCell.setValueText(juce::String(tempo, 2));
}

void ControlBar::setBars(int newBars)
{
    // The count is shown as given, without any check.
    bars = newBars;
    barsCell.setValueText(juce::String(bars));
}

void ControlBar::nudgeTempo(double delta)
{
    if (delta == 0.0)
        return;
    // The rounding keeps the tempo on hundredths while steps add up. For example, 120.00 plus a 5
    // px drag (0.5) gives 120.50, and 299.95 plus a wheel notch gives 300.95, which is clamped to
    // 300.
    const double next = std::clamp(std::round((tempo + delta) * 100.0) / 100.0, kMinTempo, kMaxTempo);
    // At a bound, nudging further out changes nothing and reports nothing.
    if (next == tempo)
        return;
    setTempo(next);
    if (onTempoChanged)
        onTempoChanged(tempo);
}

void ControlBar::startTypingTempo()
{
    // Set without a change message; everything is selected, so typing replaces the old tempo.
    tempoEditor.setText(juce::String(tempo, 2), false);
    tempoEditor.setVisible(true);
    tempoEditor.grabKeyboardFocus();
    tempoEditor.selectAll();
}

void ControlBar::commitTypedTempo(bool apply)
{
    if (!tempoEditor.isVisible())
        return;
    // A leading number; 0 for text without one.
    const double typed = tempoEditor.getText().getDoubleValue();
    // The field is hidden before the tempo is applied, so a focus loss this may cause finds the
    // field closed at the check above.
    tempoEditor.setVisible(false);
    // Below 20 is dropped, not clamped up.
    if (apply && typed >= kMinTempo)
        nudgeTempo(std::min(typed, kMaxTempo) - tempo);
}

juce::PopupMenu ControlBar::buildBarsMenu() const
{
    juce::PopupMenu menu;
    // Item IDs 1 to 5 map to `barChoices` at ID − 1, and the current length is ticked.
    for (int i = 0; i < 5; ++i)
        menu.addItem(i + 1, barsText(barChoices[i]), true, barChoices[i] == bars);
    return menu;
}

void ControlBar::handleBarsMenuResult(int result)
{
    // A dismissed menu gives 0 and is ignored here, as is any other value out of range.
    if (result < 1 || result > 5)
        return;
    const int length = barChoices[result - 1];
    if (length == bars)
        return;
    setBars(length);
    if (onBarsChanged)
        onBarsChanged(length);
}

void ControlBar::showBarsMenu(juce::Component& cell)
{
    // The menu answers after this call returns, and the bar may be deleted by then.
    juce::Component::SafePointer<ControlBar> self(this);
    juce::PopupMenu menu = buildBarsMenu();
    menu.setLookAndFeel(&getLookAndFeel());
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&cell), [self](int result) {
        if (self != nullptr)
            self->handleBarsMenuResult(result);
    });
}

void ControlBar::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    // With a height below 3 the body is 0 tall and the whole height is painted as the bottom line.
    const auto body = static_cast<float>(std::max(0, getHeight() - kBottomLine));
    g.setColour(juce::Colour(bodyColour));
    g.fillRect(0.0f, 0.0f, w, body);
    g.setColour(juce::Colour(bottomLineColour));
    g.fillRect(0.0f, body, w, static_cast<float>(getHeight()) - body);
    // The capsule is painted only once `resized` has given it a size.
    if (composeAnchor.getWidth() > 0.0f && composeAnchor.getHeight() > 0.0f) {
        g.setColour(juce::Colour(capsuleColour));
        g.fillRoundedRectangle(composeAnchor, composeAnchor.getHeight() / 2.0f);
    }
}

void ControlBar::resized()
{
    const int W = getWidth();
    const Row& row = rowFor(W);
    // The scale cell never gets a caption.
    keyCell.setColumnWidths(static_cast<float>(row.keyCaption), static_cast<float>(row.keyValue));
    scaleCell.setColumnWidths(0.0f, static_cast<float>(row.scaleValue));
    bpmCell.setColumnWidths(static_cast<float>(row.bpmCaption), static_cast<float>(row.bpmValue));
    barsCell.setColumnWidths(static_cast<float>(row.barsCaption), static_cast<float>(row.barsValue));

    // The bottom line takes no controls.
    const int h = std::max(0, getHeight() - kBottomLine);

    const bool compact = row.logoWidth == kCompactLogoWidth;
    if (logo.compact != compact) {
        logo.compact = compact;
        logo.repaint();
    }
    // The logo is cut to the width left after both margins, and to no less than 0.
    logo.setBounds(row.margin, 0, std::max(0, std::min(W - 2 * row.margin, row.logoWidth)), h);

    // Undo and redo at the right margin, in what the logo leaves.
    const int undoGroup = std::clamp(W - 2 * row.margin - logo.getWidth(), 0, kUndoGroupWidth);
    const int undoX = W - row.margin - undoGroup;
    const int buttonY = (h - kButtonHeight) / 2;
    undoButton.setBounds(undoX, buttonY, kButtonWidth, kButtonHeight);
    redoButton.setBounds(undoX + kRedoOffset, buttonY, kButtonWidth, kButtonHeight);

    // The plate and the Sync button beside it are centred on the whole bar.
    const auto cellWidth = [](const PillCell& cell) { return static_cast<int>(cell.preferredWidth()); };
    const int keyWidth = cellWidth(keyCell);
    const int bpmWidth = cellWidth(bpmCell);
    const int barsWidth = cellWidth(barsCell);
    // For the widest class this is 78 (key) + 110 (BPM) + 150 + 38 + 2 × (16 + 24) + 24 + (32 +
    // 100) = 612.
    const int plateWidth = keyWidth + bpmWidth + row.scaleValue + row.barsValue
                           + 2 * (row.innerMargin + row.spacing) + row.spacing
                           + (row.barsCaption > 0 ? row.barsCaption + 100 : 92);
    // The plate, the gap and Sync are centred together; with 612 px at W 1130, plateX = 565 − 329
    // = 236.
    const int plateX = W / 2 - (plateWidth + kSyncGap + kButtonWidth) / 2;
    const int plateY = h / 2 - kPlateHeight / 2;

    syncButton.setBounds(plateX + plateWidth + kSyncGap, h / 2 - kButtonHeight / 2, kButtonWidth, kButtonHeight);
    syncButton.iconOnly = true;

    // Inside the plate, left to right, each cut to the room still left.
    const int right = plateX + plateWidth;
    const int half = row.spacing / 2;
    // With the widest class: play 252–288, key 312–390, scale 402–552, lock 558–594, BPM 618–728
    // and bars 752–830, all inside the plate's right edge at 848.
    int x = plateX + row.innerMargin;
    const auto place = [&](juce::Component& c, int width) {
        c.setBounds(takeFromLeft(x, right, plateY, width, kPlateHeight));
    };
    const auto skip = [&](int width) { takeFromLeft(x, right, plateY, width, kPlateHeight); };
    place(playButton, kButtonWidth);
    skip(half);
    skip(half);
    place(keyCell, keyWidth);
    skip(12);
    place(scaleCell, row.scaleValue);
    skip(6);
    place(keyLockButton, kButtonWidth);
    skip(half);
    skip(half);
    place(bpmCell, bpmWidth);
    skip(half);
    skip(half);
    place(barsCell, barsWidth);

    // The capsule covers the plate and Sync, 14 px wider on each side, and is centred vertically;
    // for the example above it starts at 222 and is 686 px wide.
    composeAnchor = {static_cast<float>(plateX - kCapsuleReach), static_cast<float>(h / 2 - kCapsuleHeight / 2),
                     static_cast<float>(plateWidth + kSyncGap + kButtonWidth + 2 * kCapsuleReach),
                     static_cast<float>(kCapsuleHeight)};

    // The typed tempo covers the BPM value column, a little wider.
    const auto bpm = bpmCell.getBounds();
    // For example, a 110 px BPM cell whose value starts at 36 gives a 74 px column. The field then
    // starts 34 px into the cell, is 80 px wide and is 34 px tall (46 − 12). A column of 2 px or
    // less gives the field a fixed 8 px.
    const int column = std::max(0, bpm.getWidth() - static_cast<int>(bpmCell.valueLeft()));
    tempoEditor.setBounds(bpm.getX() + static_cast<int>(bpmCell.valueLeft()) - 2, bpm.getY() + 6,
                          column <= 2 ? 8 : column + 6, std::max(0, bpm.getHeight() - 12));

    // The capsule may have moved, so the whole bar is repainted.
    repaint();
}

} // namespace qv::ui
