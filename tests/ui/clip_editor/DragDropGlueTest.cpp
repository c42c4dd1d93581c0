/*
 * Tests DragDropGlue, which writes MIDI bytes into a fresh private subfolder of a drag folder
 * under the platform's drag root, then starts an external file drag from a component. Each test
 * uses a TestPlatform that records started drags in `platform.drags`, can refuse drags or hand out
 * failing file sinks, and a window that is a DragAndDropContainer. A recorded drag's `finished()`
 * ends it, so the glue stops treating its folder as in flight. The tests check result codes and
 * texts, name cleaning, folder names and permissions, failures that must leave nothing behind,
 * unsafe drag folders, the age-based purge and trimming to the newest eight folders.
 */
#include "tests/support/FailingFileSink.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/UiTestSupport.h"
#include "ui/clip_editor/DragDropGlue.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::io {
namespace {

using Result = DragDropGlue::Result;

const juce::String kWriteFailed = "Could not write the temporary MIDI file.";
// The payload of every drag below. It is non-empty, so it gets past the NothingToDrag check, and
// each written file is compared with it byte for byte.
const std::vector<std::uint8_t> kBytes{'M', 'T', 'h', 'd', 0, 0, 0, 6};

// A window that can start drags, holding the component the drags start from.
struct GlueDragWindow : juce::Component, juce::DragAndDropContainer {
    // The source is a child of a DragAndDropContainer, so the glue finds a container above it; a
    // component without one gets NoContainer, as the loose component further down shows.
    GlueDragWindow() { addAndMakeVisible(source); }
    juce::Component source;
};

// The names of the entries of a folder, sorted.
juce::StringArray entries(const juce::File& folder)
{
    // The listing is not recursive and does not follow links, so a symbolic link shows as its own
    // entry and its target's contents stay out of the list.
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        names.add(f.getFileName());
    // The sort is case-sensitive, so upper-case names come first: "QV_plain.mid" sorts before
    // "d2a", which the expected purge listing relies on.
    names.sort(false);
    return names;
}

void writeFile(const juce::File& file, const juce::String& text = "x")
{
    // The parent is created first, so one call can write a nested path such as
    // root/d1f2e/QV_x.mid. An ASSERT in a void helper returns only from the helper, and the
    // calling test goes on.
    ASSERT_TRUE(file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(file.replaceWithText(text));
}

// Sets a file's or folder's last write to `ageMs` milliseconds ago.
void age(const juce::File& file, juce::int64 ageMs)
{
    // Backdates the modification time. The purge judges staleness by this time, so the tests can
    // make a folder stale without waiting.
    ASSERT_TRUE(file.setLastModificationTime(juce::Time(juce::Time::currentTimeMillis() - ageMs)));
}

class DragDropGlueTest : public ::testing::Test {
protected:
    // Asks the glue each time, so the path always follows the drag root of the fixture's
    // TestPlatform.
    juce::File root() const { return DragDropGlue::tempFolder(); }

    test::TestPlatform platform;
    GlueDragWindow window;
};

TEST_F(DragDropGlueTest, DragFolderLiesInThePlatformsRootAndTextsNameTheOutcomes)
{
    EXPECT_EQ(root().getFileName(), "Vantorisk_Quorvandel_drag");
    EXPECT_EQ(root().getParentDirectory(), platform.dragTempRoot());
    // Started is the only outcome whose text is empty; every failure has a message to show.
    EXPECT_EQ(DragDropGlue::resultText(Result::Started), "");
    EXPECT_EQ(DragDropGlue::resultText(Result::NothingToDrag), "Nothing to drag yet: this clip has no notes.");
    EXPECT_EQ(DragDropGlue::resultText(Result::NoContainer), "Drag and drop is not available in this window.");
    EXPECT_EQ(DragDropGlue::resultText(Result::WriteFailed), kWriteFailed);
}

TEST_F(DragDropGlueTest, NamesAreCleanedBeforeTheFileIsWritten)
{
    struct Case {
        std::string given;
        juce::String written; // empty: the drag fails and leaves no folder
    };
    // Traces: "a/b:c?.mid  " loses the slash, colon, question mark and trailing spaces, giving
    // "abc.mid". "take..mid" collapses the double dot. "..\\..\\etc" keeps its dots, loses its
    // backslashes and gains ".mid". 300 x's are cut to 120 before ".mid" is added. The escaped
    // bytes are dropped, as the third case shows. Names that clean to nothing, whether dots and
    // spaces, a bare extension or escaped bytes alone, give "".
    const Case cases[] = {
        {"My Loop.MID", "My Loop.mid"},
        {"a/b:c?.mid  ", "abc.mid"},
        {"Gr\xC3\xB6\xC3\x9F" "e.mid", "Gre.mid"},
        {"  QV_Bass_4bars.mid", "QV_Bass_4bars.mid"},
        {"take..mid", "take.mid"},
        {"..\\..\\etc", "....etc.mid"},
        {std::string(300, 'x'), juce::String::repeatedString("x", 120) + ".mid"},
        {". . .", ""},
        {".mid", ""},
        {"\xE2\x99\xAA", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(DragDropGlue::cleanFileName(c.given), c.written);
        // A fresh glue for each case, so `folders` holds only this case's folder. It is destroyed
        // at the end of the iteration, after its drag has finished, and that removes its folder.
        DragDropGlue glue;
        // Cleared so that drags[0] is the drag of this case.
        platform.drags.clear();
        const Result result = glue.dragMidi(window.source, kBytes, c.given);
        if (c.written.isEmpty()) {
            EXPECT_EQ(result, Result::WriteFailed);
            EXPECT_TRUE(glue.folders.empty());
            EXPECT_TRUE(platform.drags.empty());
            // The root may never have been made. If earlier successful cases made it, it must be
            // empty, which holds only because each of their glues removed its folder when it was
            // destroyed.
            EXPECT_TRUE(!root().exists() || entries(root()).isEmpty());
            continue;
        }
        ASSERT_EQ(result, Result::Started);
        ASSERT_EQ(platform.drags.size(), 1u);
        const juce::File file(platform.drags[0].paths[0]);
        EXPECT_EQ(platform.drags[0].paths.size(), 1);
        EXPECT_EQ(platform.drags[0].source, &window.source);
        EXPECT_EQ(file.getFileName(), c.written);
        ASSERT_EQ(glue.folders.size(), 1u);
        EXPECT_EQ(file.getParentDirectory(), glue.folders[0]);
        EXPECT_EQ(glue.folders[0].getParentDirectory(), root());
        juce::MemoryBlock read;
        ASSERT_TRUE(file.loadFileAsData(read));
        EXPECT_EQ(std::vector<std::uint8_t>(static_cast<const std::uint8_t*>(read.getData()),
                                            static_cast<const std::uint8_t*>(read.getData()) + read.getSize()),
                  kBytes);
        // Ending the drag lets the glue remove the folder when it goes out of scope.
        platform.drags[0].finished();
    }
}

TEST_F(DragDropGlueTest, FoldersAreFreshPrivateAndNamedFromRandomHex)
{
    DragDropGlue glue;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(glue.dragMidi(window.source, kBytes, "QV_x.mid"), Result::Started);
        platform.drags.back().finished();
    }
    ASSERT_EQ(glue.folders.size(), 3u);
    EXPECT_NE(glue.folders[0], glue.folders[1]);
    for (const auto& folder : glue.folders) {
        const juce::String name = folder.getFileName();
        EXPECT_TRUE(name.startsWith("d"));
        EXPECT_TRUE(name.substring(1).containsOnly("0123456789abcdef")) << name;
        // At most nine characters: a "d" and up to eight hex digits.
        EXPECT_LE(name.length(), 9);
        struct stat info {};
        // lstat, so a link in place of the folder would be reported as a link and not followed.
        // Masking with 0777 keeps only the permission bits.
        ASSERT_EQ(::lstat(folder.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    struct stat info {};
    ASSERT_EQ(::lstat(root().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(DragDropGlueTest, OutcomesBeforeAnythingIsWritten)
{
    DragDropGlue glue;
    // Both outcomes are decided before anything touches the disk, so the drag root is never
    // created.
    EXPECT_EQ(glue.dragMidi(window.source, {}, "QV_x.mid"), Result::NothingToDrag);
    juce::Component loose; // no drag container above it
    EXPECT_EQ(glue.dragMidi(loose, kBytes, "QV_x.mid"), Result::NoContainer);
    EXPECT_FALSE(root().exists());
    EXPECT_TRUE(platform.drags.empty());
}

TEST_F(DragDropGlueTest, ARefusedDragFailsButKeepsItsFileListed)
{
    // The file is written, but the platform declines to start the drag.
    platform.acceptDrags = false;
    DragDropGlue glue;
    EXPECT_EQ(glue.dragMidi(window.source, kBytes, "QV_x.mid"), Result::WriteFailed);
    EXPECT_FALSE(glue.dragging);
    // The refused drag's folder stays listed with its file, so trimming or the glue's destruction
    // can still remove it.
    ASSERT_EQ(glue.folders.size(), 1u);
    EXPECT_TRUE(glue.folders[0].getChildFile("QV_x.mid").existsAsFile());
}

TEST_F(DragDropGlueTest, AFileThatCannotBeWrittenWholeStartsNoDragAndLeavesNoFolder)
{
    // 12,000 bytes of MIDI onto a disk with 4,096 bytes free, a disk that
    // takes nothing, a write that hides its shortfall, a failing sync.
    std::vector<std::uint8_t> bytes(12000, 0x90);
    // One way for the sink to fail, plus `room`, the number of bytes it will take in all.
    struct Case {
        const char* name;
        test::SinkFailure failure;
        size_t room;
    };
    const Case cases[] = {
        {"4096 bytes free", test::SinkFailure::None, 4096},
        {"a full disk", test::SinkFailure::None, 0},
        {"a hidden shortfall", test::SinkFailure::Silent, test::FailingFileSink::kUnlimited},
        {"sync", test::SinkFailure::Sync, test::FailingFileSink::kUnlimited},
    };
    // One glue for all cases, so `folders.empty()` shows that each failure took its own folder
    // back out of the list, not that the glue started fresh.
    DragDropGlue glue;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every file the glue writes goes through this sink instead of the disk. `c` is captured
        // by reference and lives for the whole iteration that uses it.
        platform.fileSinks = [&c](const juce::File& file) {
            auto sink = std::make_unique<test::FailingFileSink>(file, c.failure);
            sink->room = c.room;
            return sink;
        };
        EXPECT_EQ(glue.dragMidi(window.source, bytes, "QV_Bass.mid"), Result::WriteFailed);
        EXPECT_TRUE(platform.drags.empty());
        EXPECT_FALSE(glue.dragging);
        EXPECT_TRUE(glue.folders.empty());
        // The message lists whatever a failure left behind.
        EXPECT_TRUE(entries(root()).isEmpty()) << entries(root()).joinIntoString(", ");
    }
    // With room for it the same drag starts, with every byte in its file.
    platform.fileSinks = [](const juce::File& file) {
        auto sink = std::make_unique<test::FailingFileSink>(file, test::SinkFailure::None);
        // Each write takes at most 4096 bytes, so 12000 bytes need three writes (4096 + 4096 +
        // 3808). The drag starts with the whole file only if the glue keeps writing after a short
        // write.
        sink->mostPerWrite = 4096;
        return sink;
    };
    ASSERT_EQ(glue.dragMidi(window.source, bytes, "QV_Bass.mid"), Result::Started);
    EXPECT_EQ(juce::File(platform.drags.at(0).paths[0]).getSize(), 12000);
    platform.drags[0].finished();
}

TEST_F(DragDropGlueTest, AnUnsafeDragFolderIsNeitherWrittenNorPurged)
{
    const juce::File elsewhere = platform.folder.getChildFile("elsewhere");
    // A folder named like a drag folder, with a QV_ file in it, made stale below, so a purge would
    // remove it if it ever looked inside.
    const juce::File oldFile = elsewhere.getChildFile("d1f2e").getChildFile("QV_old.mid");
    writeFile(oldFile);
    age(oldFile.getParentDirectory(), 86'401'000);

    // The drag folder as a link to another folder.
    ASSERT_TRUE(platform.dragTempRoot().createDirectory().wasOk());
    // Makes the drag root a symbolic link to `elsewhere`. A glue that follows it would purge the
    // stale folder there and write its new folder there.
    ASSERT_TRUE(elsewhere.createSymbolicLink(root(), false));
    {
        DragDropGlue glue; // purges
        EXPECT_EQ(glue.dragMidi(window.source, kBytes, "QV_x.mid"), Result::WriteFailed);
    }
    // The stale file survives, and `elsewhere` gained no new folder, so the glue neither purged
    // nor wrote through the link.
    EXPECT_TRUE(oldFile.existsAsFile());
    EXPECT_EQ(entries(elsewhere), juce::StringArray("d1f2e"));
    // Unlinking removes the link only; the folder it pointed to stays.
    ASSERT_EQ(::unlink(root().getFullPathName().toRawUTF8()), 0);

    // A drag folder that group and others may write, or one of another user.
    ASSERT_TRUE(elsewhere.moveFileTo(root()));
    const juce::File moved = root().getChildFile("d1f2e").getChildFile("QV_old.mid");
    // Aged again so the folder is still stale after the move.
    age(moved.getParentDirectory(), 86'401'000);
    // A root that anyone may write must be refused for both writing and purging.
    ASSERT_EQ(::chmod(root().getFullPathName().toRawUTF8(), 0777), 0);
    {
        DragDropGlue glue;
        EXPECT_EQ(glue.dragMidi(window.source, kBytes, "QV_x.mid"), Result::WriteFailed);
    }
    EXPECT_TRUE(moved.existsAsFile());
    ASSERT_EQ(::chmod(root().getFullPathName().toRawUTF8(), 0700), 0);
    if (::geteuid() == 0) { // only the superuser can give the folder away
        // Hands the root to user 1, another user's folder. Only the superuser can do this, and it
        // is given back to user 0 afterwards.
        ASSERT_EQ(::chown(root().getFullPathName().toRawUTF8(), 1, 1), 0);
        {
            DragDropGlue glue;
            EXPECT_EQ(glue.dragMidi(window.source, kBytes, "QV_x.mid"), Result::WriteFailed);
        }
        EXPECT_TRUE(moved.existsAsFile());
        ASSERT_EQ(::chown(root().getFullPathName().toRawUTF8(), 0, 0), 0);
    }
    { // Private again: the stale folder goes.
        // Construction alone purges. With the root private and owned by this user, the stale
        // folder is removed.
        DragDropGlue glue;
    }
    EXPECT_FALSE(moved.getParentDirectory().exists());

    // A plain file where the folder belongs.
    ASSERT_TRUE(root().deleteRecursively());
    // writeFile creates the platform's drag root and writes a plain file where the drag folder
    // should be.
    writeFile(root());
    DragDropGlue glue;
    EXPECT_EQ(glue.dragMidi(window.source, kBytes, "QV_x.mid"), Result::WriteFailed);
    EXPECT_TRUE(platform.drags.empty());
}

TEST_F(DragDropGlueTest, PurgeRemovesOnlyStaleDragFilesAndTheFoldersTheyEmpty)
{
    constexpr juce::int64 stale = 86'401'000;       // 24 hours and a second
    constexpr juce::int64 recent = 23 * 3'600'000; // 23 hours
    // Only the folders and top-level entries are aged below; the files were written just now. The
    // purge's removals therefore show that a folder's own time decides.
    ASSERT_TRUE(root().createDirectory().wasOk());

    // Stale "d" and hex folder holding only a QV_ file: the file goes, and the emptied folder goes
    // with it.
    writeFile(root().getChildFile("d1f2e").getChildFile("QV_Bass_C_120bpm_4bars.mid"));
    writeFile(root().getChildFile("d2a").getChildFile("QV_Arp.mid"));
    // A file without the QV_ prefix keeps d2a alive, although its QV_ file is removed.
    writeFile(root().getChildFile("d2a").getChildFile("notes.txt"));
    // d3b is recent, so its file stays.
    writeFile(root().getChildFile("d3b").getChildFile("QV_Melody.mid"));
    // "keep" and "dzz" are not a "d" followed by hex digits, so they are left alone however stale.
    writeFile(root().getChildFile("keep").getChildFile("QV_Chords.mid"));
    writeFile(root().getChildFile("dzz").getChildFile("QV_Chords.mid"));
    // Top-level entries that are a file, or a plain file named like a drag folder (d4c), are not
    // touched.
    writeFile(root().getChildFile("QV_plain.mid"));
    writeFile(root().getChildFile("d4c"));
    const juce::File target = platform.folder.getChildFile("target");
    writeFile(target.getChildFile("QV_target.mid"));
    // d5d is a link to a folder outside the root; it and its target's file must survive.
    ASSERT_TRUE(target.createSymbolicLink(root().getChildFile("d5d"), false));

    for (const char* name : {"d1f2e", "d2a", "keep", "dzz", "QV_plain.mid", "d4c"})
        age(root().getChildFile(name), stale);
    // The target is stale as well, so only the refusal to follow links keeps its file.
    age(target, stale); // through the link too
    age(root().getChildFile("d3b"), recent);

    DragDropGlue::purgeOldFiles();

    EXPECT_EQ(entries(root()), juce::StringArray({"QV_plain.mid", "d2a", "d3b", "d4c", "d5d", "dzz", "keep"}));
    EXPECT_EQ(entries(root().getChildFile("d2a")), juce::StringArray("notes.txt"));
    EXPECT_EQ(entries(root().getChildFile("d3b")), juce::StringArray("QV_Melody.mid"));
    EXPECT_EQ(entries(root().getChildFile("keep")), juce::StringArray("QV_Chords.mid"));
    EXPECT_EQ(entries(root().getChildFile("dzz")), juce::StringArray("QV_Chords.mid"));
    EXPECT_TRUE(root().getChildFile("d5d").isSymbolicLink());
    EXPECT_TRUE(target.getChildFile("QV_target.mid").existsAsFile());

    // A missing drag folder: nothing to do, and nothing is made.
    ASSERT_TRUE(root().deleteRecursively());
    DragDropGlue::purgeOldFiles();
    EXPECT_FALSE(root().exists());
}

TEST_F(DragDropGlueTest, KeepsTheNewestEightFoldersAndLeavesTheOneInFlight)
{
    auto glue = std::make_unique<DragDropGlue>();
    std::vector<juce::File> made;
    // Nine drags with one glue: the ninth start trims the list to eight by removing the oldest
    // folder, made[0].
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(glue->dragMidi(window.source, kBytes, "QV_Bass_" + std::to_string(i) + ".mid"), Result::Started);
        made.push_back(glue->folders.back());
        if (i < 8)
            platform.drags.back().finished(); // the ninth is still being dragged
        // `dragging` is true only while the latest drag has not finished.
        EXPECT_EQ(glue->dragging, i == 8);
    }
    ASSERT_EQ(glue->folders.size(), 8u);
    EXPECT_EQ(glue->folders.front(), made[1]);
    EXPECT_FALSE(made[0].exists());
    for (int i = 1; i < 9; ++i)
        EXPECT_TRUE(made[static_cast<std::size_t>(i)].isDirectory()) << i;

    // Someone else's file in one of them keeps that folder.
    writeFile(made[2].getChildFile("notes.txt"));

    // Destroying the glue removes the files it wrote in made[1..7] and the folders they empty.
    // made[2] stays because of its foreign file, and made[8] is skipped because its drag is still
    // in flight.
    glue.reset();
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(made[static_cast<std::size_t>(i)].exists(), i == 2) << i;
    EXPECT_EQ(entries(made[2]), juce::StringArray("notes.txt"));
    EXPECT_TRUE(made[8].getChildFile("QV_Bass_8.mid").existsAsFile()); // in flight: left for the purge
    // The drag's end callback must not reach the destroyed glue; the in-flight folder stays for a
    // later purge.
    platform.drags.back().finished(); // after the glue is gone: nothing happens
    EXPECT_TRUE(made[8].isDirectory());
}

TEST_F(DragDropGlueTest, TrimmingRemovesTheFilesTheGlueWroteWhateverTheirName)
{
    DragDropGlue glue;
    ASSERT_EQ(glue.dragMidi(window.source, kBytes, "My Loop.mid"), Result::Started);
    platform.drags.back().finished();
    const juce::File folder = glue.folders[0];
    writeFile(folder.getChildFile("Other.mid")); // not the glue's: stays
    // Trimming to zero removes the file the glue wrote, even though its name lacks the QV_ prefix.
    // The foreign file stays, so the folder remains on disk but drops out of the list.
    glue.trimTo(0);
    EXPECT_TRUE(glue.folders.empty());
    EXPECT_EQ(entries(folder), juce::StringArray("Other.mid"));
}

} // namespace
} // namespace qv::io
