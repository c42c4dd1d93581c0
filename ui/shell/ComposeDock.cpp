/*
 * Paints and lays out the dock below the control bar: its two buttons and its nine-path outline.
 * Each button's icon and text boxes come from one content function, used both by its painter and
 * by its textLines(), so the reported text always sits where it is drawn. placementUnder() turns
 * the capsule and bar bottom into a Placement. place() stores its measures and bounds, then
 * resized() rebuilds the paths and positions the buttons. paint() fills the rim, band and inner
 * groups in that order, and hitTest() reads the same paths, so they must be rebuilt before any
 * paint or hit.
 */
#include "ui/shell/ComposeDock.h"

#include "ui/shell/ControlBar.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

// The rim, band and inner block continue the control bar's bottom line, body
// and capsule.
constexpr std::uint32_t kRimColour = ControlBar::bottomLineColour;
constexpr std::uint32_t kBandColour = ControlBar::bodyColour;
constexpr std::uint32_t kInnerColour = ControlBar::capsuleColour;

constexpr std::uint32_t kComposeFill = 0xFF4C3AA6u;
constexpr std::uint32_t kComposeOver = 0xFF5F4FAFu;
constexpr std::uint32_t kComposeDown = 0xFF433394u;
constexpr std::uint32_t kWideFill = 0xFF1A1A22u;
constexpr std::uint32_t kWideOver = 0xFF47474Eu;

constexpr float kBezierQuarter = 0.5522847f; // control-point share of a cubic quarter circle

// The inner block: 136 px wide around the centre, 110 px high, its bottom
// corners rounded with 27 px; the fillets that join it to the capsule are 18 px.
constexpr int kHalfInner = 68;
constexpr int kInnerHeight = 110;
constexpr int kInnerCorner = 27;
constexpr int kInnerFillet = 18;
constexpr int kFilletReach = 14; // of the band's fillets; the rim's are shorter by its inset

// The wide text starts at 12 px and steps down by 0.5 px, so it takes at most three steps to reach
// 10.5 px.
constexpr float kWideTextSize = 12.0f;
constexpr float kWideSmallestText = 10.5f;

const char* const kComposeTip = "Compose a new loop: all four layers together (key, chords, bass, arp, melody). "
                                "Locked layers (L) and locked clips stay as they are.";
const char* const kVariationTip = "Small changes to the current loop (a few percent of the notes). Shift = stronger. "
                                  "Alt = only the selected layer. Locked layers stay.";

// A disabled button keeps its look but is drawn at palette::disabledAlpha.
float alphaFor(bool enabled)
{
    return enabled ? 1.0f : palette::disabledAlpha;
}

// A block from left to right and top to bottom whose bottom corners are
// rounded with the radius; its top corners stay square.
juce::Path blockPath(float left, float top, float right, float bottom, float radius)
{
    juce::Path p;
    p.addRoundedRectangle(left, top, right - left, bottom - top, radius, radius, false, false, true, true);
    return p;
}

// The mirror image of a path about the vertical line x = axis.
juce::Path mirrored(const juce::Path& path, float axis)
{
    juce::Path p(path);
    // Maps x to 2·axis − x; with axis 96, a point at x = 10 lands at x = 182.
    p.applyTransform(juce::AffineTransform::scale(-1.0f, 1.0f).translated(2.0f * axis, 0.0f));
    return p;
}

void setButtonBasics(juce::Button& button, const char* tooltip)
{
    // The buttons can be reached by keyboard, but a click does not take focus, so the focus ring
    // painted for a focused button does not appear after a mouse click.
    button.setWantsKeyboardFocus(true);
    button.setMouseClickGrabsKeyboardFocus(false);
    button.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    button.setTooltip(tooltip);
}

