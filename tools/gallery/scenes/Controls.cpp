// The look-and-feel's controls: buttons of every role in every state, combo
// boxes, horizontal sliders, a popup menu and a tooltip; and the knobs.

#include "tools/gallery/Gallery.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/ChoiceKnob.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Knob.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using namespace qv::ui;
using qv::gallery::Board;

// A button painted as if the mouse were over it or pressing it.
template <typename Base>
class PosedButton final : public Base {
public:
    // Base is a dependent base class, so its members are reached through this-> for the template
    // to compile.
    PosedButton(const juce::String& buttonText, bool over, bool down) : over_(over), down_(down)
    {
        this->setButtonText(buttonText);
    }

protected:
    // The mouse state JUCE passes in is ignored; the posed flags are used instead, and a pressed
    // pose counts as highlighted too, as a real press under the pointer would.
    void paintButton(juce::Graphics& g, bool, bool) override { Base::paintButton(g, over_ || down_, down_); }

private:
    bool over_;
    bool down_;
};

// One row of the button matrix: the role, plate and bar-item flags it sets as properties, and an
// ARGB fill where 0 means no fill is set.
struct Style {
    const char* name;
    const char* role; // "" for none
    bool plate;
    std::uint32_t fill;
    bool barItem;
};

// One column of the matrix: the pose and the toggle and enabled states each button in it is given.
struct State {
    const char* name;
    bool over, down, on, enabled;
};

} // namespace

QV_GALLERY_SCENE(buttonMatrix, "buttons", 1010, 470)
{
    const Style styles[] = {
        {"none", "", false, 0, false},
        {"none, plate", "", true, 0, false},
        {"none, fill 24242E", "", false, 0xFF24242Eu, false},
        {"none, fill 1A1A22", "", true, 0xFF1A1A22u, false},
        {"primary", "primary", false, 0, false},
        {"primary, fill 4C3AA6", "primary", false, 0xFF4C3AA6u, false},
        {"ghost", "ghost", false, 0, false},
        {"ghost, bar item", "ghost", false, 0, true},
    };
    const State states[] = {
        {"normal", false, false, false, true},   {"hovered", true, false, false, true},
        {"pressed", true, true, false, true},    {"on", false, false, true, true},
        {"on, hovered", true, false, true, true}, {"disabled", false, false, false, false},
        {"disabled, on", false, false, true, false},
    };
    auto board = std::make_unique<Board>();
    // Column c starts at 150 + 120 c, so the last state (c = 6) is at 870; row r is at 30 + 44 r,
    // the last style (r = 7) at 338.
    constexpr int left = 150, colWidth = 120, rowHeight = 44, top = 30;
    for (int c = 0; c < 7; ++c)
        board->caption(states[c].name, left + c * colWidth, 8);
    for (int r = 0; r < 8; ++r) {
        const auto& style = styles[r];
        const int y = top + r * rowHeight;
        board->caption(style.name, 12, y + 6, 136);
        for (int c = 0; c < 7; ++c) {
            const auto& state = states[c];
            auto button = std::make_unique<PosedButton<juce::TextButton>>("Slide", state.over, state.down);
            button->setClickingTogglesState(true); // role-less toggles get the LED
            button->setToggleState(state.on, juce::dontSendNotification);
            button->setEnabled(state.enabled);
            // The role property is set only when the role string is non-empty, so the "none" rows
            // carry no qvRole at all.
            if (*style.role != 0)
                button->getProperties().set("qvRole", style.role);
            // Plate and bar item are always set, false included, so every button carries both
            // properties.
            button->getProperties().set("qvPlate", style.plate);
            button->getProperties().set("qvBarItem", style.barItem);
            if (style.fill != 0)
                setFill(*button, style.fill);
            board->add(std::move(button), {left + c * colWidth, y, 104, 28});
        }
    }
    // The LED threshold, a plain text button and a toggle button.
    const int y = top + 8 * rowHeight + 8;
    // This extra row sits at 30 + 8 × 44 + 8 = 390, below the eighth style row.
    board->caption("toggles 47, 48 px; text", 12, y + 4, 136);
    // The first two toggles differ only in width, 47 px against 48 px, to show both sides of the
    // LED threshold; the third is at 48 px but off.
    for (const auto& [x, w, on] : {std::tuple{left, 47, true}, std::tuple{left + 60, 48, true},
                                   std::tuple{left + 120, 48, false}}) {
        auto toggle = std::make_unique<PosedButton<juce::ToggleButton>>("Arp", false, false);
        toggle->setToggleState(on, juce::dontSendNotification);
        board->add(std::move(toggle), {x, y, w, 24});
    }
    // Two plain, non-toggling text buttons; the long text in a 104 px button shows how an
    // overflowing caption is drawn.
    board->add(std::make_unique<PosedButton<juce::TextButton>>("Compose", false, false), {left + 190, y, 104, 24});
    board->add(std::make_unique<PosedButton<juce::TextButton>>("A very long button text", false, false),
               {left + 310, y, 104, 24});
    return board;
}

