// Shaped bends from the clip editor reach the MIDI output: with MPE on, notes
// given own member channels play and drag out on those channels with their
// bends; with MPE off everything goes to the layer's channel. The dice's
// judges are the editor's.

#include "tests/ui/shell/EditorFixture.h"

#include "persistence/midi/MidiFileReader.h"
#include "tests/support/FakePlayHead.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace qv::test {
namespace {

// The note-ons (status, pitch) and the channels of the pitch bends that the
// processor plays over the first two beats from the loop start.
struct BendOutputPlayed {
    std::set<std::pair<int, int>> noteOns;
    std::set<int> bendChannels;
};

BendOutputPlayed bendOutputPlay(QuorvandelProcessor& processor)
{
    FakePlayHead head;
    head.playing = true;
    processor.setPlayHead(&head);
    processor.prepareToPlay(48000.0, 480);
    BendOutputPlayed played;
    juce::AudioBuffer<float> audio(2, 480);
    for (int block = 0; block < 100; ++block) { // 100 x 10 ms = 2 beats at 120 bpm
        head.ppq = block * 0.02;
        juce::MidiBuffer midi;
        processor.processBlock(audio, midi);
        for (const auto meta : midi) {
            const auto m = meta.getMessage();
            if (m.isNoteOn())
                played.noteOns.insert({m.getRawData()[0], m.getNoteNumber()});
            else if (m.isPitchWheel())
                played.bendChannels.insert(m.getChannel());
        }
    }
    processor.releaseResources();
    processor.setPlayHead(nullptr);
    return played;
}

class EditorBendOutput : public EditorTest {
protected:
    // Two overlapping Melody notes (routed to channel 4), both shaped with a
    // quarter tone on own channels in the clip editor.
    void shapeOverlappingMelody(bool mpe)
    {
        processor->bend.mpe = mpe;
        Project project;
        project.clips[static_cast<size_t>(layerIndex(LayerId::Melody))] =
            clipOf({note(0.0, 1.0, 60), note(0.5, 1.0, 64)});
        processor->setProject(std::move(project));
        editor->selectLayer(layerIndex(LayerId::Melody));
        ui::ClipEditorHost& host = editor->clipEditorHost;
        host.selection.set({1, 2});
        editor::BendEditOptions options;
        options.shape = editor::bend_shape::kQuarterTone;
        options.amount = 0.5;
        options.ownChannels = true;
        host.applyShapeBend(options);
    }

    // The channels of the drag-out file's notes and bends.
    std::pair<std::set<int>, std::set<int>> dragOutChannels() const
    {
        const auto file = io::readMidiFile(editor->dragPayload().bytes);
        std::set<int> notes, bends;
        if (!file || file->tracks.size() < 2)
            return {};
        for (const NoteEvent& n : file->tracks[1].notes)
            notes.insert(n.channel);
        for (const BendPoint& b : file->tracks[1].bends)
            bends.insert(b.channel);
        return {notes, bends};
    }
};

TEST_F(EditorBendOutput, MpeMemberChannelsReachPlaybackAndTheDragOut)
{
    shapeOverlappingMelody(true);
    const Clip& stored = *processor->project.clips[static_cast<size_t>(layerIndex(LayerId::Melody))];
    ASSERT_EQ(stored->notes.size(), 2u);
    EXPECT_EQ(stored->notes[0].channel, 2);
    EXPECT_EQ(stored->notes[1].channel, 3);

    const BendOutputPlayed played = bendOutputPlay(*processor);
    EXPECT_EQ(played.noteOns, (std::set<std::pair<int, int>>{{0x91, 60}, {0x92, 64}}));
    EXPECT_EQ(played.bendChannels, (std::set<int>{2, 3}));
    EXPECT_EQ(dragOutChannels(), (std::pair<std::set<int>, std::set<int>>{{2, 3}, {2, 3}}));
}

TEST_F(EditorBendOutput, WithMpeOffEverythingGoesToTheLayerChannel)
{
    shapeOverlappingMelody(false);
    const BendOutputPlayed played = bendOutputPlay(*processor);
    EXPECT_EQ(played.noteOns, (std::set<std::pair<int, int>>{{0x93, 60}, {0x93, 64}}));
    EXPECT_EQ(played.bendChannels, (std::set<int>{4}));
    EXPECT_EQ(dragOutChannels(), (std::pair<std::set<int>, std::set<int>>{{4}, {4}}));
}

TEST_F(EditorBendOutput, TheDiceJudgesWithTheEditorsHooks)
{
    ui::ClipEditorHost& host = editor->clipEditorHost;
    ASSERT_TRUE(host.acceptCandidate);
    ASSERT_TRUE(host.scoreCandidate);
    Project project;
    project.clips[static_cast<size_t>(layerIndex(LayerId::Bass))] = clipOf({note(0.0, 1.0, 36), note(2.0, 1.0, 43)});
    project.clips[static_cast<size_t>(layerIndex(LayerId::Melody))] = clipOf({note(0.0, 1.0, 60)});
    processor->setProject(std::move(project));
    const std::vector<NoteEvent> candidate{note(0.0, 1.0, 64), note(1.0, 1.0, 67)};
    EXPECT_EQ(host.acceptCandidate(LayerId::Melody, candidate), editor->acceptCandidate(LayerId::Melody, candidate));
    EXPECT_EQ(host.scoreCandidate(LayerId::Melody, candidate), editor->scoreCandidate(LayerId::Melody, candidate));
}

} // namespace
} // namespace qv::test