void drawContent(juce::Graphics& g, const DockButtonContent& content, int iconKind, juce::Colour colour)
{
    // The icon is optional; the text is always drawn, with an ellipsis if it is still too wide for
    // its box.
    if (content.showIcon)
        drawIcon(g, iconKind, content.iconBox, colour.getARGB());
    g.setColour(colour);
    g.setFont(content.text.font);
    g.drawText(content.text.text, content.text.box, content.text.justification, true);
}

} // namespace

// ---------------------------------------------------------------- buttons

juce::Rectangle<float> dockButtonPlate(int width, int height, bool down)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // For a 120×48 button the plate is {2, 2, 116, 44} while up and {2, 2.5, 116, 43} while down;
    // max(…, 0) keeps tiny buttons from getting a negative size.
    return {2.0f, down ? 2.5f : 2.0f, std::max(w - 4.0f, 0.0f), std::max(down ? h - 5.0f : h - 4.0f, 0.0f)};
}

DockButtonContent composeButtonContent(int width, int height, const juce::String& text, bool down)
{
    const auto plate = dockButtonPlate(width, height, down);
    const juce::Font font = uiFont(14.0f, true);
    // The group is the 16 px icon, the gap and the text, plus spare, capped at 8 px less than the
    // plate. With a 116 px plate and 60 px of text: group = min(108, 84) = 84, left = 2 + 16 = 18,
    // gap = 7, and the text box starts at 41 and is 61 wide.
    const float group = std::min(plate.getWidth() - 8.0f, textWidth(font, text) + 24.0f);
    const float left = plate.getX() + (plate.getWidth() - group) / 2.0f;
    // The gap narrows only when the group is narrower than 23 px; the text width is then floored
    // at 0.
    const float gap = std::min(group - 16.0f, 7.0f);

    DockButtonContent content;
    content.showIcon = true;
    content.iconBox = {left, plate.getCentreY() - 8.0f, 16.0f, 16.0f};
    content.text = {text, font,
                    {left + 16.0f + gap, plate.getY(), std::max(group - 16.0f - gap, 0.0f), plate.getHeight()},
                    1.0f, juce::Justification::centredLeft};
    return content;
}

DockButtonContent wideButtonContent(int width, int height, const juce::String& text, bool down)
{
    const auto plate = dockButtonPlate(width, height, down);
    const float room = plate.getWidth() - 16.0f;
    float size = kWideTextSize;
    juce::Font font = uiFont(size, true);
    float tw = textWidth(font, text);

    DockButtonContent content;
    // The icon is shown only if the text at 12 px plus 22 px (15 px icon and 7 px gap) fits in the
    // room. Otherwise the text shrinks and may still be too wide at 10.5 px, in which case
    // drawText ends it with an ellipsis.
    content.showIcon = room >= tw + 22.0f;
    if (!content.showIcon) {
        while (tw > room && size > kWideSmallestText) {
            size -= 0.5f;
            font = uiFont(size, true);
            tw = textWidth(font, text);
        }
    }
    // Example for a 120×38 button with 60 px of text: room = 100 ≥ 82, so the icon shows; used =
    // min(102, 83) = 83, left = 18.5, the icon sits at 18.5 and the text starts at 40.5 with a
    // width of 61.
    const float used = std::min(plate.getWidth() - 14.0f, tw + 1.0f + (content.showIcon ? 22.0f : 0.0f));
    const float left = plate.getX() + (plate.getWidth() - used) / 2.0f;
    if (content.showIcon) {
        const float gap = std::min(used - 15.0f, 7.0f);
        content.iconBox = {left, plate.getCentreY() - 7.5f, 15.0f, 15.0f};
        content.text = {text, font,
                        {left + 15.0f + gap, plate.getY(), std::max(used - 15.0f - gap, 0.0f), plate.getHeight()},
                        1.0f, juce::Justification::centredLeft};
    } else {
        content.text = {text, font, {left, plate.getY(), std::max(used, 0.0f), plate.getHeight()}, 1.0f,
                        juce::Justification::centred};
    }
    return content;
}

