// The tonic and scale menus of the control bar: their items built without a
// display, the painting of a scale entry, what a result does, and (under a
// display) the real menus opened from the editor.

#include "tests/ui/shell/EditorFixture.h"

#include "ui/shell/ScaleMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv::test {
namespace {

using ui::scalemenu::ScaleItem;

struct ScaleMenuEntry {
    int id;
    juce::String text;
    bool ticked;
    ScaleItem* item;
};

std::vector<ScaleMenuEntry> scaleMenuEntries(const juce::PopupMenu& menu)
{
    std::vector<ScaleMenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto& item = it.getItem();
        entries.push_back({item.itemID, item.text, item.isTicked, dynamic_cast<ScaleItem*>(item.customComponent.get())});
    }
    return entries;
}

// The scale item of a scale among a component's descendants, or null.
ScaleItem* scaleMenuFindItem(juce::Component& root, theory::ScaleId scale)
{
    if (auto* item = dynamic_cast<ScaleItem*>(&root); item != nullptr && item->scale == scale)
        return item;
    for (auto* child : root.getChildren())
        if (auto* found = scaleMenuFindItem(*child, scale))
            return found;
    return nullptr;
}

TEST(ScaleMenuTest, TheTonicMenuListsTwelveNamesAndTicksTheTonic)
{
    const auto entries = scaleMenuEntries(ui::scalemenu::buildTonicMenu(9)); // A
    ASSERT_EQ(entries.size(), 12u);
    const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(entries[static_cast<std::size_t>(i)].id, i + 1);
        EXPECT_EQ(entries[static_cast<std::size_t>(i)].text, names[i]);
        EXPECT_EQ(entries[static_cast<std::size_t>(i)].ticked, i == 9) << names[i];
    }
}

TEST(ScaleMenuTest, TheScaleMenuFollowsItsOrderAndTicksTheScale)
{
    const juce::PopupMenu menu = ui::scalemenu::buildScaleMenu(theory::kScaleDorian, 345);
    const auto entries = scaleMenuEntries(menu); // the items live as long as the menu
    std::vector<int> ids;
    for (const auto& entry : entries) {
        ids.push_back(entry.id);
        ASSERT_NE(entry.item, nullptr);
        EXPECT_EQ(entry.item->scale, entry.id - 1);
        EXPECT_EQ(entry.text, ui::scalemenu::scaleLabel(entry.item->scale));
        EXPECT_EQ(entry.item->ticked, entry.id == 2);
        int w = 0, h = 0;
        entry.item->getIdealSize(w, h);
        EXPECT_EQ(w, 345);
        EXPECT_EQ(h, 42);
        EXPECT_TRUE(entry.item->isTriggeredAutomatically());
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 6, 7, 9, 4, 5, 2, 3, 8, 10, 11, 12}));
    EXPECT_EQ(entries[6].text, "Dorian");
    EXPECT_TRUE(entries[6].item->ticked);
}

TEST(ScaleMenuTest, DescriptionsComeFromTheScaleTable)
{
    using ui::scalemenu::scaleDescription;
    EXPECT_EQ(scaleDescription(0), "Bright, stable and resolved; the sound of happiness and simplicity.");
    EXPECT_EQ(scaleDescription(11), "Soulful and sorrowful; the blue note (b5) adds grit and tension.");
    EXPECT_EQ(scaleDescription(12), "");
    EXPECT_EQ(ui::scalemenu::scaleLabel(12), "") << "no name outside the table";
    EXPECT_EQ(ui::scalemenu::scaleLabel(255), "");
}

class ScaleMenuPaintTest : public UiFontsTest {};

TEST_F(ScaleMenuPaintTest, TheMenuIsAsWideAsTheLongestDescriptionAndTheCell)
{
    const juce::Font font = ui::uiFont(11.0f, false);
    int widest = 0;
    for (theory::ScaleId s = 0; s < theory::kScaleCount; ++s)
        widest = std::max(widest,
                          static_cast<int>(std::ceil(ui::textWidth(font, ui::scalemenu::scaleDescription(s)))));
    ASSERT_GT(widest, 200);
    EXPECT_EQ(ui::scalemenu::scaleMenuWidth(150), widest + 28);
    EXPECT_EQ(ui::scalemenu::scaleMenuWidth(widest + 100), widest + 100);
}

TEST_F(ScaleMenuPaintTest, AnEntryPaintsItsHighlightTickLabelAndDescription)
{
    ScaleItem item(theory::kScaleLydian, true, 360);
    item.setSize(360, 42);
    item.setHighlighted(true);
    const juce::Image image = paintImage(360, 42, [&item](juce::Graphics& g) { item.paint(g); });
    EXPECT_EQ(argbAt(image, 0, 20), 0xff8a6bffu) << "the tick bar";
    EXPECT_EQ(argbAt(image, 200, 2), 0xff353544u) << "the highlight";
    EXPECT_EQ(argbAt(image, 2, 20), 0u) << "left of the highlight";

    item.ticked = false;
    item.setHighlighted(false);
    const juce::Image plain = paintImage(360, 42, [&item](juce::Graphics& g) { item.paint(g); });
    EXPECT_EQ(argbAt(plain, 0, 20), 0u);
    EXPECT_EQ(argbAt(plain, 200, 2), 0u);
    // The label's ink in its 18 px line, the description's below it, both
    // from x 10 and inside the text area.
    const auto label = inkBounds(plain, {10, 4, 340, 18});
    const auto description = inkBounds(plain, {10, 22, 340, 16});
    ASSERT_TRUE(label && description);
    EXPECT_LT(label->getX(), 14);
    EXPECT_LT(description->getX(), 14);
    EXPECT_GT(description->getWidth(), label->getWidth()) << "the long description under the short name";
    EXPECT_EQ(strongestPixel(plain, *label), 0xffefedf5u);
    EXPECT_EQ(strongestPixel(plain, *description), 0xffa2a1b0u);

    // A narrow item cuts the description with an ellipsis instead of
    // running past its text area.
    ScaleItem narrow(theory::kScaleLydian, false, 120);
    narrow.setSize(120, 42);
    const juce::Image cut = paintImage(120, 42, [&narrow](juce::Graphics& g) { narrow.paint(g); });
    EXPECT_FALSE(inkBounds(cut, {110, 0, 10, 42}).has_value());
}

