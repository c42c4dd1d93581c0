/*
 * QuorvandelLookAndFeel supplies the program's colours and drawing to the framework's standard
 * components. The constructor writes the colour table into the base dark scheme; every other id
 * keeps the base colour. Buttons are drawn through the style helpers: a button's role picks
 * between the ghost path and drawBarItem, and its text always goes through drawRoleText. Combo
 * boxes reuse the bar item's colours. Only horizontal linear sliders are drawn here, with every
 * other slider style passed back to the base. Fonts come from uiFont at fixed sizes, whatever size
 * the framework suggests.
 */
#include "ui/toolkit/LookAndFeel.h"

#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace qv::ui {

namespace {

// The colour scheme, applied in this order.
const std::pair<int, std::uint32_t> colourScheme[] = {
    {juce::ResizableWindow::backgroundColourId, palette::window},
    {juce::DocumentWindow::textColourId, palette::text},
    {juce::TextButton::buttonColourId, palette::control},
    {juce::TextButton::buttonOnColourId, palette::control},
    {juce::TextButton::textColourOffId, palette::text},
    {juce::TextButton::textColourOnId, palette::text},
    {juce::ToggleButton::textColourId, palette::text},
    {juce::ToggleButton::tickColourId, palette::accent},
    {juce::ComboBox::backgroundColourId, palette::control},
    {juce::ComboBox::textColourId, palette::text},
    {juce::ComboBox::outlineColourId, palette::transparent},
    {juce::ComboBox::buttonColourId, palette::control},
    {juce::ComboBox::arrowColourId, palette::lightAccent},
    // Transparent: drawPopupMenuBackground paints the menu's rounded plate.
    {juce::PopupMenu::backgroundColourId, palette::transparent},
    {juce::PopupMenu::textColourId, palette::text},
    {juce::PopupMenu::headerTextColourId, palette::lightAccent},
    {juce::PopupMenu::highlightedBackgroundColourId, palette::accent},
    {juce::PopupMenu::highlightedTextColourId, palette::white},
    {juce::Label::textColourId, palette::text},
    {juce::Label::outlineColourId, palette::transparent},
    {juce::TextEditor::backgroundColourId, palette::control},
    {juce::TextEditor::textColourId, palette::text},
    {juce::TextEditor::outlineColourId, palette::outline},
    {juce::TextEditor::focusedOutlineColourId, palette::accent},
    {juce::TextEditor::highlightColourId, palette::selection},
    {juce::TextEditor::highlightedTextColourId, palette::text},
    {juce::CaretComponent::caretColourId, palette::lightAccent},
    {juce::ScrollBar::thumbColourId, palette::scrollThumb},
    {juce::TooltipWindow::backgroundColourId, palette::window},
    {juce::TooltipWindow::textColourId, palette::text},
    {juce::TooltipWindow::outlineColourId, palette::transparent},
};

} // namespace

QuorvandelLookAndFeel::QuorvandelLookAndFeel()
{
    // This must run in the constructor so components created with this look-and-feel find the
    // colours already set.
    applyColourScheme();
}

void QuorvandelLookAndFeel::applyColourScheme()
{
    // Each pair sets one id on this object only. Ids that are absent keep whatever the base's dark
    // scheme gave them.
    for (const auto& [id, argb] : colourScheme)
        setColour(id, juce::Colour(argb));
}

// Buttons ------------------------------------------------------------------

void QuorvandelLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool highlighted, bool down)
{
    // The colour the framework passes in is ignored. The role, toggle state, LED, plate and fill
    // properties decide everything drawn.
    const ButtonRole role = roleOf(button);
    if (role == roleGhost) {
        // Ghost buttons take only the hover state; the down and enabled states are not passed to
        // the ghost path.
        drawGhostBackground(g, button, highlighted);
        return;
    }
    drawBarItem(g, button.getLocalBounds().toFloat(), role, button.getToggleState(), highlighted, down,
                button.isEnabled(), hasLed(button), hasPlate(button), getFill(button));
}

juce::Font QuorvandelLookAndFeel::getTextButtonFont(juce::TextButton&, int)
{
    // The height argument is ignored, so every text button gets the 12 px regular font.
    return uiFont(12.0f, false);
}

void QuorvandelLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted,
                                           bool down)
{
    // Text buttons and toggle buttons share this helper, so their text follows the same role
    // rules.
    drawRoleText(g, button, highlighted, down);
}

void QuorvandelLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                                             bool down)
{
    // The same background as a text button (a ghost goes through the ghost
    // path there); never a tick box.
    drawButtonBackground(g, button, juce::Colours::transparentBlack, highlighted, down);
    // Without this call the toggle would show no text, because the base toggle drawing is fully
    // replaced.
    drawRoleText(g, button, highlighted, down);
}

// Popup menus --------------------------------------------------------------

void QuorvandelLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.setColour(juce::Colour(palette::plate));
    // The corner radius is 10 px. The menu background colour id is transparent, so this plate is
    // the only fill.
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 10.0f);
}

juce::Font QuorvandelLookAndFeel::getPopupMenuFont()
{
    return uiFont(13.0f, false);
}

