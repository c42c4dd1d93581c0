// The import mode menu (with a chooser of the test's own, and the real popup
// menu on a display) and the file read before the analysis: files that cannot
// be read, are too large or are no MIDI file, and files written by mido.

#include "ui/import/ImportGlue.h"

#include "tests/persistence/midi/MidiTestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace qv::ui::import_glue {
namespace {

// Records the menu and keeps its callback for the test to answer.
struct FakeChooser {
    // Set only once a chooser call has run; the test then reads the very menu that would have been
    // shown.
    std::optional<juce::PopupMenu> menu;
    std::function<void(int)> done;
    // The chooser captures this fake by pointer, so the fake must outlive each chooseMode call
    // given it. A later call replaces the stored menu and callback.
    MenuChooser chooser()
    {
        return [this](juce::PopupMenu m, std::function<void(int)> d) {
            menu = std::move(m);
            done = std::move(d);
        };
    }
};

TEST(ImportModeMenu, TwoItemsAndTheChosenMode)
{
    FakeChooser fake;
    std::vector<Mode> chosen;
    // Passes a null look-and-feel and the fake chooser. chooseMode hands over the menu and holds
    // back the mode callback until done is called.
    chooseMode([&chosen](Mode m) { chosen.push_back(m); }, nullptr, fake.chooser());
    ASSERT_TRUE(fake.menu && fake.done);
    EXPECT_TRUE(chosen.empty()); // nothing until the menu closes

    std::vector<std::pair<int, juce::String>> items;
    for (juce::PopupMenu::MenuItemIterator it(*fake.menu); it.next();) {
        const auto& item = it.getItem();
        EXPECT_TRUE(item.isEnabled);
        EXPECT_FALSE(item.isTicked);
        items.emplace_back(item.itemID, item.text);
    }
    // The item ids are the values the callback receives: 1 and 2.
    EXPECT_EQ(items, (std::vector<std::pair<int, juce::String>>{
                         {1, "Import as starting point (hand notes: Compose may change them)"},
                         {2, "Import as locked anchors (nothing may move them)"}}));

    // Answering 2 reports LockedAnchors. Answering 0, as a dismissed menu does, reports nothing,
    // so these two answers add one mode.
    fake.done(2);
    fake.done(0); // dismissed
    // A fresh call gets its own callback, and answering 1 appends StartingPoint.
    chooseMode([&chosen](Mode m) { chosen.push_back(m); }, nullptr, fake.chooser());
    fake.done(1);
    EXPECT_EQ(chosen, (std::vector<Mode>{Mode::LockedAnchors, Mode::StartingPoint}));
}

class RealModeMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The real popup needs a window system, so without one each test of this fixture is
        // skipped rather than failed.
        if (!test::hasDisplay())
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
    }

    // Opens the real menu and returns its window once it shows.
    juce::Component* open(juce::LookAndFeel* lookAndFeel)
    {
        // With no chooser the real popup menu opens, and it opens asynchronously. open waits up to
        // 2000 for it to turn modal and returns it only when it is the single modal component.
        chooseMode([this](Mode m) { chosen.push_back(m); }, lookAndFeel);
        auto* modal = juce::ModalComponentManager::getInstance();
        test::pumpMessages(2000, [modal] { return modal->getNumModalComponents() > 0; });
        return modal->getNumModalComponents() == 1 ? modal->getModalComponent(0) : nullptr;
    }

    void waitForClose()
    {
        test::pumpMessages(2000, [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        test::flushMessages(); // the menu's result arrives as a message
    }

    std::vector<Mode> chosen;
};

TEST_F(RealModeMenu, DrawsWithTheLookAndFeelAndDismissingCallsNothing)
{
    juce::LookAndFeel_V4 lookAndFeel;
    juce::Component* window = open(&lookAndFeel);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(&window->getLookAndFeel(), &lookAndFeel);
    juce::PopupMenu::dismissAllActiveMenus();
    waitForClose();
    EXPECT_TRUE(chosen.empty());
}

TEST_F(RealModeMenu, ChoosingAnItemCallsBackOnce)
{
    juce::Component* window = open(nullptr);
    ASSERT_NE(window, nullptr);
    // The first down key highlights the first item and the second down key the next one, so return
    // picks the locked-anchors item.
    window->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    window->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    window->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    waitForClose();
    EXPECT_EQ(chosen, std::vector<Mode>{Mode::LockedAnchors});
}

} // namespace
} // namespace qv::ui::import_glue

