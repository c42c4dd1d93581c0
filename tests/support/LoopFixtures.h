#pragma once
// A dense four-layer loop for tests and benchmarks that judge whole loops:
// 8 bars of 4/4 in C major over I-vi-IV-V twice. Bass in eighths, a four-note
// chord on every beat, arp sixteenths and a busy melody with a few dyads,
// leaps, passing tones and repeated notes, so every critic rule has work.

#include "plugin/ClipModel.h"
#include "plugin/Project.h"
#include "plugin/SongSettings.h"
#include "tests/support/NoteFixtures.h"
#include "theory/ChordTypes.h"

#include <array>

namespace qv::test {

struct TestLoop {
    LayerClips clips;
    SongSettings settings;
};

inline TestLoop denseLoop8Bars()
{
    constexpr int kBars = 8;
    constexpr double kBeats = kBars * 4.0;
    // Chord roots (pitch classes in C) and whether the chord is minor, per bar.
    constexpr std::array<int, 4> kRoots{0, 9, 5, 7};
    constexpr std::array<bool, 4> kMinor{false, true, false, false};

    TestLoop loop;
    SongSettings& s = loop.settings;
    s.key = 0;
    s.scale = 0;
    s.loopBars = kBars;
    for (int bar = 0; bar < kBars; ++bar) {
        ProgressionChord c;
        c.root = kRoots[size_t(bar % 4)];
        c.type = kMinor[size_t(bar % 4)] ? theory::kChordMinor : theory::kChordMajor;
        c.startBar = bar;
        c.lengthBars = 1.0;
        s.progression.push_back(c);
    }

    ClipData bass, chords, arp, melody;
    for (ClipData* c : {&bass, &chords, &arp, &melody})
        c->length = kBeats;
    for (int bar = 0; bar < kBars; ++bar) {
        const int root = kRoots[size_t(bar % 4)];
        const int third = kMinor[size_t(bar % 4)] ? 3 : 4;
        const double t0 = bar * 4.0;
        for (int i = 0; i < 8; ++i) // bass: root, octave and fifth in eighths
            bass.notes.push_back(note(t0 + i * 0.5, 0.45, 36 + root + (i % 4 == 3 ? 7 : i % 2 == 1 ? 12 : 0), 3,
                                      100 + i % 3 * 8));
        for (int beat = 0; beat < 4; ++beat) // chords: root position plus the octave
            for (int v : {0, third, 7, 12})
                chords.notes.push_back(note(t0 + beat, 0.9, 48 + root + v, 1, 80 + beat * 4));
        for (int i = 0; i < 16; ++i) { // arp: up and down the triad in sixteenths
            static constexpr std::array<int, 6> kWalk{0, 1, 2, 3, 2, 1};
            const std::array<int, 4> tones{0, third, 7, 12};
            arp.notes.push_back(note(t0 + i * 0.25, 0.2, 60 + root + tones[size_t(kWalk[size_t(i % 6)])], 2, 70));
        }
        // melody: eighths and sixteenths around the chord, a leap each bar, a
        // dyad on beat 3, a chromatic passing tone in odd bars, a repeated note
        static constexpr std::array<double, 10> kStarts{0, 0.5, 1, 1.5, 1.75, 2, 2.5, 3, 3.25, 3.5};
        static constexpr std::array<int, 10> kPitch{12, 14, 16, 23, 21, 19, 19, 19, 19, 17};
        for (size_t i = 0; i < kStarts.size(); ++i) {
            const double len = (i + 1 < kStarts.size() ? kStarts[i + 1] : 4.0) - kStarts[i];
            int p = 60 + root % 5 + kPitch[i];
            if (bar % 2 == 1 && i == 4)
                p += 1;
            melody.notes.push_back(note(t0 + kStarts[i], len * 0.9, p, 4, 90 + int(i % 4) * 6));
        }
        melody.notes.push_back(note(t0 + 2.0, 0.45, 60 + root % 5 + 12, 4, 80)); // the dyad's lower note
    }
    loop.clips = {makeClip(bass), makeClip(chords), makeClip(arp), makeClip(melody)};
    return loop;
}

// The dense loop as a project (default name and layer parameters).
inline Project denseProject8Bars()
{
    const TestLoop loop = denseLoop8Bars();
    Project project;
    project.settings = loop.settings;
    for (size_t i = 0; i < kNumLayers; ++i)
        project.clips[i] = loop.clips[i];
    return project;
}

} // namespace qv::test
