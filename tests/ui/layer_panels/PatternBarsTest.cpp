/*
 * Tests the four pattern bars (bass, chords, arp, melody), each of which picks one entry from a
 * pattern library. It checks their starting texts and tooltips, how setCurrent turns an index into
 * shown state, and how clicks and menu results become onStep and onPick calls. It also checks how
 * the genre menu is built and ticked, the pixel layout and the painted panel. A table of BarCase
 * rows drives the checks shared by all four bars, while the bass-only Smart toggle and index -2
 * get their own cases. Menus are caught through the bar's openMenu hook, so only the last test
 * needs a real display.
 */
#include "tests/support/UiTestSupport.h"
#include "theory/patterns/ArpPatternLibrary.h"
#include "theory/patterns/BassPatternLibrary.h"
#include "theory/patterns/ChordRhythmLibrary.h"
#include "theory/patterns/MelodyRhythmDescription.h"
#include "theory/patterns/MelodyRhythmLibrary.h"
#include "ui/layer_panels/PatternBars.h"
#include "ui/toolkit/LookAndFeel.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace qv::ui {
namespace {

using test::argbAt;
using test::click;
using test::inkBounds;
using Rect = juce::Rectangle<int>;

// The exact tooltip the bass bar's Smart toggle must carry.
const char* const kSmartTooltip =
    "Smart: every Generate / dice picks a different library pattern that fits the energy. Off = Auto (any genre).";

// One row per bar kind, holding a factory and the expected library size, caption and caption
// width, automatic-state text, accent colour and button tooltips. Entry 0's name and description
// are computed by the library functions themselves, so the bar is checked against the library and
// not against a copied string.
struct BarCase {
    const char* name;
    // A factory, so each test gets a fresh bar; the bars are different subclasses used through the
    // PatternBar base.
    std::function<std::unique_ptr<PatternBar>()> make;
    // Also identifies the bass row: only its count is 908, which the smart-button check below
    // relies on.
    int count;
    const char* caption;
    // Pixel width of the caption column; when not compact the previous button starts at 8 plus
    // this width.
    int captionWidth;
    const char* automaticText;
    std::uint32_t accent;
    const char* previousTip;
    const char* nextTip;
    const char* nameTip;
    juce::String firstName;        // entry 0
    juce::String firstDescription; // entry 0
};

// Built anew on each call, so every test that loops over it gets fresh bars and freshly computed
// strings.
std::vector<BarCase> barCases()
{
    return {
        {"bass", [] { return std::make_unique<BassPatternBar>(); }, 908, "Bass pattern", 84, "Auto (any genre)",
         0xFFFF6F95u, "Previous bass pattern", "Next bass pattern",
         "Pick a bass pattern (menu by genre). Sets the rhythm, style, gate and slide; the bass is regenerated.",
         juce::String(std::string(gen::bassPatterns[0].name)), gen::describeBassPattern(gen::bassPatterns[0])},
        {"chords", [] { return std::make_unique<ChordPatternBar>(); }, 551, "Chord pattern", 92,
         "Auto (plain chords)", 0xFF8A6BFFu, "Previous chord pattern", "Next chord pattern",
         "Pick a chord pattern (menu by genre). Sets the chord rhythm and gate; the chords are regenerated.",
         juce::String(std::string(gen::chordRhythmPatterns()[0].name)),
         gen::describeChordRhythm(gen::chordRhythmPatterns()[0])},
        {"arp", [] { return std::make_unique<ArpPatternBar>(); }, 645, "Arp pattern", 84, "Auto (any genre)",
         0xFF4FD1A5u, "Previous arp pattern", "Next arp pattern",
         "Pick an arp pattern (menu by genre). Sets the rhythm, note order, rate, octaves and gate; the arp is "
         "regenerated.",
         juce::String(std::string(gen::arpPatterns[0].name)), describeArpPattern(gen::arpPatterns[0])},
        {"melody", [] { return std::make_unique<MelodyPatternBar>(); }, 300, "Melody rhythm", 92,
         "Auto (generated rhythm)", 0xFF6EA8FFu, "Previous melody rhythm pattern", "Next melody rhythm pattern",
         "Pick a melody rhythm pattern (menu by genre). Sets the rhythm of letters A and B and Length A / B; the "
         "melody is regenerated.",
         juce::String(std::string(gen::melodyRhythmPresets[0].name)),
         gen::describeMelodyRhythm(gen::melodyRhythmPresets[0])},
    };
}

// Returns the buttons in child order (previous, name, next), then Smart only if the bar has one.
// Loops can then check child order and enablement for any bar kind.
std::vector<juce::Button*> buttonsOf(PatternBar& bar)
{
    std::vector<juce::Button*> buttons{&bar.previousButton(), &bar.nameButton(), &bar.nextButton()};
    if (bar.smartButton() != nullptr)
        buttons.push_back(bar.smartButton());
    return buttons;
}

// The items of one menu level, submenus not entered.
struct MenuEntry {
    int id;
    juce::String text;
    bool ticked;
    bool enabled;
    bool separator;
    // Non-owning pointer into the menu it came from; it is valid only while that menu lives.
    const juce::PopupMenu* sub;
};

// The iterator is built without recursion, so only this level is read. A submenu is read by
// calling entriesOf again on sub.
std::vector<MenuEntry> entriesOf(const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto& item = it.getItem();
        entries.push_back(
            {item.itemID, item.text, item.isTicked, item.isEnabled, item.isSeparator, item.subMenu.get()});
    }
    return entries;
}