namespace qv::io {
namespace {

// loadMidiImport and midiImportSummary take the mode as an int, so the tests pass the
// starting-point mode's value.
constexpr int kStartingPoint = static_cast<int>(ui::import_glue::Mode::StartingPoint);

juce::File fileAt(const std::filesystem::path& p)
{
    // Converts through UTF-8 so that paths with non-ASCII names reach juce::File unchanged.
    return juce::File(juce::String::fromUTF8(p.string().c_str()));
}

// Loads with a message that shows whether it was touched.
struct Load {
    bool ok = false;
    juce::String message;
    MidiImportResult result;
};

Load load(const juce::File& file)
{
    Load l;
    // These are sentinels. A load that fails before the analysis leaves loopBars at 99, and a load
    // that writes no message leaves the text as it is.
    l.message = "untouched";
    l.result.loopBars = 99;
    l.ok = loadMidiImport(file, kStartingPoint, l.result, l.message);
    return l;
}

// An all-zero file of `size` bytes that takes no room on disk.
void sparseFile(const std::filesystem::path& p, std::uintmax_t size)
{
    // Creates the file empty; resize_file then extends it with zero bytes up to the size asked.
    std::ofstream(p, std::ios::binary).close();
    std::filesystem::resize_file(p, size);
}

TEST(MidiImportFile, FilesThatCannotBeImported)
{
    test::ScratchDir dir("glue");
    const std::filesystem::path folder = dir.path / "Songs";
    std::filesystem::create_directory(folder);
    // Starts like a MIDI header tag but is not one. Its name holds a non-ASCII letter that the
    // error message must keep.
    test::writeBytes(dir.path / "M\xC3\xA9lodie.mid", {'M', 'T', 'h', 'x', ' ', 'n', 'o', 't', 'e', 's'});
    // 17 MiB is over the import limit.
    sparseFile(dir.path / "big.mid", std::uintmax_t{17} * 1024 * 1024);
    sparseFile(dir.path / "edge.mid", std::uintmax_t(kMaxMidiImportFileBytes)); // read, then refused

    const struct {
        std::filesystem::path path;
        const char* message;
    } cases[] = {
        {dir.path / "missing.mid", "Cannot read missing.mid"},
        {folder, "Cannot read Songs"},
        {dir.path / "M\xC3\xA9lodie.mid", "M\xC3\xA9lodie.mid is not a valid MIDI file"},
        {dir.path / "big.mid", "big.mid is too large to import"},
        {dir.path / "edge.mid", "edge.mid is not a valid MIDI file"},
    };
    // Each case must fail with its own message naming only the file, and must leave loopBars at
    // 99, so none reaches the analysis. The directory fails like a missing file, and the file of
    // exactly the limit gets past the size check to the parse.
    for (const auto& c : cases) {
        const Load l = load(fileAt(c.path));
        EXPECT_FALSE(l.ok) << c.message;
        EXPECT_EQ(l.message, juce::String::fromUTF8(c.message));
        EXPECT_EQ(l.result.loopBars, 99) << c.message; // no analysis ran
    }
}

TEST(MidiImportFile, AShortReadCannotBeRead)
{
    // Kernel attribute files announce a page and hold a few bytes.
    const juce::File online("/sys/devices/system/cpu/online");
    // Runs only where the file reports a size larger than the bytes it really yields, which is the
    // case where the read comes up short.
    if (!online.existsAsFile() || online.getSize() <= juce::int64(online.loadFileAsString().getNumBytesAsUTF8()))
        GTEST_SKIP() << "no file shorter than its announced size";
    // A read that returns fewer bytes than the reported size counts as unreadable, not as a
    // truncated file to parse.
    const Load l = load(online);
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.message, "Cannot read online");
}

class MidiImportMidoFile : public test::MidoFilesTest {
protected:
    MidiImportMidoFile() : MidoFilesTest("import", "glue_mido") {}
};

TEST_F(MidiImportMidoFile, AMelodyImportsAndADrumFileSaysWhyNot)
{
    // A successful load leaves the message at its sentinel.
    const Load lead = load(fileAt(dir.path / "lead.mid"));
    ASSERT_TRUE(lead.ok);
    EXPECT_EQ(lead.message, "untouched");
    // The melody lands in the Melody layer's clip with all 16 of its notes.
    EXPECT_EQ(lead.result.clips.clips[layerIndex(LayerId::Melody)].noteCount(), 16u);
    // With the starting-point mode the summary names the layer, the bar count and hand notes, and
    // mentions the key taken from the file.
    EXPECT_EQ(midiImportSummary(lead.result, kStartingPoint),
              "Imported Melody (4 bars, hand notes), key set from the file. "
              "Press Compose to build the other layers around it");

    const Load drums = load(fileAt(dir.path / "drums.mid"));
    EXPECT_FALSE(drums.ok);
    // A file whose only track is drums fails, and the message names the track and gives the
    // reason.
    EXPECT_EQ(drums.message, "Track 1 is drums only: ignored");
}

TEST(MidiImportSummaryString, KeepsUtf8)
{
    MidiImportResult r;
    r.loopBars = 2;
    // Clip slot 0, filled from source track 0, is summarised as Bass. No key was set, so no key
    // sentence appears.
    r.sourceTrack[0] = 0;
    r.clips.clips[0] = test::clipWith({NoteEvent{}});
    // The literal is split so that the hex escape stops before the B. B is itself a hex digit and
    // would otherwise be read into the escape.
    r.warnings = {"Track \xE2\x80\x9C" "Basse\xE2\x80\x9D has no free layer: ignored"};
    // Warnings follow the summary's own sentence after a full stop, with their UTF-8 bytes intact.
    EXPECT_EQ(midiImportSummary(r, kStartingPoint),
              juce::String::fromUTF8("Imported Bass (2 bars, hand notes). Press Compose to build the other layers "
                                     "around it. Track \xE2\x80\x9C" "Basse\xE2\x80\x9D has no free layer: ignored"));
}

} // namespace
} // namespace qv::io
