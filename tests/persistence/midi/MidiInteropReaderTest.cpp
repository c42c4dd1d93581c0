// Files written by an independent writer (mido, through Debian's python3),
// with running status and in format 0, read by the reader.

#include "persistence/midi/MidiFileReader.h"

#include "MidiTestSupport.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::io {
namespace {

using test::note;

class MidiInteropReader : public test::MidoFilesTest {
protected:
    // The write command of mido_tool.py puts format0.mid and format1.mid into the scratch folder
    // before each test.
    MidiInteropReader() : MidoFilesTest("write", "reader") {}
};

TEST_F(MidiInteropReader, FormatZeroWithRunningStatus)
{
    const test::Bytes bytes = test::readBytes(dir.path / "format0.mid");
    // One status byte carries the whole note run.
    ASSERT_EQ(std::count(bytes.begin(), bytes.end(), uint8_t(0x92)), 1);

    const auto file = readMidiFile(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->format, 0u);
    EXPECT_EQ(file->ticksPerQuarter, 480u);
    EXPECT_DOUBLE_EQ(file->tempoBpm, 100.0);
    EXPECT_EQ(file->numerator, 3);
    EXPECT_EQ(file->denominator, 4);
    EXPECT_EQ(file->markers, (std::vector<MidiMarker>{{3.5, "B"}}));
    ASSERT_EQ(file->tracks.size(), 1u);
    const MidiTrack& t = file->tracks[0];
    EXPECT_EQ(t.name, "Solo");
    // Channels are numbered from 1, so 3 matches the 0x92 status; starts and lengths are in beats.
    EXPECT_EQ(t.notes, (std::vector<NoteEvent>{note(0.0, 1.0, 60, 3, 90), note(0.0, 1.5, 64, 3, 80),
                                               note(1.0, 2.0, 67, 3, 70)}));
    // Bend values span the full 14-bit range, from 0 to 16383.
    EXPECT_EQ(t.bends, (std::vector<BendPoint>{{3.0, 0, 3}, {3.25, 16383, 3}}));
    EXPECT_EQ(t.ccs, (std::vector<CcPoint>{{3.25, 1, 64, 3}, {3.5, 1, 100, 3}}));
    EXPECT_EQ(t.programs, (std::vector<int32_t>{33}));
    EXPECT_EQ(t.lengthBeats, 4.0);
}

TEST_F(MidiInteropReader, FormatOneTracks)
{
    const auto file = readMidiFile(test::readBytes(dir.path / "format1.mid"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->format, 1u);
    EXPECT_EQ(file->ticksPerQuarter, 96u);
    // Tempo in BPM is 60,000,000 divided by the file's microseconds per quarter, here 666667.
    EXPECT_DOUBLE_EQ(file->tempoBpm, 60'000'000.0 / 666667.0);
    EXPECT_EQ(file->numerator, 0);
    ASSERT_EQ(file->tracks.size(), 3u);
    EXPECT_EQ(file->tracks[0].name, "");
    EXPECT_TRUE(file->tracks[0].notes.empty());

    const MidiTrack& lead = file->tracks[1];
    EXPECT_EQ(lead.name, "Lead");
    EXPECT_EQ(lead.notes, (std::vector<NoteEvent>{note(0.0, 0.5, 72, 1, 100), note(1.0, 0.5, 74, 1, 99),
                                                  note(2.0, 0.5, 76, 1, 98), note(3.0, 0.5, 77, 1, 97)}));
    // The length is 3.5 beats here but 4.0 for the drums, whose only note ends at 0.25, so a
    // track's length is not taken from its notes alone.
    EXPECT_EQ(lead.lengthBeats, 3.5);

    const MidiTrack& drums = file->tracks[2];
    EXPECT_EQ(drums.name, "Drums");
    EXPECT_EQ(drums.notes, (std::vector<NoteEvent>{note(0.0, 0.25, 36, 10, 127)}));
    EXPECT_EQ(drums.lengthBeats, 4.0);
}

} // namespace
} // namespace qv::io