// Combo boxes --------------------------------------------------------------

void QuorvandelLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool buttonDown, int, int, int,
                                         int, juce::ComboBox& box)
{
    const bool enabled = box.isEnabled();
    // Passing true counts the inner label and arrow area as hover too, so the pill brightens
    // wherever the pointer is.
    const bool hover = box.isMouseOver(true);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);

    // A combo box's background follows the role-less bar item's colours.
    if (!enabled)
        g.beginTransparencyLayer(0.5f);
    fillPill(g, {0.0f, 0.0f, w, h}, barItemColour(roleNone, hover, buttonDown, enabled, hasPlate(box), 0),
             palette::transparent);
    if (!enabled)
        g.endTransparencyLayer();

    juce::Path arrow;
    // The arrow is a downward triangle 7 px wide and 4 px tall near the right edge. For w = 120
    // and h = 24 its points are (104.5, 10.5), (111.5, 10.5) and (108, 14.5).
    arrow.addTriangle(w - 15.5f, h * 0.5f - 1.5f, w - 8.5f, h * 0.5f - 1.5f, w - 12.0f, h * 0.5f + 2.5f);
    g.setColour(juce::Colour(palette::lightAccent).withAlpha(enabled ? 1.0f : 0.5f));
    g.fillPath(arrow);
}

juce::Font QuorvandelLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return uiFont(12.0f, false);
}

void QuorvandelLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // The label leaves the right 18 px free for the arrow, which spans w - 15.5 to w - 8.5, and
    // keeps 1 px clear at top and bottom.
    label.setBounds(0, 1, box.getWidth() - 18, box.getHeight() - 2);
    // Both setters repaint only when the value changes.
    label.setBorderSize(juce::BorderSize<int>(0, 7, 0, 0));
    // Before truncating, the label may squeeze its text to 80% of its natural width.
    label.setMinimumHorizontalScale(0.8f);
    label.setFont(getComboBoxFont(box));
}

// Labels -------------------------------------------------------------------

juce::Font QuorvandelLookAndFeel::getLabelFont(juce::Label&)
{
    return uiFont(12.0f, false);
}

// Sliders ------------------------------------------------------------------

void QuorvandelLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPos, float minSliderPos, float maxSliderPos,
                                             juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style != juce::Slider::LinearHorizontal) {
        LookAndFeel_V4::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                         slider);
        return;
    }
    const bool enabled = slider.isEnabled();
    // A disabled slider's track, fill and thumb are all drawn at 45% opacity.
    const float alpha = enabled ? 1.0f : 0.45f;
    const bool hot = enabled && slider.isMouseOverOrDragging();
    // cy is the vertical centre of the slider area; the 4 px track sits 2 px above and below it.
    const float cy = static_cast<float>(y) + static_cast<float>(height) * 0.5f;
    const float left = minSliderPos - 2.0f;

    g.setColour(colourAt(palette::control, alpha));
    // The track runs from 2 px before the minimum position to 2 px past the maximum, with round 2
    // px ends.
    g.fillRoundedRectangle(left, cy - 2.0f, maxSliderPos - minSliderPos + 4.0f, 4.0f, 2.0f);

    // The value fill starts 2 px left of the minimum, so a slider at its
    // minimum still shows a sliver under the thumb.
    const float fillWidth = std::max(sliderPos, left) - left;
    // A fill of 1 px or less is skipped. At the minimum the fill is exactly 2 px, so it still
    // draws.
    if (fillWidth > 1.0f) {
        g.setColour(colourAt(palette::accent, alpha));
        g.fillRoundedRectangle(left, cy - 2.0f, fillWidth, 4.0f, 2.0f);
    }

    // The thumb is a 13 px disc. An 11.5 px white ring, 1.5 px thick, sits on it: full strength
    // while hovered or dragged, otherwise 80%.
    fillCircle(g, sliderPos, cy, 13.0f, colourAt(palette::thumb, alpha).getARGB());
    g.setColour(colourAt(palette::white, alpha * (hot ? 1.0f : 0.8f)));
    g.drawEllipse(sliderPos - 5.75f, cy - 5.75f, 11.5f, 11.5f, 1.5f);
}

// Tooltips -----------------------------------------------------------------

void QuorvandelLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour(juce::Colour(palette::window));
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 8.0f);
    g.setColour(juce::Colour(palette::text));
    g.setFont(uiFont(12.0f, false));
    // The text is inset 8 px at the sides and 3 px at top and bottom, and may wrap to 3 lines. The
    // max keeps the box from going negative in a very small tooltip.
    g.drawFittedText(text, {8, 3, std::max(width - 16, 0), std::max(height - 6, 0)}, juce::Justification::centredLeft,
                     3);
}

// Call-out boxes -----------------------------------------------------------

void QuorvandelLookAndFeel::drawCallOutBoxBackground(juce::CallOutBox&, juce::Graphics& g, const juce::Path& path,
                                                     juce::Image&)
{
    // The call-out box supplies the outline path; this fills it with the plate colour and ignores
    // the cached image.
    g.setColour(juce::Colour(palette::plate));
    g.fillPath(path);
}

} // namespace qv::ui
