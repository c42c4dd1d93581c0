// The small self-painting widgets: icon buttons, value buttons, labelled bars,
// segmented controls and strum direction stacks, in every state.

#include "tools/gallery/Gallery.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/LabeledBar.h"
#include "ui/toolkit/LedValueButton.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/SegmentedControl.h"
#include "ui/toolkit/ValueText.h"

#include <memory>

namespace {

using namespace qv::ui;
using qv::gallery::Board;

// Draws one 16 px high, left-aligned label in the dim text colour. The final true lets drawText
// end text wider than w with an ellipsis.
void caption(juce::Graphics& g, const juce::String& text, int x, int y, int w = 120)
{
    g.setFont(uiFont(11.0f, false));
    g.setColour(juce::Colour(palette::dimText));
    g.drawText(text, juce::Rectangle<int>(x, y, w, 16), juce::Justification::centredLeft, true);
}

// One column's pose. Icon buttons read on, highlighted and enabled; value buttons read
// highlighted, down, enabled and focused.
struct ButtonState {
    const char* name;
    bool on, highlighted, down, enabled, focused;
};

} // namespace

// Icon buttons of the toolbar size (30 x 20, 16 px icons), square tile
// buttons (24 x 24 with 14 px icons, 28 x 28 with 20 px) and a tall one, in
// every state.
QV_GALLERY_SCENE(iconButtons, "icon_buttons", 640, 340)
{
    // Wraps a paint callback as the scene. The area argument goes unused, because every position
    // below is absolute.
    return qv::gallery::painted([](juce::Graphics& g, juce::Rectangle<int>) {
        // Six states, one per column. Both loops below run c from 0 to 5, so this table must hold
        // at least six entries.
        const ButtonState states[] = {
            {"normal", false, false, false, true, false},  {"hovered", false, true, false, true, false},
            {"on", true, false, false, true, false},       {"on, hovered", true, true, false, true, false},
            {"disabled", false, false, false, false, false}, {"disabled, on", true, false, false, false, false},
        };
        const IconKind kinds[] = {icon::pointer, icon::lockClosed, icon::dice, icon::undo, icon::magnet, icon::play};
        // Column c starts at 110 + c * 84; for example, column 3 starts at 362.
        constexpr int left = 110, colWidth = 84, top = 28, rowHeight = 30;
        for (int c = 0; c < 6; ++c)
            caption(g, states[c].name, left + c * colWidth, 6, colWidth - 4);
        int y = top;
        for (const IconKind kind : kinds) {
            // Labels each row with the kind's value turned into text by juce::String.
            caption(g, "kind " + juce::String(kind) + ", 30 x 20", 10, y + 2, 96);
            for (int c = 0; c < 6; ++c) {
                // The saved state is restored at the end of each iteration, so each setOrigin is
                // relative to the board and offsets never accumulate.
                juce::Graphics::ScopedSaveState save(g);
                g.setOrigin(left + c * colWidth, y);
                paintIconButton(g, 30, 20, kind, 16.0f, states[c].on, states[c].highlighted, states[c].enabled);
            }
            y += rowHeight;
        }
        // Three extra rows of the chevron icon at tile sizes and one tall size, in the same six
        // states.
        struct Size {
            const char* name;
            int w, h;
            float icon;
        };
        const Size sizes[] = {{"24 x 24, 14", 24, 24, 14.0f}, {"28 x 28, 20", 28, 28, 20.0f},
                              {"20 x 40, 16", 20, 40, 16.0f}};
        for (const auto& size : sizes) {
            caption(g, size.name, 10, y + 2, 96);
            for (int c = 0; c < 6; ++c) {
                juce::Graphics::ScopedSaveState save(g);
                g.setOrigin(left + c * colWidth, y);
                paintIconButton(g, size.w, size.h, icon::chevronDown, size.icon, states[c].on,
                                states[c].highlighted, states[c].enabled);
            }
            // Rows advance by their own height plus 8. After six kind rows y is 208; the three
            // tiles then start at 208, 240 and 276, and the 40 px tile ends at 316, inside the 340
            // px scene.
            y += size.h + 8;
        }
    });
}

