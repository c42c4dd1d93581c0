// The processor's audio callback against a scripted play head: what the host
// receives in its MIDI buffer, sample by sample.

#include "plugin/processor/QuorvandelProcessor.h"
#include "tests/support/FakePlayHead.h"
#include "tests/support/MidiLines.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

using test::FakePlayHead;

using Lines = std::vector<std::string>;

Lines linesOf(const juce::MidiBuffer& midi)
{
    return test::midiLines(midi);
}

// The default setup messages, interleaved with what else plays at their samples.
Lines defaultSetup()
{
    Lines lines;
    const char* values[6][4] = {{"65 00", "65 00", "65 00", "65 00"}, {"64 00", "64 00", "64 00", "64 00"},
                                {"06 02", "06 02", "06 0C", "06 02"}, {"26 00", "26 00", "26 00", "26 00"},
                                {"65 7F", "65 7F", "65 7F", "65 7F"}, {"64 7F", "64 7F", "64 7F", "64 7F"}};
    for (int pass = 0; pass < 6; ++pass)
        for (int ch = 0; ch < 4; ++ch)
            lines.push_back(std::to_string(pass * 4 + ch) + " B" + std::to_string(ch) + " "
                            + values[pass][ch]);
    return lines;
}

Clip clipWith(std::vector<NoteEvent> notes)
{
    ClipData d;
    d.notes = std::move(notes);
    return makeClip(std::move(d));
}

using test::note;

struct Host {
    QuorvandelProcessor p;
    FakePlayHead head;
    juce::AudioBuffer<float> audio{2, 480};
    juce::MidiBuffer midi;

    Host()
    {
        p.setPlayHead(&head);
        p.prepareToPlay(48000.0, 480);
    }

    Lines block(int n = 480)
    {
        audio.setSize(2, n, false, false, true);
        audio.setSample(0, 0, 0.5f); // the output must come back silent
        midi.clear();
        midi.addEvent(juce::MidiMessage::noteOn(5, 10, 0.5f), 0); // incoming MIDI is discarded
        p.processBlock(audio, midi);
        EXPECT_EQ(audio.getMagnitude(0, n), 0.0f);
        return linesOf(midi);
    }
};

TEST(BlockProcessor, PlaysTheLoopAgainstTheHostTransport)
{
    Host host;
    Project project;
    project.clips[layerIndex(LayerId::Chords)] = clipWith({note(0.0, 0.5, 60)}); // channel 1
    project.clips[layerIndex(LayerId::Bass)] = clipWith({note(3.99, 1.0, 36)});  // channel 3
    host.p.setProject(std::move(project));

    // 120 BPM at 48 kHz, a block of 480 samples from beat 0: the setup
    // messages one per sample, the chord note at sample 0 after the first.
    host.head.playing = true;
    Lines first = defaultSetup();
    first.insert(first.begin() + 1, "0 90 3C 64");
    EXPECT_EQ(host.block(), first);
    EXPECT_EQ(host.p.effectiveTempo.load(), 120.0);
    EXPECT_EQ(host.p.beatPosition.load(), 0.0);
    EXPECT_TRUE(host.p.hostPlaying.load());

    // The host jumps into its loop 0..4 at 3.99: the held chord note ends at
    // sample 0, the bass note starts there and ends at the loop end (sample
    // 240), where the loop's start plays again.
    host.head.ppq = 3.99;
    host.head.looping = true;
    host.head.loopEnd = 4.0;
    EXPECT_EQ(host.block(4800), (Lines{"0 80 3C 00", "0 92 24 64", "240 82 24 00", "240 90 3C 64"}));

    // Stop: note-offs, then All Notes Off on the channels that played, once.
    host.head.playing = false;
    EXPECT_EQ(host.block(), (Lines{"0 80 3C 00", "0 B0 7B 00", "0 B2 7B 00"}));
    EXPECT_EQ(host.block(), Lines{});
    EXPECT_FALSE(host.p.hostPlaying.load());
}

TEST(BlockProcessor, FollowsOrIgnoresTheHostTempo)
{
    Host host;
    host.head.playing = true;
    host.head.bpm = 400.0;
    host.block();
    EXPECT_EQ(host.p.effectiveTempo.load(), 400.0);

    host.p.setTempoSync(false, 90.0);
    host.block();
    EXPECT_EQ(host.p.effectiveTempo.load(), 90.0);

    // Without a position the host counts as stopped at 0 without a tempo.
    host.p.setTempoSync(true, 100.0);
    host.head.present = false;
    host.block();
    EXPECT_EQ(host.p.effectiveTempo.load(), 100.0);
    EXPECT_FALSE(host.p.hostPlaying.load());
}

TEST(BlockProcessor, OwnClockSendsMachineControl)
{
    Host host;
    host.p.setProject([] {
        Project project;
        project.clips[layerIndex(LayerId::Chords)] = clipWith({note(0.0, 0.5, 60)});
        return project;
    }());
    host.p.sendMmc = true;
    host.p.playWhenStopped = true;
    Lines start = defaultSetup();
    start.insert(start.begin(), "0 F0 7F 7F 06 02 F7");
    start.insert(start.begin() + 2, "0 90 3C 64");
    EXPECT_EQ(host.block(), start);

    host.p.playWhenStopped = false;
    EXPECT_EQ(host.block(), (Lines{"0 F0 7F 7F 06 01 F7", "0 80 3C 00", "0 B0 7B 00"}));
}

TEST(BlockProcessor, AuditionNotesAndNotesSoundingAtPrepare)
{
    Host host;
    host.p.setProject([] {
        Project project;
        project.clips[layerIndex(LayerId::Melody)] = clipWith({note(0.0, 4.0, 72)}); // channel 4
        return project;
    }());
    // An audition note of 100 samples, after the block's own events.
    host.p.pushAuditionEvent({0x91, 64, 90, 100});
    host.head.playing = true;
    Lines first = defaultSetup();
    first.insert(first.begin() + 1, "0 93 48 64");
    first.insert(first.begin() + 2, "0 91 40 5A");
    first.push_back("100 81 40 00");
    EXPECT_EQ(host.block(), first);

    // A re-prepare while the melody note and a long audition note sound: both
    // end at sample 0 of the next block, with All Notes Off on their channels.
    host.p.pushAuditionEvent({0x95, 50, 90, 48000});
    host.head.ppq = 0.02;
    EXPECT_EQ(host.block(), (Lines{"0 95 32 5A"}));
    host.p.prepareToPlay(48000.0, 480);
    host.head.playing = false;
    EXPECT_EQ(host.block(), (Lines{"0 83 48 00", "0 85 32 00", "0 B3 7B 00", "0 B5 7B 00"}));
    EXPECT_EQ(host.block(), Lines{});
}

} // namespace
} // namespace qv
