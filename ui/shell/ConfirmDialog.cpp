/*
 * Shows a confirmation overlay over a parent component: a dimmed backdrop, then a centred card
 * with a title, a word-wrapped message and Cancel and Confirm pills. layout() is recomputed from
 * the current size and scale for every paint, hit test and textLines() call, so all three always
 * agree. show() makes the dialog a child of the parent and listens to it, so it follows the
 * parent's size and cancels if the parent is deleted. Every way of answering (buttons, Escape or
 * Return, a click on the backdrop, the parent going away) goes through finish(). finish() answers
 * once, on a later message-loop turn, and then deletes the dialog.
 */
#include "ui/shell/ConfirmDialog.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>

namespace qv::ui {

namespace {

constexpr std::uint32_t kOverlay = 0xD124242Eu;
constexpr std::uint32_t kCard = 0xFF2D2D39u;
constexpr std::uint32_t kCancelFill = 0xFF0C0C0Fu;
constexpr std::uint32_t kCancelActive = 0xFF1A1A22u;
constexpr std::uint32_t kMessageColour = 0xFFA2A1B0u;
constexpr float kHoverBrighten = 0.08f; // the confirm button while hovered
constexpr float kPressDarken = 0.12f;   // and while pressed
constexpr float kButtonSqueeze = 0.9f;

// The scale is clamped to 75..200 percent, so 300 becomes 2.0 and 50 becomes 0.75.
constexpr int kDialogMinScale = 75;
constexpr int kDialogMaxScale = 200;

} // namespace

ConfirmDialog::ConfirmDialog(const juce::String& titleText, const juce::String& messageText,
                             const juce::String& confirm, const juce::String& cancel, int scalePercent,
                             std::function<void(bool)> result)
    : title(titleText),
      message(messageText),
      confirmText(confirm),
      cancelText(cancel),
      scale(static_cast<float>(std::clamp(scalePercent, kDialogMinScale, kDialogMaxScale)) / 100.0f),
      onResult(std::move(result))
{
    // Keyboard focus is needed for Escape and Return to reach keyPressed().
    setWantsKeyboardFocus(true);
}

ConfirmDialog::~ConfirmDialog()
{
    // owner is null once componentBeingDeleted() has already detached from the parent.
    if (owner != nullptr)
        owner->removeComponentListener(this);
}

void ConfirmDialog::show(juce::Component& parent, const juce::String& title, const juce::String& message,
                         const juce::String& confirmText, const juce::String& cancelText, int scalePercent,
                         std::function<void(bool)> onResult)
{
    // Owned by the parent's child list until it deletes itself after answering.
    auto dialog = std::unique_ptr<ConfirmDialog>(
        new ConfirmDialog(title, message, confirmText, cancelText, scalePercent, std::move(onResult)));
    // The dialog must be a child and have its owner set before it listens; it then fills the
    // parent, comes to the front and takes focus so keys reach it.
    parent.addAndMakeVisible(*dialog);
    dialog->owner = &parent;
    parent.addComponentListener(dialog.get());
    dialog->setBounds(parent.getLocalBounds());
    dialog->toFront(true);
    dialog->grabKeyboardFocus();
    // release() leaves the dialog alive until finish()'s posted callback deletes it.
    dialog.release();
}

int ConfirmDialog::scaled(float x) const
{
    // At scale 1.25, scaled(24) = 30.
    return juce::roundToInt(x * scale);
}

ConfirmDialog::Layout ConfirmDialog::layout() const
{
    Layout l;
    const int pad = scaled(24.0f);
    const int margin = scaled(20.0f);
    // The card is 400 px scaled, but no wider than the parent minus both margins, and never
    // negative; a 300 px parent at scale 1 gives 260.
    const int cardWidth = std::max(0, std::min(getWidth() - 2 * margin, scaled(400.0f)));
    // The text width is at least 1, so the text layout never gets a zero width.
    const float textWidth = static_cast<float>(std::max(1, cardWidth - 2 * pad));

    juce::AttributedString text;
    text.append(message, uiFont(12.0f * scale, false), juce::Colour(kMessageColour));
    text.setJustification(juce::Justification::topLeft);
    text.setWordWrap(juce::AttributedString::byWord);
    l.messageText.createLayout(text, textWidth);
    const int h = static_cast<int>(std::ceil(l.messageText.getHeight()));

    const int titleHeight = scaled(20.0f);
    const int gap1 = scaled(8.0f);
    const int gap2 = scaled(24.0f);
    const int buttonHeight = scaled(30.0f);
    // At scale 1 the natural height is 130 + h (h = 32 gives 162), capped at the parent's height
    // minus the margins.
    const int cardHeight =
        std::max(0, std::min(getHeight() - 2 * margin, 2 * pad + titleHeight + gap1 + h + gap2 + buttonHeight));
    l.card = {getWidth() / 2 - cardWidth / 2, getHeight() / 2 - cardHeight / 2, cardWidth, cardHeight};

    const juce::Rectangle<int> inner = l.card.reduced(pad);
    juce::Rectangle<int> rest = inner;
    l.title = rest.removeFromTop(titleHeight);
    rest.removeFromTop(gap1);
    l.message = rest.removeFromTop(h);
    rest.removeFromTop(gap2);
    // The button row is measured from the bottom of the inner area, not from what the message
    // left. A card cut short by the cap may let the message overlap the buttons, and the row
    // shrinks to the room that is left.
    const int bh = std::min(rest.getHeight(), buttonHeight);
    juce::Rectangle<int> row = inner.withTop(inner.getBottom() - bh);

    const juce::Font buttonFont = uiFont(12.0f * scale, true);
    const auto buttonWidth = [&](const juce::String& s) {
        // Each button is at least 88 px scaled, or its text width plus 36; "Delete" at 40 px gives
        // max(88, 76) = 88.
        return std::max(scaled(88.0f), scaled(36.0f) + static_cast<int>(std::ceil(ui::textWidth(buttonFont, s))));
    };
    // Confirm sits at the right edge, with Cancel 8 px to its left.
    l.confirm = row.removeFromRight(buttonWidth(confirmText));
    row.removeFromRight(scaled(8.0f));
    l.cancel = row.removeFromRight(buttonWidth(cancelText));
    return l;
}

ConfirmDialog::Region ConfirmDialog::regionAt(juce::Point<float> p) const
{
    const Layout l = layout();
    // The buttons are tested before the card; anything outside the card counts as the backdrop.
    if (l.confirm.toFloat().contains(p))
        return onConfirm;
    if (l.cancel.toFloat().contains(p))
        return onCancel;
    if (l.card.toFloat().contains(p))
        return inCard;
    return onOverlay;
}

std::vector<TextLine> ConfirmDialog::textLines() const
{
    return linesOf(layout());
}

std::vector<TextLine> ConfirmDialog::linesOf(const Layout& l) const
{
    std::vector<TextLine> lines;
    // paint() relies on this order: the title first, the buttons' texts last.
    lines.push_back({title, uiFont(13.0f * scale, true), l.title.toFloat(), 1.0f, juce::Justification::centredLeft});
    // One line per wrapped message line, with its text cut from the message by that line's string
    // range and its y taken relative to the message box.
    for (int i = 0; i < l.messageText.getNumLines(); ++i) {
        const auto& line = l.messageText.getLine(i);
        const auto bounds = line.getLineBounds();
        lines.push_back({message.substring(line.stringRange.getStart(), line.stringRange.getEnd()),
                         uiFont(12.0f * scale, false),
                         {static_cast<float>(l.message.getX()), static_cast<float>(l.message.getY()) + bounds.getY(),
                          static_cast<float>(l.message.getWidth()), bounds.getHeight()},
                         1.0f,
                         juce::Justification::centredLeft});
    }
    const juce::Font buttonFont = uiFont(12.0f * scale, true);
    const int inset = scaled(6.0f);
    for (const auto& [text, area, region] : {std::tuple{cancelText, l.cancel, onCancel},
                                             std::tuple{confirmText, l.confirm, onConfirm}}) {
        // As in painting, the text is inset 6 px scaled and drops 1 px while its button is
        // pressed.
        auto box = area.reduced(inset, 0).toFloat();
        if (pressed == region)
            box.translate(0.0f, 1.0f);
        lines.push_back({text, buttonFont, box, kButtonSqueeze, juce::Justification::centred});
    }
    return lines;
}

void ConfirmDialog::paint(juce::Graphics& g)
{
    const Layout l = layout();
    g.fillAll(juce::Colour(kOverlay));
    g.setColour(juce::Colour(kCard));
    g.fillRoundedRectangle(l.card.toFloat(), static_cast<float>(scaled(20.0f)));

    const std::vector<TextLine> lines = linesOf(l);
    const TextLine& titleLine = lines.front();
    g.setColour(juce::Colour(palette::text));
    g.setFont(titleLine.font);
    g.drawText(titleLine.text, titleLine.box, titleLine.justification, true);

    {
        const juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(l.message);
        l.messageText.draw(g, l.message.toFloat());
    }

    const bool cancelActive = hovered == onCancel || pressed == onCancel;
    fillPill(g, l.cancel.toFloat(), cancelActive ? kCancelActive : kCancelFill, palette::transparent);
    juce::Colour confirm(palette::primary);
    // Hovered and pressed can both apply, so a pressed confirm button is first brightened and then
    // darkened.
    if (hovered == onConfirm)
        confirm = confirm.brighter(kHoverBrighten);
    if (pressed == onConfirm)
        confirm = confirm.darker(kPressDarken);
    fillPill(g, l.confirm.toFloat(), confirm.getARGB(), palette::transparent);

    // The last two lines are the buttons' texts.
    const TextLine& cancelLine = lines[lines.size() - 2];
    const TextLine& confirmLine = lines.back();
    for (const auto& [line, colour] : {std::pair{&cancelLine, palette::text}, std::pair{&confirmLine, palette::white}}) {
        g.setColour(juce::Colour(colour));
        g.setFont(line->font);
        // Fits the text on one line, squeezing it horizontally down to minScale (0.9).
        g.drawFittedText(line->text, line->box.toNearestInt(), line->justification, 1, line->minScale);
    }
}

bool ConfirmDialog::keyPressed(const juce::KeyPress& key)
{
    const juce::ModifierKeys mods = key.getModifiers();
    // Only Escape or Return with no Shift, Ctrl or Alt answer.
    const bool plain = !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown();
    if (plain && key.getKeyCode() == juce::KeyPress::escapeKey)
        finish(false);
    else if (plain && key.getKeyCode() == juce::KeyPress::returnKey)
        finish(true);
    // Every key is reported as handled, so no key press passes on to the parent while the dialog
    // has focus.
    return true;
}

void ConfirmDialog::setHovered(int region)
{
    if (region == hovered)
        return;
    hovered = region;
    setMouseCursor(hovered != 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void ConfirmDialog::mouseMove(const juce::MouseEvent& e)
{
    const Region region = regionAt(e.position);
    // Only the two buttons count as hovered; the card and backdrop reset hover to none.
    setHovered(region == onCancel || region == onConfirm ? region : 0);
}

void ConfirmDialog::mouseExit(const juce::MouseEvent&)
{
    setHovered(0);
}

void ConfirmDialog::mouseDown(const juce::MouseEvent& e)
{
    const Region region = regionAt(e.position);
    pressed = region;
    // A press on the backdrop cancels at once, on mouse down rather than release.
    if (region == onOverlay) {
        pressed = 0;
        finish(false);
        return;
    }
    repaint();
}

void ConfirmDialog::mouseUp(const juce::MouseEvent& e)
{
    // A button answers only if the release lands on the same button the press began on; dragging
    // off it drops the click.
    const int was = pressed;
    pressed = 0;
    repaint();
    if ((was == onCancel || was == onConfirm) && regionAt(e.position) == was)
        finish(was == onConfirm);
}

void ConfirmDialog::componentMovedOrResized(juce::Component& component, bool, bool wasResized)
{
    // Only resizes matter, because the dialog fills the parent in the parent's own coordinates.
    if (&component == owner && wasResized)
        setBounds(component.getLocalBounds());
}

void ConfirmDialog::componentBeingDeleted(juce::Component& component)
{
    if (&component != owner)
        return;
    // A parent that goes away is answered as a cancel.
    component.removeComponentListener(this);
    owner = nullptr;
    finish(false);
}

void ConfirmDialog::finish(bool answer)
{
    // A second answer, for example a key and a click before deletion, is ignored.
    if (finished)
        return;
    finished = true;
    // Hidden at once, so it takes no more paint or mouse events before the deferred deletion.
    setVisible(false);
    // Moving the callback out means it can run at most once.
    std::function<void(bool)> callback = std::move(onResult);
    onResult = nullptr;
    // Never inside the dialog's own handlers: the answer arrives on a later
    // turn of the message loop, and the dialog goes with it.
    juce::MessageManager::callAsync(
        [dialog = juce::Component::SafePointer<ConfirmDialog>(this), callback = std::move(callback), answer] {
            if (callback)
                callback(answer);
            // The SafePointer is null if the dialog was already deleted some other way, so the
            // delete is then skipped while the answer still arrives.
            delete dialog.getComponent();
        });
}

} // namespace qv::ui