// The interface-size button in every state, at 64 x 22 and 84 x 28, with a
// long text in a narrow one and an empty one.
QV_GALLERY_SCENE(valueButtons, "value_buttons", 620, 150)
{
    return qv::gallery::painted([](juce::Graphics& g, juce::Rectangle<int>) {
        // Five states. The pressed pose also sets highlighted, so it is drawn with the mouse over
        // it as well as down.
        const ButtonState states[] = {
            {"normal", false, false, false, true, false}, {"hovered", false, true, false, true, false},
            {"pressed", false, true, true, true, false},  {"focused", false, false, false, true, true},
            {"disabled", false, false, false, false, false},
        };
        constexpr int left = 110, colWidth = 100;
        for (int c = 0; c < 5; ++c)
            caption(g, states[c].name, left + c * colWidth, 6, colWidth - 4);
        struct Row {
            const char* name;
            const char* text;
            int w, h;
        };
        const Row rows[] = {{"64 x 22", "100%", 64, 22}, {"84 x 28", "125%", 84, 28},
                            {"50 x 20, long", "200% wide", 50, 20}, {"64 x 22, empty", "", 64, 22}};
        int y = 28;
        for (const auto& row : rows) {
            // Centres the 16 px caption on the row: for the 84 x 28 row at y 58, the caption sits
            // at 58 + 14 - 8 = 64.
            caption(g, row.name, 10, y + row.h / 2 - 8, 96);
            for (int c = 0; c < 5; ++c) {
                const auto& s = states[c];
                juce::Graphics::ScopedSaveState save(g);
                g.setOrigin(left + c * colWidth, y);
                // The empty-text row checks that the button still paints with nothing to show.
                paintLedValueButton(g, row.w, row.h, row.text, s.highlighted, s.down, s.enabled, s.focused);
            }
            // Rows start at 28, 58, 94 and 122; the last ends at 144, inside the 150 px scene.
            y += row.h + 8;
        }
    });
}

// The footer's interface-size button (56 x 30) as real buttons, one per
// scale step, and the same texts at 64 x 22.
QV_GALLERY_SCENE(footerValueButtons, "value_buttons_footer", 500, 100)
{
    // Unlike the two scenes above, this one places real LedValueButton components, which paint
    // themselves.
    auto board = std::make_unique<Board>();
    const char* const texts[] = {"75%", "100%", "125%", "150%", "175%", "200%"};
    board->caption("56 x 30", 10, 18, 60);
    board->caption("64 x 22", 10, 66, 60);
    for (int i = 0; i < 6; ++i) {
        board->add(std::make_unique<LedValueButton>(texts[i]), {78 + i * 70, 12, 56, 30});
        // The second row starts 4 px further left, so the 64 px buttons share centres with the 56
        // px ones above: 78 + 28 = 74 + 32 = 106.
        board->add(std::make_unique<LedValueButton>(texts[i]), {74 + i * 70, 62, 64, 22});
    }
    return board;
}

namespace {

// A labelled bar painted as if it had keyboard focus and/or the mouse.
class PosedBar final : public LabeledBar {
public:
    // Fixes the focus and hover flags that paintBar receives, so each pose shows without real
    // keyboard focus or a mouse over it.
    PosedBar(bool focused, bool hot) : focused_(focused), hot_(hot) {}
    void paint(juce::Graphics& g) override { paintBar(g, focused_, hot_); }

private:
    bool focused_, hot_;
};

struct BarPose {
    const char* caption;
    const char* prefix; // the value text is prefix + percent
    double value;
    bool enabled, focused, hot;
};

// Range 0 to 1 with setValue under dontSendNotification, so no listener runs while posing. The
// value text is the prefix followed by percentText of the value. The prefix is copied into a
// juce::String, so the lambda holds its own copy.
std::unique_ptr<LabeledBar> makeBar(const BarPose& pose)
{
    auto bar = std::make_unique<PosedBar>(pose.focused, pose.hot);
    bar->caption = pose.caption;
    bar->setRange(0.0, 1.0);
    bar->setValue(pose.value, juce::dontSendNotification);
    const juce::String prefix = pose.prefix;
    bar->textFromValueFunction = [prefix](double v) { return prefix + juce::String(percentText(v)); };
    // Enabled is set last, after the value and the text function.
    bar->setEnabled(pose.enabled);
    return bar;
}

} // namespace

// The footer's labelled bars at 40, 28 and 20 px high: caption line and value,
// a value text that does not begin with the caption (shown whole, centred),
// hot, focused, disabled, a narrow bar (only the ring) and a long value that
// shrinks.
QV_GALLERY_SCENE(labeledBars, "labeled_bars", 900, 190)
{
    // Index 2 pairs the caption Humanize with the prefix Feel, so its value text does not begin
    // with the caption. Index 5 has a prefix long enough to force the text to shrink.
    const BarPose poses[] = {
        {"Energy", "Energy ", 0.4, true, false, false},  {"Swing", "swing ", 0.12, true, false, true},
        {"Humanize", "Feel ", 0.65, true, false, false}, {"Energy", "Energy ", 1.0, true, true, false},
        {"Swing", "Swing ", 0.5, false, false, false},   {"Humanize", "Humanize 100 % of 100 % ", 0.8, true, false, false},
    };
    // The column headings, matched to poses by index.
    const char* names[] = {"caption + value", "hot", "other text", "focused", "disabled", "long value"};
    auto board = std::make_unique<Board>();
    constexpr int left = 80, colWidth = 134;
    for (int c = 0; c < 6; ++c)
        board->caption(names[c], left + c * colWidth, 4, colWidth - 4);
    int y = 24;
    // Each height gets a full row of six bars. y goes 24, 74, 112, and ends at 144 for the narrow
    // row.
    for (const int h : {40, 28, 20}) {
        board->caption(juce::String(h) + " px", 8, y + h / 2 - 8, 60);
        for (int c = 0; c < 6; ++c)
            board->add(makeBar(poses[c]), {left + c * colWidth, y, 126, h});
        y += h + 10;
    }
    board->caption("narrow", 8, y + 12, 60);
    board->add(makeBar(poses[0]), {left, y, 53, 40});  // f + 21: only the ring
    board->add(makeBar(poses[0]), {left + colWidth, y, 54, 40}); // f + 22: the text column starts
    return board;
}

