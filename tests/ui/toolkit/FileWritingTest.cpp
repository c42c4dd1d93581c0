// Whole-file writes through a temporary file beside the target: a new file, a
// replaced file, short writes continued, and each failing step (open, a
// write, a full disk, a write that hides its shortfall, the sync) leaving the
// target byte for byte as it was and no temporary file behind; a target
// behind a symbolic link replaced with the link kept; the regular-file test
// and the bounded read that keep FIFOs, devices and folders from being opened
// or read.

#include "ui/toolkit/FileWriting.h"

#include "tests/support/FailingFileSink.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::ui {
namespace {

// A fixture holding a test platform: tests write into its folder, and its fileSinks hook replaces
// how the temporary file is opened and written.
class FileWritingTest : public ::testing::Test {
protected:
    test::TestPlatform platform;
};

TEST_F(FileWritingTest, WritesANewFileAndReplacesAnOldOne)
{
    const juce::File target = platform.folder.getChildFile("out.bin");
    // Larger than one write, so the bytes go in several pieces.
    std::string bytes(40000, 'a');
    // An embedded NUL checks that the bytes are written by length, not up to a terminator.
    bytes[20000] = '\0';
    ASSERT_TRUE(writeFileReplacing(target, bytes));
    juce::MemoryBlock written;
    ASSERT_TRUE(target.loadFileAsData(written));
    // The contents are compared as a std::string of the loaded size, so the NUL and all 40000
    // bytes count.
    EXPECT_EQ(std::string(static_cast<const char*>(written.getData()), written.getSize()), bytes);

    // A shorter write over a longer file leaves nothing of the old bytes past "short".
    ASSERT_TRUE(writeFileReplacing(target, "short"));
    EXPECT_EQ(target.loadFileAsString(), "short");
    EXPECT_EQ(test::fileNamesIn(platform.folder), juce::StringArray({"out.bin"})) << "no temporary file left";
}

TEST_F(FileWritingTest, ShortWritesAreContinuedUntilEveryByteIsOut)
{
    const juce::File target = platform.folder.getChildFile("song.qvproj");
    ASSERT_TRUE(target.replaceWithText("old"));
    std::string bytes(40000, 'a');
    // Cycling through the alphabet makes any byte out of place, repeated or dropped show up in the
    // comparison.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    platform.fileSinks = [](const juce::File& file) {
        auto sink = std::make_unique<test::FailingFileSink>(file, test::SinkFailure::None);
        // Each write call takes at most 1000 bytes, so 40000 bytes need at least 40 calls and the
        // writer must keep writing the remainder.
        sink->mostPerWrite = 1000;
        return sink;
    };
    ASSERT_TRUE(writeFileReplacing(target, bytes));
    EXPECT_EQ(target.loadFileAsString().toStdString(), bytes);
    EXPECT_EQ(test::fileNamesIn(platform.folder), juce::StringArray({"song.qvproj"}));
}

