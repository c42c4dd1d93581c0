// The editor's settings file (in the test platform's temporary folder): what
// is read as settings and what is left alone, when it is written, and that a
// link to it stays a link; the interface scale and its menu, the export folder
// and the export bar count.

#include "tests/ui/shell/EditorFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qv::test {
namespace {

class EditorSettingsTest : public EditorTest {
protected:
    // A new editor on the same processor, reading the settings file anew.
    void reopen()
    {
        // Destroying the old editor before making the new one ensures the new one reads the file
        // as the old one left it, with no earlier window still open on the same processor.
        editor.reset();
        // createEditor returns the base editor type, so the dynamic_cast is needed to reach the
        // concrete editor's members that every test uses.
        editor.reset(dynamic_cast<QuorvandelEditor*>(processor->createEditor()));
    }

    // Opens the settings file afresh and reads the raw stored value; -1 marks a missing key, which
    // no scale step can equal.
    static int storedScale() { return QuorvandelEditor::openSettingsFile()->getIntValue("uiScale", -1); }

    juce::File settings() { return platform.settingsFile(); }
};

TEST_F(EditorSettingsTest, TheStoredScaleSnapsToAStepAndIsWrittenBack)
{
    // A fresh folder: the first window opens at 100 % and makes no file.
    EXPECT_EQ(editor->uiScalePercent, 100);
    EXPECT_FALSE(settings().exists());

    struct Case {
        int stored, step;
    };
    // Each stored value snaps to the nearest step: 112 is 12 from 100 and 13 from 125, so it goes
    // down; 113 goes up to 125; 90 is nearer 100 than 75; 176 lands on 175. Values above 200 clamp
    // to 200, and 0 or the most negative int plus one clamp to 75.
    const Case cases[] = {{112, 100}, {113, 125}, {300, 200}, {90, 100}, {0, 75}, {-2147483647, 75}, {176, 175}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The raw value is written before reopening; storedScale afterwards shows that an off-step
        // value is written back as its step.
        QuorvandelEditor::openSettingsFile()->setValue("uiScale", c.stored);
        reopen();
        EXPECT_EQ(editor->uiScalePercent, c.step);
        EXPECT_EQ(editor->uiScaleButton.getButtonText(), juce::String(c.step) + "%");
        // The scale is a component transform of step / 100, so 125 gives 1.25 while the component
        // bounds stay unscaled.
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
    // The host's factor multiplies the interface scale: 1.0 × 1.25 gives 1.25 and 2.0 × 1.25 gives
    // 2.5.
    editor->setScaleFactor(1.0f);
    EXPECT_EQ(editor->getTransform(), juce::AffineTransform::scale(1.25f));
    editor->setScaleFactor(2.0f);
    EXPECT_EQ(editor->getTransform(), juce::AffineTransform::scale(2.5f));
    // With the host still at 2.0, choosing 150 gives 2.0 × 1.5 = 3.0, and storedScale later
    // confirms that 150 was saved.
    editor->setUiScale(150);
    EXPECT_EQ(editor->getTransform(), juce::AffineTransform::scale(3.0f));
    editor->setScaleFactor(0.0f); // not a scale: taken as 1
    EXPECT_EQ(editor->getTransform(), juce::AffineTransform::scale(1.5f));
    EXPECT_EQ(storedScale(), 150);
}

TEST_F(EditorSettingsTest, OpeningAWindowWritesNothingWhenTheStoredScaleIsAStep)
{
    // The values are set through openSettingsFile, then the text and a fixed past modification
    // time are recorded, so any write made by the editor would show in either one.
    ASSERT_TRUE(QuorvandelEditor::openSettingsFile()->setValue("uiScale", 125));
    ASSERT_TRUE(QuorvandelEditor::openSettingsFile()->setValue("exportFolder", "/nowhere"));
    const juce::String text = settings().loadFileAsString();
    const juce::Time longAgo(2020, 0, 1, 0, 0);
    ASSERT_TRUE(settings().setLastModificationTime(longAgo));
    reopen();
    EXPECT_EQ(editor->uiScalePercent, 125);
    editor.reset();
    // Opening and closing an editor whose stored scale is already a step must leave both the
    // timestamp and the bytes unchanged.
    EXPECT_EQ(settings().getLastModificationTime(), longAgo);
    EXPECT_EQ(settings().loadFileAsString(), text);

    // A file without the key: the window opens at 100 % and adds nothing.
    ASSERT_TRUE(settings().replaceWithText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"exportFolder\" val=\"/x\"/>\n</PROPERTIES>\n"));
    ASSERT_TRUE(settings().setLastModificationTime(longAgo));
    reopen();
    // A missing key falls back to 100, and that default is not written into the file.
    EXPECT_EQ(editor->uiScalePercent, 100);
    EXPECT_EQ(settings().getLastModificationTime(), longAgo);
}

// What stands at the settings file's place, as a test sees it: the kind of
// entry and, for a file, its bytes.
std::string settingsPlace(const juce::File& file)
{
    // lstat is used rather than stat so that a symbolic link is reported as a link instead of
    // being followed.
    struct stat info {};
    if (::lstat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return "nothing";
    if (S_ISFIFO(info.st_mode))
        return "FIFO";
    if (S_ISDIR(info.st_mode))
        return "folder";
    if (S_ISLNK(info.st_mode))
        return "link to " + file.getLinkedTarget().getFullPathName().toStdString();
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    const std::string data(static_cast<const char*>(bytes.getData()), bytes.getSize());
    // A regular file is summed up by its size and a hash of its bytes, so comparing the strings
    // before and after shows whether it was rewritten.
    return "file of " + std::to_string(data.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(data));
}

TEST_F(EditorSettingsTest, OnlyASmallRegularFileInProperFormIsReadAndWrittenOver)
{
    // Builds a well-formed properties document holding the scale, padded with spaces before the
    // closing tag until it is exactly padTo bytes long; padTo = limit therefore gives a file of
    // exactly kMaxBytes bytes.
    const auto settingsText = [](int scale, size_t padTo = 0) {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"uiScale\" val=\""
                           + std::to_string(scale) + "\"/>\n";
        const std::string end = "</PROPERTIES>\n";
        if (padTo > text.size() + end.size())
            text.append(padTo - text.size() - end.size(), ' ');
        return text + end;
    };
    const juce::File elsewhere = platform.folder.getChildFile("dotfiles").getChildFile("Quorvandel.settings");
    // The cases straddle this limit by one byte: at the limit the file is read, one byte over it
    // is ignored.
    constexpr size_t limit = shell::SettingsFile::kMaxBytes;

    struct Case {
        const char* name;
        std::function<void(const juce::File&)> make;
        int opensAt;
        bool written; // a choice in the menu is stored
    };
    // Returns a case builder that writes exactly these bytes at the settings path.
    const auto text = [](std::string bytes) {
        return [bytes](const juce::File& f) { ASSERT_TRUE(f.replaceWithData(bytes.data(), bytes.size())); };
    };
    // opensAt is the scale the editor shows; written says whether a menu choice reaches the file.
    // Only the regular file at the limit and the link to a proper file are read and written.
    const Case cases[] = {
        {"a FIFO", [](const juce::File& f) { ASSERT_EQ(::mkfifo(f.getFullPathName().toRawUTF8(), 0600), 0); }, 100,
         false},
        {"a folder", [](const juce::File& f) { ASSERT_TRUE(f.getChildFile("inside").create().wasOk()); }, 100,
         false},
        {"a 10 MB file", text(settingsText(150, 10'000'000)), 100, false},
        {"a file a byte over the limit", text(settingsText(150, limit + 1)), 100, false},
        {"a file at the limit", text(settingsText(150, limit)), 150, true},
        {"not XML", text("not a settings file {\"uiScale\": 150}"), 100, false},
        {"an empty file", [](const juce::File& f) { ASSERT_TRUE(f.create().wasOk()); }, 100, false},
        {"another XML document", text("<SETTINGS><VALUE name=\"uiScale\" val=\"150\"/></SETTINGS>"), 100, false},
        {"entities that expand",
         text("<!DOCTYPE PROPERTIES [<!ENTITY a \"&a;&a;\">]><PROPERTIES><VALUE name=\"uiScale\" val=\"&a;\"/>"
              "</PROPERTIES>"),
         100, false},
        {"a link to a settings file",
         [&](const juce::File& f) {
             // The real file lives in a separate dotfiles folder, and the settings path becomes a
             // symbolic link to it.
             ASSERT_TRUE(elsewhere.getParentDirectory().createDirectory().wasOk());
             text(settingsText(125))(elsewhere);
             ASSERT_TRUE(elsewhere.createSymbolicLink(f, true));
         },
         125, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts clean: the editor is closed, both folders are removed, and the settings
        // folder is recreated empty before the case builds its entry.
        editor.reset();
        ASSERT_TRUE(platform.folder.getChildFile("settings").deleteRecursively());
        ASSERT_TRUE(platform.folder.getChildFile("dotfiles").deleteRecursively());
        ASSERT_TRUE(settings().getParentDirectory().createDirectory().wasOk());
        c.make(settings());
        const std::string before = settingsPlace(settings());

        reopen();
        EXPECT_EQ(editor->uiScalePercent, c.opensAt);
        // No case stores an export folder, so it reads as empty every time.
        EXPECT_EQ(editor->exportFolder(), "");
        editor.reset();
        EXPECT_EQ(settingsPlace(settings()), before) << "open and close leave it alone";

        reopen();
        // The chosen scale is applied to the window even when the file cannot be written.
        editor->handleScaleMenuResult(175);
        EXPECT_EQ(editor->uiScalePercent, 175);
        if (!c.written) {
            EXPECT_EQ(settingsPlace(settings()), before) << "never written over";
            continue;
        }
        EXPECT_EQ(storedScale(), 175);
        // Through a link, the write must reach the target and keep the link itself, leaving only
        // the settings file beside the target.
        if (settings().isSymbolicLink()) {
            EXPECT_EQ(settings().getLinkedTarget(), elsewhere) << "still a link to the same file";
            EXPECT_EQ(shell::SettingsFile(elsewhere).getIntValue("uiScale", -1), 175);
            EXPECT_EQ(fileNamesIn(elsewhere.getParentDirectory()), juce::StringArray({"Quorvandel.settings"}));
        }
        // No temporary or backup file may be left beside the settings file.
        EXPECT_EQ(fileNamesIn(settings().getParentDirectory()), juce::StringArray({"Quorvandel.settings"}));
    }
}

TEST_F(EditorSettingsTest, TheSizeMenuListsTheStepsAndTicksTheCurrentOne)
{
    editor->setUiScale(125);
    const juce::PopupMenu menu = editor->buildScaleMenu();
    std::vector<int> ids;
    // Each item's ID is its percentage, and only the current step, 125, is ticked.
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
    ASSERT_TRUE(QuorvandelEditor::openSettingsFile()->setValue("uiScale", 100));
    ASSERT_TRUE(settings().setLastModificationTime(longAgo));
    // A result of 0 means the menu was dismissed; the file keeps its old time and the scale stays
    // at 100.
    editor->handleScaleMenuResult(0);
    EXPECT_EQ(lastWrite(), longAgo);
    EXPECT_EQ(editor->uiScalePercent, 100);

    // The ticked size again: written again and laid out anew.
    editor->statusLabel.setBounds(0, 0, 1, 1);
    editor->handleScaleMenuResult(100);
    // Choosing the size that is already ticked still writes the file.
    EXPECT_GT(lastWrite(), longAgo);
    EXPECT_EQ(storedScale(), 100);
    EXPECT_EQ(editor->statusLabel.getBounds(), status);
    EXPECT_EQ(editor->getWidth(), 1280);

    editor->handleScaleMenuResult(175);
    EXPECT_EQ(storedScale(), 175);
    EXPECT_EQ(editor->uiScaleButton.getButtonText(), "175%");
    EXPECT_EQ(editor->getTransform(), juce::AffineTransform::scale(1.75f));
    // Even at 1.75 the bounds stay 1280 by 860, because the scale lives in the transform.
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
    // Ownership of the editor passes to the helper; the counts expect that exactly one menu opened
    // and none was left open once the window was destroyed.
    const auto run = openRealMenuThenDestroy(std::unique_ptr<juce::Component>(editor.release()), button, windowLook);
    EXPECT_EQ(run.menusOpened, 1);
    EXPECT_EQ(run.menusLeft, 0);
    // Running the pending messages delivers the dismissed menu's result after the window is gone.
    flushMessages(); // the dismissed menu's answer finds no window
}

TEST_F(EditorSettingsTest, TheExportFolderIsOnlyAFolderThatExists)
{
    EXPECT_EQ(editor->exportFolder(), "");
    const juce::File folder = platform.folder.getChildFile("exports");
    ASSERT_TRUE(folder.createDirectory());
    QuorvandelEditor::openSettingsFile()->setValue("exportFolder", folder.getFullPathName());
    EXPECT_EQ(editor->exportFolder(), folder.getFullPathName());

    // A folder that does not exist, an existing file and a relative path are each rejected as
    // empty, while the stored value is kept.
    for (const juce::String& path : {platform.folder.getChildFile("gone").getFullPathName(),
                                     settings().getFullPathName(), juce::String("relative/exports")}) {
        SCOPED_TRACE(path);
        QuorvandelEditor::openSettingsFile()->setValue("exportFolder", path);
        EXPECT_EQ(editor->exportFolder(), "");
        EXPECT_EQ(QuorvandelEditor::openSettingsFile()->getValue("exportFolder"), path) << "not removed";
    }
}

// The expected bar count is the longest clip that holds notes, divided by beats per bar and
// rounded to the nearest whole bar, at least 1; with no such clip it is 4. For example, 6 beats in
// 4/4 is 1.5 and gives 2, 5 beats is 1.25 and gives 1, and 2 beats is 0.5 and is raised to 1.
TEST(ExportLoopBars, TheLongestClipWithNotesInWholeBars)
{
    using Clips = std::array<OptionalClip, kNumLayers>;
    // A 6-beat clip with one note, reused in several cases.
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