namespace {

// Paints with a fixed focus flag, in the same way as PosedBar.
class PosedSegments final : public SegmentedControl {
public:
    explicit PosedSegments(bool focused) : focused_(focused) {}
    void paint(juce::Graphics& g) override { paintControl(g, focused_); }

private:
    bool focused_;
};

// The spice set has five segments and the other set has four. selected is matched against the
// 1-based ids, so 0 picks none, as in the nothing selected pose. hovered is a 0-based position: 3
// in the four-segment set is Whole.
std::unique_ptr<SegmentedControl> makeSegments(bool spice, std::int32_t selected, int hovered, bool enabled,
                                               bool focused)
{
    auto control = std::make_unique<PosedSegments>(focused);
    if (spice)
        control->segments = {{"Off", "Off", 1},
                             {"Light (20 %)", "Light", 2},
                             {"Rare (35 %)", "Rare", 3},
                             {"More (60 %)", "More", 4},
                             {"Lots (100 %)", "Lots", 5}};
    else
        control->segments = {{"Off", "Off", 1},
                             {"Mix (25 %)", "Mix", 2},
                             {"Fill (50 %)", "Fill", 3},
                             {"Whole (100 %)", "Whole", 4}};
    control->selectedId = selected;
    control->hoveredIndex = hovered;
    control->setEnabled(enabled);
    return control;
}

// The scene names values 1, 2 and 3 Up, Down and Rnd. hovered is a position, so 2 hovers Rnd.
std::unique_ptr<StrumDirStack> makeStack(std::int32_t value, int hovered, bool enabled)
{
    auto stack = std::make_unique<StrumDirStack>();
    stack->value = value;
    stack->hoveredIndex = hovered;
    stack->setEnabled(enabled);
    return stack;
}

} // namespace

// Segmented controls ("Triplets" and "Spice" segments) selected, hovered,
// focused, with nothing selected, disabled and squeezed; strum stacks on each
// direction, hovered and disabled, at 60 and 45 px high.
QV_GALLERY_SCENE(selectors, "selectors", 760, 270)
{
    auto board = std::make_unique<Board>();
    struct Pose {
        const char* name;
        bool spice;
        std::int32_t selected;
        int hovered;
        bool enabled, focused;
        int width;
    };
    const Pose poses[] = {
        {"Mix selected", false, 2, -1, true, false, 220},    {"hover on Whole", false, 2, 3, true, false, 220},
        {"focused", false, 1, -1, true, true, 220},          {"nothing selected", false, 0, -1, true, false, 220},
        {"disabled, hover", false, 3, 1, false, false, 220}, {"spice, Rare", true, 3, -1, true, false, 260},
        {"spice, squeezed", true, 5, 0, true, false, 150},   {"104 px", false, 4, -1, true, false, 104},
    };
    // Rows are 32 px apart: the eight poses start at 8 through 232, and the last ends at 256,
    // inside the 270 px scene.
    int y = 8;
    for (const auto& pose : poses) {
        board->caption(pose.name, 8, y + 4, 110);
        board->add(makeSegments(pose.spice, pose.selected, pose.hovered, pose.enabled, pose.focused),
                   {124, y, pose.width, 24});
        y += 32;
    }
    struct StackPose {
        const char* name;
        std::int32_t value;
        int hovered;
        bool enabled;
        int height;
    };
    const StackPose stacks[] = {
        {"Up", 1, -1, true, 60},      {"Down", 2, -1, true, 60},     {"Rnd", 3, -1, true, 60},
        {"hover Rnd", 1, 2, true, 60}, {"disabled", 2, 0, false, 60}, {"45 px", 3, -1, true, 45},
    };
    // Stacks sit 54 px apart from x 420. The sixth starts at 690 and ends at 734, inside the 760
    // px scene.
    int x = 420;
    for (const auto& stack : stacks) {
        board->caption(stack.name, x, 8, 52);
        // Only the last pose uses a height of 45 px instead of 60 px.
        board->add(makeStack(stack.value, stack.hovered, stack.enabled), {x, 28, 44, stack.height});
        x += 54;
    }
    return board;
}
