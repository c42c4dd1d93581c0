// The note grid's interval index: building it from the edit model, and the
// hit test under the mouse that every mouse move and press runs. Target: a
// build and 10,000 hit tests on 10,000 notes well inside one frame; a query
// costs O(log n + k), so its time per query stays flat from 1,000 to 100,000
// notes when the density of the notes (and with it k) stays the same.

#include "editing/EditModel.h"
#include "editing/ViewTransform.h"
#include "plugin/Rng.h"
#include "ui/clip_editor/NoteIntervalIndex.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kQueries = 10000;
constexpr double kNotesPerBeat = 4.0;

// n notes at a constant density: four per beat over 24 pitches, a sixteenth
// to a beat long.
qv::editor::EditModel denseModel(int64_t n)
{
    qv::Rng rng(0x1D3Bu + static_cast<uint64_t>(n));
    const double beats = static_cast<double>(n) / kNotesPerBeat;
    qv::editor::ModelData data;
    data.length = beats;
    data.notes.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        qv::NoteEvent note;
        note.start = rng.below(static_cast<uint32_t>(beats * 4.0)) / 4.0;
        note.length = 0.25 * (1 + rng.below(4));
        note.pitch = 48 + static_cast<int32_t>(rng.below(24));
        data.notes.push_back({data.nextId++, note});
    }
    qv::editor::EditModel model;
    model.setData(qv::editor::makeModelData(std::move(data)));
    return model;
}

struct Query {
    double x, y;
};

// Points over the whole clip at 96 px per beat and 16 px rows, with the view
// scrolled so that the 24 pitches fill the rows.
std::vector<Query> randomQueries(double beats)
{
    qv::Rng rng(0x9E11u);
    std::vector<Query> queries(kQueries);
    for (Query& q : queries)
        q = {rng.uniform() * beats * 96.0, rng.uniform() * 24.0 * 16.0};
    return queries;
}

qv::editor::ViewTransform viewOf(double beats)
{
    qv::editor::ViewTransform view;
    view.contentBeats = beats;
    view.scrollRow = 127 - 71;
    return view;
}

void BM_IndexBuild(benchmark::State& state)
{
    const qv::editor::EditModel model = denseModel(state.range(0));
    qv::ui::NoteIntervalIndex index;
    for (auto _ : state) {
        index.builtFrom = qv::ui::NoteIntervalIndex::kStale;
        index.refresh(model);
        benchmark::DoNotOptimize(index.maxEnd.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IndexBuild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Hit tests at the queries' points; the counter query_time (seconds per
// query) should stay flat over n.
void hitTests(benchmark::State& state, bool sweep)
{
    const qv::editor::EditModel model = denseModel(state.range(0));
    const double beats = model.data()->length;
    qv::ui::NoteIntervalIndex index;
    index.refresh(model);
    const qv::editor::PitchRows rows = qv::editor::buildPitchRows(qv::editor::FoldMode::Off, 0, {});
    const qv::editor::ViewTransform view = viewOf(beats);
    std::vector<Query> queries = randomQueries(beats);
    if (sweep)
        std::sort(queries.begin(), queries.end(), [](const Query& a, const Query& b) { return a.x < b.x; });
    int64_t hits = 0;
    for (auto _ : state) {
        for (const Query& q : queries)
            hits += index.hitTest(view, rows, q.x, q.y).id != 0;
    }
    benchmark::DoNotOptimize(hits);
    const auto queried = static_cast<double>(state.iterations() * kQueries);
    state.SetItemsProcessed(state.iterations() * kQueries);
    state.counters["query_time"] = benchmark::Counter(queried, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["hit_share"] = static_cast<double>(hits) / queried;
}

// Points anywhere on the clip, in random order: every query starts cold in
// the memory caches once the index outgrows them.
void BM_IndexHitTest(benchmark::State& state)
{
    hitTests(state, false);
}
BENCHMARK(BM_IndexHitTest)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same points in time order, as a mouse sweeping across the grid asks.
void BM_IndexHitTestSweep(benchmark::State& state)
{
    hitTests(state, true);
}
BENCHMARK(BM_IndexHitTestSweep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The target as one figure: a fresh build of 10,000 notes and 10,000 hit tests.
void BM_IndexBuildAndHitTests(benchmark::State& state)
{
    const qv::editor::EditModel model = denseModel(10000);
    const double beats = model.data()->length;
    const qv::editor::PitchRows rows = qv::editor::buildPitchRows(qv::editor::FoldMode::Off, 0, {});
    const qv::editor::ViewTransform view = viewOf(beats);
    const std::vector<Query> queries = randomQueries(beats);
    qv::ui::NoteIntervalIndex index;
    int64_t hits = 0;
    for (auto _ : state) {
        index.builtFrom = qv::ui::NoteIntervalIndex::kStale;
        index.refresh(model);
        for (const Query& q : queries)
            hits += index.hitTest(view, rows, q.x, q.y).id != 0;
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_IndexBuildAndHitTests)->Unit(benchmark::kMillisecond);

} // namespace
