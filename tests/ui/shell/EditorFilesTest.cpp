// Export, project save and open, and MIDI import from the editor, with the
// dialogs and the import mode menu answered by the test: what is written
// (read back by the program's reader and, where installed, by mido and jq),
// what a failed write leaves, which files are refused before they are read,
// and the undo steps of imports.

#include "tests/ui/shell/EditorFixture.h"

#include "persistence/forms/ProjectJson.h"
#include "persistence/json/JsonReader.h"
#include "persistence/midi/MidiFileReader.h"
#include "persistence/midi/MidiFileWriter.h"
#include "tests/persistence/midi/MidiTestSupport.h"
#include "tests/support/FailingFileSink.h"
#include "tests/support/JqRunner.h"
#include "tests/support/ProjectFixtures.h"
#include "ui/toolkit/Utf8String.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qv::test {
namespace {

// A Standard MIDI File of the program's own writer: one track per named clip.
juce::File editorFilesMidi(const juce::File& file, const std::vector<io::ExportTrack>& tracks, int numerator = 4)
{
    // Only the numerator is set. Every other export setting keeps the default of `io::ExportSpec`.
    io::ExportSpec spec;
    spec.numerator = numerator;
    const std::vector<uint8_t> bytes = io::writeMidiFile(tracks, spec);
    file.replaceWithData(bytes.data(), bytes.size());
    return file;
}

// The MIDI file as the program's reader sees it; nothing when it cannot be read.
std::optional<io::MidiFileData> editorFilesReadMidi(const juce::File& file)
{
    // A file that cannot be loaded gives `nullopt` here; bytes that fail to parse give whatever
    // `readMidiFile` returns.
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return std::nullopt;
    return io::readMidiFile({static_cast<const uint8_t*>(bytes.getData()), bytes.getSize()});
}

// Both absent, or both the very same clip.
bool editorFilesSameClip(const OptionalClip& a, const OptionalClip& b)
{
    // `sharesDataWith` tests for the same underlying clip data, not for equal notes, so an equal
    // but rebuilt clip does not count.
    return a.has_value() == b.has_value() && (!a || a->sharesDataWith(*b));
}

// The file holds exactly these bytes (none at all for an empty text).
void editorFilesWrite(const juce::File& file, const std::string& bytes)
{
    // `juce::FileOutputStream` opens an existing file positioned at its end. Seeking to 0 and
    // truncating makes the file hold only the new bytes, however long it was before.
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    out.setPosition(0);
    out.truncate();
    out.write(bytes.data(), bytes.size());
}

// Each test works in its own "files" folder, created in `SetUp`. The import mode menu is captured
// instead of shown, so a test answers it later through `answerModeMenu`.
class EditorFilesTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(files.createDirectory());
        // The menu and its callback are stored in the order they are asked for. Nothing is
        // imported until a callback is called.
        editor->importModeMenu = [this](juce::PopupMenu menu, std::function<void(int)> done) {
            modeMenus.push_back(std::move(menu));
            modeAnswers.push_back(std::move(done));
        };
    }

    // The one dialog waiting, with what it shows.
    void expectDialog(bool save, const char* title, const char* filter, const juce::File& initialFile)
    {
        // Exactly one dialog must be pending, and it must be the front one.
        ASSERT_EQ(platform.dialogs.size(), 1u);
        const TestPlatform::Dialog& dialog = platform.dialogs.front();
        EXPECT_EQ(dialog.save, save);
        EXPECT_EQ(dialog.request.title, title);
        EXPECT_EQ(dialog.request.filter, filter);
        EXPECT_EQ(dialog.request.initialFile, initialFile);
    }

    juce::File fileNamed(const juce::String& name) const { return files.getChildFile(name); }

    // Opens a file through the Open button and its dialog, then delivers the
    // change message.
    void openThroughDialog(const juce::File& file)
    {
        click(editor->openButton);
        // The dialog is answered with this file before the queued messages are delivered, so the
        // editor sees the change message after the open.
        platform.answerDialog(file);
        flushMessages();
    }

    // Answers the newest mode menu: 1 starting point, 2 locked, 0 dismissed.
    void answerModeMenu(int item)
    {
        ASSERT_FALSE(modeAnswers.empty());
        // The callback is moved out and popped before it runs, so a callback that asks for a new
        // menu does not lose that menu's answer.
        auto done = std::move(modeAnswers.back());
        modeAnswers.pop_back();
        done(item);
        flushMessages();
    }

    // Drops the file and chooses the starting-point mode.
    void importFile(const juce::File& file)
    {
        // The drop position does not matter here. Item 1 picks the starting-point mode.
        editor->filesDropped({file.getFullPathName()}, 10, 10);
        answerModeMenu(1);
    }

    // The test's files (the platform's folder also holds the settings file).
    const juce::File files = platform.folder.getChildFile("files");
    // Each popup menu shown, in the order asked. A test can list their items.
    std::vector<juce::PopupMenu> modeMenus;
    std::vector<std::function<void(int)>> modeAnswers;
};