TEST_F(FileWritingTest, AFailingStepLeavesTheTargetAsItWasAndNoTemporaryFile)
{
    const juce::File target = platform.folder.getChildFile("song.qvproj");
    // The CR LF ending makes the later comparison byte for byte, line endings included.
    ASSERT_TRUE(target.replaceWithText("the old content\r\n"));
    const std::string bytes(40000, 'x');
    struct Case {
        const char* name;
        test::SinkFailure failure;
        int failingWrite;
        size_t room; // what the disk takes
    };
    // kUnlimited room leaves the disk unbounded for the cases that fail some other way.
    constexpr size_t all = test::FailingFileSink::kUnlimited;
    const Case cases[] = {
        {"open", test::SinkFailure::Open, 1, all},
        {"first write", test::SinkFailure::Write, 1, all},
        {"third write", test::SinkFailure::Write, 3, all},
        {"sync", test::SinkFailure::Sync, 1, all},
        {"a write that hides its shortfall", test::SinkFailure::Silent, 3, all},
        {"a disk with 4096 bytes free", test::SinkFailure::None, 1, 4096},
        {"a disk full within the second write", test::SinkFailure::None, 1, 16384 + 8192},
        {"a full disk", test::SinkFailure::None, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts sink creations: each case expects exactly one, so a failure is not retried with a
        // second temporary file.
        int opened = 0;
        platform.fileSinks = [&](const juce::File& file) {
            ++opened;
            // The temporary file sits in the target's own folder, and its name starts with a dot.
            EXPECT_EQ(file.getParentDirectory(), target.getParentDirectory()) << "written beside the target";
            EXPECT_TRUE(file.getFileName().startsWith(".")) << "hidden";
            auto sink = std::make_unique<test::FailingFileSink>(file, c.failure, c.failingWrite);
            sink->room = c.room;
            return sink;
        };
        EXPECT_FALSE(writeFileReplacing(target, bytes));
        EXPECT_EQ(opened, 1);
        // After every failure the target still holds its old text, and the folder holds nothing
        // else.
        EXPECT_EQ(target.loadFileAsString(), "the old content\r\n");
        EXPECT_EQ(test::fileNamesIn(platform.folder), juce::StringArray({"song.qvproj"}));
    }
    // A new target that fails is not made at all.
    platform.fileSinks = [](const juce::File& file) {
        // A failing sync on a path that did not exist must leave no file behind.
        return std::make_unique<test::FailingFileSink>(file, test::SinkFailure::Sync);
    };
    EXPECT_FALSE(writeFileReplacing(platform.folder.getChildFile("new.mid"), "MThd"));
    EXPECT_EQ(test::fileNamesIn(platform.folder), juce::StringArray({"song.qvproj"}));
}

TEST_F(FileWritingTest, ATargetBehindASymbolicLinkIsReplacedAndTheLinkStays)
{
    const juce::File dotfiles = platform.folder.getChildFile("dotfiles");
    const juce::File config = platform.folder.getChildFile("config");
    ASSERT_TRUE(dotfiles.getChildFile("sub").createDirectory().wasOk());
    ASSERT_TRUE(config.createDirectory().wasOk());
    const juce::File real = dotfiles.getChildFile("real.settings");
    ASSERT_TRUE(real.replaceWithText("old"));
    // Stores pointsTo verbatim, so a relative target resolves from the link's own folder. An
    // ASSERT inside the lambda returns only from the lambda.
    const auto link = [](const juce::File& at, const char* pointsTo) {
        ASSERT_EQ(::symlink(pointsTo, at.getFullPathName().toRawUTF8()), 0);
    };
    // A link to a link, the second relative to its own folder, which itself
    // is reached through a link.
    link(config.getChildFile("a.settings"), "../dotfiles/sub/b.settings");
    link(dotfiles.getChildFile("sub").getChildFile("b.settings"), "../real.settings");
    link(platform.folder.getChildFile("via"), "dotfiles/sub");
    // c.settings reaches b.settings through the linked folder via, which points at dotfiles/sub.
    link(config.getChildFile("c.settings"), "../via/b.settings");

    for (const char* name : {"a.settings", "c.settings"}) {
        SCOPED_TRACE(name);
        const juce::File through = config.getChildFile(name);
        // The name itself is written as the content, so each round's result can be told apart.
        ASSERT_TRUE(writeFileReplacing(through, name));
        EXPECT_TRUE(through.isSymbolicLink());
        EXPECT_TRUE(dotfiles.getChildFile("sub").getChildFile("b.settings").isSymbolicLink());
        EXPECT_EQ(real.loadFileAsString(), name);
        // The real file's folder gains no temporary file, and both link folders keep exactly their
        // links.
        EXPECT_EQ(test::fileNamesIn(dotfiles), juce::StringArray({"real.settings", "sub"}));
        EXPECT_EQ(test::fileNamesIn(config), juce::StringArray({"a.settings", "c.settings"}));
    }

    // A link to nothing makes the file it points at.
    link(config.getChildFile("new.settings"), "../dotfiles/made.settings");
    ASSERT_TRUE(writeFileReplacing(config.getChildFile("new.settings"), "made"));
    EXPECT_TRUE(config.getChildFile("new.settings").isSymbolicLink());
    EXPECT_EQ(dotfiles.getChildFile("made.settings").loadFileAsString(), "made");

    // Links in a loop are not written through.
    link(config.getChildFile("loop1"), "loop2");
    link(config.getChildFile("loop2"), "loop1");
    EXPECT_FALSE(writeFileReplacing(config.getChildFile("loop1"), "x"));
    EXPECT_TRUE(config.getChildFile("loop1").isSymbolicLink());
}

TEST_F(FileWritingTest, ATargetThatCannotBeReplacedIsReported)
{
    // A folder with something in it, in the target's place, cannot be replaced by a file.
    const juce::File target = platform.folder.getChildFile("taken.mid");
    // Creating a child makes taken.mid a folder with a file inside.
    ASSERT_TRUE(target.getChildFile("inside").create());
    EXPECT_FALSE(writeFileReplacing(target, "MThd"));
    EXPECT_TRUE(target.getChildFile("inside").existsAsFile());
    EXPECT_EQ(test::fileNamesIn(platform.folder), juce::StringArray({"taken.mid"}));
    // A default juce::File has an empty path and is refused.
    EXPECT_FALSE(writeFileReplacing(juce::File(), "MThd"));
}

TEST_F(FileWritingTest, OnlyRegularFilesCountAsRegular)
{
    // A file name with non-ASCII characters, given in UTF-8.
    const juce::File plain = platform.folder.getChildFile(juce::String::fromUTF8("Gr\xC3\xBC\xC3\x9F" "e.mid"));
    ASSERT_TRUE(plain.replaceWithText("x"));
    const juce::File link = platform.folder.getChildFile("link.mid");
    ASSERT_TRUE(plain.createSymbolicLink(link, true));
    const juce::File fifo = platform.folder.getChildFile("x.mid");
    // mkfifo makes a named pipe with owner read and write.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE(fifo.existsAsFile()) << "the framework calls a FIFO a file";

    EXPECT_TRUE(isRegularFile(plain));
    // The check follows a link to its destination, so a link to a regular file counts.
    EXPECT_TRUE(isRegularFile(link));
    EXPECT_FALSE(isRegularFile(fifo));
    EXPECT_FALSE(isRegularFile(platform.folder));
    EXPECT_FALSE(isRegularFile(platform.folder.getChildFile("missing.mid")));
    // /dev/null is a character device, not a regular file.
    EXPECT_FALSE(isRegularFile(juce::File("/dev/null")));
    EXPECT_FALSE(isRegularFile(juce::File()));
}

TEST_F(FileWritingTest, ASmallFileIsReadOnlyWhenItIsARegularFileWithinTheLimit)
{
    const juce::File plain = platform.folder.getChildFile("plain");
    ASSERT_TRUE(plain.replaceWithText("0123456789"));
    const juce::File link = platform.folder.getChildFile("link");
    ASSERT_TRUE(plain.createSymbolicLink(link, true));
    const juce::File fifo = platform.folder.getChildFile("fifo");
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const juce::File empty = platform.folder.getChildFile("empty");
    ASSERT_TRUE(empty.create().wasOk());
    // A path below a plain file, which cannot exist.
    const juce::File inFile = plain.getChildFile("below");

    using Status = SmallFile::Status;
    struct Case {
        const char* name;
        juce::File file;
        size_t limit;
        Status status;
        std::string bytes;
    };
    // A limit of 10 takes the 10 bytes of plain, and 9 refuses them. Opening a FIFO for reading
    // with no writer would block, so it must be refused before it is opened. Only a path that does
    // not exist gives Missing.
    const Case cases[] = {
        {"a file at the limit", plain, 10, Status::Read, "0123456789"},
        {"a byte over the limit", plain, 9, Status::Refused, ""},
        {"through a link", link, 10, Status::Read, "0123456789"},
        {"an empty file", empty, 10, Status::Read, ""},
        {"a FIFO without a writer", fifo, 10, Status::Refused, ""},
        {"a folder", platform.folder, 10, Status::Refused, ""},
        {"a device", juce::File("/dev/zero"), 10, Status::Refused, ""},
        {"nothing", platform.folder.getChildFile("missing"), 10, Status::Missing, ""},
        {"below a plain file", inFile, 10, Status::Refused, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // bytes stays empty for every status other than Read.
        const SmallFile read = readSmallFile(c.file, c.limit);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.bytes, c.bytes);
    }
}

} // namespace
} // namespace qv::ui
