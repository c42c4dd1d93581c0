// Whole-file writes through a temporary file beside the target: a new file, a
// replaced file, and each failing step (open, a write, the flush) leaving the
// target byte for byte as it was and no temporary file behind; and the
// regular-file test that keeps FIFOs, devices and folders from being opened.

#include "ui/toolkit/FileWriting.h"

#include "tests/support/FailingFileSink.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::ui {
namespace {

class FileWritingTest : public ::testing::Test {
protected:
    test::TestPlatform platform;
};

TEST_F(FileWritingTest, WritesANewFileAndReplacesAnOldOne)
{
    const juce::File target = platform.folder.getChildFile("out.bin");
    // Larger than one write, so the bytes go in several pieces.
    std::string bytes(40000, 'a');
    bytes[20000] = '\0';
    ASSERT_TRUE(writeFileReplacing(target, bytes));
    juce::MemoryBlock written;
    ASSERT_TRUE(target.loadFileAsData(written));
    EXPECT_EQ(std::string(static_cast<const char*>(written.getData()), written.getSize()), bytes);

    ASSERT_TRUE(writeFileReplacing(target, "short"));
    EXPECT_EQ(target.loadFileAsString(), "short");
    EXPECT_EQ(test::fileNamesIn(platform.folder), juce::StringArray({"out.bin"})) << "no temporary file left";
}

TEST_F(FileWritingTest, AFailingStepLeavesTheTargetAsItWasAndNoTemporaryFile)
{
    const juce::File target = platform.folder.getChildFile("song.qvproj");
    ASSERT_TRUE(target.replaceWithText("the old content\r\n"));
    const std::string bytes(40000, 'x');
    struct Case {
        const char* name;
        test::SinkFailure failure;
        int failingWrite;
    };
    for (const Case& c : {Case{"open", test::SinkFailure::Open, 1}, Case{"first write", test::SinkFailure::Write, 1},
                          Case{"third write", test::SinkFailure::Write, 3},
                          Case{"flush", test::SinkFailure::Flush, 1}}) {
        SCOPED_TRACE(c.name);
        int opened = 0;
        platform.fileSinks = [&](const juce::File& file) {
            ++opened;
            EXPECT_EQ(file.getParentDirectory(), target.getParentDirectory()) << "written beside the target";
            EXPECT_TRUE(file.getFileName().startsWith(".")) << "hidden";
            return std::make_unique<test::FailingFileSink>(file, c.failure, c.failingWrite);
        };
        EXPECT_FALSE(writeFileReplacing(target, bytes));
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(target.loadFileAsString(), "the old content\r\n");
        EXPECT_EQ(test::fileNamesIn(platform.folder), juce::StringArray({"song.qvproj"}));
    }
    // A new target that fails is not made at all.
    platform.fileSinks = [](const juce::File& file) {
        return std::make_unique<test::FailingFileSink>(file, test::SinkFailure::Flush);
    };
    EXPECT_FALSE(writeFileReplacing(platform.folder.getChildFile("new.mid"), "MThd"));
    EXPECT_EQ(test::fileNamesIn(platform.folder), juce::StringArray({"song.qvproj"}));
}

TEST_F(FileWritingTest, ATargetThatCannotBeReplacedIsReported)
{
    // A folder with something in it, in the target's place, cannot be replaced by a file.
    const juce::File target = platform.folder.getChildFile("taken.mid");
    ASSERT_TRUE(target.getChildFile("inside").create());
    EXPECT_FALSE(writeFileReplacing(target, "MThd"));
    EXPECT_TRUE(target.getChildFile("inside").existsAsFile());
    EXPECT_EQ(test::fileNamesIn(platform.folder), juce::StringArray({"taken.mid"}));
    EXPECT_FALSE(writeFileReplacing(juce::File(), "MThd"));
}

TEST_F(FileWritingTest, OnlyRegularFilesCountAsRegular)
{
    const juce::File plain = platform.folder.getChildFile(juce::String::fromUTF8("Gr\xC3\xBC\xC3\x9F" "e.mid"));
    ASSERT_TRUE(plain.replaceWithText("x"));
    const juce::File link = platform.folder.getChildFile("link.mid");
    ASSERT_TRUE(plain.createSymbolicLink(link, true));
    const juce::File fifo = platform.folder.getChildFile("x.mid");
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE(fifo.existsAsFile()) << "the framework calls a FIFO a file";

    EXPECT_TRUE(isRegularFile(plain));
    EXPECT_TRUE(isRegularFile(link));
    EXPECT_FALSE(isRegularFile(fifo));
    EXPECT_FALSE(isRegularFile(platform.folder));
    EXPECT_FALSE(isRegularFile(platform.folder.getChildFile("missing.mid")));
    EXPECT_FALSE(isRegularFile(juce::File("/dev/null")));
    EXPECT_FALSE(isRegularFile(juce::File()));
}

} // namespace
} // namespace qv::ui
