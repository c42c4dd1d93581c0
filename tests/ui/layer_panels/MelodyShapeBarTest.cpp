/*
 * Checks MelodyShapeBar, a header plus three letter tiles for a melody form. The tests cover the
 * form editor's input filter, its commit on Return or focus loss, stepping and choosing form
 * presets, which letters count as used, enabling, the play-style menu, relaying tile reports,
 * compact and wide layouts, and painting. The bar reports choices through its on... callbacks and
 * takes what it shows from setState. For a form change it leaves its shown state alone until the
 * owner answers with a new state. Fixture records every callback, and its helpers flush the
 * message queue because typing, Return and clicks arrive asynchronously.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/layer_panels/MelodyShapeBar.h"
#include "ui/layer_panels/MelodyShapeTile.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace qv::ui {
namespace {

using gen::FormPreset;
using gen::LetterShape;
using gen::PlayStyle;
using gen::ShapePreset;

// A bar that records what it reports.
struct Fixture {
    // The size makes the bar lay itself out. The callbacks capture this, so a Fixture is always
    // built in place and never copied.
    Fixture()
    {
        bar.setSize(1000, 170);
        bar.onShapeChanged = [this](int l, const OptionalShape& s) { shapes.push_back({l, s}); };
        bar.onLockChanged = [this](int l, bool on) { locks.push_back({l, on}); };
        bar.onFormPreset = [this](FormPreset p) { presets.push_back(static_cast<int>(p)); };
        bar.onFormText = [this](const std::string& t) { texts.push_back(t); };
        bar.onPlayStyle = [this](PlayStyle p) { styles.push_back(static_cast<int>(p)); };
    }
    // Pushes a state the way the owner would. Each field left out keeps MelodyShapeState's
    // default.
    void show(FormPreset preset, std::string text = {}, gen::MelodyEnding ending = {})
    {
        MelodyShapeState s;
        s.formPreset = preset;
        s.formText = std::move(text);
        s.ending = ending;
        bar.setState(s);
    }
    // Replaces the editor's text as typing would (the input filter applies)
    // and presses Return; the editor delivers both asynchronously.
    void type(const juce::String& text)
    {
        bar.formEditor.clear();
        bar.formEditor.insertTextAtCaret(text);
        test::flushMessages();
    }
    void pressReturn()
    {
        // Return goes through keyPressed, as a real key would, and the flush lets the queued
        // commit run.
        bar.formEditor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        test::flushMessages();
    }
    std::uint32_t outline() const
    {
        // The outline colour is how the bar signals a form that did not parse: divider while
        // normal and amber after a rejected commit.
        return bar.formEditor.findColour(juce::TextEditor::outlineColourId).getARGB();
    }

    MelodyShapeBar bar;
    std::vector<std::pair<int, OptionalShape>> shapes;
    std::vector<std::pair<int, bool>> locks;
    std::vector<int> presets;
    std::vector<std::string> texts;
    std::vector<int> styles;
};

// Walks the top level of a menu and returns one pair per item: its id and whether it is ticked.
// The item texts are collected only when a vector is passed in.
std::vector<std::pair<int, bool>> menuItems(const juce::PopupMenu& menu, std::vector<juce::String>* texts = nullptr)
{
    std::vector<std::pair<int, bool>> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto& item = it.getItem();
        items.push_back({item.itemID, item.isTicked});
        if (texts)
            texts->push_back(item.text);
    }
    return items;
}

// How many pixels of the area are within `tolerance` of the colour.
int pixelsNear(const juce::Image& image, juce::Rectangle<int> area, std::uint32_t argb, int tolerance)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test::argbNear(test::argbAt(image, x, y), argb, tolerance))
                ++n;
    return n;
}

// Returns the id of the first ticked item, or nullopt when no item is ticked.
std::optional<int> tickedId(const juce::PopupMenu& menu)
{
    for (const auto& [id, ticked] : menuItems(menu))
        if (ticked)
            return id;
    return std::nullopt;
}

TEST(MelodyShapeBarTest, StartsWithTheDefaultStateAndThreeTiles)
{
    MelodyShapeBar bar;
    // The default state is the AABA form with the Natural style. The editor and committedFormText
    // start from the same text.
    EXPECT_EQ(bar.formButton.getButtonText(), "AABA");
    EXPECT_EQ(bar.styleButton.getButtonText(), "Style: Natural");
    EXPECT_EQ(bar.formEditor.getText(), "AABA");
    EXPECT_EQ(bar.committedFormText, "AABA");
    ASSERT_EQ(bar.tiles.size(), 3u);
    for (int l = 0; l < 3; ++l) {
        EXPECT_EQ(bar.tiles[static_cast<std::size_t>(l)]->letter, l);
        EXPECT_EQ(bar.tiles[static_cast<std::size_t>(l)]->getParentComponent(), &bar);
    }
    EXPECT_TRUE(bar.tiles[0]->used);
    EXPECT_TRUE(bar.tiles[1]->used);
    EXPECT_FALSE(bar.tiles[2]->used); // AABA without a phrase ending
    EXPECT_FALSE(bar.tiles[0]->copyAButton.isVisible());
    // Copy A is offered only on letters after A, and here only on a used tile.
    EXPECT_TRUE(bar.tiles[1]->copyAButton.isVisible());
    EXPECT_FALSE(bar.tiles[2]->copyAButton.isVisible()) << "nothing of an unused tile's own text under its cover";
    EXPECT_FALSE(bar.tiles[2]->presetButton.isVisible());
    EXPECT_EQ(getFill(bar.formButton), palette::panel);
    EXPECT_EQ(bar.formEditor.findColour(juce::TextEditor::backgroundColourId).getARGB(), palette::panel);
    EXPECT_EQ(bar.formEditor.findColour(juce::TextEditor::focusedOutlineColourId).getARGB(), palette::accent);

    // A later state finds the tiles in place.
    const auto* first = bar.tiles[0].get();
    // setState reuses the existing tiles, so pointers taken to them stay valid across states.
    bar.setState(MelodyShapeState{});
    EXPECT_EQ(bar.tiles[0].get(), first);
}

TEST(MelodyShapeBarTest, TypedFormIsCommittedInCanonicalFormOnceOnReturn)
{
    Fixture f;
    // The typed text is reported in canonical form: lower case goes to upper, and "AB A" becomes
    // "ABA" with the space dropped.
    f.type("ab'a");
    f.pressReturn();
    EXPECT_EQ(f.texts, std::vector<std::string>{"AB'A"});
    EXPECT_EQ(f.bar.formEditor.getText(), "AB'A");
    EXPECT_EQ(f.bar.committedFormText, "AB'A");
    EXPECT_TRUE(f.presets.empty());

    // The text equals committedFormText, so a second Return reports nothing.
    f.pressReturn();
    EXPECT_EQ(f.texts.size(), 1u); // unchanged: nothing new to report

    f.type("AB A");
    f.pressReturn();
    EXPECT_EQ(f.texts, (std::vector<std::string>{"AB'A", "ABA"}));
    EXPECT_EQ(f.bar.formEditor.getText(), "ABA");

    // The commit changes nothing shown: the owner's next state does.
    EXPECT_EQ(f.bar.state.formText, "");
    EXPECT_EQ(f.bar.formButton.getButtonText(), "AABA");

    // Losing the focus commits too.
    f.type("abc");
    // Losing focus runs the same commit as Return.
    f.bar.formEditor.onFocusLost();
    EXPECT_EQ(f.texts.back(), "ABC");
}

TEST(MelodyShapeBarTest, EditorAcceptsOnlyFormCharactersUpToSixteen)
{
    Fixture f;
    // The filter keeps a, b and c in either case, spaces and the apostrophe. It drops X, d, '-'
    // and the digit.
    f.type("aX b-c'1d");
    EXPECT_EQ(f.bar.formEditor.getText(), "a bc'");
    // 21 characters are typed and only the first 16 are kept.
    f.type("ABCABCABCABCABCABCABC");
    EXPECT_EQ(f.bar.formEditor.getText().length(), 16);
}

TEST(MelodyShapeBarTest, FormThatDoesNotParseTurnsTheOutlineAmberUntilTheNextChange)
{
    Fixture f;
    EXPECT_EQ(f.outline(), palette::divider);
    // Each of these is rejected on Return. The outline turns amber, nothing is reported, and
    // committedFormText stays AABA. The type() before each check is itself a change, which is why
    // the outline is back to the divider colour before Return.
    for (const char* bad : {"A", "AAAAAAAAA", "'A", "A''B", ""}) {
        SCOPED_TRACE(bad);
        f.type(bad);
        EXPECT_EQ(f.outline(), palette::divider);
        f.pressReturn();
        EXPECT_EQ(f.outline(), palette::amber);
        EXPECT_TRUE(f.texts.empty());
        EXPECT_EQ(f.bar.committedFormText, "AABA");
        EXPECT_EQ(f.bar.state.formText, "");
    }
    f.bar.formEditor.insertTextAtCaret("B");
    test::flushMessages();
    EXPECT_EQ(f.outline(), palette::divider);
}

TEST(MelodyShapeBarTest, StepFormWrapsOverThePresetsAndLeavesATypedForm)
{
    struct Case {
        int preset;
        const char* text;
        int delta;
        int expected;
    };
    const Case cases[] = {
        {1, "", -1, 0},     {1, "", +1, 2},     {0, "", -1, 10},  {10, "", +1, 0},  {4, "", +1, 5},
        {1, "ab'a", -1, 10}, {1, "ab'a", +1, 0}, {11, "", -1, 10}, {11, "", +1, 0},  {12, "", -1, 10},
        {200, "", +1, 0},   {1, "Q", +1, 2},    {3, "A", -1, 2}, // a typed form that does not parse is not in use
    };
    // Stepping wraps over the presets 0..10: -1 from 0 gives 10, and +1 from 10 gives 0. When the
    // form in use is not a preset (11, 12, 200, or a typed form that parses such as "ab'a"),
    // stepping starts from the ends: -1 gives 10 and +1 gives 0. Unparsable text ("Q", "A") leaves
    // the preset as the start.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.preset << " '" << c.text << "' " << c.delta);
        Fixture f;
        f.show(static_cast<FormPreset>(c.preset), c.text);
        f.bar.stepForm(c.delta);
        EXPECT_EQ(f.presets, std::vector<int>{c.expected});
        // stepForm only reports. The bar's own preset is unchanged until the owner sends a new
        // state.
        EXPECT_EQ(static_cast<int>(f.bar.state.formPreset), c.preset);
    }

    Fixture f; // through the buttons
    f.show(FormPreset::AAAB);
    f.bar.prevButton.triggerClick();
    f.bar.nextButton.triggerClick();
    test::flushMessages();
    // Both clicks step from AAAB, preset 0, because the state does not change in between: prev
    // gives 10 and next gives 1.
    EXPECT_EQ(f.presets, (std::vector<int>{10, 1}));
}

TEST(MelodyShapeBarTest, FormButtonEditorAndMenuFollowTheFormInUse)
{
    struct Case {
        int preset;
        const char* text;
        const char* label;
        const char* editor;
        std::optional<int> ticked;
        std::array<bool, 3> used;
    };
    const Case cases[] = {
        {11, "", "Custom", "AABA", std::nullopt, {true, true, false}},
        {4, "", "Call / response", "AA'AA'", 5, {true, false, false}},
        {3, "", "ABAC", "ABAC", 4, {true, true, true}},
        {12, "", "AABA", "AABA", std::nullopt, {true, true, false}},
        {8, "Q", "ABCB", "ABCB", 9, {true, true, true}}, // the typed text does not parse
        {0, "c a", "Custom", "CA", std::nullopt, {true, false, true}},
    };
    // A menu id is the preset number plus one. A typed form that parses overrides the preset: it
    // shows "Custom" with no tick, and "c a" becomes "CA", using A and C. A primed letter counts
    // as its base letter, so AA'AA' uses only A. Unparsable text falls back to the preset. Preset
    // 11 with no text also shows Custom with no tick.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.preset << " '" << c.text << "'");
        Fixture f;
        f.show(static_cast<FormPreset>(c.preset), c.text);
        EXPECT_EQ(f.bar.formButton.getButtonText(), c.label);
        EXPECT_EQ(f.bar.formEditor.getText(), c.editor);
        EXPECT_EQ(f.bar.committedFormText, c.editor);
        EXPECT_EQ(tickedId(f.bar.buildFormMenu()), c.ticked);
        for (std::size_t l = 0; l < 3; ++l) {
            EXPECT_EQ(f.bar.tiles[l]->used, c.used[l]) << "letter " << l;
            // With the state editable, a tile is editable exactly when its letter is used.
            EXPECT_EQ(f.bar.tiles[l]->editable, c.used[l]) << "letter " << l;
        }
    }
}

TEST(MelodyShapeBarTest, PhraseEndingMakesLetterCUsed)
{
    struct Case {
        int every, length;
        bool cUsed;
    };
    // For AABA, the phrase ending makes C used when every is 4 or 8, but not when it is 0, 5 or
    // negative. The C tile's lock and preset buttons are enabled exactly when C is used.
    for (const auto& c : {Case{4, 1, true}, Case{8, 2, true}, Case{0, 1, false}, Case{5, 1, false}, Case{-4, 2, false}}) {
        SCOPED_TRACE(c.every);
        Fixture f;
        f.show(FormPreset::AABA, "", gen::MelodyEnding{c.every, c.length});
        const auto& tileC = *f.bar.tiles[2];
        EXPECT_EQ(tileC.used, c.cUsed);
        EXPECT_EQ(tileC.lockButton.isEnabled(), c.cUsed);
        EXPECT_EQ(tileC.presetButton.isEnabled(), c.cUsed);
    }

    EXPECT_TRUE(usedFormLetters(gen::FormLetters{}, {})[0]); // no letter: A counts as used
}

using MelodyShapeBarPaintTest = test::UiFontsTest;

TEST_F(MelodyShapeBarPaintTest, UnusedTileIsCoveredByItsOverlay)
{
    Fixture f;
    f.show(FormPreset::AABA);
    // Tile A is used and shows its bare canvas. C is unused under AABA, so it is covered.
    for (std::size_t l : {0u, 2u}) {
        auto& tile = *f.bar.tiles[l];
        const auto image = test::snapshot(tile);
        const auto probe = tile.canvas.getBounds().getTopLeft() + juce::Point<int>(3, 3);
        // The canvas fill 0xFF1A1A23, or under the overlay 0xBF24242E over it.
        EXPECT_TRUE(test::argbNear(test::argbAt(image, probe.x, probe.y), l == 0 ? palette::drawArea : 0xFF21212Bu, 2))
            << "letter " << l;
    }
}

TEST(MelodyShapeBarTest, NotEditableDisablesTheHeaderAndEveryTile)
{
    Fixture f;
    MelodyShapeState s;
    s.formPreset = FormPreset::ABAC;
    s.letterShape[1] = LetterShape{};
    s.letterLocked[2] = true;
    s.editable = false;
    f.bar.setState(s);
    // A non-editable state disables the whole header.
    for (juce::Component* c : std::initializer_list<juce::Component*>{&f.bar.formButton, &f.bar.prevButton,
                                                                       &f.bar.nextButton, &f.bar.formEditor,
                                                                       &f.bar.styleButton})
        EXPECT_FALSE(c->isEnabled());
    for (auto& tile : f.bar.tiles) {
        EXPECT_FALSE(tile->editable);
        EXPECT_FALSE(tile->presetButton.isEnabled());
        EXPECT_FALSE(tile->lockButton.isEnabled());
    }
    // Disabled tiles still show the state: B's shape and C's lock.
    EXPECT_TRUE(f.bar.tiles[1]->shape.has_value());
    EXPECT_TRUE(f.bar.tiles[2]->locked);

    s.editable = true;
    f.bar.setState(s);
    EXPECT_TRUE(f.bar.formEditor.isEnabled());
    EXPECT_TRUE(f.bar.tiles[2]->lockButton.isEnabled()); // a locked letter can be unlocked
    // A locked letter's preset button stays disabled even when the state is editable.
    EXPECT_FALSE(f.bar.tiles[2]->presetButton.isEnabled());
}

TEST(MelodyShapeBarTest, FormMenuOffersThePresetsAndReportsTheChoice)
{
    Fixture f;
    std::vector<juce::String> texts;
    const auto items = menuItems(f.bar.buildFormMenu(), &texts);
    // Eleven presets, with ids 1..11, which are the preset numbers plus one. Each text is the name
    // followed by the form in parentheses.
    ASSERT_EQ(items.size(), 11u);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(items[static_cast<std::size_t>(i)].first, i + 1);
    EXPECT_EQ(texts[0], "AAAB  (AAAB)");
    EXPECT_EQ(texts[4], "Call / response  (AA'AA')");
    EXPECT_EQ(texts[10], "AB  (AB)");
    EXPECT_EQ(tickedId(f.bar.buildFormMenu()), 2); // AABA

    f.bar.handleFormMenuResult(0);
    // Id 0 is a dismissed menu and 12 is past the list. Neither reports anything.
    f.bar.handleFormMenuResult(12);
    EXPECT_TRUE(f.presets.empty());
    // Id 4 reports preset 3.
    f.bar.handleFormMenuResult(4);
    EXPECT_EQ(f.presets, std::vector<int>{3});
    EXPECT_EQ(f.bar.state.formPreset, FormPreset::AABA); // shown when the owner answers
    EXPECT_EQ(f.bar.formButton.getButtonText(), "AABA");
}

TEST(MelodyShapeBarTest, PlayStyleMenuShowsTheNewStyleBeforeTheOwnerAnswers)
{
    Fixture f;
    std::vector<juce::String> texts;
    const auto items = menuItems(f.bar.buildPlayStyleMenu(), &texts);
    EXPECT_EQ(texts, (std::vector<juce::String>{"Natural", "Legato", "Staccato", "Accented", "Slide"}));
    EXPECT_EQ(items.front(), (std::pair<int, bool>{1, true}));

    // Unlike a form choice, a style choice is shown at once: the button text, state.playStyle and
    // the menu tick all change before any setState. Id 2 is style 1, Legato.
    f.bar.handlePlayStyleMenuResult(2);
    EXPECT_EQ(f.styles, std::vector<int>{1});
    EXPECT_EQ(f.bar.styleButton.getButtonText(), "Style: Legato");
    EXPECT_EQ(f.bar.state.playStyle, 1);
    EXPECT_EQ(tickedId(f.bar.buildPlayStyleMenu()), 2);

    f.bar.handlePlayStyleMenuResult(0);
    // Ids 0 and 6 fall outside the five styles and are ignored.
    f.bar.handlePlayStyleMenuResult(6);
    EXPECT_EQ(f.styles.size(), 1u);

    MelodyShapeState s;
    // An out-of-range style from the owner shows as Natural, ticked at id 1.
    s.playStyle = 7;
    f.bar.setState(s);
    EXPECT_EQ(f.bar.styleButton.getButtonText(), "Style: Natural");
    EXPECT_EQ(tickedId(f.bar.buildPlayStyleMenu()), 1);
    s.playStyle = 4;
    f.bar.setState(s);
    EXPECT_EQ(f.bar.styleButton.getButtonText(), "Style: Slide");
}

TEST(MelodyShapeBarTest, RelaysTileReportsAndKeepsThemInItsState)
{
    Fixture f;
    MelodyShapeState s;
    s.formPreset = FormPreset::ABAC;
    LetterShape a;
    a.preset = ShapePreset::Wave;
    s.letterShape[0] = a;
    f.bar.setState(s);

    auto& tileB = *f.bar.tiles[1];
    // A tile's report goes out through onShapeChanged with the tile's letter and is also kept in
    // the bar's own state.
    tileB.quickPresetClicked(0);
    ASSERT_EQ(f.shapes.size(), 1u);
    EXPECT_EQ(f.shapes[0].first, 1);
    ASSERT_TRUE(f.shapes[0].second.has_value());
    EXPECT_EQ(f.shapes[0].second->preset, ShapePreset::Zigzag);
    ASSERT_TRUE(f.bar.state.letterShape[1].has_value());
    EXPECT_EQ(f.bar.state.letterShape[1]->preset, ShapePreset::Zigzag);

    // Copy A copies the bar's letter A.
    auto& tileC = *f.bar.tiles[2];
    EXPECT_TRUE(tileC.copyAButton.isEnabled());
    // Copy A on tile C copies the bar's stored letter A, the Wave shape set above.
    tileC.copyAButton.triggerClick();
    test::flushMessages();
    ASSERT_EQ(f.shapes.size(), 2u);
    EXPECT_EQ(f.shapes[1].first, 2);
    EXPECT_EQ(f.shapes[1].second->preset, ShapePreset::Wave);
    EXPECT_EQ(f.bar.state.letterShape[2]->preset, ShapePreset::Wave);

    tileC.lockButton.triggerClick();
    test::flushMessages();
    EXPECT_EQ(f.locks, (std::vector<std::pair<int, bool>>{{2, true}}));
    EXPECT_TRUE(f.bar.state.letterLocked[2]);
    // The bar keeps the lock in its own state, but the tile's locked flag follows only the next
    // setState.
    EXPECT_FALSE(tileC.locked); // until the owner pushes it back
}

TEST(MelodyShapeBarTest, CompactLayoutHidesCopyAAndPlacesTheRowAtTheRight)
{
    Fixture f;
    f.bar.setCompact(true);
    f.bar.setSize(900, 160);
    for (auto& tile : f.bar.tiles) {
        EXPECT_TRUE(tile->compact);
        EXPECT_FALSE(tile->copyAButton.isVisible());
    }
    // styleW 112, base 788: right-aligned; the form button widens from 84 px
    // to its longest label, "Call / response", into the room left of "<".
    const juce::TextButton longest("Call / response");
    const int grow = std::max(0, roleButtonWidth(longest) - 84);
    EXPECT_EQ(f.bar.prevButton.getBounds(), juce::Rectangle<int>(590 - grow, 4, 20, 20));
    EXPECT_EQ(f.bar.formButton.getBounds(), juce::Rectangle<int>(612 - grow, 4, 84 + grow, 20));
    EXPECT_EQ(f.bar.nextButton.getBounds(), juce::Rectangle<int>(698, 4, 20, 20));
    EXPECT_EQ(f.bar.formEditor.getBounds(), juce::Rectangle<int>(722, 4, 56, 20));
    EXPECT_EQ(f.bar.styleButton.getBounds(), juce::Rectangle<int>(782, 4, 112, 20));
    EXPECT_EQ(f.bar.titleArea, juce::Rectangle<int>(10, 0, 46, 28));
    EXPECT_TRUE(f.bar.helpArea.isEmpty());
    // The tiles are 296 apart (598 - 6 = 2 x 296) and 293 wide, leaving a 3 px gap. They start
    // under the 28-high header row.
    EXPECT_EQ(f.bar.tiles[0]->getBounds(), juce::Rectangle<int>(6, 28, 293, 126));
    EXPECT_EQ(f.bar.tiles[2]->getBounds(), juce::Rectangle<int>(598, 28, 293, 126));

    // Narrow: the fixed positions, tiles at least 60 wide and 40 high.
    f.bar.setSize(150, 50);
    EXPECT_EQ(f.bar.prevButton.getBounds(), juce::Rectangle<int>(56, 4, 20, 20));
    EXPECT_EQ(f.bar.styleButton.getBounds(), juce::Rectangle<int>(248, 4, 60, 20));
    EXPECT_EQ(f.bar.tiles[1]->getBounds(), juce::Rectangle<int>(66, 28, 57, 40));

    // Compact tiles offer "Copy A" in their menu instead.
    MelodyShapeState s;
    s.letterShape[0] = LetterShape{};
    f.bar.setState(s);
    // The menu is built from what the tile's menuShapeOfA returns after the state above, with
    // letter A's shape set. It includes the Copy A item, unticked.
    const auto ids = menuItems(f.bar.tiles[1]->buildPresetMenu(f.bar.tiles[1]->menuShapeOfA()));
    EXPECT_NE(std::find(ids.begin(), ids.end(), std::pair<int, bool>{shapeMenuCopyA, false}), ids.end());

    // Leaving compact mode restores the wide rule for Copy A: never on A, and on other tiles only
    // when used.
    f.bar.setCompact(false);
    EXPECT_FALSE(f.bar.tiles[0]->copyAButton.isVisible());
    EXPECT_TRUE(f.bar.tiles[1]->copyAButton.isVisible());
    EXPECT_EQ(f.bar.tiles[2]->copyAButton.isVisible(), f.bar.tiles[2]->used) << "hidden under the cover only";
}

TEST(MelodyShapeBarTest, WideLayout)
{
    struct Case {
        int width, cell;
    };
    // The header sits at fixed positions at any width, and only the help area stretches (width -
    // 526). The cell is (width - 16) / 3 held between 230 and 360: 1000 gives 328, 600 is raised
    // to 230, and 2000 is capped at 360. Each tile is cell - 4 wide.
    for (const auto& c : {Case{1000, 328}, Case{600, 230}, Case{2000, 360}}) {
        SCOPED_TRACE(c.width);
        MelodyShapeBar bar;
        bar.setSize(c.width, 170);
        EXPECT_EQ(bar.titleArea, juce::Rectangle<int>(8, 0, 92, 28));
        EXPECT_EQ(bar.prevButton.getBounds(), juce::Rectangle<int>(100, 2, 24, 24));
        EXPECT_EQ(bar.formButton.getBounds(), juce::Rectangle<int>(126, 2, 130, 24));
        EXPECT_EQ(bar.nextButton.getBounds(), juce::Rectangle<int>(258, 2, 24, 24));
        EXPECT_EQ(bar.formEditor.getBounds(), juce::Rectangle<int>(286, 2, 100, 24));
        EXPECT_EQ(bar.styleButton.getBounds(), juce::Rectangle<int>(390, 2, 120, 24));
        EXPECT_EQ(bar.helpArea, juce::Rectangle<int>(518, 0, c.width - 526, 28));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(bar.tiles[static_cast<std::size_t>(k)]->getBounds(),
                      juce::Rectangle<int>(8 + k * c.cell, 28, c.cell - 4, 136));
    }
    MelodyShapeBar bar;
    bar.setSize(300, 170);
    // At width 300, width - 526 would be negative, so the help area is clamped to zero width.
    EXPECT_EQ(bar.helpArea.getWidth(), 0);
}

TEST_F(MelodyShapeBarPaintTest, PaintsTheWideAndTheCompactFrame)
{
    MelodyShapeBar bar;
    bar.setSize(1000, 170);
    auto image = test::snapshot(bar);
    EXPECT_EQ(test::argbAt(image, 1, 100), palette::melody);     // left strip
    EXPECT_EQ(test::argbAt(image, 500, 168), palette::midLine);  // bottom line
    // Above the bottom line, the panel colour fills the frame.
    EXPECT_EQ(test::argbAt(image, 600, 166), palette::panel);
    EXPECT_GT(pixelsNear(image, {8, 0, 92, 28}, palette::text, 40), 0);     // "Melody form"
    EXPECT_GT(pixelsNear(image, {518, 0, 400, 28}, palette::dimText, 40), 0); // the help text
    bar.setSize(637, 170); // help area below 120 px: no help text
    image = test::snapshot(bar);
    EXPECT_EQ(pixelsNear(image, {518, 0, 111, 28}, palette::dimText, 40), 0);

    bar.setCompact(true);
    image = test::snapshot(bar);
    // The compact frame is a plate, not the panel fill.
    EXPECT_EQ(test::argbAt(image, 500, 2), palette::plate);
    EXPECT_EQ(test::argbAt(image, 0, 0) >> 24, 0u); // rounded corner
    EXPECT_GT(pixelsNear(image, {10, 0, 46, 28}, palette::melody, 40), 0); // "FORM"
}

} // namespace
} // namespace qv::ui
