// The editor's settings file (in the test platform's temporary folder), the
// interface scale and its menu, the export folder and the export bar count.

#include "tests/ui/shell/EditorFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace qv::test {
namespace {

class EditorSettingsTest : public EditorTest {
protected:
    // A new editor on the same processor, reading the settings file anew.
    void reopen()
    {
        editor.reset();
        editor.reset(dynamic_cast<QuorvandelEditor*>(processor->createEditor()));
    }

    static int storedScale() { return QuorvandelEditor::openSettingsFile()->getIntValue("uiScale", -1); }

    juce::File settings() { return platform.settingsFile(); }
};

TEST_F(EditorSettingsTest, TheStoredScaleSnapsToAStepAndIsWrittenBack)
{
    // A fresh folder: the file is made by the first window, at 100 %.
    EXPECT_EQ(storedScale(), 100);
    EXPECT_EQ(editor->uiScalePercent, 100);

    struct Case {
        int stored, step;
    };
    const Case cases[] = {{112, 100}, {113, 125}, {300, 200}, {90, 100}, {0, 75}, {-2147483647, 75}, {176, 175}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        QuorvandelEditor::openSettingsFile()->setValue("uiScale", c.stored);
        reopen();
        EXPECT_EQ(editor->uiScalePercent, c.step);
        EXPECT_EQ(editor->uiScaleButton.getButtonText(), juce::String(c.step) + "%");
        EXPECT_EQ(editor->getTransform(), juce::AffineTransform::scale(c.step / 100.0f));
        EXPECT_EQ(storedScale(), c.step);
        // The window keeps its size and limits in unscaled pixels.
        EXPECT_EQ(editor->getWidth(), 1280);
        EXPECT_EQ(editor->getHeight(), 860);
        EXPECT_EQ(editor->getConstrainer()->getMinimumWidth(), 1120);
        EXPECT_EQ(editor->getConstrainer()->getMaximumHeight(), 1400);
    }
}

TEST_F(EditorSettingsTest, TheHostsScaleCarriesTheInterfaceScale)
{
    // A VST3 host hands over its display's scale right after the editor is
    // made; the stored interface scale must survive it.
    QuorvandelEditor::openSettingsFile()->setValue("uiScale", 125);
    reopen();
    editor->setScaleFactor(1.0f);
    EXPECT_EQ(editor->getTransform(), juce::AffineTransform::scale(1.25f));
    editor->setScaleFactor(2.0f);
    EXPECT_EQ(editor->getTransform(), juce::AffineTransform::scale(2.5f));
    editor->setUiScale(150);
    EXPECT_EQ(editor->getTransform(), juce::AffineTransform::scale(3.0f));
    editor->setScaleFactor(0.0f); // not a scale: taken as 1
    EXPECT_EQ(editor->getTransform(), juce::AffineTransform::scale(1.5f));
    EXPECT_EQ(storedScale(), 150);
}

TEST_F(EditorSettingsTest, AFileThatIsNotSettingsIsLeftAsItWas)
{
    const juce::String garbage = "not a settings file {\"uiScale\": 150}";
    ASSERT_TRUE(settings().replaceWithText(garbage));
    reopen();
    EXPECT_EQ(editor->uiScalePercent, 100);
    EXPECT_EQ(editor->uiScaleButton.getButtonText(), "100%");
    editor->handleScaleMenuResult(150);
    EXPECT_EQ(editor->uiScalePercent, 150);
    EXPECT_EQ(settings().loadFileAsString(), garbage);

    // The folder asked for is not looked up in such a file.
    EXPECT_EQ(editor->exportFolder(), "");
}

TEST_F(EditorSettingsTest, TheSizeMenuListsTheStepsAndTicksTheCurrentOne)
{
    editor->setUiScale(125);
    const juce::PopupMenu menu = editor->buildScaleMenu();
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto& item = it.getItem();
        ids.push_back(item.itemID);
        EXPECT_EQ(item.text, juce::String(item.itemID) + "%");
        EXPECT_TRUE(item.isEnabled);
        EXPECT_EQ(item.isTicked, item.itemID == 125) << item.itemID;
    }
    EXPECT_EQ(ids, (std::vector<int>{75, 100, 125, 150, 175, 200}));
}

