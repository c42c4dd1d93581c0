/*
 * Tests the four band header components and the chord dock tab. A HeaderCase table lets the Bass,
 * Chords, Arp and Melody headers share checks on their compact PatternBar, its layout and their
 * painted stripe and title. The chord header's progression controls get their own tests.
 * setProgression only sets what is shown and never calls back. Stepping, menu picks and button
 * clicks report through onProgression and move lastProgression, and only the owner's next
 * setProgression changes currentProgression. The menu opens through the injectable openMenu hook,
 * so tests can capture its completion callback and answer later.
 */
#include "tests/support/UiTestSupport.h"
#include "theory/ProgressionPresets.h"
#include "ui/layer_panels/BandHeaders.h"
#include "ui/layer_panels/ChordDockTab.h"
#include "ui/layer_panels/ChordPalette.h"
#include "ui/toolkit/LookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace qv::ui {
namespace {

using test::argbAt;
using test::click;
using Rect = juce::Rectangle<int>;

// Callers pass indices inside the preset table; the result is the exact text the chooser button or
// a menu item is expected to show.
juce::String presetText(int p)
{
    const auto t = theory::progressionPresets[static_cast<size_t>(p)].text;
    return juce::String(std::string(t));
}

// One header type under test. barX is the bar's left edge in the header and colour is the stripe
// colour expected at the left edge.
struct HeaderCase {
    const char* name;
    std::function<std::unique_ptr<juce::Component>()> make;
    std::function<PatternBar&(juce::Component&)> barOf;
    const char* title;
    int titleWidth;
    int barX;
    std::uint32_t colour;
};

template <typename Header>
HeaderCase headerCase(const char* name, const char* title, int titleWidth, int barX, std::uint32_t colour)
{
    // Binds the concrete Header type into the two lambdas so one loop can drive every header.
    // barOf's static_cast is valid only for a component built by the same case's make.
    return {name,
            [] { return std::make_unique<Header>(); },
            [](juce::Component& c) -> PatternBar& { return static_cast<Header&>(c).bar; },
            title,
            titleWidth,
            barX,
            colour};
}

// The chords case is skipped by the pattern layout test, because its bar shares the row with the
// progression controls and gets a different width.
std::vector<HeaderCase> headerCases()
{
    return {
        headerCase<BassBandHeader>("bass", "Bass view", 72, 88, 0xFFFF6F95u),
        headerCase<ChordBandHeader>("chords", "Chord view", 76, 92, 0xFF8A6BFFu),
        headerCase<ArpBandHeader>("arp", "Arp view", 64, 80, 0xFF4FD1A5u),
        headerCase<MelodyBandHeader>("melody", "Melody view", 84, 100, 0xFF6EA8FFu),
    };
}

// Every header's bar is compact, visible and child 0. Bass has no other child, and each pattern
// header is wired to its own library view.
TEST(BandHeaders, EachHeaderHoldsItsCompactBar)
{
    for (const HeaderCase& c : headerCases()) {
        SCOPED_TRACE(c.name);
        auto header = c.make();
        PatternBar& bar = c.barOf(*header);
        EXPECT_TRUE(bar.compact);
        EXPECT_EQ(bar.getParentComponent(), header.get());
        EXPECT_TRUE(bar.isVisible());
        EXPECT_EQ(header->getChildComponent(0), &bar);
    }
    ArpBandHeader arp;
    EXPECT_STREQ(arp.look().title, "Arp view");
    EXPECT_EQ(&arp.bar.library(), &arpPatternLibraryView());
    MelodyBandHeader melody;
    EXPECT_EQ(&melody.bar.library(), &melodyPatternLibraryView());
    BassBandHeader bass;
    EXPECT_EQ(&bass.bar.library(), &bassPatternLibraryView());
    EXPECT_EQ(bass.getNumChildComponents(), 1);
}

// The name width steps down with header width: 1000 gives 240, 800 gives 200, and both 400 and 60
// give 120, so 120 is the least. The bar spans from barX to the right edge, clamped at zero. For
// bass at width 60 that is max(0, 60 - 88) = 0.
TEST(BandHeaders, PatternHeaderLayoutGivesTheBarItsNameWidthAndPlace)
{
    struct Case {
        int width;
        int nameWidth;
    };
    for (const HeaderCase& c : headerCases()) {
        if (std::string(c.name) == "chords")
            continue;
        SCOPED_TRACE(c.name);
        for (const Case& k : {Case{1000, 240}, Case{800, 200}, Case{400, 120}, Case{60, 120}}) {
            SCOPED_TRACE(k.width);
            auto header = c.make();
            header->setSize(k.width, 28);
            PatternBar& bar = c.barOf(*header);
            EXPECT_EQ(bar.preferredNameWidth, k.nameWidth);
            EXPECT_EQ(bar.getBounds(), Rect(c.barX, 0, std::max(0, k.width - c.barX), 28));
            // The bar has laid itself out with that width: compact, from x 0.
            EXPECT_EQ(bar.nameButton().getWidth(), k.nameWidth);
            // The previous button sitting right after the library caption shows the bar measured
            // from its own x 0, not the header's.
            EXPECT_EQ(bar.previousButton().getX(), bar.library().captionWidth);
        }
    }

    // The bar is laid out again even when a new width keeps its size.
    ArpBandHeader arp;
    // Setting the size again does not change the bounds, so the explicit resized() below is what
    // must restore the name width to 240.
    arp.setSize(1000, 28);
    arp.bar.preferredNameWidth = 0;
    arp.bar.setCurrent(5, false, true);
    arp.resized();
    EXPECT_EQ(arp.bar.nameButton().getWidth(), 240);
}

TEST(BandHeaders, ChordHeaderStartsWithChooserButtonsAndTooltips)
{
    ChordBandHeader header;
    EXPECT_TRUE(header.bar.compact);
    // Child order is bar, previous, chooser, next; the loop below relies on indices 1 to 3 being
    // the three buttons.
    ASSERT_EQ(header.getNumChildComponents(), 4);
    EXPECT_EQ(header.getChildComponent(0), &header.bar);
    EXPECT_EQ(header.getChildComponent(1), &header.previousButton());
    EXPECT_EQ(header.getChildComponent(2), &header.chooserButton());
    EXPECT_EQ(header.getChildComponent(3), &header.nextButton());
    EXPECT_EQ(header.previousButton().getButtonText(), "<");
    EXPECT_EQ(header.chooserButton().getButtonText(), "Choose...");
    EXPECT_EQ(header.nextButton().getButtonText(), ">");
    EXPECT_EQ(header.chooserButton().getTooltip(),
              "Current progression. Click to pick another one (only progressions that fit the scale are listed): "
              "only the chords change, lengths and playing style stay.");
    EXPECT_EQ(header.previousButton().getTooltip(), "Previous progression (of those that fit the scale)");
    EXPECT_EQ(header.nextButton().getTooltip(), "Next progression (of those that fit the scale)");
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(header.getChildComponent(i)->isVisible());
        EXPECT_TRUE(header.getChildComponent(i)->isEnabled());
    }
    // A fresh header starts at key root 0 and scale 0, with neither a shown nor a remembered
    // progression.
    EXPECT_EQ(header.keyRoot, 0);
    EXPECT_EQ(header.scale, 0);
    EXPECT_EQ(header.currentProgression(), -1);
    EXPECT_EQ(header.lastProgression(), -1);
}

