/*
 * Lays out and paints the clip bar's lock button and drag handle. `IconTextButton` draws a 14 px
 * icon and its text, centred together, over the look-and-feel's background. A lock click does not
 * toggle the button: it asks `onLockClicked` for the opposite of the state shown, and the owner
 * sets the new state. Status texts are kept in `message` and passed on to `onMessage`.
 */
#include "ui/clip_editor/ClipBar.h"

#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

constexpr std::uint32_t kLockFill = 0xFF1A1A22u;
constexpr int kHandleWidth = 148;
constexpr int kGap = 8;
constexpr int kLockWidth = 112;

juce::Font iconTextFont(const juce::Button& button)
{
    return uiFont(12.0f, roleOf(button) == rolePrimary);
}

} // namespace

ClipBar::IconTextButton::IconTextButton(const juce::String& buttonText, int iconKind)
    : juce::TextButton(buttonText), icon(iconKind)
{
}

int ClipBar::IconTextButton::contentLeft() const
{
    const int w = static_cast<int>(std::ceil(textWidth(iconTextFont(*this), getButtonText())));
    // The group is the 14 px icon, a 6 px gap and the text, centred with at least 6 px on the
    // left. With width 112 and text width 60, the left is (112 − 60 − 20) / 2 = 16.
    return std::max((getWidth() - w - 20) / 2, 6);
}

std::vector<TextLine> ClipBar::IconTextButton::textLines() const
{
    const int left = contentLeft();
    // The text box starts 20 px after the icon's left edge. It keeps a 4 px right margin and never
    // has a negative width.
    const juce::Rectangle<float> box(static_cast<float>(left + 20), 0.0f,
                                     static_cast<float>(std::max(0, getWidth() - left - 24)),
                                     static_cast<float>(getHeight()));
    return {{getButtonText(), iconTextFont(*this), box, 1.0f, juce::Justification::centredLeft}};
}

void ClipBar::IconTextButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    getLookAndFeel().drawButtonBackground(g, *this, findColour(buttonColourId), highlighted, down);

    const std::uint32_t opaque = roleOf(*this) == rolePrimary ? 0xFFFFFFFFu : 0xFFEFEDF5u;
    // A disabled button keeps the colour's RGB at half alpha.
    const juce::Colour colour(isEnabled() ? opaque : ((opaque & 0x00FFFFFFu) | 0x80000000u));
    const int left = contentLeft();
    drawIcon(g, icon,
             juce::Rectangle<float>(static_cast<float>(left), static_cast<float>((getHeight() - 14) / 2), 14.0f,
                                    14.0f),
             colour.getARGB());
    for (const TextLine& line : textLines()) {
        g.setFont(line.font);
        g.setColour(colour);
        g.drawText(line.text, line.box, line.justification, true);
    }
}

ClipBar::ClipBar() : lockButton("Lock notes", icon::lockClosed)
{
    // Clicks do not flip the state. The owner sets it through `setToggleState`.
    lockButton.setClickingTogglesState(false);
    lockButton.setWantsKeyboardFocus(false); // a click leaves the keyboard with the piano roll
    setFill(lockButton, kLockFill);
    lockButton.setTooltip("Freeze the notes so regeneration never replaces them");
    lockButton.onClick = [this] {
        if (onLockClicked)
            onLockClicked(!lockButton.getToggleState());
    };
    addAndMakeVisible(lockButton);
    addAndMakeVisible(dragHandle);
}

ClipBar::~ClipBar() = default;

void ClipBar::setStatusText(const juce::String& text)
{
    message = text;
    if (onMessage)
        onMessage(text);
}

void ClipBar::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // Narrow widths are served from the right. At width 200: handle 148 at x 52, gap 8, lock
    // button 44 wide at x 0. At width 100 the handle takes everything and the lock button gets
    // zero width.
    const int handle = std::min(kHandleWidth, width);
    const int handleX = width - handle;
    const int gap = std::min(kGap, handleX);
    const int lock = std::min(kLockWidth, handleX - gap);
    dragHandle.setBounds(handleX, 0, handle, height);
    lockButton.setBounds(handleX - gap - lock, 0, lock, height);
}

} // namespace qv::ui
