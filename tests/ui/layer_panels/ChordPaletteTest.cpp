/*
 * Tests the chord palette in two parts. The free table functions are tested first: the chord-type
 * families of the menu, the variation lists for each chord category, menu item ids (root x 42 +
 * type + 1) and drag descriptions. The rest tests ChordPalettePanel through its public fields,
 * with a Rig that collects every audition report as a chord and on/off pair. The panel tests cover
 * key tiles per key and scale, the variation base that key and recent tiles select, the six-entry
 * recent list, custom menus, and a delayed audition stop timed with TestPlatform. They also cover
 * full and compact layout, tile press, release and drag behaviour, and painted colours.
 */
#include "tests/support/TestPlatform.h"
#include "tests/support/UiTestSupport.h"
#include "theory/ChordNames.h"
#include "ui/layer_panels/ChordPalette.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qv::ui {
namespace {

using theory::ChordSpec;
using Tile = ChordPalettePanel::Tile;
using Audition = std::pair<ChordSpec, bool>;
using test::click;

// Panel tests run under test::UiFontsTest; the table tests above need no fixture.
class ChordPaletteTest : public test::UiFontsTest {};

// The palette with its audition reports collected.
struct Rig {
    // The callback is installed before setBounds, so nothing the panel reports during layout or
    // later is missed.
    ChordPalettePanel panel;
    std::vector<Audition> heard;