TEST(ScaleMenuTest, AResultPicksItsItemAndADismissedMenuNothing)
{
    std::vector<int> tonics;
    std::vector<int> scales;
    const auto pickTonic = [&tonics](int t) { tonics.push_back(t); };
    const auto pickScale = [&scales](theory::ScaleId s) { scales.push_back(s); };
    for (const int result : {0, -1, 13, 10, 1})
        ui::scalemenu::handleTonicResult(result, pickTonic);
    for (const int result : {0, 13, 2, 12})
        ui::scalemenu::handleScaleResult(result, pickScale);
    EXPECT_EQ(tonics, (std::vector<int>{9, 0}));
    EXPECT_EQ(scales, (std::vector<int>{1, 11}));
}

// ---------------------------------------------------------------- real menus

// The editor inside a focused window, its control bar's cells ready to open
// their menus.
// Runs the message loop until the open menu's timer (20 per second) has
// fired at least once: the framework calls timers in the order they fall
// due, and a timer of a longer period started now falls due after the
// menu's next call.
void scaleMenuWaitForItsTimer()
{
    struct Fence : juce::Timer {
        bool fired = false;
        void timerCallback() override
        {
            fired = true;
            stopTimer();
        }
    } fence;
    fence.startTimer(60);
    pumpMessages(5000, [&fence] { return fence.fired; });
}

class ScaleMenuEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        if (!hasDisplay())
            GTEST_SKIP() << "needs a display";
        Project project = projectWithNotesIn(LayerId::Bass);
        project.settings.key = 9;
        project.settings.scale = theory::kScaleDorian;
        processor->setProject(std::move(project));
        flushMessages();
        window.setWantsKeyboardFocus(true);
        window.setSize(editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible(*editor);
        shown = showWithKeyboardFocus(window);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages(500, [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        window.removeFromDesktop();
        EditorTest::TearDown();
    }

    // Clicks a cell of the control bar; the menu's window once it is up.
    juce::Component* openMenu(ui::ControlBar::PillCell& cell)
    {
        auto* modal = juce::ModalComponentManager::getInstance();
        cell.onClick(cell);
        pumpMessages(2000, [modal] { return modal->getNumModalComponents() > 0; });
        return modal->getNumModalComponents() > 0 ? modal->getModalComponent(0) : nullptr;
    }

    juce::Component window;
    bool shown = false;
};

TEST_F(ScaleMenuEditorTest, AClickOnADescriptionLinePicksThatScale)
{
    ASSERT_TRUE(shown);
    auto& cell = editor->controlBar.scaleCell;
    juce::Component* menu = openMenu(cell);
    ASSERT_NE(menu, nullptr);
    EXPECT_GE(menu->getWidth(), ui::scalemenu::scaleMenuWidth(cell.getWidth()));
    ScaleItem* minor = scaleMenuFindItem(*menu, theory::kScaleAeolian);
    ASSERT_NE(minor, nullptr);
    ScaleItem* dorian = scaleMenuFindItem(*menu, theory::kScaleDorian);
    ASSERT_NE(dorian, nullptr);
    EXPECT_TRUE(dorian->ticked);

    // The pointer onto the description line, the button down and up again.
    // The menu reads the pointer and the buttons on a timer of its own and
    // takes a release as a pick only once it has been open a quarter of a
    // second; the button is let go after at least that long, and only once
    // the menu's timer has seen it down.
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    mouse.setScreenPosition(minor->localPointToGlobal(juce::Point<float>(40.0f, 32.0f)));
    pumpMessages(2000, [minor] { return minor->isItemHighlighted(); });
    ASSERT_TRUE(minor->isItemHighlighted());
    pumpMessages(300);
    {
        const HeldModifiers down(juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
        scaleMenuWaitForItsTimer();
    }
    pumpMessages(2000, [this] { return processor->project.settings.scale == theory::kScaleAeolian; });
    EXPECT_EQ(processor->project.settings.scale, theory::kScaleAeolian);
    EXPECT_EQ(processor->project.settings.key, 9);
    EXPECT_EQ(editor->undoStack.size(), 1u);
}

TEST_F(ScaleMenuEditorTest, ADismissedMenuChangesNothingAndAClosedEditorIsLeftAlone)
{
    ASSERT_TRUE(shown);
    ASSERT_NE(openMenu(editor->controlBar.keyCell), nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    flushMessages();
    EXPECT_EQ(processor->project.settings.key, 9);
    EXPECT_TRUE(editor->undoStack.empty());

    // The editor closes while its menu is open; the menu's answer finds no one.
    ASSERT_NE(openMenu(editor->controlBar.scaleCell), nullptr);
    editor.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    flushMessages();
    EXPECT_EQ(processor->project.settings.scale, theory::kScaleDorian);
}

} // namespace
} // namespace qv::test