TEST(BandHeaders, SetProgressionShowsPresetCustomOrChooseWithoutCallingBack)
{
    ChordBandHeader header;
    int calls = 0;
    header.onProgression = [&](int) { ++calls; };

    struct Case {
        int index;
        bool custom;
        bool enabled;
        juce::String text;
        int current;
        int last;
    };
    // Traced through: a valid index shows its preset text whatever custom says (431 with custom
    // true). Index -1, and anything outside the table such as 432 or -7, shows "Custom" or
    // "Choose..." depending on custom. A negative index keeps the last preset. The enabled flag
    // switches only the three progression buttons.
    const Case cases[] = {
        {0, false, true, presetText(0), 0, 0},
        {-1, true, true, "Custom", -1, 0}, // the last preset stays
        {431, true, false, presetText(431), 431, 431},
        {-1, false, false, "Choose...", -1, 431},
        {432, true, true, "Custom", -1, 431}, // outside the table: as -1
        {-7, false, true, "Choose...", -1, 431},
        {12, false, true, presetText(12), 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        header.setProgression(c.index, c.custom, c.enabled);
        EXPECT_EQ(header.chooserButton().getButtonText(), c.text);
        EXPECT_EQ(header.currentProgression(), c.current);
        EXPECT_EQ(header.lastProgression(), c.last);
        EXPECT_EQ(header.previousButton().isEnabled(), c.enabled);
        EXPECT_EQ(header.chooserButton().isEnabled(), c.enabled);
        EXPECT_EQ(header.nextButton().isEnabled(), c.enabled);
        EXPECT_TRUE(header.bar.nameButton().isEnabled()); // the bar is the owner's business
    }
    // The callback counter staying at zero proves setProgression never reports to the listener.
    header.setProgression(220, false, true);
    EXPECT_EQ(header.chooserButton().getButtonText(), "I-V-vi-IV");
    EXPECT_EQ(calls, 0);
}

// Steps move through fourChordPresetsForScale(keyRoot, scale), here A Aeolian. Each step reports
// the neighbour of the shown preset and records it as the last one.
TEST(BandHeaders, StepProgressionWrapsThroughThePresetsThatFit)
{
    ChordBandHeader header;
    header.setSize(600, 28);
    header.keyRoot = 9;
    header.scale = theory::kScaleAeolian;
    const auto fits = theory::fourChordPresetsForScale(9, theory::kScaleAeolian);
    ASSERT_GE(fits.size(), 3u);
    std::vector<int> reported;

    // Without a listener nothing happens.
    header.setProgression(fits[1], true, true);
    header.stepProgression(+1);
    EXPECT_EQ(header.lastProgression(), fits[1]);

    header.onProgression = [&](int p) { reported.push_back(p); };
    // Both steps start from the shown fits[1], which is why -1 after +1 gives fits[0] rather than
    // fits[1].
    header.stepProgression(+1);
    header.stepProgression(-1);
    EXPECT_EQ(reported, (std::vector<int>{fits[2], fits[0]}));
    EXPECT_EQ(header.currentProgression(), fits[1]); // only the owner's setProgression changes it
    EXPECT_EQ(header.lastProgression(), fits[0]);

    // Both ends wrap.
    reported.clear();
    header.setProgression(fits.back(), true, true);
    header.stepProgression(+1);
    header.setProgression(fits.front(), true, true);
    header.stepProgression(-1);
    EXPECT_EQ(reported, (std::vector<int>{fits.front(), fits.back()}));

    // A preset that does not fit (the scale changed): -1 goes to the last, +1 to the first.
    int misfit = 0;
    // Finds the lowest preset index that is not in the fitting list.
    while (std::find(fits.begin(), fits.end(), misfit) != fits.end())
        ++misfit;
    reported.clear();
    header.setProgression(misfit, true, true);
    header.stepProgression(-1);
    header.stepProgression(+1); // starts from the shown preset, not from the last report
    EXPECT_EQ(reported, (std::vector<int>{fits.back(), fits.front()}));

    // With none shown the last preset is the start: "Custom" keeps it, ">" steps on from it.
    reported.clear();
    // Showing -1 after fits[1] keeps fits[1] as the start. Clicks then go fits[2], fits[3 % size]
    // (wrapping when only three fit), and back to fits[2].
    header.setProgression(fits[1], true, true);
    header.setProgression(-1, true, true);
    EXPECT_EQ(header.chooserButton().getButtonText(), "Custom");
    click(header.nextButton());
    click(header.nextButton()); // the report moved the start on
    click(header.previousButton());
    EXPECT_EQ(reported, (std::vector<int>{fits[2], fits[3 % fits.size()], fits[2]}));

    // Nothing shown nor chosen yet: +1 gives the first preset.
    ChordBandHeader fresh;
    fresh.onProgression = [&](int p) { reported.push_back(p); };
    fresh.stepProgression(+1);
    EXPECT_EQ(reported.back(), theory::fourChordPresetsForScale(0, theory::kScaleIonian).front());
}

// Menu shape: a disabled title (id 1) naming the scale and count, a separator, then one item per
// fitting preset with id preset + 100. Only the shown preset is ticked.
TEST(BandHeaders, TheProgressionMenuListsThePresetsThatFit)
{
    ChordBandHeader header;
    header.keyRoot = 2;
    header.scale = theory::kScaleDorian;
    const auto fits = theory::fourChordPresetsForScale(2, theory::kScaleDorian);
    ASSERT_FALSE(fits.empty());
    header.setProgression(fits.back(), false, true);

    std::vector<juce::PopupMenu::Item> items;
    const auto menu = header.buildProgressionMenu();
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.push_back(it.getItem());
    ASSERT_EQ(items.size(), fits.size() + 2);
    EXPECT_EQ(items[0].itemID, 1);
    EXPECT_EQ(items[0].text, "4 chords, fits the scale: Dorian (" + juce::String(static_cast<int>(fits.size())) + ")");
    EXPECT_FALSE(items[0].isEnabled);
    EXPECT_FALSE(items[0].isTicked);
    EXPECT_TRUE(items[1].isSeparator);
    for (size_t i = 0; i < fits.size(); ++i) {
        const auto& item = items[i + 2];
        EXPECT_EQ(item.itemID, fits[i] + 100);
        EXPECT_EQ(item.text, presetText(fits[i]));
        EXPECT_TRUE(item.isEnabled);
        EXPECT_EQ(item.isTicked, i + 1 == fits.size());
    }

    // Nothing ticked while no preset is shown; a scale outside the table reads as the first one.
    header.setProgression(-1, true, true);
    header.scale = 200;
    header.keyRoot = 12;
    const auto ionian = theory::fourChordPresetsForScale(0, theory::kScaleIonian);
    const auto fallback = header.buildProgressionMenu();
    int count = 0;
    for (juce::PopupMenu::MenuItemIterator it(fallback); it.next();) {
        const auto& item = it.getItem();
        if (count == 0) {
            EXPECT_EQ(item.text,
                      "4 chords, fits the scale: Ionian (Major) (" + juce::String(static_cast<int>(ionian.size())) + ")");
        }
        EXPECT_FALSE(item.isTicked);
        ++count;
    }
    EXPECT_EQ(count, static_cast<int>(ionian.size()) + 2);
}

// openMenu is replaced so the test holds the completion callback and answers for the user.
TEST(BandHeaders, TheChooserOpensTheMenuOnItselfAndReportsThePick)
{
    ChordBandHeader header;
    header.setSize(600, 28);
    int opened = 0;
    std::function<void(int)> answer;
    header.openMenu = [&](const juce::PopupMenu&, const juce::PopupMenu::Options& options,
                          std::function<void(int)> done) {
        ++opened;
        EXPECT_EQ(options.getTargetComponent(), &header.chooserButton());
        answer = std::move(done);
    };
    std::vector<int> reported;
    click(header.chooserButton());
    ASSERT_EQ(opened, 1);
    // Without a listener a pick is ignored and lastProgression stays -1.
    answer(105); // no listener: nothing
    EXPECT_EQ(header.lastProgression(), -1);

    header.onProgression = [&](int p) { reported.push_back(p); };
    // Results 0, 1 and 99 are not preset items and are dropped. 100 maps to preset 0 and 531 to
    // preset 431. Picks update lastProgression but not currentProgression.
    for (const int result : {0, 1, 99, 100, 531})
        answer(result);
    EXPECT_EQ(reported, (std::vector<int>{0, 431}));
    EXPECT_EQ(header.lastProgression(), 431);
    EXPECT_EQ(header.currentProgression(), -1);

    // A result for a header that no longer exists is dropped.
    auto doomed = std::make_unique<ChordBandHeader>();
    doomed->setSize(600, 28);
    doomed->onProgression = [&](int p) { reported.push_back(p); };
    doomed->openMenu = [&](const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void(int)> done) {
        answer = std::move(done);
    };
    click(doomed->chooserButton());
    doomed.reset();
    answer(110);
    EXPECT_EQ(reported.size(), 2u);
}

// At 600: next ends at 592, 8 from the right edge. Gaps of 4 separate next, chooser (110 wide) and
// previous (418). The 72-wide label ends 4 left of previous, and the bar runs from 92 to 8 left of
// the label, giving 242. At 1200 the chooser widens to 170 and the name width to 210. At 338 and
// below, previous stays at 156 and the bar's width is 0.
TEST(BandHeaders, ChordHeaderLayoutWideAndNarrow)
{
    struct Case {
        int width;
        Rect previous, chooser, next, label, bar;
        int nameWidth;
    };
    const Case cases[] = {
        {600, {418, 2, 28, 24}, {450, 2, 110, 24}, {564, 2, 28, 24}, {342, 0, 72, 28}, {92, 0, 242, 28}, 120},
        {300, {156, 2, 28, 24}, {188, 2, 110, 24}, {302, 2, 28, 24}, {80, 0, 72, 28}, {92, 0, 0, 28}, 120},
        {1200, {958, 2, 28, 24}, {990, 2, 170, 24}, {1164, 2, 28, 24}, {882, 0, 72, 28}, {92, 0, 782, 28}, 210},
        // e = 157: just wide.
        {339, {157, 2, 28, 24}, {189, 2, 110, 24}, {303, 2, 28, 24}, {81, 0, 72, 28}, {92, 0, 0, 28}, 120},
        {338, {156, 2, 28, 24}, {188, 2, 110, 24}, {302, 2, 28, 24}, {80, 0, 72, 28}, {92, 0, 0, 28}, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ChordBandHeader header;
        header.setSize(c.width, 28);
        EXPECT_EQ(header.previousButton().getBounds(), c.previous);
        EXPECT_EQ(header.chooserButton().getBounds(), c.chooser);
        EXPECT_EQ(header.nextButton().getBounds(), c.next);
        EXPECT_EQ(header.progressionLabelArea(), c.label);
        EXPECT_EQ(header.bar.getBounds(), c.bar);
        EXPECT_EQ(header.bar.preferredNameWidth, c.nameWidth);
        EXPECT_EQ(header.bar.nameButton().getWidth(), c.nameWidth);
    }
    ChordBandHeader wide;
    wide.setSize(1200, 28);
    EXPECT_EQ(wide.nextButton().getRight(), 1200 - 8);
    wide.setSize(1200, 40);
    // 24-high buttons are centred vertically: (40 - 24) / 2 = 8.
    EXPECT_EQ(wide.chooserButton().getY(), 8);
}

// Paint tests use this fixture because they compare drawn text with widths measured from uiFont.
class BandHeaderPaint : public test::UiFontsTest {};

// The ink of the image inside an area that differs from the panel.
Rect inkOffPanel(const juce::Image& image, Rect area)
{
    // The result stays empty when every pixel in the area matches the panel colour.
    Rect ink;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (argbAt(image, x, y) != 0xFF24242Eu)
                ink = ink.isEmpty() ? Rect(x, y, 1, 1) : ink.getUnion(Rect(x, y, 1, 1));
    return ink;
}

// Each header paints its colour in columns 0 to 2 down to the bottom row, then the panel colour
// from column 3. The title ink in front of the bar must start by x 10 and match the bold 12-point
// width within 3 pixels, so any truncation would fail the check.
TEST_F(BandHeaderPaint, PanelStripeAndBoldTitle)
{
    for (const HeaderCase& c : headerCases()) {
        SCOPED_TRACE(c.name);
        auto header = c.make();
        header->setSize(700, 28);
        const auto image = test::paintImage(700, 28, [&](juce::Graphics& g) { header->paint(g); });
        EXPECT_EQ(argbAt(image, 0, 0), c.colour);
        EXPECT_EQ(argbAt(image, 2, 27), c.colour);
        EXPECT_EQ(argbAt(image, 3, 27), 0xFF24242Eu);
        EXPECT_EQ(argbAt(image, 699, 27), 0xFF24242Eu); // no bottom line
        const auto title = inkOffPanel(image, {3, 0, c.barX - 3, 28});
        ASSERT_FALSE(title.isEmpty());
        EXPECT_LE(title.getX(), 10);
        // Bold, and wide as the bold font measures it; it is not cut short with an ellipsis.
        const float width = textWidth(uiFont(12.0f, true), c.title);
        EXPECT_NEAR(title.getWidth(), width, 3.0f);
        EXPECT_NEAR(title.getCentreY(), 14, 3);
    }

    // The Chords header draws "Progression" right-aligned in its area.
    ChordBandHeader chords;
    chords.setSize(600, 28);
    const auto image = test::paintImage(600, 28, [&](juce::Graphics& g) { chords.paint(g); });
    // The area is widened by 20 on each side so ink spilling past it still counts. At width 600
    // its right edge is 342 + 72 = 414.
    const auto caption = inkOffPanel(image, chords.progressionLabelArea().expanded(20, 0));
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_GE(caption.getRight(), 414 - 2);
    EXPECT_LE(caption.getRight(), 414);
    EXPECT_NEAR(caption.getWidth(), textWidth(uiFont(12.0f, false), "Progression"), 3.0f);
}

TEST(BandHeaders, ARealProgressionMenuOpensOnTheChooserAndOutlivesItsHeader)
{
    // Opens a real popup on the chooser, then destroys the header while it is open. Exactly one
    // menu must open with the look and feel, none may remain, and no pick may be reported.
    if (!test::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    QuorvandelLookAndFeel lookAndFeel;
    auto header = std::make_unique<ChordBandHeader>();
    header->setSize(600, 28);
    int picks = 0;
    header->onProgression = [&](int) { ++picks; };
    auto& chooser = header->chooserButton();
    const auto run = test::openRealMenuThenDestroy(std::move(header), chooser, lookAndFeel);
    EXPECT_EQ(run.menusOpened, 1);
    EXPECT_TRUE(run.hadLookAndFeel);
    EXPECT_EQ(run.menusLeft, 0);
    EXPECT_EQ(picks, 0);
}

TEST(ChordDockTab, ThePaletteFillsTheTabAndNothingElseIsDrawn)
{
    // Before the owner assigns a palette, resizing has nothing to place and adds no child.
    ChordDockTab tab;
    tab.setSize(300, 120); // no palette yet: nothing to place
    EXPECT_EQ(tab.palette, nullptr);
    EXPECT_EQ(tab.getNumChildComponents(), 0);

    // The owner stores the palette, shows it and adds it; the tab's layout gives it the whole area.
    auto palette = std::make_unique<ChordPalettePanel>();
    // The owner assigns the pointer, makes the palette visible and adds it. Each later resize
    // gives the palette the tab's full bounds, and the tab paints nothing of its own.
    tab.palette = palette.get();
    palette->setVisible(true);
    tab.addChildComponent(*palette);
    tab.setSize(640, 200);
    EXPECT_EQ(palette->getBounds(), Rect(0, 0, 640, 200));
    tab.setSize(500, 90);
    EXPECT_EQ(palette->getBounds(), Rect(0, 0, 500, 90));
    EXPECT_TRUE(test::isBlank(test::paintImage(500, 90, [&](juce::Graphics& g) { tab.paint(g); })));

    // The palette belongs to its owner: gone, the tab holds none and lays out nothing.
    palette.reset();
    EXPECT_EQ(tab.palette, nullptr);
    tab.setSize(400, 80);
    EXPECT_EQ(tab.getNumChildComponents(), 0);
}

} // namespace
} // namespace qv::ui