void paintComposeButton(juce::Graphics& g, int width, int height, const juce::String& text, bool over, bool down,
                        bool enabled, bool focused)
{
    const float a = alphaFor(enabled);
    // Pressed wins over hovered.
    const std::uint32_t fill = down ? kComposeDown : over ? kComposeOver : kComposeFill;
    fillPill(g, dockButtonPlate(width, height, down), colourAt(fill, a).getARGB(),
             focused && enabled ? palette::text : palette::transparent);
    drawContent(g, composeButtonContent(width, height, text, down), icon::sparkle, colourAt(palette::white, a));
}

void paintWideButton(juce::Graphics& g, int width, int height, const juce::String& text, int iconKind, bool over,
                     bool down, bool enabled, bool focused)
{
    const float a = alphaFor(enabled);
    // The wide pill has no pressed colour; a press shows only through the plate moving down.
    const std::uint32_t fill = over && !down ? kWideOver : kWideFill;
    fillPill(g, dockButtonPlate(width, height, down), colourAt(fill, a).getARGB(),
             focused && enabled ? palette::accent : palette::transparent);
    drawContent(g, wideButtonContent(width, height, text, down), iconKind, colourAt(palette::text, a));
}

ComposeDock::ComposeButton::ComposeButton() : juce::Button("Compose")
{
    setButtonText("Compose");
    setButtonBasics(*this, kComposeTip);
}

std::vector<TextLine> ComposeDock::ComposeButton::textLines() const
{
    // Uses the same content as the painter, so the box matches what is drawn in the current up or
    // down state.
    return {composeButtonContent(getWidth(), getHeight(), getButtonText(), isDown()).text};
}

void ComposeDock::ComposeButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    paintComposeButton(g, getWidth(), getHeight(), getButtonText(), highlighted, down, isEnabled(),
                       hasKeyboardFocus(false));
}

ComposeDock::WideButton::WideButton(int iconKind) : juce::Button("Variation"), icon(iconKind)
{
    setButtonText("Variation");
    setButtonBasics(*this, kVariationTip);
}

std::vector<TextLine> ComposeDock::WideButton::textLines() const
{
    return {wideButtonContent(getWidth(), getHeight(), getButtonText(), isDown()).text};
}

void ComposeDock::WideButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    paintWideButton(g, getWidth(), getHeight(), getButtonText(), icon, highlighted, down, isEnabled(),
                    hasKeyboardFocus(false));
}

// ---------------------------------------------------------------- the dock

ComposeDock::Placement ComposeDock::placementUnder(juce::Rectangle<float> capsule, int barBottom)
{
    // The capsule's centre and bottom are rounded to whole pixels before the dock is placed.
    const int cx = static_cast<int>(std::lround(capsule.getCentreX()));
    const int by = static_cast<int>(std::lround(capsule.getBottom()));
    // Example: capsule bottom 40, barBottom 56 gives d = 16. The dock's top is at 38, edgeY = 15
    // and the band is clamp(13, 6, 14) = 13. With d = 8 the band would be 5 and is raised to 6.
    const int d = barBottom - by;
    Placement placement;
    placement.bounds = {cx - kWidth / 2, by - 2, kWidth, kHeight};
    placement.edgeY = d - 1;
    placement.rimWidth = 3;
    placement.bandWidth = std::clamp(d - 3, 6, 14);
    return placement;
}

ComposeDock::ComposeDock() : variationButton(icon::shuffle)
{
    // A click does nothing until the owner sets the callback.
    composeButton.onClick = [this] {
        if (onCompose)
            onCompose();
    };
    variationButton.onClick = [this] {
        if (onVariation)
            onVariation();
    };
    addAndMakeVisible(composeButton);
    addAndMakeVisible(variationButton);
    // Starts at the fixed size; place() later sets the real bounds.
    setSize(kWidth, kHeight);
}

ComposeDock::~ComposeDock() = default;

