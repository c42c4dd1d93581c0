/*
 * Checks the editor's drag-out payload. `dragPayload()` turns the current layer's clip into a file
 * name and MIDI bytes, which the tests read back with `io::readMidiFile`. The name carries the
 * layer, the key and scale, the rounded tempo and the bar count. The bytes hold a conductor track
 * and one note track on the layer's routed channel, not the clip's own channel. A layer with no
 * clip, or a clip without notes, yields an empty name and no bytes. The last test drags the clip
 * bar's handle and checks that the file handed to the platform holds exactly the payload bytes.
 */
#include "tests/ui/shell/EditorFixture.h"

#include "persistence/midi/MidiFileReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

// A project with one layer's clip of the given length; its notes on channel 1.
Project projectWith(LayerId layer, double length, int key, int scale, int numerator, int denominator)
{
    Project project;
    project.settings.key = key;
    project.settings.scale = static_cast<std::uint8_t>(scale);
    project.settings.numerator = numerator;
    project.settings.denominator = denominator;
    // The clip goes into the slot of `layerIndex(layer)`. The second note carries velocity 90, so
    // the test can check that velocity survives the export.
    project.clips[static_cast<size_t>(layerIndex(layer))] =
        clipOf({note(0.0, 1.0, 40), note(2.0, 0.5, 43, 1, 90)}, length);
    return project;
}

TEST_F(EditorTest, DragPayloadIsTheCurrentLayerOnItsChannelAsAMidiFile)
{
    // Key 1 and scale 0 name the file "CsharpIonianMajor". Sixteen beats in 4/4 make "4bars", and
    // the default tempo gives "120bpm".
    processor->setProject(projectWith(LayerId::Bass, 16.0, 1, 0, 4, 4));
    editor->currentLayer = 0;
    const auto payload = editor->dragPayload();
    EXPECT_EQ(payload.fileName, "QV_Bass_CsharpIonianMajor_120bpm_4bars.mid");

    const auto file = io::readMidiFile(payload.bytes);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->format, 1u);
    EXPECT_EQ(file->ticksPerQuarter, 960u);
    EXPECT_EQ(file->tempoBpm, 120.0);
    EXPECT_EQ(file->numerator, 4);
    EXPECT_EQ(file->denominator, 4);
    ASSERT_EQ(file->tracks.size(), 2u); // the conductor and one note track
    const auto& track = file->tracks[1];
    EXPECT_EQ(track.name, "Bass");
    ASSERT_EQ(track.notes.size(), 2u);
    for (const auto& n : track.notes)
        EXPECT_EQ(n.channel, 3); // the Bass layer's routing channel
    // The second note keeps its start of 2.0 beats and its velocity of 90 through writing and
    // reading.
    EXPECT_EQ(track.notes[1].start, 2.0);
    EXPECT_EQ(track.notes[1].pitch, 43);
    EXPECT_EQ(track.notes[1].velocity, 90);
    // No program changes are written into the note track.
    EXPECT_TRUE(track.programs.empty());
}

TEST_F(EditorTest, DragPayloadNameTellsLayerKeyTempoAndBars)
{
    struct Case {
        LayerId layer;
        double length;
        int key, scale, numerator, denominator;
        double tempo;
        int channel; // routed
        const char* name;
        int fileChannel;
    };
    // Worked cases. The Melody's 6.0 beats in 6/8 make 2 bars, and 97.6 rounds to 98bpm. The Arp's
    // 32 beats in 4/4 make 8 bars, and 120.4 rounds to 120bpm. A routed channel of 20 is expected
    // as 16 in the file, and a routed 0 as 1.
    const Case cases[] = {
        {LayerId::Melody, 6.0, 9, 5, 6, 8, 97.6, 4, "QV_Melody_AAeolianNaturalMinor_98bpm_2bars.mid", 4},
        {LayerId::Chords, 1.0, 6, 9, 4, 4, 140.0, 0, "QV_Chords_FsharpMajorPentatonic_140bpm_1bars.mid", 1},
        {LayerId::Arp, 32.0, 11, 11, 4, 4, 120.4, 20, "QV_Arp_BBlues_120bpm_8bars.mid", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        processor->setProject(projectWith(c.layer, c.length, c.key, c.scale, c.numerator, c.denominator));
        // The file name follows `effectiveTempo`, not the project's tempo setting.
        processor->effectiveTempo = c.tempo;
        processor->routing.channel[static_cast<size_t>(layerIndex(c.layer))] = c.channel;
        editor->currentLayer = layerIndex(c.layer);
        const auto payload = editor->dragPayload();
        EXPECT_EQ(payload.fileName, c.name);
        const auto file = io::readMidiFile(payload.bytes);
        ASSERT_TRUE(file.has_value());
        ASSERT_EQ(file->tracks.size(), 2u);
        ASSERT_FALSE(file->tracks[1].notes.empty());
        EXPECT_EQ(file->tracks[1].notes[0].channel, c.fileChannel);
        EXPECT_EQ(file->numerator, c.numerator);
    }
}

TEST_F(EditorTest, DragPayloadIsEmptyWithoutNotes)
{
    // Index 2 is the Arp layer, whose clip the second half sets to an empty one.
    editor->currentLayer = 2;
    auto payload = editor->dragPayload(); // no clip at all
    EXPECT_TRUE(payload.bytes.empty());
    EXPECT_TRUE(payload.fileName.empty());

    Project project = projectWith(LayerId::Bass, 4.0, 0, 0, 4, 4);
    project.clips[kArp] = clipOf({}, 4.0);
    processor->setProject(std::move(project));
    payload = editor->dragPayload(); // a clip without notes; the Bass clip is not the current layer
    EXPECT_TRUE(payload.bytes.empty());
    EXPECT_TRUE(payload.fileName.empty());
}

TEST_F(EditorTest, DraggingFromTheClipBarWritesThePayloadAndReportsIntoTheStatusLine)
{
    auto& bar = editor->clipEditorHost.clipBar;
    auto& handle = bar.dragHandle; // wired by the clip editor host to the editor's payload
    // A left press, a 20-pixel drag to the right and a release on the handle make one complete
    // drag gesture.
    const auto dragOnce = [&] {
        const juce::Point<float> down{20.0f, 15.0f};
        const auto left = juce::ModifierKeys::leftButtonModifier;
        handle.mouseDown(mouseEvent(handle, down, left, down));
        handle.mouseDrag(mouseEvent(handle, {40.0f, 15.0f}, left, down));
        handle.mouseUp(mouseEvent(handle, {40.0f, 15.0f}));
    };

    // With no notes, the gesture starts no drag and explains why in the editor's status line.
    dragOnce(); // an empty loop
    EXPECT_EQ(editor->statusLabel.getText(), "Nothing to drag yet: this clip has no notes.");
    EXPECT_TRUE(platform.drags.empty());

    processor->setProject(projectWithNotesIn(LayerId::Chords));
    dragOnce();
    ASSERT_EQ(platform.drags.size(), 1u);
    const juce::File file(platform.drags[0].paths[0]);
    EXPECT_EQ(file.getFileName(), "QV_Chords_CIonianMajor_120bpm_1bars.mid");
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    const auto* data = static_cast<const std::uint8_t*>(bytes.getData());
    // The file given to the drag holds the very bytes `dragPayload()` returns for the same
    // project.
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + bytes.getSize()), editor->dragPayload().bytes);
    // A successful drag leaves the clip bar's own message empty.
    EXPECT_EQ(bar.message, "");
}

} // namespace
} // namespace qv::test