    explicit Rig(int width = 900, int height = 130)
    {
        // Records every audition in order, so a press followed by a release shows up as an on
        // entry and then an off entry for the same chord.
        panel.onChordAudition = [this](const ChordSpec& c, bool on) { heard.emplace_back(c, on); };
        panel.setBounds(0, 0, width, height);
    }
};

// Tile names as std::string, for comparing a whole row in one assertion.
std::vector<std::string> names(const std::vector<std::unique_ptr<Tile>>& tiles)
{
    std::vector<std::string> out;
    for (const auto& t : tiles)
        out.push_back(t->name.toStdString());
    return out;
}

// The chord type of each tile as an int, for comparing a row against a variation list.
std::vector<int> types(const std::vector<std::unique_ptr<Tile>>& tiles)
{
    std::vector<int> out;
    for (const auto& t : tiles)
        out.push_back(t->tile.chord.type);
    return out;
}

// The mouse-down position defaults to (10, 10), the point press() uses, so the drag distance of a
// later event is measured from there.
const juce::MouseEvent at(Tile& tile, juce::Point<float> p, juce::ModifierKeys mods = {},
                          juce::Point<float> down = {10, 10})
{
    return test::mouseEvent(tile, p, mods, down);
}

// Pressing with the right button modifier lets a test check that only the left button counts.
void press(Tile& tile, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
{
    tile.mouseDown(at(tile, {10, 10}, button));
}

// A release carries no button modifiers, as a real mouse up does.
void release(Tile& tile)
{
    tile.mouseUp(at(tile, {10, 10}));
}

// Every item of a menu level: text, id and the submenu when there is one.
std::vector<const juce::PopupMenu::Item*> items(const juce::PopupMenu& menu)
{
    std::vector<const juce::PopupMenu::Item*> out;
    // The iterator walks only this level; submenus are reached through each item's subMenu.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        out.push_back(&it.getItem());
    return out;
}

// -- tables --------------------------------------------------------------

TEST(ChordPaletteTables, MenuFamiliesHoldEveryChordTypeOnceInTableOrder)
{
    // The family sizes add to 42 types, and the loop checks that they run 0, 1, 2 … consecutively
    // with no gap or repeat.
    const auto families = chordMenuFamilies();
    ASSERT_EQ(families.size(), 6u);
    const char* names[] = {"Triads", "Sevenths", "Add", "Extended", "Altered", "Cluster"};
    const std::size_t sizes[] = {8, 12, 5, 8, 5, 4};
    int next = 0;
    for (std::size_t f = 0; f < families.size(); ++f) {
        EXPECT_EQ(families[f].name, names[f]);
        EXPECT_EQ(families[f].types.size(), sizes[f]);
        for (const auto type : families[f].types)
            EXPECT_EQ(type, next++);
    }
    EXPECT_EQ(next, theory::kChordTypeCount);
}

TEST(ChordPaletteTables, VariationListsPerCategory)
{
    using C = theory::ChordCategory;
    // Each list gives the order of variation types for a category; a category value outside the
    // enum (9) falls back to the Other list.
    const std::vector<std::pair<C, std::vector<int>>> lists = {
        {C::Major, {0, 4, 5, 8, 25, 20, 22, 18, 9, 1}},
        {C::Minor, {1, 4, 5, 10, 27, 29, 11, 21, 19, 0}},
        {C::Dominant, {9, 0, 26, 31, 14, 33, 34, 16, 37, 1}},
        {C::Diminished, {2, 12, 13, 1, 0, 4, 5}},
        {C::Augmented, {3, 15, 16, 0, 1, 5}},
        {C::Suspended, {4, 5, 14, 38, 0, 1, 9, 20}},
        {C::Other, {0, 1, 4, 5, 9, 10, 8}},
        {static_cast<C>(9), {0, 1, 4, 5, 9, 10, 8}},
    };
    for (const auto& [category, expected] : lists) {
        SCOPED_TRACE(static_cast<int>(category));
        const auto got = chordVariationTypes(category);
        EXPECT_EQ(std::vector<int>(got.begin(), got.end()), expected);
    }
}

TEST(ChordPaletteTables, MenuIdsAndDragDescriptions)
{
    // Id = root x 42 + type + 1, so the last chord (root 11, type 41) gets 11 x 42 + 41 + 1 = 504.
    EXPECT_EQ(chordMenuItemId(0, 0), 1);
    EXPECT_EQ(chordMenuItemId(11, 41), 504);
    for (int root = 0; root < 12; ++root)
        for (int type = 0; type < theory::kChordTypeCount; ++type) {
            // Every id converts back to its root and type with no bass (-1).
            const auto chord = chordOfMenuItem(chordMenuItemId(root, static_cast<theory::ChordType>(type)));
            ASSERT_EQ(chord, (ChordSpec{root, static_cast<theory::ChordType>(type), -1}));
        }
    // The description is "chord:" followed by root, type and bass, separated by colons.
    EXPECT_EQ(chordDragDescription({9, 10, -1}), "chord:9:10:-1");
    EXPECT_EQ(chordDragDescription({0, 0, 4}), "chord:0:0:4");
    EXPECT_EQ(chordDragDescription({11, 41, 2}), "chord:11:41:2");
}

// -- panel state ----------------------------------------------------------

TEST_F(ChordPaletteTest, StartsInCMajorTriadsWithTheFirstTileSelected)
{
    Rig rig;
    auto& p = rig.panel;
    EXPECT_EQ(p.keyText, "Key: C major");
    EXPECT_FALSE(p.fellBack);
    EXPECT_FALSE(p.seventhsButton.getToggleState());
    EXPECT_EQ(names(p.keyTiles), (std::vector<std::string>{"C", "Dm", "Em", "F", "G", "Am", "Bdim"}));
    EXPECT_TRUE(p.hasVariationBase);
    // The first key tile, the C triad, becomes the base for variations.
    EXPECT_EQ(p.variationBase, (ChordSpec{0, 0, -1}));
    EXPECT_TRUE(p.keyTiles[0]->selected);
    for (std::size_t i = 1; i < p.keyTiles.size(); ++i)
        EXPECT_FALSE(p.keyTiles[i]->selected);
    EXPECT_EQ(names(p.variationTiles),
              (std::vector<std::string>{"Csus2", "Csus4", "Cmaj7", "Cmaj9", "Cadd9", "C6/9", "C6", "C7", "Cm"}));
    EXPECT_TRUE(p.moreButton.isVisible());
    EXPECT_TRUE(p.recent.empty());

    // The tooltip for a key tile gives the numeral, the name and the function; a variation tile
    // whose chord is not in the key says "(outside the key)".
    EXPECT_EQ(p.keyTiles[0]->getTooltip(), "I  C (Tonic): click to hear, drag onto the timeline");
    EXPECT_EQ(p.keyTiles[4]->getTooltip(), "V  G (Dominant): click to hear, drag onto the timeline");
    EXPECT_EQ(p.variationTiles[7]->getTooltip(), "C7 (outside the key): click to hear, drag onto the timeline");
    EXPECT_EQ(p.variationTiles[0]->getTooltip(), "Csus2: click to hear, drag onto the timeline");
    EXPECT_TRUE(p.keyTiles[0]->diatonic);
    EXPECT_EQ(p.keyTiles[0]->roman, "I");
    EXPECT_FALSE(p.variationTiles[0]->diatonic);
    EXPECT_TRUE(p.variationTiles[0]->roman.isEmpty());
}

TEST_F(ChordPaletteTest, ToolbarButtonsReportTheirActions)
{
    Rig rig;
    auto& p = rig.panel;
    std::vector<int> reported;
    p.onToolbarAction = [&](ChordToolbarAction a) { reported.push_back(static_cast<int>(a)); };
    const char* tooltips[] = {
        "Octave up (selected chords, no selection = all)",
        "Octave down (selected chords, no selection = all)",
        "More complex chord: triad > 7th > 9th > 11th / 13th (selected chords, no selection = all)",
        "Simpler chord (selected chords, no selection = all)",
        "Half the length (selected chords, no selection = all)",
        "Double the length (selected chords, no selection = all)",
    };
    for (int i = 0; i < chordToolbarActionCount; ++i) {
        auto& button = p.toolbarButton(static_cast<ChordToolbarAction>(i));
        EXPECT_EQ(button.getTooltip(), tooltips[i]);
        // Only the two length buttons (index 4 and 5) are TextButtons.
        EXPECT_EQ(dynamic_cast<juce::TextButton*>(&button) != nullptr, i >= 4) << i;
        click(button);
    }
    // Each click reports its action as the enum index, in button order.
    EXPECT_EQ(reported, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(p.toolbarButton(ChordToolbarAction::HalfLength).getButtonText(), "/2");
    EXPECT_EQ(p.toolbarButton(ChordToolbarAction::DoubleLength).getButtonText(), "x2");

    p.setToolbarEnabled(ChordToolbarAction::Simpler, false);
    EXPECT_FALSE(p.toolbarButton(ChordToolbarAction::Simpler).isEnabled());
    EXPECT_TRUE(p.toolbarButton(ChordToolbarAction::MoreComplex).isEnabled());
    p.onToolbarAction = nullptr;
    click(p.toolbarButton(ChordToolbarAction::OctaveUp)); // no callback: nothing happens
}

TEST_F(ChordPaletteTest, KeysWrapAndSpellWithTheKeysAccidentals)
{
    Rig rig;
    auto& p = rig.panel;
    // A root of -3 wraps to 9 (A).
    p.setKey(-3, theory::kScaleAeolian);
    EXPECT_EQ(p.keyRoot, 9);
    EXPECT_EQ(p.keyText, "Key: A minor");
    EXPECT_EQ(names(p.keyTiles), (std::vector<std::string>{"Am", "Bdim", "C", "Dm", "Em", "F", "G"}));
    // 17 wraps to 5; F major is spelled with flats, hence "Bb".
    p.setKey(17, theory::kScaleIonian);
    EXPECT_EQ(p.keyRoot, 5);
    EXPECT_TRUE(p.flats);
    EXPECT_EQ(names(p.keyTiles), (std::vector<std::string>{"F", "Gm", "Am", "Bb", "C", "Dm", "Edim"}));
    // A scale value of 200 is not known, so the panel falls back to major.
    p.setKey(2, 200); // an unknown scale reads as major
    EXPECT_EQ(p.scale, theory::kScaleIonian);
    EXPECT_EQ(p.keyText, "Key: D major");
}

TEST_F(ChordPaletteTest, SeventhsToggleShowsSeventhChords)
{
    Rig rig;
    auto& p = rig.panel;
    click(p.seventhsButton);
    EXPECT_TRUE(p.seventhsButton.getToggleState());
    EXPECT_EQ(names(p.keyTiles),
              (std::vector<std::string>{"Cmaj7", "Dm7", "Em7", "Fmaj7", "G7", "Am7", "Bm7b5"}));
    // The old base (C) is no tile any more: the first tile takes over.
    EXPECT_EQ(p.variationBase, (ChordSpec{0, theory::kChordMajor7, -1}));
    // With sevenths on, the base moves to the first tile's seventh chord, and that tile is
    // selected.
    EXPECT_TRUE(p.keyTiles[0]->selected);
    click(p.seventhsButton);
    EXPECT_EQ(names(p.keyTiles)[0], "C");
}

// The pentatonics stack into three quartal chords, enough for a palette of
// their own: no substitute scale.
TEST_F(ChordPaletteTest, PentatonicScalesShowTheirQuartalTiles)
{
    Rig rig;
    auto& p = rig.panel;
    // Major pentatonic on C offers only three stacked tiles and no substitute scale, so the key
    // line is drawn in the normal text colour.
    p.setKey(0, theory::kScaleMajorPentatonic);
    EXPECT_FALSE(p.fellBack);
    EXPECT_EQ(p.keyText, "Key: C Major Pentatonic");
    EXPECT_EQ(names(p.keyTiles), (std::vector<std::string>{"Dquartal", "Equartal", "Aquartal"}));
    EXPECT_TRUE(test::hasColour(test::snapshot(p), p.keyTextArea, palette::text));
    EXPECT_FALSE(test::hasColour(test::snapshot(p), p.keyTextArea, palette::dimText));
    click(p.seventhsButton); // no seventh chords stack: the triad stacks again
    EXPECT_EQ(p.keyTiles.size(), 3u);

    // A substitute palette's key line is drawn in the dimmer colour.
    p.fellBack = true;
    EXPECT_TRUE(test::hasColour(test::snapshot(p), p.keyTextArea, palette::dimText));
    EXPECT_FALSE(test::hasColour(test::snapshot(p), p.keyTextArea, palette::text));
}

TEST_F(ChordPaletteTest, KeyChangeKeepsABaseThatIsStillOfferedElseTakesTheFirstTile)
{
    Rig rig;
    auto& p = rig.panel;
    // Pressing and releasing the sixth key tile (Am) makes it the base.
    press(*p.keyTiles[5]); // Am
    release(*p.keyTiles[5]);
    ASSERT_EQ(p.variationBase, (ChordSpec{9, 1, -1}));

    // In G major, Am is the second tile (ii), so the base stays and that tile is selected.
    p.setKey(7, theory::kScaleIonian); // G major holds Am as ii
    EXPECT_EQ(p.variationBase, (ChordSpec{9, 1, -1}));
    EXPECT_TRUE(p.keyTiles[1]->selected);

    // D major does not hold Am, so the base falls back to the first tile, D.
    p.setKey(2, theory::kScaleIonian); // D major does not
    EXPECT_EQ(p.variationBase, (ChordSpec{2, 0, -1}));
    EXPECT_TRUE(p.keyTiles[0]->selected);

    // Id 1 x 42 + dominant 7 + 1 is a custom pick; it joins recent and becomes the base.
    p.handleCustomMenuResult(chordMenuItemId(1, theory::kChordDominant7)); // C#7, a recent chord
    p.setKey(5, theory::kScaleIonian);
    // After the key change the base survives because a recent tile still offers it; no key tile is
    // selected.
    EXPECT_EQ(p.variationBase, (ChordSpec{1, theory::kChordDominant7, -1}));
    ASSERT_EQ(p.recentTiles.size(), 1u);
    EXPECT_TRUE(p.recentTiles[0]->selected);
    EXPECT_EQ(p.recentTiles[0]->name, "Db7"); // re-rated and respelled in F major
    EXPECT_FALSE(p.recentTiles[0]->tile.inScale);
    for (const auto& t : p.keyTiles)
        EXPECT_FALSE(t->selected);
}

TEST_F(ChordPaletteTest, VariationRowSkipsTheBaseTypeAndRepeats)
{
    Rig rig;
    auto& p = rig.panel;
    // Root 21 wraps to 9. The base keeps bass 4, but the variation tiles are built without a bass.
    p.setVariationBase({21, theory::kChordMinor, 4}); // root wraps; bass does not carry over
    EXPECT_EQ(p.variationBase, (ChordSpec{9, theory::kChordMinor, 4}));
    // The Minor list minus the base type 1 gives these nine types.
    EXPECT_EQ(types(p.variationTiles), (std::vector<int>{4, 5, 10, 27, 29, 11, 21, 19, 0}));
    for (const auto& t : p.variationTiles) {
        EXPECT_EQ(t->tile.chord.root, 9);
        EXPECT_EQ(t->tile.chord.bass, -1);
        EXPECT_EQ(t->tile.degree, -1);
        EXPECT_FALSE(t->selected);
        // In scale exactly when every chord tone lies in C major.
        const auto mask = theory::chordMask(9, t->tile.chord.type);
        // A tile counts as in scale only when its chord mask has no pitch class outside the C
        // major mask.
        EXPECT_EQ(t->tile.inScale, (mask & ~theory::scaleMask(0, 0)) == 0) << t->name;
    }
    // The highlight follows only at the next refresh.
    EXPECT_TRUE(p.keyTiles[0]->selected);
    // refreshSelection recomputes the highlights from the new base; none of the key tiles matches
    // it.
    p.refreshSelection();
    for (const auto& t : p.keyTiles)
        EXPECT_FALSE(t->selected);

    p.setVariationBase({0, theory::kChordDiminished, -1});
    // The Diminished list minus the base type 2.
    EXPECT_EQ(types(p.variationTiles), (std::vector<int>{12, 13, 1, 0, 4, 5}));
    p.setVariationBase({0, 99, -1}); // unknown type: major
    // A type of 99 is treated as major, so the Major list is used and type 0 is dropped as the
    // base.
    EXPECT_EQ(types(p.variationTiles), (std::vector<int>{4, 5, 8, 25, 20, 22, 18, 9, 1}));
}

TEST_F(ChordPaletteTest, PressesSoundTilesAndKeyOrRecentTilesBecomeTheBase)
{
    Rig rig;
    auto& p = rig.panel;
    // Pressing a key tile moves the base and the selection at once, and rebuilds the variation row
    // on F before the release.
    press(*p.keyTiles[3]); // F
    EXPECT_EQ(p.variationBase, (ChordSpec{5, 0, -1}));
    EXPECT_TRUE(p.keyTiles[3]->selected);
    EXPECT_FALSE(p.keyTiles[0]->selected);
    EXPECT_EQ(p.variationTiles[0]->name, "Fsus2");
    release(*p.keyTiles[3]);
    ASSERT_EQ(rig.heard.size(), 2u);
    EXPECT_EQ(rig.heard[0], Audition({5, 0, -1}, true));
    EXPECT_EQ(rig.heard[1], Audition({5, 0, -1}, false));

    // A variation tile sounds but leaves the selection and the row alone.
    rig.heard.clear();
    // Index 2 of F's variation row is Fmaj7 (after sus2 and sus4).
    auto* variation = p.variationTiles[2].get(); // Fmaj7
    const auto rowBefore = p.variationTiles.front().get();
    press(*variation);
    release(*variation);
    EXPECT_EQ(p.variationBase, (ChordSpec{5, 0, -1}));
    // The row is not rebuilt: the first tile is the same object as before.
    EXPECT_EQ(p.variationTiles.front().get(), rowBefore);
    EXPECT_FALSE(variation->selected);
    EXPECT_EQ(rig.heard,
              (std::vector<Audition>{{{5, theory::kChordMajor7, -1}, true}, {{5, theory::kChordMajor7, -1}, false}}));

    // Without a callback a press still moves the base.
    p.onChordAudition = nullptr;
    press(*p.keyTiles[4]);
    release(*p.keyTiles[4]);
    // Pressing G moved the base even with no audition callback.
    EXPECT_EQ(p.variationBase, (ChordSpec{7, 0, -1}));
}

TEST_F(ChordPaletteTest, RecentKeepsSixDistinctPicksNewestLast)
{
    Rig rig;
    auto& p = rig.panel;
    p.onChordAudition = nullptr; // no audition stop left pending when the test ends
    // A menu pick goes through handleCustomMenuResult, as a popup result would.
    const auto pick = [&](int root, int type) {
        p.handleCustomMenuResult(chordMenuItemId(root, static_cast<theory::ChordType>(type)));
    };
    pick(2, 10);
    pick(4, 9);
    // Picking Dm7 again moves its entry to the end instead of adding a copy.
    pick(2, 10); // again: one entry, now the newest
    EXPECT_EQ(p.recent, (std::vector<ChordSpec>{{4, 9, -1}, {2, 10, -1}}));
    EXPECT_EQ(names(p.recentTiles), (std::vector<std::string>{"E7", "Dm7"}));
    EXPECT_EQ(p.variationBase, (ChordSpec{2, 10, -1}));
    EXPECT_TRUE(p.recentTiles[1]->selected);
    EXPECT_FALSE(p.recentTiles[0]->selected);
    EXPECT_FALSE(p.keyTiles[0]->selected);
    EXPECT_TRUE(p.recentTiles[1]->tile.inScale);  // Dm7 in C major
    EXPECT_FALSE(p.recentTiles[0]->tile.inScale); // E7 holds G#

    // Five more picks on top of two entries would make seven; the oldest, E7, is dropped to keep
    // six.
    for (int root = 5; root < 10; ++root)
        pick(root, 0);
    ASSERT_EQ(p.recent.size(), 6u);
    EXPECT_EQ(p.recent.front(), (ChordSpec{2, 10, -1})); // E7 dropped
    EXPECT_EQ(p.recent.back(), (ChordSpec{9, 0, -1}));
    EXPECT_EQ(p.recentTiles.size(), 6u);

    // Results outside 1..504 are ignored.
    for (const int result : {0, -4, 505})
        p.handleCustomMenuResult(result);
    EXPECT_EQ(p.recent.size(), 6u);
}

TEST_F(ChordPaletteTest, ACustomPickSoundsFor400Milliseconds)
{
    test::TestPlatform platform;
    Rig rig;
    auto& p = rig.panel;
    // A custom pick sounds at once and schedules its stop on the platform clock.
    p.handleCustomMenuResult(chordMenuItemId(9, 10));
    const ChordSpec am7{9, 10, -1};
    ASSERT_EQ(rig.heard, (std::vector<Audition>{{am7, true}}));
    // At 399 ms the stop has not yet arrived; it arrives at exactly 400 ms.
    platform.advance(399);
    EXPECT_EQ(rig.heard.size(), 1u);
    platform.advance(1);
    ASSERT_EQ(rig.heard.size(), 2u);
    EXPECT_EQ(rig.heard[1], Audition(am7, false));

    // No callback when picked: nothing is scheduled, not even for one set later.
    rig.heard.clear();
    p.onChordAudition = nullptr;
    // The callback is checked when the pick is made; with none, no stop is scheduled at all, so
    // installing one afterwards hears nothing.
    p.handleCustomMenuResult(chordMenuItemId(0, 8));
    p.onChordAudition = [&](const ChordSpec& c, bool on) { rig.heard.emplace_back(c, on); };
    platform.advance(600);
    EXPECT_TRUE(rig.heard.empty());
}

TEST_F(ChordPaletteTest, ADelayedStopForAGonePanelIsDropped)
{
    test::TestPlatform platform;
    std::vector<Audition> heard;
    {
        ChordPalettePanel p;
        p.onChordAudition = [&](const ChordSpec& c, bool on) { heard.emplace_back(c, on); };
        // The pick sounds immediately and schedules a stop that outlives the panel.
        p.handleCustomMenuResult(chordMenuItemId(0, 0));
    }
    platform.advance(600);
    // Only the on entry arrives; the stop scheduled for the destroyed panel is not delivered.
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(ChordPaletteTest, CustomMenuListsEveryRootFromTheKeyThenEveryTypeOnARoot)
{
    Rig rig;
    auto& p = rig.panel;
    p.setKey(5, theory::kScaleIonian); // F major, flats
    // -1 asks for the full menu of roots, each with a submenu of families.
    const auto rootMenu = p.buildCustomMenu(-1);
    const auto roots = items(rootMenu);
    ASSERT_EQ(roots.size(), 12u);
    // Roots start at the key root: the seven scale roots first, then the chromatic roots in
    // ascending order from F (F#, G#, B, C#, D#), spelled with flats and marked as outside the
    // key.
    const char* expected[] = {"F", "G", "A", "Bb", "C", "D", "E",
                              "Gb  (outside the key)", "Ab  (outside the key)", "B  (outside the key)",
                              "Db  (outside the key)", "Eb  (outside the key)"};
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(roots[i]->text, expected[i]);
        ASSERT_NE(roots[i]->subMenu, nullptr);
        const auto families = items(*roots[i]->subMenu);
        ASSERT_EQ(families.size(), 6u);
        EXPECT_EQ(families[0]->text, "Triads");
        EXPECT_EQ(families[5]->text, "Cluster");
    }
    // Bb: the Sevenths family starts with Bbmaj7 at 10 x 42 + 8 + 1.
    const auto bbSevenths = items(*items(*roots[3]->subMenu)[1]->subMenu);
    ASSERT_EQ(bbSevenths.size(), 12u);
    EXPECT_EQ(bbSevenths[0]->text, "Bbmaj7");
    EXPECT_EQ(bbSevenths[0]->itemID, 10 * 42 + 8 + 1);

    // The more button's menu: the families of one root directly (root mod 12).
    const auto oneRoot = p.buildCustomMenu(21);
    const auto families = items(oneRoot);
    ASSERT_EQ(families.size(), 6u);
    const char* familyNames[] = {"Triads", "Sevenths", "Add", "Extended", "Altered", "Cluster"};
    int count = 0;
    for (std::size_t f = 0; f < 6; ++f) {
        EXPECT_EQ(families[f]->text, familyNames[f]);
        for (const auto* item : items(*families[f]->subMenu)) {
            // The ids run through all 42 types in family order: 9 x 42 + 1 up to 9 x 42 + 42.
            EXPECT_EQ(item->itemID, 9 * 42 + count + 1);
            ++count;
        }
    }
    EXPECT_EQ(count, 42);
    const auto triads = items(*families[0]->subMenu);
    EXPECT_EQ(triads[0]->text, "A");
    EXPECT_EQ(triads[1]->text, "Am");
    EXPECT_EQ(triads[7]->text, "A(b5)");
}

// -- layout ---------------------------------------------------------------

TEST_F(ChordPaletteTest, FullLayout)
{
    Rig rig(900);
    auto& p = rig.panel;
    p.onChordAudition = nullptr; // no audition stop left pending when the test ends
    // The key line is 220 px wide from x 12, and the sevenths button sits 4 px after it.
    EXPECT_EQ(p.keyTextArea, juce::Rectangle<int>(12, 0, 220, 28));
    EXPECT_EQ(p.seventhsButton.getBounds(), juce::Rectangle<int>(236, 2, 44, 24));
    ASSERT_EQ(p.captions.size(), 3u);
    EXPECT_EQ(p.captions[0], std::make_pair(juce::String("Octave"), juce::Rectangle<int>(296, 0, 50, 28)));
    EXPECT_EQ(p.captions[1], std::make_pair(juce::String("Complexity"), juce::Rectangle<int>(426, 0, 70, 28)));
    EXPECT_EQ(p.captions[2], std::make_pair(juce::String("Time"), juce::Rectangle<int>(576, 0, 30, 28)));
    const int xs[] = {352, 382, 502, 532, 612, 646};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(p.toolbar[i]->getBounds(), juce::Rectangle<int>(xs[i], 2, i < 4 ? 28 : 32, 24)) << i;
    EXPECT_EQ(p.customButton.getBounds(), juce::Rectangle<int>(808, 48, 84, 24));
    // Seven key tiles, each 100 px wide with an 8 px gap, start at x 12.
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(p.keyTiles[i]->getBounds(), juce::Rectangle<int>(12 + static_cast<int>(i) * 108, 36, 100, 48));

    int x = 12;
    const auto font = uiFont(12.0f, false);
    for (const auto& t : p.variationTiles) {
        // A variation tile is its measured name plus 20 px, clamped to 44..84 px, followed by an 8
        // px gap.
        const int vw = std::clamp(static_cast<int>(std::ceil(textWidth(font, t->name))) + 20, 44, 84);
        EXPECT_EQ(t->getBounds(), juce::Rectangle<int>(x, 92, vw, 28)) << t->name;
        x += vw + 8;
    }
    EXPECT_EQ(p.moreButton.getBounds(), juce::Rectangle<int>(x, 92, 32, 28));

    // Two recent tiles: newest rightmost, the key tiles make room.
    p.handleCustomMenuResult(chordMenuItemId(2, 9));
    p.handleCustomMenuResult(chordMenuItemId(4, 9));
    // Recent tiles are 48 px wide with 8 px gaps and end at 800, 8 px before the custom button at
    // 808.
    EXPECT_EQ(p.recentTiles[1]->getBounds(), juce::Rectangle<int>(752, 46, 48, 28));
    EXPECT_EQ(p.recentTiles[0]->getBounds(), juce::Rectangle<int>(696, 46, 48, 28));
    EXPECT_TRUE(p.recentTiles[0]->isVisible());
    EXPECT_EQ(p.keyTiles[1]->getBounds(), juce::Rectangle<int>(12 + 97, 36, 89, 48)); // (676 - 48) / 7

    // Below 438 px the key line goes and the 7th button moves left; key tiles
    // keep their minimum width.
    p.setBounds(0, 0, 430, 130);
    EXPECT_EQ(p.keyTextArea.getWidth(), 0);
    EXPECT_EQ(p.seventhsButton.getBounds(), juce::Rectangle<int>(12, 2, 44, 24));
    // At 430 px the key tiles are held at their 36 px minimum.
    EXPECT_EQ(p.keyTiles[0]->getWidth(), 36);
}

TEST_F(ChordPaletteTest, NoKeyTilesLaysOutWithoutDividing)
{
    Rig rig(900);
    auto& p = rig.panel;
    // With every key tile removed, the full and compact layouts must still run.
    p.keyTiles.clear();
    p.setBounds(0, 0, 700, 130);
    p.setCompact();
    p.setBounds(0, 0, 500, 180);
    EXPECT_EQ(p.seventhsButton.getBounds(), juce::Rectangle<int>(234, 3, 40, 22));
}

TEST_F(ChordPaletteTest, CompactLayoutShowsOnlyKeyLineTilesVariationsAndLength)
{
    Rig rig(560, 180);
    auto& p = rig.panel;
    p.onChordAudition = nullptr; // no audition stop left pending when the test ends
    // A recent entry exists before compact mode, so the test can check that compact hides it.
    p.handleCustomMenuResult(chordMenuItemId(2, 9));
    p.setCompact();
    EXPECT_TRUE(p.compact);
    for (const auto a : {ChordToolbarAction::OctaveUp, ChordToolbarAction::OctaveDown,
                         ChordToolbarAction::MoreComplex, ChordToolbarAction::Simpler})
        EXPECT_FALSE(p.toolbarButton(a).isVisible());
    EXPECT_FALSE(p.customButton.isVisible());
    EXPECT_FALSE(p.recentTiles[0]->isVisible());
    // In compact mode the length buttons are 30 x 22 at the right, ending 8 px from the edge (522
    // + 30 = 552).
    EXPECT_EQ(p.toolbarButton(ChordToolbarAction::HalfLength).getBounds(), juce::Rectangle<int>(490, 3, 30, 22));
    EXPECT_EQ(p.toolbarButton(ChordToolbarAction::DoubleLength).getBounds(), juce::Rectangle<int>(522, 3, 30, 22));
    ASSERT_EQ(p.captions.size(), 1u);
    EXPECT_EQ(p.captions[0], std::make_pair(juce::String("Time"), juce::Rectangle<int>(456, 0, 28, 28)));
    EXPECT_EQ(p.keyTextArea, juce::Rectangle<int>(10, 0, 220, 28));
    EXPECT_EQ(p.seventhsButton.getBounds(), juce::Rectangle<int>(234, 3, 40, 22));
    for (std::size_t i = 0; i < 7; ++i) // (560 - 66) / 7 = 70
        EXPECT_EQ(p.keyTiles[i]->getBounds(), juce::Rectangle<int>(10 + static_cast<int>(i) * 78, 32, 70, 60));

    // The "..." pick joins recent (hidden) and its variations fill the rows.
    p.handleCustomMenuResult(chordMenuItemId(7, theory::kChordDominant7));
    EXPECT_EQ(p.recent.back(), (ChordSpec{7, theory::kChordDominant7, -1}));
    EXPECT_EQ(p.variationBase, p.recent.back());
    for (const auto& t : p.recentTiles)
        EXPECT_FALSE(t->isVisible());
    for (const auto a : {ChordToolbarAction::OctaveUp, ChordToolbarAction::Simpler})
        EXPECT_FALSE(p.toolbarButton(a).isVisible());

    // Rows wrap before w - 8; tiles that would end below h - 6 are hidden.
    const auto check = [&](int width, int height) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        p.setBounds(0, 0, width, height);
        std::set<int> rows;
        bool hiddenSeen = false;
        int shown = 0;
        for (const auto& t : p.variationTiles) {
            if (!t->isVisible()) {
                hiddenSeen = true;
                continue;
            }
            EXPECT_FALSE(hiddenSeen) << "a shown tile after a hidden one";
            const auto b = t->getBounds();
            // A tile either ends by width - 8, or it starts a row at x 10; a first tile in a row
            // too wide for the width is still placed.
            EXPECT_TRUE(b.getRight() <= width - 8 || b.getX() == 10) << t->name;
            EXPECT_LE(b.getBottom(), height - 6);
            EXPECT_EQ(b.getHeight(), 30);
            // Compact variation rows start at y 100 and are 38 px apart (30 px tiles and 8 px
            // gaps).
            EXPECT_EQ((b.getY() - 100) % 38, 0);
            rows.insert(b.getY());
            ++shown;
        }
        return std::make_pair(shown, rows.size());
    };
    // At 560 x 180 every variation tile fits on one row, and the more button sits on that row.
    const auto [shownWide, rowsWide] = check(560, 180);
    EXPECT_EQ(rowsWide, 1u);
    EXPECT_EQ(shownWide, static_cast<int>(p.variationTiles.size()));
    EXPECT_TRUE(p.moreButton.isVisible());
    EXPECT_EQ(p.moreButton.getY(), 100);
    // At 300 px the tiles wrap onto a second row at y 138, which ends at 168, within 180 - 6.
    const auto [shownTall, rowsTall] = check(300, 180);
    EXPECT_EQ(rowsTall, 2u);
    // At a height of 160 the second row would end at 168, past 154, so its tiles and the more
    // button are hidden.
    const auto [shownShort, rowsShort] = check(300, 160);
    EXPECT_EQ(rowsShort, 1u);
    EXPECT_LT(shownShort, shownTall);
    EXPECT_FALSE(p.moreButton.isVisible());
    // At 135 even the first row (ending at 130) passes 129, so no tile is shown.
    const auto [shownLow, rowsLow] = check(300, 135);
    EXPECT_EQ(shownLow, 0);
    EXPECT_EQ(rowsLow, 0u);

    p.setCompact(); // a second call changes nothing
    EXPECT_TRUE(p.compact);
}

// -- tiles: press, release, drag ---------------------------------------------

struct DragHost : juce::Component, juce::DragAndDropContainer {
    juce::StringArray started;
    // Records each drag's description string, so a test can read what a tile put on the drag.
    void dragOperationStarted(const juce::DragAndDropTarget::SourceDetails& details) override
    {
        started.add(details.description.toString());
    }
};

TEST_F(ChordPaletteTest, ClickReportsPressThenReleaseAndRightClicksNothing)
{
    Rig rig;
    auto& tile = *rig.panel.variationTiles[0];
    std::vector<std::string> events;
    tile.onPress = [&](Tile&) { events.push_back("press"); };
    tile.onRelease = [&](Tile&) { events.push_back("release"); };
    press(tile);
    EXPECT_TRUE(tile.pressed);
    // A 2 px move is below the drag threshold and only sounds as a held press.
    tile.mouseDrag(at(tile, {12, 12}, juce::ModifierKeys::leftButtonModifier));
    release(tile);
    EXPECT_EQ(events, (std::vector<std::string>{"press", "release"}));
    EXPECT_FALSE(tile.pressed);

    events.clear();
    // A right-button press neither sounds nor takes the tile's pressed state.
    press(tile, juce::ModifierKeys::rightButtonModifier);
    release(tile);
    EXPECT_TRUE(events.empty());
}

TEST_F(ChordPaletteTest, ADragBeyondFivePixelsReleasesAsItStarts)
{
    DragHost host;
    Rig rig;
    host.setBounds(0, 0, 900, 130);
    host.addAndMakeVisible(rig.panel);
    auto& tile = *rig.panel.variationTiles[0];
    std::vector<std::string> events;
    tile.onPress = [&](Tile&) { events.push_back("press"); };
    tile.onRelease = [&](Tile&) { events.push_back("release"); };

    const auto drag = [&](juce::Point<float> p) {
        tile.mouseDrag(at(tile, p, juce::ModifierKeys::leftButtonModifier));
    };
    press(tile);
    // The down point is (10, 10); 5 px of movement is not enough to start a drag.
    drag({15, 10}); // 5 px: not yet
    EXPECT_FALSE(tile.dragging);
    drag({16, 10}); // 6 px
    EXPECT_TRUE(tile.dragging);
    drag({30, 10});
    // The release was reported when the drag began, so the later mouse up adds nothing.
    release(tile);
    EXPECT_EQ(events, (std::vector<std::string>{"press", "release"}));
    EXPECT_FALSE(tile.dragging);

    // Without a drag container nothing happens, and later drags try again.
    ChordPalettePanel loose;
    loose.setBounds(0, 0, 900, 130);
    auto& free = *loose.keyTiles[0];
    events.clear();
    free.onRelease = [&](Tile&) { events.push_back("release"); };
    free.mouseDown(at(free, {10, 10}, juce::ModifierKeys::leftButtonModifier));
    free.mouseDrag(at(free, {30, 10}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE(free.dragging);
    EXPECT_TRUE(events.empty());
    free.mouseUp(at(free, {30, 10}));
    EXPECT_EQ(events, (std::vector<std::string>{"release"}));
}

TEST_F(ChordPaletteTest, ARealDragCarriesTheChordDescription)
{
    // A drag through a real peer needs a window on the desktop.
    if (!test::hasDisplay())
        GTEST_SKIP() << "needs a display";
    DragHost host;
    Rig rig;
    host.setBounds(100, 100, 900, 130);
    host.addAndMakeVisible(rig.panel);
    rig.panel.setKey(0, theory::kScaleAeolian); // C minor
    rig.panel.setVariationBase({9, theory::kChordMinor, -1});
    Tile* am7 = nullptr;
    // Search by type, since the row's order depends on the base.
    for (auto& t : rig.panel.variationTiles)
        if (t->tile.chord.type == theory::kChordMinor7)
            am7 = t.get();
    ASSERT_NE(am7, nullptr);
    host.addToDesktop(0);
    host.setVisible(true);
    test::pumpMessages(2000, [&] { return host.isShowing(); });
    auto* peer = host.getPeer();
    ASSERT_NE(peer, nullptr);

    const auto start = am7->getBounds().getCentre().toFloat() + rig.panel.getPosition().toFloat();
    juce::int64 time = juce::Time::currentTimeMillis();
    const auto send = [&](juce::Point<float> p, juce::ModifierKeys mods) {
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p, mods,
                               juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, ++time);
    };
    const auto left = juce::ModifierKeys::leftButtonModifier;
    // A hover, a press, a 3 px move and an 8 px move: the last passes the threshold and starts the
    // drag.
    send(start, {});
    send(start, left);
    send(start + juce::Point<float>(3, 0), left);
    send(start + juce::Point<float>(8, 0), left);
    test::flushMessages();
    // The drag carries Am7's description. Starting it also ended the audition, which is why the
    // off entry is already present.
    EXPECT_EQ(host.started, juce::StringArray("chord:9:10:-1"));
    ASSERT_EQ(rig.heard.size(), 2u);
    EXPECT_EQ(rig.heard[0], Audition({9, 10, -1}, true));
    EXPECT_EQ(rig.heard[1], Audition({9, 10, -1}, false));
    send(start + juce::Point<float>(8, 0), {});
    test::flushMessages();
    // The mouse up after the drag reports nothing more.
    EXPECT_EQ(rig.heard.size(), 2u);
    host.removeFromDesktop();
}

TEST_F(ChordPaletteTest, AHeldTileIsReleasedWhenItGoesOrThePanelIsDisabled)
{
    {
        Rig rig;
        press(*rig.panel.keyTiles[2]); // Em
        // Changing the key rebuilds the key tiles, so the held Em gets its off report.
        rig.panel.setKey(7, theory::kScaleIonian);
        EXPECT_EQ(rig.heard, (std::vector<Audition>{{{4, 1, -1}, true}, {{4, 1, -1}, false}}));
    }
    {
        Rig rig;
        press(*rig.panel.variationTiles[1]); // Csus4
        // Changing the base rebuilds the variation row, which ends the held Csus4.
        rig.panel.setVariationBase({2, 1, -1});
        EXPECT_EQ(rig.heard, (std::vector<Audition>{{{0, 5, -1}, true}, {{0, 5, -1}, false}}));
    }
    {
        Rig rig;
        auto& tile = *rig.panel.keyTiles[4];
        press(tile);
        // Disabling the panel releases the held tile at once.
        rig.panel.setEnabled(false);
        EXPECT_EQ(rig.heard.size(), 2u);
        release(tile); // the late mouse up reports nothing more
        press(tile);   // and a disabled tile takes no press
        EXPECT_EQ(rig.heard.size(), 2u);
        EXPECT_EQ(rig.heard[1], Audition({7, 0, -1}, false));
    }
    {
        juce::Component parent;
        Rig rig;
        parent.addAndMakeVisible(rig.panel);
        press(*rig.panel.keyTiles[1]);
        // Disabling an ancestor counts as well.
        parent.setEnabled(false);
        EXPECT_EQ(rig.heard.size(), 2u);
    }
    std::vector<Audition> heard;
    {
        ChordPalettePanel p;
        p.onChordAudition = [&](const ChordSpec& c, bool on) { heard.emplace_back(c, on); };
        // Destroying the panel while a tile is held sends the off report before it goes.
        press(*p.keyTiles[0]);
    }
    EXPECT_EQ(heard, (std::vector<Audition>{{{0, 0, -1}, true}, {{0, 0, -1}, false}}));
}

// -- painting -------------------------------------------------------------

TEST_F(ChordPaletteTest, PanelPaintsItsFormsBackground)
{
    Rig rig(900, 130);
    auto& p = rig.panel;
    auto image = test::snapshot(p);
    // The panel draws an accent stripe at the left edge, a mid line near the bottom and a panel
    // fill above that line.
    EXPECT_TRUE(test::argbNear(test::argbAt(image, 1, 60), palette::accent, 0));
    EXPECT_TRUE(test::argbNear(test::argbAt(image, 450, 128), palette::midLine, 0));
    EXPECT_TRUE(test::argbNear(test::argbAt(image, 450, 125), palette::panel, 0));
    EXPECT_TRUE(test::hasColour(image, p.captions[0].second, palette::dimText, 24));
    EXPECT_TRUE(test::hasColour(image, p.keyTextArea, palette::text));

    p.setCompact();
    p.setBounds(0, 0, 560, 180);
    image = test::snapshot(p);
    // The compact panel draws a rounded plate, so its corner stays transparent.
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_TRUE(test::argbNear(test::argbAt(image, 5, 150), palette::plate, 0));
}

TEST_F(ChordPaletteTest, TilesPaintTheirStateAndFunction)
{
    Rig rig;
    auto& p = rig.panel;
    // Selected tonic tile: violet body, accent function bar at the top centre.
    auto& tonic = *p.keyTiles[0];
    auto image = test::snapshot(tonic);
    // The selected tonic tile has a selected body, an accent function bar at the top and a white
    // name.
    EXPECT_TRUE(test::argbNear(test::argbAt(image, 50, 44), palette::selectedTile, 0));
    EXPECT_TRUE(test::argbNear(test::argbAt(image, 50, 2), palette::accent, 0));
    EXPECT_TRUE(test::hasColour(image, {0, 18, 100, 30}, palette::white));

    // Dominant and subdominant bars; a plain tile body.
    EXPECT_TRUE(test::argbNear(test::argbAt(test::snapshot(*p.keyTiles[4]), 50, 2), palette::dominantMark, 0));
    auto sub = test::snapshot(*p.keyTiles[3]);
    EXPECT_TRUE(test::argbNear(test::argbAt(sub, 50, 2), palette::subdominantMark, 0));
    EXPECT_TRUE(test::argbNear(test::argbAt(sub, 50, 44), palette::panel, 0));
    // An unselected tile draws its numeral in the caption colour, and a selected one draws it in
    // light accent.
    EXPECT_TRUE(test::hasColour(sub, {0, 5, 100, 14}, palette::caption, 24));
    EXPECT_FALSE(test::hasColour(sub, {0, 5, 100, 14}, palette::lightAccent, 24));
    EXPECT_TRUE(test::hasColour(sub, {0, 18, 100, 30}, palette::text));

    // A selected tile's numeral is light violet (the thin "I" covers no
    // whole pixel: look at "vii°").
    press(*p.keyTiles[6]);
    release(*p.keyTiles[6]);
    const auto seventh = test::snapshot(*p.keyTiles[6]);
    EXPECT_TRUE(test::hasColour(seventh, {0, 5, 100, 14}, palette::lightAccent, 24));
    EXPECT_FALSE(test::hasColour(seventh, {0, 5, 100, 14}, palette::caption, 24));
    press(*p.keyTiles[0]);
    release(*p.keyTiles[0]);

    // Hover lightens an unselected tile.
    p.keyTiles[3]->mouseEnter(at(*p.keyTiles[3], {5, 5}));
    // Hover takes effect on mouseEnter and changes an unselected body to the hover colour.
    EXPECT_TRUE(test::argbNear(test::argbAt(test::snapshot(*p.keyTiles[3]), 50, 44), palette::hoverTile, 0));

    // A variation tile outside the key: pill ends, dim name, dot at the top right.
    auto& c7 = *p.variationTiles[7];
    ASSERT_EQ(c7.name, "C7");
    image = test::snapshot(c7);
    const int w = c7.getWidth();
    // The pill shape leaves the corner pixel transparent.
    EXPECT_EQ(image.getPixelAt(1, 1).getAlpha(), 0);
    EXPECT_TRUE(test::argbNear(test::argbAt(image, w / 2, 2), palette::panel, 0)); // no function bar
    EXPECT_TRUE(test::hasColour(image, {w - 9, 3, 6, 6}, palette::dimText));
    EXPECT_TRUE(test::hasColour(image, {4, 8, w - 14, 14}, palette::dimText, 24));
    EXPECT_FALSE(test::hasColour(image, {4, 8, w - 14, 14}, palette::text, 24));

    // A disabled palette paints every tile at 45 % opacity.
    p.setEnabled(false);
    // When the panel is disabled, entering the tile does not light it, and the whole tile is drawn
    // translucent.
    p.keyTiles[3]->mouseEnter(at(*p.keyTiles[3], {5, 5}));
    image = test::snapshot(*p.keyTiles[3]);
    // (translucent pixels come back through premultiplied alpha: off by one)
    EXPECT_TRUE(test::argbNear(test::argbAt(image, 50, 44), 0x7324242Eu, 1)); // hover ignored
    EXPECT_TRUE(test::argbNear(test::argbAt(test::snapshot(tonic), 50, 44), 0x734C3AA6u, 1));
}

} // namespace
} // namespace qv::ui