// Every ticked id of the menu, submenus included.
std::vector<int> tickedIds(const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    // The second argument makes the iterator descend into submenus, so a ticked entry inside a
    // genre, such as 105, is found.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().isTicked)
            ids.push_back(it.getItem().itemID);
    return ids;
}

// A fresh bar must be in the automatic state: index -1, no description, Smart off, no callbacks,
// not compact and no preferred name width.
TEST(PatternBars, FreshBarsShowTheAutomaticStateWithTheirTextsAndTooltips)
{
    for (const BarCase& c : barCases()) {
        SCOPED_TRACE(c.name);
        auto bar = c.make();
        const auto& library = bar->library();
        EXPECT_EQ(library.count, c.count);
        EXPECT_STREQ(library.caption, c.caption);
        EXPECT_EQ(library.captionWidth, c.captionWidth);
        EXPECT_EQ(library.accent, c.accent);
        EXPECT_EQ(bar->nameButton().getButtonText(), c.automaticText);
        EXPECT_EQ(bar->previousButton().getButtonText(), "<");
        EXPECT_EQ(bar->nextButton().getButtonText(), ">");
        EXPECT_EQ(bar->previousButton().getTooltip(), c.previousTip);
        EXPECT_EQ(bar->nextButton().getTooltip(), c.nextTip);
        EXPECT_EQ(bar->nameButton().getTooltip(), c.nameTip);
        EXPECT_EQ(bar->currentIndex(), -1);
        EXPECT_TRUE(bar->description().isEmpty());
        EXPECT_FALSE(bar->smart());
        EXPECT_FALSE(bar->compact);
        EXPECT_EQ(bar->preferredNameWidth, 0);
        EXPECT_FALSE(bar->onStep);
        EXPECT_FALSE(bar->onPick);

        // Children in order: previous, name, next (bass: smart), all visible and enabled.
        const auto buttons = buttonsOf(*bar);
        // An ASSERT, so the index loop below never asks for a child that does not exist.
        ASSERT_EQ(bar->getNumChildComponents(), static_cast<int>(buttons.size()));
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(bar->getChildComponent(static_cast<int>(i)), buttons[i]);
            EXPECT_TRUE(buttons[i]->isVisible());
            EXPECT_TRUE(buttons[i]->isEnabled());
        }
        // Only the bass bar has a Smart button, and the count 908 marks the bass row.
        EXPECT_EQ(bar->smartButton() != nullptr, c.count == 908);

        // Entry 0 shows the library's name and description of that entry.
        bar->setCurrent(0, false, true);
        EXPECT_EQ(bar->nameButton().getButtonText(), c.firstName);
        EXPECT_EQ(bar->description(), c.firstDescription);
        // Each library's entry 0 description must contain the "  |  " separator.
        EXPECT_TRUE(bar->description().contains("  |  "));
    }

    BassPatternBar bass;
    ASSERT_NE(bass.smartButton(), nullptr);
    EXPECT_EQ(bass.smartButton()->getButtonText(), "Smart");
    EXPECT_EQ(bass.smartButton()->getTooltip(), kSmartTooltip);
    EXPECT_TRUE(bass.smartButton()->getClickingTogglesState());
    EXPECT_FALSE(bass.smartButton()->getToggleState());
}

