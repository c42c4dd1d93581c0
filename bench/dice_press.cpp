// Cost of one dice press without hooks on two bars (22 notes) of the dense
// 8-bar loop's melody, the other three layers sounding: an ordinary press
// (Triplet timing, the first attempt succeeds), and the worst case, where
// "Keep rhythm" and "Keep pitch" leave nothing to change and no candidate is
// good (the accept hook rejects them all), so every attempt runs both passes
// (4 x 2 x 16 candidates).

#include "editing/DiceHost.h"
#include "tests/support/EditModelFixtures.h"
#include "tests/support/LoopFixtures.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace qv;

struct PressBench {
    test::TestLoop loop = test::denseLoop8Bars();
    editor::EditModel model = test::modelOf(loop.clips[3]);
    editor::NoteSelection selection;
    editor::UndoHistory history;
    editor::DiceHost host;

    explicit PressBench(const editor::DiceControls& controls)
    {
        std::vector<uint32_t> ids;
        for (const editor::NoteEntry& e : model.data()->notes)
            if (e.note.start >= 8.0 && e.note.start < 16.0)
                ids.push_back(e.id);
        selection.set(ids);
        editor::DiceLoop around;
        around.clips = loop.clips;
        host.open(LayerId::Melody, around);
        host.setControls(controls);
    }
};

void BM_PressTriplet(benchmark::State& state)
{
    editor::DiceControls c;
    c.timing = engine::DiceTiming::Triplet;
    PressBench b(c);
    for (auto _ : state) {
        if (b.host.press(b.model, b.selection, b.history).outcome != editor::DicePressOutcome::Changed)
            state.SkipWithError("the press changed nothing");
        b.history.undo(b.model);
    }
}
BENCHMARK(BM_PressTriplet)->Unit(benchmark::kMicrosecond);

void BM_PressWorstCaseNothingToChange(benchmark::State& state)
{
    editor::DiceControls c;
    c.keepRhythm = c.keepPitch = true;
    PressBench b(c);
    b.host.setJudges([](LayerId, const std::vector<NoteEvent>&) { return false; }, {});
    for (auto _ : state) {
        if (b.host.press(b.model, b.selection, b.history).outcome != editor::DicePressOutcome::NothingChanged)
            state.SkipWithError("the press changed something");
    }
}
BENCHMARK(BM_PressWorstCaseNothingToChange)->Unit(benchmark::kMicrosecond);

} // namespace
