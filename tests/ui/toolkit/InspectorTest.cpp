/*
 * Tests the Inspector's handling of a bound settings panel. The Inspector takes a panel's main
 * knobs and AdvancedGroup rows into its body. It mirrors each combo either as a knob or as a
 * choice button that it owns, and moves toggle buttons across. It lays everything out, lets one
 * group open at a time, and moves through size classes and scaling as the height shrinks. It
 * releases the controls on unbind or on destruction. FakePanel::bind runs the same unbind,
 * setMainKnobs, setGroups sequence each time. The tests then read the Inspector's public state and
 * send header clicks straight to its body.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/toolkit/AdvancedGroup.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Inspector.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace qv::ui {
namespace {

using test::argbAt;
using test::argbNear;
using test::mouseEvent;
using test::sameImages;
using test::snapshot;
using Rect = juce::Rectangle<int>;

// Clears without notifying, then numbers the items 1..n in order, so `selected` is a 1-based
// position: the default 1 picks the first item, and rate's 4 picks "4".
void fill(juce::ComboBox& combo, const std::vector<juce::String>& texts, int selected = 1)
{
    combo.clear(juce::dontSendNotification);
    int id = 1;
    for (const auto& text : texts)
        combo.addItem(text, id++);
    combo.setSelectedId(selected, juce::dontSendNotification);
}

// Returns "1".."count", or an empty vector when count is zero or less.
std::vector<juce::String> numbered(int count)
{
    std::vector<juce::String> texts;
    for (int i = 1; i <= count; ++i)
        texts.push_back(juce::String(i));
    return texts;
}

// A settings panel as the inspector sees one: main knobs and two advanced
// groups. "Rhythm": a button row, a row of two combos (a short one and one
// with a long item) and a 12-item row; "Harmony": a short combo and a button
// that already has a tooltip. Binds the way every settings panel does.
struct FakePanel : juce::Component {
    // Owned here; the inspector only reparents them, and unbind or inspector destruction leaves
    // them parentless, not deleted.
    std::vector<std::unique_ptr<Knob>> knobs;
    juce::ComboBox mode, style, rate, octave;
    juce::ToggleButton above{"Stay above Bass layer"}, jitter{"Velocity jitter"};
    // Rebuilt on every bind; the rows hold raw pointers to this panel's combos and buttons.
    std::unique_ptr<AdvancedGroup> rhythm, harmony;
    // Read by the Rhythm summary lambda each time it is called, so a test can change it without
    // rebinding.
    juce::String summaryText = "Swing 54 %";

    // The jitter tooltip is set before any bind, so the abbreviation test can see that an existing
    // tooltip is kept.
    explicit FakePanel(int knobCount = 4)
    {
        for (int i = 0; i < knobCount; ++i) {
            knobs.push_back(std::make_unique<Knob>("Knob " + juce::String(i)));
            addAndMakeVisible(*knobs.back());
        }
        fill(mode, {"Up", "Down", "Both"});
        fill(style, {"Straight", "Harmonic minor walk"});
        fill(rate, numbered(12), 4);
        fill(octave, {"Low", "Mid", "High"}, 2);
        jitter.setTooltip("Random velocity");
    }

    // setMainKnobs takes plain component pointers, so the owned knobs are exposed as raw pointers
    // in creation order.
    std::vector<juce::Component*> knobList()
    {
        std::vector<juce::Component*> list;
        for (auto& knob : knobs)
            list.push_back(knob.get());
        return list;
    }

    void bind(Inspector& inspector)
    {
        // Unbinds before the old AdvancedGroups are replaced, so the inspector lets go of their
        // rows before the reassignments below destroy them.
        inspector.unbind();
        rhythm = std::make_unique<AdvancedGroup>(
            std::vector<AdvancedGroup::Row>{{"Swing", {&above}}, {"Mode", {&mode, &style}}, {"Rate", {&rate}}});
        harmony = std::make_unique<AdvancedGroup>(std::vector<AdvancedGroup::Row>{{"Octave", {&octave}}, {{}, {&jitter}}});
        inspector.setMainKnobs(knobList());
        // The summary lambda captures a SafePointer, so once the panel is destroyed it returns an
        // empty string instead of reading the dead panel.
        juce::Component::SafePointer<FakePanel> self(this);
        inspector.setGroups({{"Rhythm", [self] { return self != nullptr ? self->summaryText : juce::String(); },
                              rhythm.get()},
                             {"Harmony", {}, harmony.get()}});
    }
};

class InspectorTest : public test::UiFontsTest {};

// headerBounds are in body coordinates; painting tests add (0, 42) to reach inspector coordinates.
juce::Point<int> headerCentre(const Inspector& inspector, int group)
{
    return inspector.groups[static_cast<std::size_t>(group)].headerBounds.getCentre();
}

void clickHeader(Inspector& inspector, int group)
{
    const auto p = headerCentre(inspector, group).toFloat();
    // The press goes straight to the body at the header centre; each press toggles that group.
    inspector.body.mouseDown(mouseEvent(inspector.body, p, {}, p));
}

TEST_F(InspectorTest, MirrorsACombo_AsKnobOnlyWithTwoToTwelveShortItems)
{
    // The widest run of "W" still at most 40 px at 11 px, and one more.
    juce::String fits = "W";
    // Grows the run while one more "W" would still measure at most 40 px after rounding up, so
    // `fits` is the widest passing run and `tooWide` is the first that fails.
    while (std::ceil(textWidth(uiFont(11.0f, false), fits + "W")) <= 40.0f)
        fits += "W";
    const juce::String tooWide = fits + "W";

    struct Case {
        const char* what;
        std::vector<juce::String> texts;
        bool knob;
    };
    // The cases bracket the rule: 2 and 12 items mirror as a knob, 1 and 13 do not, and a long
    // item still allows a knob when its short form is short.
    const Case cases[] = {
        {"12 short items", numbered(12), true},
        {"2 short items", {"On", "Off"}, true},
        {"13 items", numbered(13), false},
        {"1 item", {"Only"}, false},
        {"an item at 40 px", {"A", fits}, true},
        {"an item wider than 40 px", {"A", tooWide}, false},
        {"a long item whose short form is short", {"A", "Auto (style contour) with much more text"}, true},
    };
    // Each case is also checked through the inspector: a qualifying combo lands in knobs, any
    // other in buttons, and in both cases the inspector owns exactly one mirror.
    for (const auto& c : cases) {
        EXPECT_EQ(mirrorsAsChoiceKnob(c.texts), c.knob) << c.what;

        juce::ComboBox combo;
        fill(combo, c.texts);
        AdvancedGroup group({{"Caption", {&combo}}});
        Inspector inspector;
        inspector.setGroups({{"Group", {}, &group}});
        ASSERT_EQ(inspector.groups.size(), 1u);
        EXPECT_EQ(inspector.groups[0].knobs.size(), c.knob ? 1u : 0u) << c.what;
        EXPECT_EQ(inspector.groups[0].buttons.size(), c.knob ? 0u : 1u) << c.what;
        EXPECT_EQ(inspector.ownedControls.size(), 1u);
    }
}

TEST_F(InspectorTest, BindsAPanel_ControlsByKindAllGroupsClosed)
{
    FakePanel panel;
    Inspector inspector;
    // Layer 2 selects palette::layerColours[2] as the accent of the mirrored knobs.
    inspector.layer = 2;
    inspector.setSize(312, 2000);
    panel.bind(inspector);

    ASSERT_EQ(inspector.groups.size(), 2u);
    const auto& rhythm = inspector.groups[0];
    // Rhythm's combos split into knobs for mode (3 items) and rate (12 items) and a button for
    // style; the toggle in the "Swing" row is moved, not mirrored.
    ASSERT_EQ(rhythm.knobs.size(), 2u);
    ASSERT_EQ(rhythm.buttons.size(), 1u);
    ASSERT_EQ(rhythm.movedButtons.size(), 1u);
    EXPECT_EQ(rhythm.knobs[0]->combo.getComponent(), &panel.mode);
    EXPECT_EQ(rhythm.knobs[1]->combo.getComponent(), &panel.rate);
    EXPECT_EQ(rhythm.buttons[0]->combo.getComponent(), &panel.style);
    EXPECT_EQ(rhythm.knobs[0]->caption, "Mode") << "both combos of a row take its label";
    EXPECT_EQ(rhythm.buttons[0]->caption, "Mode");
    EXPECT_EQ(rhythm.knobs[1]->caption, "Rate");
    EXPECT_EQ(rhythm.knobs[0]->accent, juce::Colour(palette::layerColours[2]));
    EXPECT_FALSE(rhythm.buttons[0]->getWantsKeyboardFocus());
    EXPECT_EQ(rhythm.movedButtons[0].getComponent(), &panel.above);
    EXPECT_EQ(panel.above.getParentComponent(), &inspector.body);
    EXPECT_EQ(panel.mode.getParentComponent(), panel.rhythm.get()) << "combos stay with the panel";

    // groupKnobs spans all groups: Rhythm's two plus Harmony's octave make 3. ownedControls counts
    // only the mirrors (3 knobs + 1 button); moved buttons stay the panel's.
    EXPECT_EQ(inspector.groupKnobs.size(), 3u);
    EXPECT_EQ(inspector.groupButtons.size(), 1u);
    EXPECT_EQ(inspector.ownedControls.size(), 4u);

    EXPECT_EQ(inspector.openGroup, -1) << "every bind leaves all groups closed";
    for (auto* knob : inspector.groupKnobs)
        EXPECT_FALSE(knob->isVisible());
    EXPECT_FALSE(panel.above.isVisible());

    // Main knobs: label row, three to a row, 48 x 87 cells 89 px apart.
    EXPECT_EQ(inspector.mainHeaderBounds, Rect(6, 0, 300, 22));
    // Columns sit 100 px apart (32, 132, 232), and row two starts at 22 + 89 = 111. The first
    // header follows at 111 + 87 + 8 = 206, and each 30 px header is 4 px from the next.
    EXPECT_EQ(panel.knobs[0]->getBounds(), Rect(32, 22, 48, 87));
    EXPECT_EQ(panel.knobs[2]->getBounds(), Rect(232, 22, 48, 87));
    EXPECT_EQ(panel.knobs[3]->getBounds(), Rect(32, 111, 48, 87));
    EXPECT_TRUE(panel.knobs[3]->compact);
    EXPECT_EQ(inspector.groups[0].headerBounds, Rect(6, 206, 300, 30));
    EXPECT_EQ(inspector.groups[1].headerBounds, Rect(6, 240, 300, 30));

    // Open: knobs, then choice buttons, then moved buttons, whatever the rows.
    clickHeader(inspector, 0);
    EXPECT_EQ(inspector.openGroup, 0);
    // The open group's content starts 4 px below its header: 206 + 30 + 4 = 240.
    EXPECT_EQ(rhythm.knobs[0]->getBounds(), Rect(32, 240, 48, 87));
    EXPECT_EQ(rhythm.knobs[1]->getBounds(), Rect(132, 240, 48, 87));
    // The button row starts at 240 + 87 + 2 = 329; a button is 148 px, half of 300 less a 4 px
    // gap.
    EXPECT_EQ(rhythm.buttons[0]->getBounds(), Rect(6, 329, 148, 38));
    // Text, margins and LED, measured in the font the button is painted with.
    const int aboveWidth = static_cast<int>(std::ceil(textWidth(roleTextFont(panel.above), "Above Bass"))) + 26;
    // The moved toggle follows at 329 + 38 + 4 = 371, and the next header sits 10 px below it at
    // 371 + 24 + 10 = 405.
    EXPECT_EQ(panel.above.getBounds(), Rect(6, 371, aboveWidth, 24));
    EXPECT_EQ(inspector.groups[1].headerBounds, Rect(6, 405, 300, 30));
    EXPECT_TRUE(rhythm.knobs[0]->isVisible());
    EXPECT_TRUE(rhythm.buttons[0]->isVisible());
    EXPECT_TRUE(panel.above.isVisible());
    EXPECT_FALSE(inspector.groups[1].knobs[0]->isVisible());
    EXPECT_FALSE(panel.jitter.isVisible());
    // The body starts 42 px down, below the inspector's own header, and ends 4 px after the last
    // header: 405 + 30 + 4.
    EXPECT_EQ(inspector.body.getBounds(), Rect(0, 42, 312, 405 + 34));

    clickHeader(inspector, 0);
    EXPECT_EQ(inspector.openGroup, -1) << "a second click closes it";
    EXPECT_FALSE(rhythm.knobs[0]->isVisible());

    clickHeader(inspector, 0);
    clickHeader(inspector, 1);
    EXPECT_EQ(inspector.openGroup, 1) << "another header moves the open state";
    EXPECT_FALSE(rhythm.knobs[0]->isVisible());
    EXPECT_TRUE(panel.jitter.isVisible());

    // (100, 5) lies in the main-knob label row (6, 0, 300, 22), not in any group header.
    inspector.body.mouseDown(mouseEvent(inspector.body, {100.0f, 5.0f}, {}, {100.0f, 5.0f}));
    EXPECT_EQ(inspector.openGroup, 1) << "a click off the headers does nothing";

    // A later setGroups that leaves the open index out of range opens the first.
    inspector.setGroups({{"Only", {}, panel.harmony.get()}});
    EXPECT_EQ(inspector.openGroup, 0);
}

TEST_F(InspectorTest, ShortensMovedButtonTexts_KeepingAnExistingTooltip)
{
    FakePanel panel;
    juce::TextButton plain("Swing feel");
    Inspector inspector;
    panel.bind(inspector);
    AdvancedGroup extra({{{}, {&plain}}});
    // Rebinding with an added group shows abbreviation works on every moved button, including one
    // outside the known table.
    inspector.setGroups({{"Extra", {}, &extra}, {"Harmony", {}, panel.harmony.get()}, {"Rhythm", {}, panel.rhythm.get()}});

    // A matched text is replaced by its short form, and the full text becomes the tooltip only
    // when the button had none.
    EXPECT_EQ(panel.above.getButtonText(), "Above Bass");
    EXPECT_EQ(panel.above.getTooltip(), "Stay above Bass layer");
    EXPECT_EQ(panel.jitter.getButtonText(), "Vel jitter");
    EXPECT_EQ(panel.jitter.getTooltip(), "Random velocity") << "a tooltip it had stays";
    EXPECT_EQ(plain.getButtonText(), "Swing feel");
    EXPECT_TRUE(plain.getTooltip().isEmpty());

    EXPECT_EQ(abbreviateButtonText("Stay above Bass layer"), "Above Bass");
    EXPECT_EQ(abbreviateButtonText("Stay above bass layer"), "Stay above bass layer") << "exact match only";
    // Lookup is an exact, case-sensitive match against an 8-entry table.
    EXPECT_EQ(buttonTextAbbreviations.size(), 8u);
}

TEST_F(InspectorTest, RebindingLeavesOneSetOfControls)
{
    FakePanel panel;
    Inspector inspector;
    inspector.setSize(312, 800);
    panel.bind(inspector);
    const int children = inspector.body.getNumChildComponents();
    // 4 main knobs, 4 mirrors and 2 moved toggles (above, jitter); a second bind must rebuild to
    // the same count, not add to it.
    EXPECT_EQ(children, 4 + 4 + 2) << "main knobs, owned controls, moved buttons";
    panel.bind(inspector);
    EXPECT_EQ(inspector.body.getNumChildComponents(), children);
    EXPECT_EQ(inspector.ownedControls.size(), 4u);
    EXPECT_EQ(inspector.groupKnobs.size(), 3u);
    EXPECT_EQ(inspector.groups.size(), 2u);
    EXPECT_EQ(inspector.mainKnobs.size(), 4u);

    inspector.unbind();
    EXPECT_EQ(inspector.body.getNumChildComponents(), 0);
    EXPECT_EQ(panel.knobs[0]->getParentComponent(), nullptr) << "released, not deleted";
    EXPECT_EQ(panel.above.getParentComponent(), nullptr);
    EXPECT_TRUE(panel.knobs[0]->compact) << "the compact flag stays";
    EXPECT_TRUE(inspector.mainHeaderBounds.isEmpty());
    EXPECT_EQ(inspector.openGroup, -1);
}

TEST_F(InspectorTest, SetMainKnobs_SkipsEntriesThatAreNotKnobs)
{
    Knob a("A"), b("B");
    juce::Slider slider;
    juce::Component parent;
    parent.addAndMakeVisible(a);
    a.setVisible(false);
    Inspector inspector;
    // Only Knob entries are taken: the Slider and the nullptr are skipped, so b ends up at index
    // 1. A hidden knob is shown again and made compact.
    inspector.setMainKnobs({&a, &slider, nullptr, &b});
    ASSERT_EQ(inspector.mainKnobs.size(), 2u);
    EXPECT_EQ(inspector.mainKnobs[1].getComponent(), &b);
    EXPECT_EQ(a.getParentComponent(), &inspector.body);
    EXPECT_TRUE(a.isVisible());
    EXPECT_TRUE(a.compact);
    EXPECT_EQ(slider.getParentComponent(), nullptr);

    Knob c("C");
    // Each call replaces the previous main knobs and releases them from the body.
    inspector.setMainKnobs({&c});
    EXPECT_EQ(a.getParentComponent(), nullptr) << "the previous knobs leave the body";
    EXPECT_EQ(c.getParentComponent(), &inspector.body);
}

TEST_F(InspectorTest, RefreshRereadsTheMirroredCombos)
{
    FakePanel panel;
    Inspector inspector;
    inspector.setSize(312, 800);
    panel.bind(inspector);
    auto* modeKnob = inspector.groups[0].knobs[0];
    auto* styleButton = inspector.groups[0].buttons[0];
    EXPECT_EQ(modeKnob->getValue(), 0.0);

    // Selecting id 3 of mode moves its knob to 2.0, so the knob value is the zero-based item
    // index.
    panel.mode.setSelectedId(3, juce::dontSendNotification);
    fill(panel.style, {"Straight", "Harmonic minor walk", "Broken"}, 3);
    panel.style.setEnabled(false);
    panel.style.setTooltip("The walking style");
    // refresh rereads items, enabled state and tooltip from each mirrored combo; nothing is
    // re-read without it.
    inspector.refresh();
    EXPECT_EQ(modeKnob->getValue(), 2.0);
    EXPECT_EQ(styleButton->items.texts.size(), 3u);
    EXPECT_FALSE(styleButton->isEnabled());
    EXPECT_EQ(styleButton->getTooltip(), "The walking style");
}

TEST_F(InspectorTest, ShrinksKnobsThroughTheSizeClasses)
{
    FakePanel panel(9);
    Inspector inspector;
    panel.bind(inspector);
    clickHeader(inspector, 0);
    const int c = 300;
    // layoutContent returns the body height for a width, size class and flag; adding the 42 px
    // header gives the height needed. Class 1 must need more, so class 2 is the largest class that
    // fits at fitsAt2.
    const int fitsAt2 = inspector.layoutContent(c, 2, false) + 42;
    ASSERT_GT(inspector.layoutContent(c, 1, false) + 42, fitsAt2);

    // The chosen class is pushed to every main knob, group knob and choice button, and content
    // that fits leaves the body unscaled.
    inspector.setSize(312, fitsAt2);
    EXPECT_EQ(inspector.sizeClass, 2);
    for (auto& knob : panel.knobs)
        EXPECT_EQ(knob->sizeClass, 2);
    for (auto* knob : inspector.groupKnobs)
        EXPECT_EQ(knob->sizeClass, 2);
    for (auto* button : inspector.groupButtons)
        EXPECT_EQ(button->sizeClass, 2);
    EXPECT_TRUE(inspector.body.getTransform().isIdentity());

    // One pixel short drops to class 3; a tall window returns to class 0.
    inspector.setSize(312, fitsAt2 - 1);
    EXPECT_EQ(inspector.sizeClass, 3);
    inspector.setSize(312, 5000);
    EXPECT_EQ(inspector.sizeClass, 0);
    EXPECT_EQ(panel.knobs[0]->sizeClass, 0);
}

TEST_F(InspectorTest, ScalesTheBodyAboutItsTopLeftNoLessThan80Percent)
{
    FakePanel panel(30);
    Inspector inspector;
    panel.bind(inspector);
    const int width = 301;
    // Thirty knobs need at least 600 px even at class 3, far more than the 400 px given below.
    ASSERT_GE(inspector.layoutContent(width - 12, 3, false), 600);

    inspector.setSize(width, 42 + 400);
    EXPECT_EQ(inspector.sizeClass, 3);
    const auto t = inspector.body.getTransform();
    // The scale is floored at 0.8 instead of 400 / content, so the content overflows instead of
    // shrinking further.
    EXPECT_FLOAT_EQ(t.mat00, 0.8f) << "0.8, not 400 / content";
    EXPECT_FLOAT_EQ(t.mat11, 0.8f);
    // The body is widened so that, scaled, it still spans the inspector: ceil(301 / 0.8) = 377,
    // and 377 * 0.8 = 301.6. The label row keeps a 6 px margin on each side of that width.
    EXPECT_EQ(inspector.body.getWidth(), static_cast<int>(std::ceil(width / 0.8)));
    EXPECT_EQ(inspector.mainHeaderBounds.getWidth(), inspector.body.getWidth() - 12);
    EXPECT_EQ(inspector.getLocalPoint(&inspector.body, juce::Point<int>(0, 0)), juce::Point<int>(0, 42))
        << "the body stays below the header";
    // Scaling is about the body's top-left at (0, 42): body (100, 100) maps to (80, 42 + 80).
    EXPECT_EQ(inspector.getLocalPoint(&inspector.body, juce::Point<int>(100, 100)), juce::Point<int>(80, 42 + 80));

    // Between 0.8 and 1 the scale is what fits.
    const int d = inspector.layoutContent(width - 12, 3, false);
    FakePanel fewer(15);
    fewer.bind(inspector);
    const int fewerContent = inspector.layoutContent(width - 12, 3, false);
    // A height of 90 % of the 15-knob content gives a scale of e / fewerContent, about 0.9,
    // between the floor and 1.
    const int e = static_cast<int>(fewerContent * 0.9);
    inspector.setSize(width, 42 + e);
    EXPECT_EQ(inspector.sizeClass, 3);
    EXPECT_FLOAT_EQ(inspector.body.getTransform().mat00, static_cast<float>(static_cast<double>(e) / fewerContent));
    EXPECT_LT(fewerContent, d);

    inspector.setSize(width, 42 + fewerContent);
    EXPECT_TRUE(inspector.body.getTransform().isIdentity()) << "content that fits is not scaled";
    EXPECT_EQ(inspector.body.getBounds(), Rect(0, 42, width, fewerContent));
}

TEST_F(InspectorTest, HeaderTooltips)
{
    FakePanel panel;
    Inspector inspector;
    inspector.setSize(312, 800);
    panel.bind(inspector);
    clickHeader(inspector, 1);
    // The tooltip text depends on what is under the point and on the open state: closed groups
    // offer "open", the open one "close", the label row explains the knobs, and knob cells get
    // nothing.
    const auto& tip = inspector.body.onTooltip;
    EXPECT_EQ(tip(headerCentre(inspector, 0)),
              "Click to open the group \"Rhythm\". Only one group is open at a time.");
    EXPECT_EQ(tip(headerCentre(inspector, 1)),
              "Click to close the group \"Harmony\". Only one group is open at a time.");
    EXPECT_EQ(tip({20, 10}), "The main knobs of this layer. Drag a knob to change it, double-click to reset it, "
                             "hold Shift for fine steps.");
    EXPECT_EQ(tip({20, 60}), "") << "over a knob cell";
}

TEST_F(InspectorTest, GroupIconsByTitleWords)
{
    struct Case {
        const char* title;
        IconKind kind;
    };
    const Case cases[] = {
        {"Harmony", icon::bars},        {"Chord tones", icon::bars},  {"Rhythm", icon::pulse},
        {"Pattern", icon::pulse},       {"Octave range", icon::verticalArrows},
        {"Layer follow", icon::shuffle}, {"Variation", icon::shuffle}, {"Feel", icon::star},
        {"Chord rhythm", icon::bars},
    };
    for (const auto& c : cases)
        EXPECT_EQ(groupIconKind(c.title), c.kind) << c.title;
}

TEST_F(InspectorTest, PaintsHeaderAndGroupHeaders)
{
    FakePanel panel;
    Inspector inspector;
    // Layer 1 sets both the header icon (bars) and its colour, palette::layerColours[1].
    inspector.layer = 1;
    inspector.title = "Chords";
    inspector.setSize(312, 800);
    panel.bind(inspector);
    clickHeader(inspector, 1);
    const auto image = snapshot(inspector);

    // Header icon: the layer's icon in its colour on the plate.
    const Rect iconBox(6, 11, 22, 22);
    const auto icon = test::paintImage(312, 800, [&](juce::Graphics& g) {
        drawIcon(g, icon::bars, iconBox.toFloat(), palette::layerColours[1]);
    }, palette::plate);
    EXPECT_TRUE(sameImages(image.getClippedImage(iconBox), icon.getClippedImage(iconBox)));
    // Clearing the title changes the title box, showing the title is painted there.
    inspector.title = "";
    const Rect titleBox(36, 4, 270, 36);
    EXPECT_FALSE(sameImages(image.getClippedImage(titleBox), snapshot(inspector).getClippedImage(titleBox)));

    // Group headers: dark pills, the open one outlined in the accent.
    const Rect closed = inspector.groups[0].headerBounds + juce::Point<int>(0, 42);
    const Rect open = inspector.groups[1].headerBounds + juce::Point<int>(0, 42);
    EXPECT_TRUE(argbNear(argbAt(image, closed.getCentreX(), closed.getY()), palette::control, 1));
    EXPECT_TRUE(argbNear(argbAt(image, open.getCentreX(), open.getY()), palette::accent, 1));
    EXPECT_TRUE(argbNear(argbAt(image, open.getRight() - 40, open.getCentreY()), palette::control, 1));
    EXPECT_TRUE(argbNear(argbAt(image, closed.getCentreX(), closed.getY() - 2), palette::plate, 1));

    // The group icon is 16 px, 10 px in and 7 px down in its header, and is drawn in the accent
    // because Harmony is the open group.
    const Rect groupIcon(open.getX() + 10, open.getY() + 7, 16, 16);
    const auto harmonyIcon = test::paintImage(312, 800, [&](juce::Graphics& g) {
        g.setColour(juce::Colour(palette::control));
        g.fillRect(groupIcon);
        drawIcon(g, icon::bars, groupIcon.toFloat(), palette::accent);
    });
    EXPECT_TRUE(sameImages(image.getClippedImage(groupIcon), harmonyIcon.getClippedImage(groupIcon)));
}

TEST_F(InspectorTest, SummaryIsCalledOnEveryPaint_EmptyMeansNone)
{
    FakePanel panel;
    Inspector inspector;
    inspector.setSize(312, 800);
    panel.bind(inspector);
    const Rect header = inspector.groups[0].headerBounds + juce::Point<int>(0, 42);
    // Only the middle of the header is compared: 150 px trimmed on the left for icon and title, 30
    // px on the right.
    const Rect summaryBox = header.withTrimmedLeft(150).withTrimmedRight(30);

    const auto withSummary = snapshot(inspector);
    panel.summaryText = "";
    const auto emptySummary = snapshot(inspector);
    // A null summary function and one returning "" must paint identically.
    inspector.groups[0].group.summary = nullptr;
    const auto noSummary = snapshot(inspector);

    EXPECT_TRUE(sameImages(emptySummary, noSummary));
    EXPECT_FALSE(sameImages(withSummary.getClippedImage(summaryBox), noSummary.getClippedImage(summaryBox)));
}

TEST_F(InspectorTest, APanelDestroyedWhileBound_IsNeverTouched)
{
    Inspector inspector;
    inspector.setSize(312, 500);
    auto panel = std::make_unique<FakePanel>(6);
    panel->bind(inspector);
    clickHeader(inspector, 0);
    // Destroying the panel nulls the inspector's SafePointers to its knobs and moved buttons; the
    // mirrors survive with a null combo and keep their last values.
    panel.reset();

    EXPECT_EQ(inspector.mainKnobs[0].getComponent(), nullptr);
    EXPECT_EQ(inspector.groups[0].movedButtons[0].getComponent(), nullptr);
    EXPECT_EQ(inspector.groupKnobs[0]->combo.getComponent(), nullptr) << "the mirror stays, frozen";
    // Resizing, refreshing, opening a group, painting, querying a tooltip and unbinding must all
    // run without touching the destroyed panel.
    inspector.setSize(300, 300);
    inspector.refresh();
    clickHeader(inspector, 1);
    EXPECT_EQ(inspector.mainHeaderBounds, Rect()) << "no live main knobs, no label row";
    const auto image = snapshot(inspector);
    EXPECT_EQ(image.getWidth(), 300);
    (void)inspector.body.onTooltip({10, 10});
    inspector.unbind();
    EXPECT_EQ(inspector.body.getNumChildComponents(), 0);
}

TEST_F(InspectorTest, AnInspectorDestroyedFirstReleasesThePanelsControls)
{
    FakePanel panel;
    {
        Inspector inspector;
        inspector.setSize(312, 800);
        panel.bind(inspector);
        clickHeader(inspector, 0);
    }
    // The inspector's destruction parented the knobs and toggles out of its body, so they stay
    // usable; the combos never left their AdvancedGroup.
    EXPECT_EQ(panel.knobs[0]->getParentComponent(), nullptr);
    EXPECT_EQ(panel.above.getParentComponent(), nullptr);
    panel.knobs[0]->setValue(0.5);
    panel.above.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(panel.mode.getParentComponent(), panel.rhythm.get());
}

} // namespace
} // namespace qv::ui