// One bass bar is walked through a sequence of states. Each case is applied on top of the previous
// one, so nothing may linger from the state before.
TEST(PatternBars, SetCurrentShowsEachStateWithoutCallingBack)
{
    BassPatternBar bar;
    int calls = 0;
    bar.onStep = [&](int) { ++calls; };
    bar.onPick = [&](int) { ++calls; };
    auto& smart = *bar.smartButton();

    struct Case {
        int index;
        bool custom;
        bool enabled;
        juce::String name;
        juce::String description;
        int currentIndex;
        bool smart;
    };
    const juce::String smartDescription =
        "New pattern from the whole library on every regenerate (any genre, energy)";
    const juce::String last(std::string(gen::bassPatterns[907].name));
    // Rules the table pins down: on bass, -2 is Smart whatever custom says. An index at or past
    // 908, and any other negative index, shows Custom when custom is set and Auto otherwise. A
    // valid index such as 907 shows that entry and ignores custom. The enabled flag goes to every
    // button.
    const Case cases[] = {
        {-2, false, true, "Smart (library)", smartDescription, -1, true},
        {908, false, true, "Auto (any genre)", "", -1, false}, // one past the last entry
        {-2, true, true, "Smart (library)", smartDescription, -1, true},
        {-1, true, false, "Custom (hand-made)", "", -1, false},
        {907, true, true, last, gen::describeBassPattern(gen::bassPatterns[907]), 907, false}, // custom not read
        {-2, false, false, "Smart (library)", smartDescription, -1, true},
        {-3, false, true, "Auto (any genre)", "", -1, false},
        {-1000, true, true, "Custom (hand-made)", "", -1, false},
        {-1, false, true, "Auto (any genre)", "", -1, false},
    };
    for (const Case& c : cases) {
        // The trace names the index and flags, so a failing case can be told apart.
        SCOPED_TRACE(juce::String(c.index) + (c.custom ? " custom" : "") + (c.enabled ? "" : " disabled"));
        bar.setCurrent(c.index, c.custom, c.enabled);
        EXPECT_EQ(bar.nameButton().getButtonText(), c.name);
        EXPECT_EQ(bar.description(), c.description);
        EXPECT_EQ(bar.currentIndex(), c.currentIndex);
        EXPECT_EQ(bar.smart(), c.smart);
        EXPECT_EQ(smart.getToggleState(), c.smart);
        for (juce::Button* button : buttonsOf(bar))
            EXPECT_EQ(button->isEnabled(), c.enabled) << button->getButtonText();
    }
    // setCurrent is how the owner shows state, so it never calls onStep or onPick, even when it
    // flips the Smart toggle.
    EXPECT_EQ(calls, 0);

    // -2 on the other bars is the automatic (or hand-made) state.
    ArpPatternBar arp;
    // Bars without Smart treat -2 like any other out-of-range index.
    arp.setCurrent(-2, false, true);
    EXPECT_EQ(arp.nameButton().getButtonText(), "Auto (any genre)");
    EXPECT_EQ(arp.currentIndex(), -1);
    EXPECT_FALSE(arp.smart());
    arp.setCurrent(-2, true, true);
    EXPECT_EQ(arp.nameButton().getButtonText(), "Custom (hand-made)");
    MelodyPatternBar melody;
    // 300 is one past the melody library's last entry, so it shows the automatic state, as 908
    // does on bass.
    melody.setCurrent(300, false, true);
    EXPECT_EQ(melody.nameButton().getButtonText(), "Auto (generated rhythm)");
    EXPECT_TRUE(melody.description().isEmpty());
}