TEST_F(EditorSettingsTest, AChoiceIsStoredAndLaysTheWindowOutAgain)
{
    const juce::Time longAgo(2020, 0, 1, 0, 0);
    const auto lastWrite = [this] { return settings().getLastModificationTime(); };
    const juce::Rectangle<int> status = editor->statusLabel.getBounds();

    // Dismissed: nothing written, nothing changed.
    ASSERT_TRUE(settings().setLastModificationTime(longAgo));
    editor->handleScaleMenuResult(0);
    EXPECT_EQ(lastWrite(), longAgo);
    EXPECT_EQ(editor->uiScalePercent, 100);

    // The ticked size again: written again and laid out anew.
    editor->statusLabel.setBounds(0, 0, 1, 1);
    editor->handleScaleMenuResult(100);
    EXPECT_GT(lastWrite(), longAgo);
    EXPECT_EQ(storedScale(), 100);
    EXPECT_EQ(editor->statusLabel.getBounds(), status);
    EXPECT_EQ(editor->getWidth(), 1280);

    editor->handleScaleMenuResult(175);
    EXPECT_EQ(storedScale(), 175);
    EXPECT_EQ(editor->uiScaleButton.getButtonText(), "175%");
    EXPECT_EQ(editor->getTransform(), juce::AffineTransform::scale(1.75f));
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 1280, 860));

    // Another window takes the size when it is opened.
    std::unique_ptr<QuorvandelEditor> second(dynamic_cast<QuorvandelEditor*>(processor->createEditor()));
    EXPECT_EQ(second->uiScalePercent, 175);
    editor->handleScaleMenuResult(75);
    EXPECT_EQ(second->uiScalePercent, 175);
}

TEST_F(EditorSettingsTest, TheMenuOnTheButtonOutlivesNoWindow)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display";
    ui::QuorvandelLookAndFeel windowLook;
    auto& button = editor->uiScaleButton;
    const auto run = openRealMenuThenDestroy(std::unique_ptr<juce::Component>(editor.release()), button, windowLook);
    EXPECT_EQ(run.menusOpened, 1);
    EXPECT_EQ(run.menusLeft, 0);
    flushMessages(); // the dismissed menu's answer finds no window
}

TEST_F(EditorSettingsTest, TheExportFolderIsOnlyAFolderThatExists)
{
    EXPECT_EQ(editor->exportFolder(), "");
    const juce::File folder = platform.folder.getChildFile("exports");
    ASSERT_TRUE(folder.createDirectory());
    QuorvandelEditor::openSettingsFile()->setValue("exportFolder", folder.getFullPathName());
    EXPECT_EQ(editor->exportFolder(), folder.getFullPathName());

    for (const juce::String& path : {platform.folder.getChildFile("gone").getFullPathName(),
                                     settings().getFullPathName(), juce::String("relative/exports")}) {
        SCOPED_TRACE(path);
        QuorvandelEditor::openSettingsFile()->setValue("exportFolder", path);
        EXPECT_EQ(editor->exportFolder(), "");
        EXPECT_EQ(QuorvandelEditor::openSettingsFile()->getValue("exportFolder"), path) << "not removed";
    }
}

TEST(ExportLoopBars, TheLongestClipWithNotesInWholeBars)
{
    using Clips = std::array<OptionalClip, kNumLayers>;
    const Clip notes6 = clipOf({note(0.0, 1.0, 60)}, 6.0);
    struct Case {
        const char* what;
        Clips clips;
        double beatsPerBar;
        int bars;
    };
    const Case cases[] = {
        {"no clip", {}, 4.0, 4},
        {"clips without notes", {clipOf({}, 10.0), clipOf({}, 6.0), std::nullopt, std::nullopt}, 4.0, 4},
        {"6 beats in 4/4", {std::nullopt, notes6, std::nullopt, std::nullopt}, 4.0, 2},
        {"6 beats in 3/4", {std::nullopt, notes6, std::nullopt, std::nullopt}, 3.0, 2},
        {"a longer clip without notes is ignored", {clipOf({}, 10.0), notes6, std::nullopt, std::nullopt}, 4.0, 2},
        {"1.25 bars", {clipOf({note(0.0, 1.0, 60)}, 5.0), std::nullopt, std::nullopt, std::nullopt}, 4.0, 1},
        {"half a bar: at least 1",
         {clipOf({note(0.0, 1.0, 60)}, 2.0), std::nullopt, std::nullopt, std::nullopt}, 4.0, 1},
        {"the longest of several",
         {notes6, clipOf({note(0.0, 1.0, 60)}, 16.0), std::nullopt, clipOf({note(0.0, 1.0, 60)}, 8.0)}, 4.0, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuorvandelEditor::exportLoopBars(c.clips, c.beatsPerBar), c.bars) << c.what;
}

} // namespace
} // namespace qv::test