QV_GALLERY_SCENE(comboBoxes, "combo_boxes", 560, 100)
{
    auto board = std::make_unique<Board>();
    const char* names[] = {"enabled", "disabled", "plate", "plate, disabled"};
    for (int i = 0; i < 4; ++i) {
        auto box = std::make_unique<juce::ComboBox>();
        box->addItem("Up/Down", 1);
        box->addItem("Random (no repeat)", 2);
        // Even columns are enabled and show item 1, odd ones are disabled and show item 2; e.g. i
        // = 3 is item 2, disabled, with the plate.
        box->setSelectedId(i % 2 == 0 ? 1 : 2, juce::dontSendNotification);
        box->setEnabled(i % 2 == 0);
        box->getProperties().set("qvPlate", i >= 2);
        board->caption(names[i], 12 + i * 136, 16);
        board->add(std::move(box), {12 + i * 136, 40, 124, 24});
    }
    return board;
}

QV_GALLERY_SCENE(sliders, "sliders", 520, 170)
{
    auto board = std::make_unique<Board>();
    // Slider values span the range set below, 0 to 1; only the fourth row is disabled.
    const std::pair<const char*, double> rows[] = {{"min", 0.0}, {"mid", 0.5}, {"max", 1.0}, {"mid, disabled", 0.5}};
    for (int i = 0; i < 4; ++i) {
        auto slider = std::make_unique<juce::Slider>(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider->setRange(0.0, 1.0);
        slider->setValue(rows[i].second, juce::dontSendNotification);
        slider->setEnabled(i < 3);
        board->caption(rows[i].first, 12, 16 + i * 36, 100);
        board->add(std::move(slider), {120, 12 + i * 36, 380, 24});
    }
    return board;
}

namespace {

// A popup menu as its window lays it out (items under each other inside the
// menu border), and a tooltip, both drawn by the look-and-feel's slots.
class MenuSheet final : public juce::Component {
public:
    void paint(juce::Graphics& g) override
    {
        auto& lf = getLookAndFeel();
        struct Item {
            const char* text;
            bool header, separator, active, highlighted, ticked, subMenu;
        };
        const Item items[] = {
            {"Library", true, false, true, false, false, false},
            {"Up", false, false, true, false, false, false},
            {"Down", false, false, true, false, true, false},
            {"Up/Down", false, false, true, true, false, false},
            {"", false, true, true, false, false, false},
            {"Random (no repeat)", false, false, false, false, false, false},
            {"More orders", false, false, true, false, false, true},
        };
        // Items are first measured with the look-and-feel's ideal sizes, so the sheet's total size
        // is known before the background is painted.
        const int border = lf.getPopupMenuBorderSize();
        int width = 0, height = 0;
        std::vector<int> heights;
        for (const auto& item : items) {
            int w = 0, h = 0;
            lf.getIdealPopupMenuItemSize(item.text, item.separator, -1, w, h);
            width = std::max(width, w);
            heights.push_back(h);
            height += h;
        }
        // The widest item plus a border each side, but never narrower than 180 px.
        width = std::max(width + 2 * border, 180);
        height += 2 * border;
        {
            // The scoped state undoes this origin shift when the block ends, so the tooltip's
            // origin below is set from the component's own corner.
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(20, 20);
            lf.drawPopupMenuBackground(g, width, height);
            int y = border;
            for (std::size_t i = 0; i < std::size(items); ++i) {
                const auto& item = items[i];
                // Each item row spans the width inside the border on both sides and takes the
                // height measured for it.
                const juce::Rectangle<int> area(border, y, width - 2 * border, heights[i]);
                // Only the header row goes through the section-header slot; separators and the
                // greyed-out item are drawn by drawPopupMenuItem from their flags, with no
                // shortcut text, icon or text colour.
                if (item.header)
                    lf.drawPopupMenuSectionHeader(g, area, item.text);
                else
                    lf.drawPopupMenuItem(g, area, item.separator, item.active, item.highlighted, item.ticked,
                                         item.subMenu, item.text, {}, nullptr, nullptr);
                y += heights[i];
            }
        }
        const juce::String tip = "Freeze the notes so regeneration never replaces them";
        // Only the width and height of these bounds are used; the tooltip is placed by the origin
        // set below, 20 px under the menu's bottom edge at 20 + height.
        const auto bounds = lf.getTooltipBounds(tip, {0, 0}, {0, 0, 500, 300});
        juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(20, 40 + height);
        lf.drawTooltip(g, tip, bounds.getWidth(), bounds.getHeight());
    }
};

} // namespace

QV_GALLERY_SCENE(popupMenu, "popup_menu", 520, 260)
{
    return std::make_unique<MenuSheet>();
}

namespace {

// A knob painted as if it had keyboard focus.
class PosedFocusKnob final : public Knob {
public:
    using Knob::Knob;
    // Always painted with the focus flag on, whatever the real keyboard focus is.
    void paint(juce::Graphics& g) override { paintKnob(g, true); }
};

struct KnobPose {
    const char* caption;
    // Which of the two meanings applies is decided by whether steps is empty.
    double value;               // continuous 0..1, or the step
    std::vector<juce::String> steps;
    bool percent, enabled, focused;
    std::uint32_t accent;
};

std::unique_ptr<Knob> makeKnob(const KnobPose& pose, bool compact, int sizeClass)
{
    auto knob = pose.focused ? std::make_unique<PosedFocusKnob>(pose.caption) : std::make_unique<Knob>(pose.caption);
    // The range or steps are set before the value, since a slider clamps a value to its current
    // range and a step index would otherwise be cut down.
    if (pose.steps.empty())
        knob->setRange(0.0, 1.0, 0.01);
    else
        knob->setSteps(pose.steps);
    knob->setValue(pose.value, juce::dontSendNotification);
    knob->showPercent = pose.percent;
    knob->setEnabled(pose.enabled);
    knob->accent = juce::Colour(pose.accent);
    knob->compact = compact;
    knob->sizeClass = sizeClass;
    return knob;
}

} // namespace

// Knobs at every size: the loose form, then the compact classes 0..3 with
// long captions, steps, percent values, disabled and focused knobs, and a
// choice knob mirroring a combo box (class 1 row, last column).
QV_GALLERY_SCENE(knobs, "knobs", 960, 400)
{
    constexpr std::uint32_t bass = 0xFFFF6F95u, chords = 0xFF8A6BFFu, arp = 0xFF4FD1A5u, melody = 0xFF6EA8FFu;
    const std::vector<juce::String> gate{"Auto", "40 %", "60 %", "80 %", "100 %", "130 %"};
    const std::vector<juce::String> voicing{"Close", "Piano pop (LH root+5th, RH triad)", "Drop 2"};
    const std::vector<juce::String> rhythm{"Quarter", "Eighth triplet", "Sixteenths"};
    // Nine poses, one per column; each row of the board repeats them at its own size class.
    const KnobPose poses[] = {
        {"Swing", 0.0, {}, false, true, false, chords},
        {"Approach chance", 0.13, {}, true, true, false, bass},
        {"Velocity jitter", 0.5, {}, true, true, false, arp},
        {"Level", 1.0, {}, true, true, false, melody},
        {"Gate", 0, gate, false, true, false, chords},
        {"Voicing", 1, voicing, false, true, false, chords},
        {"Note value", 1, rhythm, false, true, false, melody},
        {"Octave chance", 0.6, {}, true, false, false, arp},
        {"Hook", 0.35, {}, true, true, true, melody},
    };
    struct Row {
        const char* name;
        bool compact;
        int sizeClass, width, height;
    };
    // Width and height of a knob in each class; the loose row is 80 × 80, and compact classes
    // shrink from 72 × 90 to 54 × 62.
    const Row rows[] = {
        {"loose", false, 0, 80, 80},   {"class 0", true, 0, 72, 90}, {"class 1", true, 1, 66, 74},
        {"class 2", true, 2, 60, 68}, {"class 3", true, 3, 54, 62},
    };
    auto board = std::make_unique<Board>();
    constexpr int left = 70, pitch = 88;
    int y = 8;
    for (const auto& row : rows) {
        board->caption(row.name, 8, y + 16, 60);
        int x = left;
        for (const auto& pose : poses) {
            // Each knob is centred in an 88 px column; a class 3 knob (54 px) is offset by (88 −
            // 54) / 2 = 17.
            board->add(makeKnob(pose, row.compact, row.sizeClass), {x + (pitch - row.width) / 2, y, row.width,
                                                                    row.height});
            x += pitch;
        }
        // Rows start at y = 8, 90, 182, 260 and 330, each the height of the row above plus 2.
        y += row.height + 2;
    }
    // The choice knob's combo is kept out of sight, as the inspector keeps the
    // settings panel's.
    auto combo = std::make_unique<juce::ComboBox>();
    combo->addItem("Every chord", 1);
    combo->addItem("Every bar", 2);
    combo->addItem("Never (free running)", 3);
    combo->setSelectedId(3, juce::dontSendNotification);
    combo->setTooltip("When the pattern restarts");
    // The combo still has to be on the board for the choice knob to refer to; it is added at 1 × 1
    // px and hidden.
    auto& hidden = board->add(std::move(combo), {0, 0, 1, 1});
    hidden.setVisible(false);
    auto choice = std::make_unique<ChoiceKnob>(static_cast<juce::ComboBox&>(hidden), "Restart");
    choice->accent = juce::Colour(arp);
    choice->sizeClass = 1;
    // x is 70 + 9 × 88 + (88 − 66) / 2 = 873, the tenth column; y is 8 + 80 + 2 + 90 + 2 = 182,
    // the class 1 row, and 66 × 74 is that row's knob size.
    board->add(std::move(choice), {left + 9 * pitch + (pitch - 66) / 2, 8 + 80 + 2 + 90 + 2, 66, 74});
    return board;
}