TEST(PatternBars, ButtonsReportStepsAndTheSmartToggle)
{
    BassPatternBar bar;
    bar.setSize(700, 28);
    auto& smart = *bar.smartButton();

    // Without callbacks clicks do nothing, but the smart button still flips.
    click(bar.previousButton());
    click(bar.nextButton());
    click(smart);
    EXPECT_TRUE(smart.getToggleState());
    click(smart);
    EXPECT_FALSE(smart.getToggleState());

    std::vector<juce::String> log;
    bar.onStep = [&](int d) { log.push_back("step " + juce::String(d)); };
    bar.onPick = [&](int i) { log.push_back("pick " + juce::String(i)); };
    click(bar.previousButton());
    click(bar.nextButton());
    click(smart); // on
    click(smart); // off
    // Previous reports a step of -1 and next a step of 1. Turning Smart on picks -2, and turning
    // it off picks -1, the automatic state.
    EXPECT_EQ(log, (std::vector<juce::String>{"step -1", "step 1", "pick -2", "pick -1"}));

    // The owner's next setCurrent sets the toggle again, silently.
    click(smart);
    EXPECT_TRUE(smart.getToggleState());
    bar.setCurrent(3, false, true);
    EXPECT_FALSE(smart.getToggleState());
    EXPECT_EQ(log.size(), 5u);
}

TEST(PatternBars, TheNameButtonOpensTheGenreMenuOnItself)
{
    ArpPatternBar bar;
    bar.setSize(600, 28);

    int opened = 0;
    std::function<void(int)> answer;
    // Stands in for the real popup. The hook receives the built menu, its options and the
    // completion callback, which the test keeps and calls by hand with chosen results.
    bar.openMenu = [&](const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                       std::function<void(int)> done) {
        ++opened;
        EXPECT_EQ(options.getTargetComponent(), &bar.nameButton());
        // For arp this is the automatic item, a separator and 13 genre submenus; there is no Smart
        // item.
        EXPECT_EQ(entriesOf(menu).size(), 15u); // automatic, separator, 13 genres
        answer = std::move(done);
    };
    std::vector<int> picks;
    bar.onPick = [&](int i) { picks.push_back(i); };

    click(bar.nameButton());
    ASSERT_EQ(opened, 1);
    // Result codes: 0 is a dismissed menu and picks nothing, 1 picks automatic (-1), and 100 + i
    // picks entry i. So 744 is entry 644, the last of the arp's 645.
    answer(0);   // dismissed
    answer(1);   // automatic
    answer(100); // entry 0
    answer(744); // last entry
    EXPECT_EQ(picks, (std::vector<int>{-1, 0, 644}));

    // A result for a bar that no longer exists is dropped.
    auto doomed = std::make_unique<BassPatternBar>();
    doomed->setSize(600, 28);
    doomed->onPick = [&](int i) { picks.push_back(i); };
    doomed->openMenu = [&](const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void(int)> done) {
        answer = std::move(done);
    };
    click(doomed->nameButton());
    doomed.reset();
    answer(2);
    answer(100);
    // Still only the three picks made on the arp bar.
    EXPECT_EQ(picks.size(), 3u);
}

TEST(PatternBars, MenuResultsCallOnPick)
{
    BassPatternBar bass;
    std::vector<int> picks;
    // handleMenuResult is where the menu callback's result is handled; calling it directly skips
    // the popup. Without onPick it must do nothing.
    bass.handleMenuResult(100); // no callback: nothing
    bass.onPick = [&](int i) { picks.push_back(i); };
    // 0 does nothing, 1 picks -1, and 2 picks -2 (Smart). 100 and 101 pick entries 0 and 1, and
    // 1007 picks 907, the last bass entry.
    for (int result : {0, 1, 2, 100, 101, 1007})
        bass.handleMenuResult(result);
    EXPECT_EQ(picks, (std::vector<int>{-1, -2, 0, 1, 907}));
}

