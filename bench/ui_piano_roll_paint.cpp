// A full repaint of the piano roll view at 1264 x 640 with 2,000 notes in the
// open clip, fitted so the whole 16-bar clip shows. Target: under 8 ms.
//
// The clip is a dense texture as the composer writes it: 20 pitches of C
// major, each a line of notes that never overlap, velocities spread over
// 20..127, a tenth of the notes edited, a twentieth locked, a few muted, and
// every twentieth note selected. Two more cases: the other three layers as
// ghosts behind the grid (500 notes each), and a clip of random notes whose
// same-pitch notes often overlap (the grid then draws in shorter runs).

#include "editing/EditModel.h"
#include "editing/NoteSelection.h"
#include "editing/UndoHistory.h"
#include "plugin/Rng.h"
#include "ui/clip_editor/PianoRollView.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr double kClipBeats = 64.0; // 16 bars
constexpr int kNotes = 2000;

void markRandomly(qv::Rng& rng, qv::NoteEvent& n)
{
    n.velocity = 20 + static_cast<int32_t>(rng.below(108));
    n.edited = rng.chance(0.1);
    n.locked = rng.chance(0.05);
    n.muted = rng.chance(0.03);
}

// Lines of notes on 20 pitches of C major from 60 up, each line starting a
// little later than the one below and never overlapping itself.
std::vector<qv::NoteEvent> texture(uint64_t seed, int count)
{
    static const int steps[7] = {0, 2, 4, 5, 7, 9, 11};
    qv::Rng rng(seed);
    std::vector<qv::NoteEvent> notes;
    for (int lane = 0; lane < 20; ++lane) {
        const int pitch = 60 + 12 * (lane / 7) + steps[lane % 7];
        for (double t = 0.125 * lane; static_cast<int>(notes.size()) < count * (lane + 1) / 20;) {
            qv::NoteEvent n;
            n.start = t;
            n.length = 0.125 * (1 + rng.below(4));
            n.pitch = pitch;
            markRandomly(rng, n);
            notes.push_back(n);
            t += n.length + 0.125 * rng.below(3);
        }
    }
    return notes;
}

// Random notes anywhere on 30 pitches; notes of one pitch often overlap.
std::vector<qv::NoteEvent> randomNotes(uint64_t seed, int count, int lowPitch, int pitches)
{
    qv::Rng rng(seed);
    std::vector<qv::NoteEvent> notes;
    notes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        qv::NoteEvent n;
        n.start = rng.below(static_cast<uint32_t>(kClipBeats * 8.0)) / 8.0;
        n.length = 0.125 * (1 + rng.below(8));
        n.pitch = lowPitch + static_cast<int32_t>(rng.below(static_cast<uint32_t>(pitches)));
        markRandomly(rng, n);
        notes.push_back(n);
    }
    return notes;
}

qv::Clip clipOf(std::vector<qv::NoteEvent> notes)
{
    qv::ClipData data;
    data.length = kClipBeats;
    data.notes = std::move(notes);
    return qv::makeClip(std::move(data));
}

// The view on an edit state of its own, set up as the clip editor host does.
struct Roll {
    Roll(std::vector<qv::NoteEvent> notes, bool ghosts)
        : bass(clipOf(randomNotes(11, 500, 36, 12))),
          chords(clipOf(randomNotes(12, 500, 55, 20))),
          arp(clipOf(randomNotes(13, 500, 60, 24)))
    {
        model.setData(qv::editor::modelDataFromClip(clipOf(std::move(notes))));
        view.model = &model;
        view.history = &history;
        view.selection = &selection;
        // The host hands the grid and the velocity lane the same addresses.
        view.grid.model = &model;
        view.grid.history = &history;
        view.grid.selection = &selection;
        view.velocityLane.model = &model;
        view.velocityLane.history = &history;
        view.velocityLane.selection = &selection;
        view.openLayer = qv::LayerId::Melody;
        view.pushToolState();
        if (ghosts)
            view.grid.layerClips = [this] { return qv::LayerClipRefs{&bass, &chords, &arp, nullptr}; };
        std::vector<uint32_t> selected;
        for (uint32_t id = 1; id <= kNotes; id += 20)
            selected.push_back(id);
        selection.set(selected);
        view.playhead = 17.5;
        view.grid.playhead = 17.5;
        view.velocityLane.playhead = 17.5;
        view.refresh();
        view.setSize(1264, 640);
        view.requestFit();
    }

    qv::Clip bass, chords, arp;
    qv::editor::EditModel model;
    qv::editor::UndoHistory history;
    qv::editor::NoteSelection selection;
    qv::ui::PianoRollView view;
};

void paintView(benchmark::State& state, std::vector<qv::NoteEvent> notes, bool ghosts)
{
    Roll roll(std::move(notes), ghosts);
    juce::Image image(juce::Image::ARGB, 1264, 640, true);
    {
        // The first paint of a process also loads fonts and fills glyph caches.
        juce::Graphics g(image);
        roll.view.paintEntireComponent(g, true);
    }
    for (auto _ : state) {
        juce::Graphics g(image);
        roll.view.paintEntireComponent(g, true);
    }
    benchmark::DoNotOptimize(image.getPixelAt(600, 300));
    state.counters["notes"] = static_cast<double>(roll.model.data()->notes.size());
}

void BM_PianoRollFullRepaint(benchmark::State& state)
{
    paintView(state, texture(10, kNotes), false);
}
BENCHMARK(BM_PianoRollFullRepaint)->Unit(benchmark::kMillisecond);

void BM_PianoRollFullRepaintWithGhosts(benchmark::State& state)
{
    paintView(state, texture(10, kNotes), true);
}
BENCHMARK(BM_PianoRollFullRepaintWithGhosts)->Unit(benchmark::kMillisecond);

void BM_PianoRollFullRepaintOverlapping(benchmark::State& state)
{
    paintView(state, randomNotes(10, kNotes, 60, 30), false);
}
BENCHMARK(BM_PianoRollFullRepaintOverlapping)->Unit(benchmark::kMillisecond);

} // namespace