// ---------------------------------------------------------------- export

TEST_F(EditorFilesTest, ExportWritesTheArpLayerOnItsChannelToTheChosenMidFile)
{
    // The routed channel is set before the project, and the export writes it in place of the
    // clip's own channel.
    processor->routing.channel[kArp] = 7;
    processor->setProject(projectWithNotesIn(LayerId::Arp));
    click(editor->exportButton);

    // With no remembered export folder, the suggested file is a bare name without a folder. It is
    // built from the loop's key, scale, tempo and a one-bar length.
    expectDialog(true, "Export loop as MIDI", "*.mid",
                 juce::File::createFileWithoutCheckingPath("QV_Loop_CIonianMajor_120bpm_1bars.mid"));

    // Answering "loop.txt" writes "loop.mid": the extension is replaced, and no .txt file is ever
    // created.
    platform.answerDialog(fileNamed("loop.txt"));
    EXPECT_EQ(editor->statusText, "Exported loop.mid");
    EXPECT_FALSE(fileNamed("loop.txt").exists());
    const auto file = editorFilesReadMidi(fileNamed("loop.mid"));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->format, 1u);
    EXPECT_EQ(file->ticksPerQuarter, 960u);
    ASSERT_EQ(file->tracks.size(), 2u);
    EXPECT_EQ(file->tracks[1].name, "Arp");
    ASSERT_EQ(file->tracks[1].notes.size(), 1u);
    EXPECT_EQ(file->tracks[1].notes[0].channel, 7);

    // An independent reader sees the same.
    if (haveDebianPython()) {
        // The Python tool reads the file on its own. The expected dump shows one note from tick 0
        // over 960 ticks at pitch 60, on channel 7, with velocity 100.
        const ToolRun dump = runMidoTool("dump '" + fileNamed("loop.mid").getFullPathName().toStdString() + "'");
        ASSERT_TRUE(dump.ok) << dump.output;
        EXPECT_NE(dump.output.find("format 1 tpq 960 tracks 2"), std::string::npos) << dump.output;
        EXPECT_NE(dump.output.find("track 1 Arp\nnote 0 960 60 ch7 100\n"), std::string::npos) << dump.output;
    }
}