TEST(PatternBars, TheMenuGroupsTheLibraryByGenreAndTicksTheShownState)
{
    for (const BarCase& c : barCases()) {
        SCOPED_TRACE(c.name);
        auto bar = c.make();
        const bool isBass = bar->smartButton() != nullptr;
        const auto& library = bar->library();

        const auto menu = bar->buildMenu();
        const auto top = entriesOf(menu);
        // Bass has three fixed top items (automatic, Smart, separator); the other bars have two.
        const size_t fixed = isBass ? 3 : 2;
        ASSERT_EQ(top.size(), fixed + 13);
        EXPECT_EQ(top[0].id, 1);
        EXPECT_EQ(top[0].text, c.automaticText);
        EXPECT_TRUE(top[0].enabled);
        if (isBass) {
            EXPECT_EQ(top[1].id, 2);
            EXPECT_EQ(top[1].text, "Smart (pick from library on every regenerate)");
            EXPECT_TRUE(top[1].enabled);
        }
        EXPECT_TRUE(top[fixed - 1].separator);

        // Every genre in order, "<genre> (<count>)", entries in library order
        // as 100 + index; together they hold the whole library once.
        int total = 0;
        for (int g = 0; g < 13; ++g) {
            const MenuEntry& genre = top[fixed + static_cast<size_t>(g)];
            ASSERT_NE(genre.sub, nullptr);
            EXPECT_TRUE(genre.enabled);
            const auto items = entriesOf(*genre.sub);
            const juce::String genreName(std::string(gen::genreName(static_cast<gen::Genre>(g))));
            EXPECT_EQ(genre.text, genreName + " (" + juce::String(static_cast<int>(items.size())) + ")");
            int last = -1;
            for (const MenuEntry& item : items) {
                // Entry ids are offset by 100, so an id below 100 here would mean a fixed item had
                // leaked into a genre.
                const int index = item.id - 100;
                ASSERT_GE(index, 0);
                ASSERT_LT(index, library.count);
                // Strictly rising indexes prove library order and no duplicates within a genre;
                // the total check below proves nothing is missing.
                EXPECT_GT(index, last);
                last = index;
                // Submenu g must hold exactly the entries whose genre code is g.
                EXPECT_EQ(library.genre(index), g);
                EXPECT_EQ(item.text, library.name(index));
                EXPECT_TRUE(item.enabled);
            }
            total += static_cast<int>(items.size());
        }
        EXPECT_EQ(total, library.count);

        // Ticks: the automatic item in the automatic state only.
        EXPECT_EQ(tickedIds(menu), std::vector<int>{1});
        // Custom with -1 ticks nothing, not even the automatic item.
        bar->setCurrent(-1, true, true);
        EXPECT_TRUE(tickedIds(bar->buildMenu()).empty());
        bar->setCurrent(5, false, true);
        EXPECT_EQ(tickedIds(bar->buildMenu()), std::vector<int>{105});
        // On bass, -2 ticks Smart (id 2); on the other bars it is the automatic state and ticks id
        // 1.
        bar->setCurrent(-2, false, true);
        EXPECT_EQ(tickedIds(bar->buildMenu()), isBass ? std::vector<int>{2} : std::vector<int>{1});
        // Disabling the bar does not change which item is ticked.
        bar->setCurrent(-1, false, false);
        EXPECT_EQ(tickedIds(bar->buildMenu()), std::vector<int>{1});
    }

    ArpPatternBar arp;
    const auto top = entriesOf(arp.buildMenu());
    // top[2] is the arp's first genre submenu, whose text carries its entry count.
    EXPECT_EQ(top[2].text, "Basic (72)");
}