void ComposeDock::place(const Placement& placement)
{
    edgeY = placement.edgeY;
    rimWidth = placement.rimWidth;
    bandWidth = placement.bandWidth;
    setBounds(placement.bounds);
    // The measures may change while the size does not.
    resized();
    // The paths changed even if the bounds did not, so the old outline must be redrawn.
    repaint();
}

void ComposeDock::rebuildPaths()
{
    // At the 192 px width: m = 96, and the inner block spans x 28..164.
    const int m = getWidth() / 2;
    const float axis = static_cast<float>(m);
    const float left = static_cast<float>(m - kHalfInner);
    const float right = static_cast<float>(m + kHalfInner);
    constexpr float k = kBezierQuarter;

    inner[0] = blockPath(left, 0.0f, right, kInnerHeight, kInnerCorner);
    {
        constexpr float r = kInnerFillet;
        juce::Path p;
        // The left fillet fills the concave corner between the capsule above and the block's left
        // edge. With left = 28 and r = 18 it runs from (30,1) to (10,1) and (10,2), curves to
        // (28,20), then goes to (30,20). It starts 2 px inside the block and one row higher so the
        // pieces overlap without seams.
        p.startNewSubPath(left + 2.0f, 1.0f);
        p.lineTo(left - r, 1.0f);
        p.lineTo(left - r, 2.0f);
        p.cubicTo(left - r + r * k, 2.0f, left, 2.0f + r - r * k, left, 2.0f + r);
        p.lineTo(left + 2.0f, 2.0f + r);
        p.closeSubPath();
        inner[1] = p;
        inner[2] = mirrored(p, axis);
    }

    // The band and the rim: one shape, the rim set out by its inset c and
    // starting one row lower.
    const auto outline = [&](std::array<juce::Path, 3>& group, int c, int y0) {
        const float t = static_cast<float>(bandWidth);
        const float cf = static_cast<float>(c);
        const float g = static_cast<float>(kFilletReach - c);
        const float a = static_cast<float>(edgeY + c);
        const float x = left - t - cf;
        group[0] = blockPath(x, static_cast<float>(y0), right + t + cf, t + kInnerHeight + cf, t + kInnerCorner + cf);
        juce::Path p;
        p.startNewSubPath(x - g, a - 1.0f);
        p.lineTo(x + 2.0f, a - 1.0f);
        p.lineTo(x + 2.0f, a + g);
        p.lineTo(x, a + g);
        p.cubicTo(x, a + g - g * k, x - g + g * k, a, x - g, a);
        p.closeSubPath();
        group[1] = p;
        group[2] = mirrored(p, axis);
    };
    // The rim is larger than the band on every side; since it is painted first, only its outer 3
    // px stay visible.
    outline(band, 0, edgeY - 1);
    outline(rim, rimWidth, edgeY);
}

void ComposeDock::resized()
{
    rebuildPaths();
    // Both 120 px buttons sit centred inside the inner block (x 36..156 of 28..164, y 10..102 of
    // 0..110).
    const int x = getWidth() / 2 - 60;
    composeButton.setBounds(x, 10, 120, 48);
    variationButton.setBounds(x, 64, 120, 38);
}

void ComposeDock::paint(juce::Graphics& g)
{
    // The order matters: each later group covers the one before it.
    const std::pair<const std::array<juce::Path, 3>*, std::uint32_t> layers[] = {
        {&rim, kRimColour}, {&band, kBandColour}, {&inner, kInnerColour}};
    for (const auto& [group, colour] : layers) {
        g.setColour(juce::Colour(colour));
        for (const juce::Path& p : *group)
            g.fillPath(p);
    }
}

bool ComposeDock::hitTest(int x, int y)
{
    const juce::Point<float> p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    // The rim, the band's fillets and the transparent corners take no hits, so clicks there reach
    // the components behind.
    return inner[0].contains(p) || inner[1].contains(p) || inner[2].contains(p) || band[0].contains(p);
}

} // namespace qv::ui