TEST_F(EditorFilesTest, ExportWritesMutedSoloedOutAndSwitchedOffLayersInLayerOrder)
{
    // Each of the four layers gets one note at pitch 40 plus its index, so every track can be told
    // apart.
    Project project;
    for (std::size_t i = 0; i < kNumLayers; ++i)
        project.clips[i] = clipOf({note(0.0, 1.0, 40 + static_cast<int>(i))});
    project.settings.off[kMelody] = true;
    processor->setProject(std::move(project));
    // Mute, solo and the off switch all change playback only. The export still writes all four
    // layers.
    processor->routing.mute[kBass] = true;
    processor->routing.solo[kChords] = true;
    click(editor->exportButton);
    platform.answerDialog(fileNamed("all.mid"));

    const auto file = editorFilesReadMidi(fileNamed("all.mid"));
    ASSERT_TRUE(file.has_value());
    std::vector<std::string> names;
    std::vector<int> channels;
    // Track 0 is the conductor. `at(0)` makes a note track without notes fail the test instead of
    // reading out of range.
    for (std::size_t t = 1; t < file->tracks.size(); ++t) {
        names.push_back(file->tracks[t].name);
        channels.push_back(file->tracks[t].notes.at(0).channel);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Bass", "Chords", "Arp", "Melody"}));
    // Each track takes its layer's routed channel: 3, 1, 2 and 4 by default.
    EXPECT_EQ(channels, (std::vector<int>{3, 1, 2, 4}));
}

TEST_F(EditorFilesTest, ExportKeepsMpeMemberChannelsAsPlaybackDoes)
{
    Project project;
    // The Melody's two notes sit on channels 2 and 3, as MPE member channels would.
    project.clips[kMelody] = clipOf({note(0.0, 1.0, 60, 2), note(0.5, 1.0, 64, 3)});
    processor->setProject(std::move(project));
    for (const bool mpe : {true, false}) {
        SCOPED_TRACE(mpe);
        processor->bend.mpe = mpe;
        click(editor->exportButton);
        const juce::File file = fileNamed(mpe ? "mpe.mid" : "plain.mid");
        platform.answerDialog(file);
        const auto read = editorFilesReadMidi(file);
        ASSERT_TRUE(read.has_value());
        ASSERT_EQ(read->tracks.size(), 2u);
        std::vector<int> channels;
        for (const NoteEvent& n : read->tracks[1].notes)
            channels.push_back(n.channel);
        // With MPE on, the member channels 2 and 3 are kept. With it off, both notes move to the
        // Melody's routed channel 4.
        EXPECT_EQ(channels, (mpe ? std::vector<int>{2, 3} : std::vector<int>{4, 4}));
    }
}

TEST_F(EditorFilesTest, AnEmptyLoopExportsNothingAndShowsNoDialog)
{
    Project project;
    project.clips[kBass] = clipOf({}); // a clip without notes
    processor->setProject(std::move(project));
    click(editor->exportButton);
    // An empty loop is refused before any dialog opens.
    EXPECT_TRUE(platform.dialogs.empty());
    EXPECT_EQ(editor->statusText, "Nothing to export: the loop is empty");
}

TEST_F(EditorFilesTest, ExportNamesTheFileAfterKeyScaleTempoAndBarsInTheRememberedFolder)
{
    Project project = projectWithNotesIn(LayerId::Bass, 16.0);
    // Key 9 and scale 5 name the file "AAeolianNaturalMinor". Sixteen beats make 4 bars, and a
    // tempo of 92.4 rounds to 92bpm.
    project.settings.key = 9;
    project.settings.scale = 5;
    processor->setProject(std::move(project));
    processor->effectiveTempo = 92.4;
    const juce::File remembered = fileNamed("exports");
    ASSERT_TRUE(remembered.createDirectory());
    // The "exportFolder" value in the settings file sets the folder of the suggested file.
    editor->openSettingsFile()->setValue("exportFolder", remembered.getFullPathName());

    click(editor->exportButton);
    expectDialog(true, "Export loop as MIDI", "*.mid",
                 remembered.getChildFile("QV_Loop_AAeolianNaturalMinor_92bpm_4bars.mid"));

    // The bytes are those of the press: a change while the dialog is open is not in the file.
    processor->setProject(projectWithNotesIn(LayerId::Melody));
    // The file still holds the Bass clip of the press, not the Melody project set while the dialog
    // was open.
    platform.answerDialog(fileNamed("press.mid"));
    const auto file = editorFilesReadMidi(fileNamed("press.mid"));
    ASSERT_TRUE(file.has_value());
    ASSERT_EQ(file->tracks.size(), 2u);
    EXPECT_EQ(file->tracks[1].name, "Bass");
    // After the export, the remembered folder becomes the folder of the chosen file, here "files"
    // rather than "exports".
    EXPECT_EQ(editor->exportFolder(), files.getFullPathName()) << "the chosen file's folder";
}

TEST_F(EditorFilesTest, AFailedExportKeepsTheOldFileButRemembersTheFolder)
{
    processor->setProject(projectWithNotesIn(LayerId::Chords));
    const juce::File folder = fileNamed("out");
    ASSERT_TRUE(folder.createDirectory());
    // The old file holds the three bytes "old", which a failed export must keep.
    editorFilesWrite(folder.getChildFile("loop.mid"), "old");
    // Only the export fails; the settings file is written through the same sink.
    platform.fileSinks = [folder](const juce::File& file) {
        // Only sinks for files inside "out" fail. The settings file lives elsewhere, so its write
        // succeeds and the folder can still be remembered.
        return std::make_unique<FailingFileSink>(
            file, file.getParentDirectory() == folder ? SinkFailure::Write : SinkFailure::None);
    };
    click(editor->exportButton);
    platform.answerDialog(folder.getChildFile("loop.mid"));
    EXPECT_EQ(editor->statusText, "Could not write the file");
    EXPECT_EQ(folder.getChildFile("loop.mid").loadFileAsString(), "old");
    // The failed write leaves no temporary file beside the old one.
    EXPECT_EQ(fileNamesIn(folder), juce::StringArray({"loop.mid"})) << "no temporary file left";
    EXPECT_EQ(editor->exportFolder(), folder.getFullPathName());
}

TEST_F(EditorFilesTest, ACancelledDialogChangesNothing)
{
    processor->setProject(projectWithNotesIn(LayerId::Chords));
    // The status is seeded, so any message from the three cancelled dialogs would replace it.
    editor->showStatus("before", true);
    for (juce::Button* button : {static_cast<juce::Button*>(&editor->exportButton),
                                 static_cast<juce::Button*>(&editor->saveButton),
                                 static_cast<juce::Button*>(&editor->openButton)}) {
        click(*button);
        // An answer of `nullopt` cancels the dialog.
        platform.answerDialog(std::nullopt);
    }
    EXPECT_EQ(editor->statusText, "before");
    EXPECT_TRUE(fileNamesIn(files).isEmpty());
    // Cancelling remembers no export folder.
    EXPECT_EQ(editor->exportFolder(), "");
}

// ---------------------------------------------------------------- save

TEST_F(EditorFilesTest, SaveWritesACopyNamedAfterTheFileWithCrLfLines)
{
    Project project = projectWithNotesIn(LayerId::Melody);
    // The name in the processor must stay. Only the saved copy is named after the file.
    project.name = "Loop in the processor";
    processor->setProject(std::move(project));
    editor->openSettingsFile()->setValue("projectFolder", fileNamed("projects").getFullPathName());

    click(editor->saveButton);
    expectDialog(true, "Save Quorvandel project", "*.qvproj",
                 fileNamed("projects").getChildFile("Quorvandel_Project.qvproj"));

    // Answering "song" without an extension saves "song.qvproj".
    platform.answerDialog(fileNamed("song"));
    EXPECT_EQ(editor->statusText, "Saved song.qvproj");
    EXPECT_EQ(processor->project.name, "Loop in the processor");
    const juce::File saved = fileNamed("song.qvproj");
    juce::MemoryBlock bytes;
    ASSERT_TRUE(saved.loadFileAsData(bytes));
    const std::string text(static_cast<const char*>(bytes.getData()), bytes.getSize());
    Project expected = processor->project;
    expected.name = "song";
    // The file is the project's text with its name replaced by the file's base name.
    EXPECT_EQ(text, io::projectFileText(expected));
    EXPECT_EQ(text.front(), '{') << "no byte-order mark";
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    // Every line feed in the file must follow a carriage return.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        EXPECT_EQ(text[at - 1], '\r') << "at byte " << at;

    bool ok = false;
    // jq parses the file as JSON on its own and reads back the format and the name.
    EXPECT_EQ(runJqOnFile(saved.getFullPathName().toStdString(), "[.format, .name]", ok),
              "[\"Quorvandel\",\"song\"]\n");
    EXPECT_TRUE(ok);
}

TEST_F(EditorFilesTest, ASaveThatCannotWriteEveryByteLeavesTheOldFile)
{
    processor->setProject(projectWithNotesIn(LayerId::Bass));
    const juce::File target = fileNamed("song.qvproj");
    // The old file that every failing save must leave untouched, byte for byte.
    editorFilesWrite(target, "{\"format\": \"Quorvandel\"}\r\n");
    struct Case {
        const char* name;
        SinkFailure failure;
        // The bytes the sink accepts before it stops taking more. `kUnlimited` leaves only the
        // named failure to act.
        size_t room; // what the disk takes
    };
    constexpr size_t all = FailingFileSink::kUnlimited;
    const Case cases[] = {
        {"open", SinkFailure::Open, all},
        {"write", SinkFailure::Write, all},
        {"hidden shortfall", SinkFailure::Silent, all},
        {"sync", SinkFailure::Sync, all},
        {"4096 bytes free", SinkFailure::None, 4096},
        {"a full disk", SinkFailure::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every save in this case goes through a sink made with this case's failure and room.
        platform.fileSinks = [&c](const juce::File& file) {
            auto sink = std::make_unique<FailingFileSink>(file, c.failure);
            sink->room = c.room;
            return sink;
        };
        editor->showStatus("before", true);
        click(editor->saveButton);
        platform.answerDialog(target);
        EXPECT_EQ(editor->statusText, "Could not write the file");
        EXPECT_EQ(target.loadFileAsString(), "{\"format\": \"Quorvandel\"}\r\n");
        // The save leaves no temporary file in the folder, only the target.
        EXPECT_EQ(fileNamesIn(files), juce::StringArray({"song.qvproj"})) << "no temporary file left";
    }
}

// In a child process whose files may grow to `limit` bytes (a write past it
// comes up short, the next one fails with EFBIG; SIGXFSZ is ignored, so the
// process lives on): runs `body` and ends with its answer as the exit code, 0
// for true. -1 when the child did not end that way.
int editorFilesInSmallDisk(rlim_t limit, const std::function<bool()>& body)
{
    // The child runs `body` and reports only through its exit code. The editor's state changes in
    // the child never reach the test process, while the files it writes on disk do.
    const pid_t child = ::fork();
    if (child == 0) {
        // SIGXFSZ would otherwise end the process on a write past the limit. Ignored, the write
        // fails with an error and `body` can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        // Exit code 2 means the limit could not be set, which `body` itself never returns.
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            ::_exit(2);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    // A failed fork, a failed wait, or a child that did not exit normally, for example one killed
    // by a signal, all give -1.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST_F(EditorFilesTest, OnANearlyFullDiskSaveAndExportKeepTheOldFileByteForByte)
{
    // Real files, written by the platform's own sink.
    Project project = projectWithNotesIn(LayerId::Bass, 16.0);
    project.clips[kMelody] = clipOf({note(0.0, 1.0, 72), note(1.0, 1.0, 74), note(2.0, 1.0, 76)}, 16.0);
    processor->setProject(std::move(project));
    const std::string projectText = io::projectFileText(processor->project);
    const std::string oldText = "{\"format\": \"Quorvandel\", \"name\": \"the old song\"}\r\n";
    const juce::File song = fileNamed("song.qvproj");
    const juce::File loop = fileNamed("loop.mid");
    editorFilesWrite(song, oldText);
    editorFilesWrite(loop, "MThd old");
    // The limit is half the new project text, so the save fails partway. It must still be above
    // the old file's size, which is already on disk.
    const auto limit = static_cast<rlim_t>(projectText.size() / 2);
    ASSERT_GT(limit, oldText.size());

    EXPECT_EQ(editorFilesInSmallDisk(limit,
                                     [&] {
                                         editor->saveProjectTo(song);
                                         return editor->statusText == "Could not write the file";
                                     }),
              0);
    EXPECT_EQ(song.loadFileAsString().toStdString(), oldText);

    // 12000 bytes, which do not fit under the 8192-byte limit of the next call.
    std::vector<std::uint8_t> bytes(12000, 0x90);
    EXPECT_EQ(editorFilesInSmallDisk(8192,
                                     [&] {
                                         editor->exportToFile(loop, bytes);
                                         return editor->statusText == "Could not write the file";
                                     }),
              0);
    // Both failed writes leave the old bytes and no temporary file.
    EXPECT_EQ(loop.loadFileAsString(), "MThd old");
    EXPECT_EQ(fileNamesIn(files), juce::StringArray({"loop.mid", "song.qvproj"})) << "no temporary file left";

    // With room enough the same save goes through.
    EXPECT_EQ(editorFilesInSmallDisk(static_cast<rlim_t>(projectText.size() + 4096),
                                     [&] {
                                         editor->saveProjectTo(song);
                                         return editor->statusText == "Saved song.qvproj";
                                     }),
              0);
    Project expected = processor->project;
    expected.name = "song";
    // The saved file is the processor's project under the name "song".
    EXPECT_EQ(song.loadFileAsString().toStdString(), io::projectFileText(expected));
}

// ---------------------------------------------------------------- open

TEST_F(EditorFilesTest, OpenReplacesTheProjectAndEmptiesTheLoopUndo)
{
    Project stored = projectWithNotesIn(LayerId::Arp, 8.0);
    stored.name = "stored";
    stored.settings.key = 4;
    stored.settings.loopBars = 2;
    const juce::File file = fileNamed("stored.qvproj");
    // The stored text follows a byte-order mark, blank lines and spaces, all of which Open skips.
    editorFilesWrite(file, "\xEF\xBB\xBF\r\n\n   \t" + io::projectFileText(stored));

    processor->setProject(projectWithNotesIn(LayerId::Bass));
    flushMessages();
    // Two Compose steps and one undo leave one undo step and one redo step, both of which Open
    // must clear.
    editor->compose();
    editor->compose();
    flushMessages();
    editor->undoLoop();
    ASSERT_FALSE(editor->undoStack.empty());
    ASSERT_FALSE(editor->redoStack.empty());
    editor->rhythmStates[kArp].pinned = true;
    editor->curveLocks = {1, 0, 0};
    processor->routing.channel[kMelody] = 9;

    click(editor->openButton);
    // An Open dialog starts with no suggested file.
    expectDialog(false, "Open Quorvandel project", "*.qvproj", juce::File());
    platform.answerDialog(file);
    flushMessages();

    EXPECT_EQ(editor->statusText, "Opened stored.qvproj");
    expectSameProject(processor->project, stored);
    EXPECT_TRUE(editor->undoStack.empty());
    EXPECT_TRUE(editor->redoStack.empty());
    EXPECT_FALSE(editor->controlBar.undoButton.isEnabled());
    EXPECT_FALSE(editor->controlBar.redoButton.isEnabled());
    // Open unpins the Arp's rhythm but keeps the curve locks and the routing, which are not stored
    // in a project.
    EXPECT_FALSE(editor->rhythmStates[kArp].pinned);
    EXPECT_EQ(editor->curveLocks[0], 1) << "the curve locks stay";
    EXPECT_EQ(processor->routing.channel[kMelody], 9) << "routing is not part of a project";
}

TEST_F(EditorFilesTest, FilesThatAreNoProjectSayWhyAndChangeNothing)
{
    // The parser's own message for a cut-short text is the status expected for the "cut short"
    // case.
    const json::ParseResult cut = json::parse("{\"format\":");
    ASSERT_FALSE(cut.ok);
    ASSERT_FALSE(cut.error.empty());
    struct Case {
        const char* name;
        std::string text;
        juce::String status;
    };
    // A blank file, or one holding only a byte-order mark and line ends, counts as empty. A second
    // byte-order mark makes the text no project.
    const Case cases[] = {
        {"spaces", "   \r\n\t ", "The file is empty."},
        {"nothing", "", "The file is empty."},
        {"only a byte-order mark and a line", "\xEF\xBB\xBF\n", "The file is empty."},
        {"an array", "[1,2]", "This is not a Quorvandel project file."},
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF{}", "This is not a Quorvandel project file."},
        {"another document", "{\"format\": \"Other\"}", "This is not a Quorvandel project file."},
        {"cut short", "{\"format\":", ui::stringFromUtf8(cut.error)},
    };
    processor->setProject(projectWithNotesIn(LayerId::Bass));
    // One Compose step must survive every refused open.
    editor->compose();
    flushMessages();
    const Project before = processor->project;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const juce::File file = fileNamed("bad.qvproj");
        editorFilesWrite(file, c.text);
        openThroughDialog(file);
        EXPECT_EQ(editor->statusText, c.status);
        expectSameProject(processor->project, before);
        EXPECT_EQ(editor->undoStack.size(), 1u);
    }
    // A file that does not exist is reported like an empty one.
    openThroughDialog(fileNamed("gone.qvproj"));
    EXPECT_EQ(editor->statusText, "The file is empty.") << "a file that cannot be read reads as empty";
}

TEST_F(EditorFilesTest, OpenRefusesFifosFoldersAndHugeFilesWithoutReadingThem)
{
    const juce::File fifo = fileNamed("x.qvproj");
    // Reading this FIFO would block, since no process writes to it.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const juce::File huge = fileNamed("huge.qvproj");
    // Sparse: one byte over the size limit announced, only the opening brace
    // stored; read, it would get past the brace test and fail in the parser
    // with the parser's message.
    editorFilesWrite(huge, "{");
    // The file is refused by its size before it is read. Its status is therefore the "not a
    // project" message, not the parser's.
    std::filesystem::resize_file(huge.getFullPathName().toStdString(),
                                 static_cast<std::uintmax_t>(io::kMaxProjectFileBytes) + 1);
    const juce::File folder = fileNamed("folder.qvproj");
    // A folder with a project extension is refused as well.
    ASSERT_TRUE(folder.createDirectory());

    processor->setProject(projectWithNotesIn(LayerId::Bass));
    const Project before = processor->project;
    for (const juce::File& file : {fifo, huge, folder}) {
        SCOPED_TRACE(file.getFileName());
        editor->showStatus("before", true);
        openThroughDialog(file); // a FIFO opened here would block the test
        EXPECT_EQ(editor->statusText, "This is not a Quorvandel project file.");
        expectSameProject(processor->project, before);
    }
}

TEST_F(EditorFilesTest, ASavedProjectOpensAgain)
{
    Project project = projectWithNotesIn(LayerId::Chords);
    // Tempo 101 is stored and read back with the rest of the project.
    project.settings.tempo = 101.0;
    processor->setProject(std::move(project));
    click(editor->saveButton);
    platform.answerDialog(fileNamed("again.qvproj"));
    // The reopened project is expected under the saved file's name.
    Project expected = processor->project;
    expected.name = "again";

    // An empty project before the open, so only the open can bring the clips back.
    processor->setProject(Project());
    openThroughDialog(fileNamed("again.qvproj"));
    EXPECT_EQ(editor->statusText, "Opened again.qvproj");
    expectSameProject(processor->project, expected);
}

// ---------------------------------------------------------------- drops and import

TEST_F(EditorFilesTest, OnlyMidiFileNamesAreAcceptedForDrops)
{
    struct Case {
        juce::StringArray paths;
        bool accepted;
    };
    // The ".mid" or ".midi" ending is matched without regard to case, also in a Windows path. One
    // MIDI file in the list is enough. A ".mid" elsewhere in the path, ".mid2" or an empty list is
    // refused.
    const Case cases[] = {
        {{"/a/notes.txt", "/a/groove.MID"}, true},
        {{"/a/song.midi"}, true},
        {{"C:\\songs\\song.Midi"}, true},
        {{"/a/song.mid.bak"}, false},
        {{"/a/midi"}, false},
        {{"/a.mid/notes"}, false},
        {{"/a/song.mid2"}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths.joinIntoString(" "));
        EXPECT_EQ(editor->isInterestedInFileDrag(c.paths), c.accepted);
    }
}

TEST_F(EditorFilesTest, ADropImportsTheFirstMidiFileAfterTheModeIsChosen)
{
    // The upper-case extension still counts as a MIDI file.
    const juce::File groove = editorFilesMidi(fileNamed("groove.MID"),
                                              {{"Bass", clipOf({note(0.0, 1.0, 40), note(2.0, 1.0, 43)}), -1}});
    const juce::File other = editorFilesMidi(fileNamed("other.mid"), {{"Melody", clipOf({note(0.0, 1.0, 72)}), -1}});
    processor->setProject(projectWithNotesIn(LayerId::Chords));
    editor->rhythmStates[kBass].pinned = true;

    // The text file is skipped, groove.MID is the first MIDI file, and other.mid is never read.
    editor->filesDropped({fileNamed("notes.txt").getFullPathName(), groove.getFullPathName(),
                          other.getFullPathName()},
                         5, 5);
    ASSERT_EQ(modeMenus.size(), 1u);
    std::vector<juce::String> items;
    // The menu's item texts, in order, are the two import modes.
    for (juce::PopupMenu::MenuItemIterator it(modeMenus[0]); it.next();)
        items.push_back(it.getItem().text);
    EXPECT_EQ(items, (std::vector<juce::String>{"Import as starting point (hand notes: Compose may change them)",
                                                "Import as locked anchors (nothing may move them)"}));
    EXPECT_TRUE(editor->undoStack.empty()) << "nothing is read before the answer";

    // Item 2 picks locked anchors.
    answerModeMenu(2);
    const OptionalClip& bass = processor->project.clips[kBass];
    ASSERT_TRUE(bass.has_value());
    EXPECT_EQ(pitchesOf(*bass).front(), 40);
    EXPECT_TRUE((*bass)->notes.front().locked) << "locked anchors";
    EXPECT_FALSE(processor->project.clips[kMelody].has_value()) << "only the first MIDI file";
    EXPECT_TRUE(processor->project.clips[kChords].has_value()) << "layers the file does not fill stay";
    EXPECT_TRUE(editor->statusText.startsWith("Imported Bass (")) << editor->statusText;
    EXPECT_TRUE(editor->statusText.contains("locked")) << editor->statusText;
    // The import unpins the rhythm of the layer it fills.
    EXPECT_FALSE(editor->rhythmStates[kBass].pinned);
    EXPECT_EQ(editor->undoStack.size(), 1u);
    EXPECT_TRUE(editor->controlBar.undoButton.isEnabled());

    // A dismissed menu changes nothing.
    editor->filesDropped({other.getFullPathName()}, 0, 0);
    // Item 0 is a dismissed menu, and nothing is read.
    answerModeMenu(0);
    EXPECT_FALSE(processor->project.clips[kMelody].has_value());
    EXPECT_EQ(editor->undoStack.size(), 1u);
}

TEST_F(EditorFilesTest, FilesThatCannotBeImportedSayWhyWithoutAnUndoStep)
{
    const juce::File fifo = fileNamed("x.mid");
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    editorFilesWrite(fileNamed("text.mid"), "not a MIDI file");
    ASSERT_TRUE(fileNamed("folder.mid").createDirectory());
    // A valid MIDI file with no tracks, which parses but holds no notes.
    const juce::File empty = editorFilesMidi(fileNamed("empty.mid"), {});

    processor->setProject(projectWithNotesIn(LayerId::Chords));
    // Two Compose steps and one undo leave one undo step and one redo step. A failed import must
    // keep both.
    editor->compose();
    editor->compose();
    editor->undoLoop();
    flushMessages();
    const Project before = processor->project;
    const struct {
        juce::File file;
        juce::String status;
    } cases[] = {
        {fifo, "Cannot read x.mid"}, // opening it would block the test
        {fileNamed("folder.mid"), "Cannot read folder.mid"},
        {fileNamed("missing.mid"), "Cannot read missing.mid"},
        {fileNamed("text.mid"), "text.mid is not a valid MIDI file"},
        {empty, "The file has no melodic notes"}, // the analysis' first warning
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.getFileName());
        importFile(c.file);
        EXPECT_EQ(editor->statusText, c.status);
        expectSameProject(processor->project, before);
        EXPECT_EQ(editor->undoStack.size(), 1u);
        EXPECT_EQ(editor->redoStack.size(), 1u) << "the redo list stays";
    }
}

TEST_F(EditorFilesTest, TheAnswerOfAModeMenuOutlivingTheEditorDoesNothing)
{
    const juce::File groove = editorFilesMidi(fileNamed("groove.mid"), {{"Bass", clipOf({note(0.0, 1.0, 40)}), -1}});
    editor->filesDropped({groove.getFullPathName()}, 0, 0);
    ASSERT_EQ(modeAnswers.size(), 1u);
    // The editor is destroyed while its menu callback is still held.
    editor.reset();
    // The late answer must neither touch the destroyed editor nor import into the processor.
    answerModeMenu(1);
    EXPECT_FALSE(processor->project.clips[kBass].has_value());
}

TEST_F(EditorFilesTest, TheImportDialogLeadsToTheModeMenu)
{
    const juce::File groove = editorFilesMidi(fileNamed("groove.midi"), {{"Arp", clipOf({note(0.0, 0.5, 64)}), -1}});
    editor->chooseAndImportMidi();
    // The import dialog accepts both MIDI extensions and suggests no file.
    expectDialog(false, "Import MIDI file", "*.mid;*.midi", juce::File());
    platform.answerDialog(groove);
    answerModeMenu(1);
    EXPECT_TRUE(processor->project.clips[kArp].has_value());
    EXPECT_TRUE(editor->statusText.contains("hand notes")) << editor->statusText;

    editor->chooseAndImportMidi();
    platform.answerDialog(std::nullopt);
    // A cancelled import dialog never asks for the mode.
    EXPECT_TRUE(modeAnswers.empty()) << "a cancelled dialog asks nothing";
}

TEST_F(EditorFilesTest, NineImportsKeepEightUndoSteps)
{
    const juce::File groove = editorFilesMidi(fileNamed("groove.mid"), {{"Bass", clipOf({note(0.0, 1.0, 40)}), -1}});
    processor->setProject(projectWithNotesIn(LayerId::Chords));
    editor->compose();
    // The undo leaves one redo step, which the first import clears.
    editor->undoLoop();
    flushMessages();
    ASSERT_EQ(editor->redoStack.size(), 1u);
    for (int i = 0; i < 9; ++i)
        importFile(groove);
    // Nine imports on top of an empty undo list keep only the eight newest steps.
    EXPECT_EQ(editor->undoStack.size(), 8u);
    EXPECT_TRUE(editor->redoStack.empty());
}

TEST_F(EditorFilesTest, UndoAndRedoOfAnImportBringBackItsTimeSignatureAndLoopBars)
{
    // Three beats a bar, notes into the second bar: the loop becomes 2 bars.
    const juce::File waltz = editorFilesMidi(
        fileNamed("waltz.mid"),
        {{"Bass", clipOf({note(0.0, 1.0, 40), note(1.5, 1.0, 43), note(3.0, 1.0, 45), note(4.5, 1.0, 47)}, 6.0),
          -1}},
        3);
    // The loop starts in 4/4 with 4 bars, which the undo must bring back.
    Project project = projectWithNotesIn(LayerId::Bass, 16.0);
    project.settings.loopBars = 4;
    processor->setProject(std::move(project));
    flushMessages();
    const OptionalClip oldBass = processor->project.clips[kBass];

    importFile(waltz);
    const SongSettings& song = processor->project.settings;
    EXPECT_EQ(song.numerator, 3);
    EXPECT_EQ(song.denominator, 4);
    // The last note ends at beat 5.5 of a 6-beat clip. Six beats at three a bar give 2 bars.
    EXPECT_EQ(song.loopBars, 2);
    const OptionalClip importedBass = processor->project.clips[kBass];
    ASSERT_TRUE(importedBass.has_value());
    EXPECT_EQ(pitchesOf(*importedBass), (std::vector<int32_t>{40, 43, 45, 47}));

    editor->undoLoop();
    EXPECT_EQ(processor->project.settings.numerator, 4);
    EXPECT_EQ(processor->project.settings.denominator, 4);
    EXPECT_EQ(processor->project.settings.loopBars, 4);
    // The undo restores the very Bass clip that was there before the import.
    EXPECT_TRUE(editorFilesSameClip(processor->project.clips[kBass], oldBass));

    editor->redoLoop();
    EXPECT_EQ(processor->project.settings.numerator, 3);
    EXPECT_EQ(processor->project.settings.loopBars, 2);
    // The redo restores the imported clip itself, with 3/4 and 2 bars.
    EXPECT_TRUE(editorFilesSameClip(processor->project.clips[kBass], importedBass));

    // Other steps keep the present time signature and loop bars.
    editor->undoLoop();
    // Compose after the undo starts a new step and drops the redo of the import.
    editor->compose();
    processor->project.settings.loopBars = 8;
    editor->undoLoop();
    // Undoing the Compose step leaves the 8 bars set by hand, since a Compose step does not
    // restore loop bars.
    EXPECT_EQ(processor->project.settings.loopBars, 8);
    // The only step left is the import's, which went with the redo list that Compose dropped, so
    // loopBars stays 8.
    editor->undoLoop();
    EXPECT_EQ(processor->project.settings.loopBars, 8) << "nothing more to undo";
}

TEST_F(EditorFilesTest, AnImportStepStaysAnImportStepAfterTheListsWereEmptiedElsewhere)
{
    const juce::File waltz =
        editorFilesMidi(fileNamed("waltz.mid"), {{"Bass", clipOf({note(0.0, 3.0, 40)}, 3.0), -1}}, 3);
    processor->setProject(projectWithNotesIn(LayerId::Chords));
    importFile(waltz);
    // A note edit empties the loop undo.
    editor->undoStack.clear();
    editor->redoStack.clear();
    editor->compose();
    processor->project.settings.loopBars = 16;
    editor->undoLoop();
    // Undoing the Compose step keeps 16 bars, where an import step would bring back loop bars of
    // its own.
    EXPECT_EQ(processor->project.settings.loopBars, 16) << "a Compose step, not the import's";
}

} // namespace
} // namespace qv::test