TEST(PatternBars, LayoutPlacesButtonsCaptionAndDescription)
{
    // The worked example: 300 px, not compact, derived name width.
    ArpPatternBar arp;
    // Tracing this bar: the caption takes 8 + 84 px, so previous starts at 92 and is 28 wide. A 4
    // px gap puts the 150 px name at 124 and next at 124 + 150 + 4 = 278. The description starts
    // at 278 + 28 + 8 = 314, which leaves nothing in 300 px, so its width is 0. Buttons are 24
    // high, at y (28 - 24) / 2 = 2.
    arp.setSize(300, 28);
    EXPECT_EQ(arp.labelArea(), Rect(8, 0, 84, 28));
    EXPECT_EQ(arp.previousButton().getBounds(), Rect(92, 2, 28, 24));
    EXPECT_EQ(arp.nameButton().getBounds(), Rect(124, 2, 150, 24));
    EXPECT_EQ(arp.nextButton().getBounds(), Rect(278, 2, 28, 24));
    EXPECT_EQ(arp.descriptionArea(), Rect(314, 0, 0, 28));

    struct Case {
        const char* name;
        std::function<std::unique_ptr<PatternBar>()> make;
        bool compact;
        int preferred;
        int w, h;
        Rect label, previous, nameButton, next, smart, description;
    };
    const auto bass = [] { return std::make_unique<BassPatternBar>(); };
    const auto chords = [] { return std::make_unique<ChordPatternBar>(); };
    const auto melody = [] { return std::make_unique<MelodyPatternBar>(); };
    // Compact drops the 8 px left margin, so the label starts at 0. A preferred width of 120 sets
    // the name width, while -5 still gives 150. The description ends 8 px before the right edge:
    // bass at 1200 gives 536 + 656 = 1192. At height 19, y = (19 - 24) / 2 = -2.5 truncates to -2.
    const Case cases[] = {
        // Bass: the smart button after next, the description 72 px further.
        {"bass 1200", bass, false, 0, 1200, 28, {8, 0, 84, 28}, {92, 2, 28, 24}, {124, 2, 300, 24},
         {428, 2, 28, 24}, {464, 2, 64, 24}, {536, 0, 656, 28}},
        {"bass compact 600", bass, true, 0, 600, 28, {0, 0, 84, 28}, {84, 2, 28, 24}, {116, 2, 200, 24},
         {320, 2, 28, 24}, {356, 2, 64, 24}, {428, 0, 164, 28}},
        {"chords compact 120 px name", chords, true, 120, 700, 30, {0, 0, 92, 30}, {92, 3, 28, 24},
         {124, 3, 120, 24}, {248, 3, 28, 24}, {}, {284, 0, 408, 30}},
        {"melody 900", melody, false, 0, 900, 40, {8, 0, 92, 40}, {100, 8, 28, 24}, {132, 8, 300, 24},
         {436, 8, 28, 24}, {}, {472, 0, 420, 40}},
        // A bar lower than a button: y truncates towards zero.
        {"melody low", melody, true, -5, 450, 19, {0, 0, 92, 19}, {92, -2, 28, 24}, {124, -2, 150, 24},
         {278, -2, 28, 24}, {}, {314, 0, 128, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = c.make();
        bar->compact = c.compact;
        bar->preferredNameWidth = c.preferred;
        bar->setSize(c.w, c.h);
        EXPECT_EQ(bar->labelArea(), c.label);
        EXPECT_EQ(bar->previousButton().getBounds(), c.previous);
        EXPECT_EQ(bar->nameButton().getBounds(), c.nameButton);
        EXPECT_EQ(bar->nextButton().getBounds(), c.next);
        // Only bars with a Smart button check that column; the other rows leave it empty.
        if (bar->smartButton() != nullptr) {
            EXPECT_EQ(bar->smartButton()->getBounds(), c.smart);
        }
        EXPECT_EQ(bar->descriptionArea(), c.description);
    }
}

class PatternBarPaint : public test::UiFontsTest {};

TEST_F(PatternBarPaint, BackgroundStripesAndCaption)
{
    ChordPatternBar bar;
    bar.setSize(700, 28);
    const auto image = test::paintImage(700, 28, [&](juce::Graphics& g) { bar.paint(g); });
    EXPECT_EQ(argbAt(image, 1, 10), 0xFF8A6BFFu);  // accent stripe
    EXPECT_EQ(argbAt(image, 3, 10), 0xFF24242Eu);  // panel
    EXPECT_EQ(argbAt(image, 650, 26), 0xFF30303Cu); // bottom line
    EXPECT_EQ(argbAt(image, 650, 25), 0xFF24242Eu);

    // Compact: no background of its own; the caption from x 0, bright, in its area.
    bar.compact = true;
    // Layout is run again after changing compact, before painting.
    bar.resized();
    const auto compact = test::paintImage(700, 28, [&](juce::Graphics& g) { bar.paint(g); });
    EXPECT_EQ(argbAt(compact, 1, 0), 0u);
    EXPECT_EQ(argbAt(compact, 650, 26), 0u);
    const auto caption = inkBounds(compact);
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_LE(caption.getX(), 2);
    // 92 is the chord caption width.
    EXPECT_LE(caption.getRight(), 92);
    EXPECT_EQ(test::strongestPixel(compact, caption), 0xFFEFEDF5u);

    // Not compact, the same caption sits 8 px further right on the panel.
    const auto compactOnPanel = test::paintImage(
        700, 28, [&](juce::Graphics& g) { bar.paint(g); }, 0xFF24242Eu);
    for (int y = 0; y < 26; ++y)
        for (int x = caption.getX(); x < caption.getRight(); ++x)
            ASSERT_EQ(argbAt(image, x + 8, y), argbAt(compactOnPanel, x, y)) << x << "," << y;
}

TEST_F(PatternBarPaint, TheDescriptionNeedsAnAreaOf110Pixels)
{
    // Compact arp bar with a 150 px name: the description starts at x 306.
    for (const int areaWidth : {109, 110, 400}) {
        SCOPED_TRACE(areaWidth);
        ArpPatternBar bar;
        bar.compact = true;
        bar.preferredNameWidth = 150;
        // The width is the description start 306, plus the area, plus the 8 px right margin, so
        // the area gets exactly areaWidth.
        bar.setSize(306 + areaWidth + 8, 28);
        ASSERT_EQ(bar.descriptionArea(), Rect(306, 0, areaWidth, 28));
        const auto area = bar.descriptionArea();
        auto shown = [&] {
            const auto image = test::paintImage(bar.getWidth(), 28, [&](juce::Graphics& g) { bar.paint(g); });
            return inkBounds(image, area);
        };
        EXPECT_FALSE(shown().has_value()); // automatic: no description
        bar.setCurrent(0, false, true);
        const auto ink = shown();
        // At 109 px nothing is drawn; at 110 and 400 px the text appears.
        EXPECT_EQ(ink.has_value(), areaWidth >= 110);
        if (ink) {
            // Ink starts within 2 px of the area's left edge and stays inside its right edge.
            EXPECT_LE(ink->getX(), 308);
            EXPECT_LE(ink->getRight(), area.getRight());
            const auto image = test::paintImage(bar.getWidth(), 28, [&](juce::Graphics& g) { bar.paint(g); });
            EXPECT_EQ(test::strongestPixel(image, *ink), 0xFFA2A1B0u);
        }
    }
}

TEST(PatternBars, ARealMenuOpensOnTheNameButtonAndOutlivesItsBar)
{
    if (!test::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    // The menu takes the look-and-feel of the bar's parent chain.
    QuorvandelLookAndFeel lookAndFeel;
    auto bar = std::make_unique<BassPatternBar>();
    bar->setSize(700, 28);
    int picks = 0;
    bar->onPick = [&](int) { ++picks; };
    auto& nameButton = bar->nameButton();
    // The helper takes ownership of the bar, opens a real menu on its name button and destroys the
    // bar while the menu is open. The result must show one menu opened with the look-and-feel, no
    // menu left over and no pick reaching onPick.
    const auto run = test::openRealMenuThenDestroy(std::move(bar), nameButton, lookAndFeel);
    EXPECT_EQ(run.menusOpened, 1);
    EXPECT_TRUE(run.hadLookAndFeel);
    EXPECT_EQ(run.menusLeft, 0);
    EXPECT_EQ(picks, 0);
}

} // namespace
} // namespace qv::ui
