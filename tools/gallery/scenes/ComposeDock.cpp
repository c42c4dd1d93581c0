// The top area's small components on a stand-in of the control bar (its
// body, bottom line and centre capsule, 88 px high as in the window): the
// compose dock at rest, with Compose hovered and pressed and with Variation
// focused; the logo full and compact; and the Follow button of each layer in
// the footer, at rest, hovered and pressed.

#include "tools/gallery/Gallery.h"
#include "ui/shell/ComposeDock.h"
#include "ui/shell/ControlBar.h"
#include "ui/shell/FollowButton.h"
#include "ui/shell/LogoMark.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using namespace qv::ui;

constexpr int kDockSceneBarHeight = 88;
constexpr std::uint32_t kBarBody = ControlBar::bodyColour;
constexpr std::uint32_t kBarLine = ControlBar::bottomLineColour;
constexpr std::uint32_t kCapsule = ControlBar::capsuleColour;

// The control bar as it paints itself, with the panels' colour below it, so
// that the dock's transparent corners show.
class BarStandIn : public juce::Component {
public:
    explicit BarStandIn(int capsuleWidth) : capsuleWidth_(capsuleWidth) {}

    // The capsule of a bar 88 px high: 58 px high, centred on the bar.
    juce::Rectangle<float> capsule() const
    {
        return {static_cast<float>(getWidth() / 2 - capsuleWidth_ / 2), 13.0f, static_cast<float>(capsuleWidth_),
                58.0f};
    }

    void paint(juce::Graphics& g) override
    {
        const auto w = static_cast<float>(getWidth());
        g.setColour(juce::Colour(palette::panel));
        g.fillRect(0.0f, static_cast<float>(kDockSceneBarHeight) + 6.0f, w, static_cast<float>(getHeight() - kDockSceneBarHeight - 6));
        g.setColour(juce::Colour(kBarBody));
        g.fillRect(0.0f, 0.0f, w, static_cast<float>(kDockSceneBarHeight - 3));
        g.setColour(juce::Colour(kBarLine));
        g.fillRect(0.0f, static_cast<float>(kDockSceneBarHeight - 3), w, 3.0f);
        if (capsuleWidth_ > 0) {
            g.setColour(juce::Colour(kCapsule));
            g.fillRoundedRectangle(capsule(), 29.0f);
        }
    }

private:
    int capsuleWidth_;
};

// The Variation button painted as it is with the keyboard focus (a scene has
// no window to give the focus to), over the dock's inner block.
class FocusedVariation final : public juce::Component {
public:
    explicit FocusedVariation(const ComposeDock::WideButton& b) : button(b) {}
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(kCapsule));
        paintWideButton(g, getWidth(), getHeight(), button.getButtonText(), button.icon, false, false, true, true);
    }

private:
    const ComposeDock::WideButton& button;
};

class DockScene final : public BarStandIn {
public:
    enum class Pose { rest, composeHovered, composePressed, variationFocused };

    explicit DockScene(Pose pose) : BarStandIn(300), focused(dock.variationButton)
    {
        addAndMakeVisible(dock);
        if (pose == Pose::composeHovered)
            dock.composeButton.setState(juce::Button::buttonOver);
        if (pose == Pose::composePressed)
            dock.composeButton.setState(juce::Button::buttonDown);
        if (pose == Pose::variationFocused)
            dock.addAndMakeVisible(focused);
    }

    void resized() override
    {
        dock.place(ComposeDock::placementUnder(capsule(), kDockSceneBarHeight));
        focused.setBounds(dock.variationButton.getBounds());
    }

private:
    ComposeDock dock;
    FocusedVariation focused;
};

class LogoScene final : public BarStandIn {
public:
    explicit LogoScene(bool compact) : BarStandIn(0), logo("QUORVANDEL")
    {
        logo.compact = compact;
        addAndMakeVisible(logo);
    }
    void resized() override
    {
        // As the control bar's rows place it: 190 px at a 20 px margin, or
        // 34 px at a 12 px margin.
        logo.setBounds(logo.compact ? 12 : 20, 0, logo.compact ? 34 : 190, kDockSceneBarHeight - 3);
    }

private:
    LogoMark logo;
};

// A piece of the footer holding one Follow button.
class FooterStandIn final : public juce::Component {
public:
    FooterStandIn() { addChildComponent(button); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(palette::panel)); }

    FollowButton button;
};

} // namespace

QV_GALLERY_SCENE(composeDock, "compose_dock", 880, 500)
{
    const std::pair<const char*, DockScene::Pose> poses[] = {
        {"at rest", DockScene::Pose::rest},
        {"Compose hovered", DockScene::Pose::composeHovered},
        {"Compose pressed", DockScene::Pose::composePressed},
        {"Variation with the keyboard focus", DockScene::Pose::variationFocused},
    };
    auto board = std::make_unique<qv::gallery::Board>();
    for (int i = 0; i < 4; ++i) {
        const int x = 20 + (i % 2) * 430;
        const int y = 4 + (i / 2) * 248;
        board->caption(poses[i].first, x, y, 300);
        board->add(std::make_unique<DockScene>(poses[i].second), {x, y + 20, 410, 220});
    }
    return board;
}

QV_GALLERY_SCENE(logoMark, "logo_mark", 500, 250)
{
    auto board = std::make_unique<qv::gallery::Board>();
    board->caption("full (190 px of the bar)", 20, 4, 300);
    board->add(std::make_unique<LogoScene>(false), {20, 24, 460, kDockSceneBarHeight});
    board->caption("compact (34 px of the bar)", 20, 124, 300);
    board->add(std::make_unique<LogoScene>(true), {20, 144, 460, kDockSceneBarHeight});
    return board;
}

QV_GALLERY_SCENE(followButtons, "follow_buttons", 520, 340)
{
    struct Pose {
        const char* caption;
        std::uint8_t layer;
        const char* text;
        bool hover = false, pressed = false;
    };
    const Pose poses[] = {
        {"Bass edited", 0, "Follow: Chords"},
        {"Chords edited", 1, "Follow: Bass, Arp"},
        {"Arp edited", 2, "Follow: Melody"},
        {"Melody edited, hovered", 3, "Follow: Bass", true},
        {"pressed", 3, "Follow", true, true},
    };
    auto board = std::make_unique<qv::gallery::Board>();
    int y = 8;
    for (const Pose& pose : poses) {
        board->caption(pose.caption, 20, y + 20, 160);
        auto footer = std::make_unique<FooterStandIn>();
        auto& button = footer->button;
        button.layer = pose.layer;
        button.text = pose.text;
        button.hover = pose.hover;
        button.pressed = pose.pressed;
        button.setVisible(true);
        // The editor's width: the caption + 34, 72..140 (its footer slot);
        // the slot's full height.
        const int width = std::clamp(
            static_cast<int>(std::ceil(textWidth(uiFont(12.0f, true), pose.text))) + 34, 72, 140);
        button.setBounds(8, 2, width, 48);
        board->add(std::move(footer), {200, y, 300, 52});
        y += 64;
    }
    return board;
}

