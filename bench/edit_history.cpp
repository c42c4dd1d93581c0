// Note edits on a dense open clip (2,000 notes): one drag step of a
// 200-note "Move notes" performed and undone through the history, and the
// clip snapshot rebuilt after each edit (what a commit costs on top).

#include "editing/UndoHistory.h"
#include "tests/support/NoteFixtures.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qv;
using namespace qv::editor;

constexpr int kNotes = 2000;
constexpr int kMoved = 200;

EditModel denseModel()
{
    std::vector<NoteEvent> notes;
    for (int i = 0; i < kNotes; ++i)
        notes.push_back(test::note(i * 0.125, 0.1, 40 + (i * 7) % 48));
    EditModel m;
    m.setData(modelDataFromClip(test::clipOf(std::move(notes), kNotes * 0.125)));
    return m;
}

std::unique_ptr<DeltaCommand> moveEveryTenth(const EditModel& m)
{
    std::vector<NoteChange> changes;
    for (uint32_t id = 1; id <= kNotes; id += kNotes / kMoved) {
        const NoteEvent& n = m.findNote(id)->note;
        NoteEvent after = n;
        after.start += 0.25;
        after.edited = true;
        changes.push_back({id, n, after});
    }
    return std::make_unique<DeltaCommand>("Move notes", merge_kind::kMove, true, std::move(changes));
}

void BM_MoveAndUndo(benchmark::State& state)
{
    EditModel m = denseModel();
    UndoHistory h;
    for (auto _ : state) {
        h.execute(m, moveEveryTenth(m), false);
        h.undo(m);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_MoveAndUndo)->Unit(benchmark::kMicrosecond);

void BM_EditAndSnapshot(benchmark::State& state)
{
    EditModel m = denseModel();
    UndoHistory h;
    for (auto _ : state) {
        h.execute(m, moveEveryTenth(m), false);
        benchmark::DoNotOptimize(m.snapshot());
        h.undo(m);
        benchmark::DoNotOptimize(m.snapshot());
    }
}
BENCHMARK(BM_EditAndSnapshot)->Unit(benchmark::kMicrosecond);

} // namespace
