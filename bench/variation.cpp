// Cost of one Variation press on the dense 8-bar four-layer loop (408 notes)
// with the editor's eight attempts, normal and stronger: the editor runs it
// synchronously inside the user's action.

#include "compose/Variation.h"
#include "generators/LoopPlan.h"
#include "tests/support/LoopFixtures.h"

#include <benchmark/benchmark.h>

namespace {

void BM_VaryDenseLoop(benchmark::State& state)
{
    const qv::test::TestLoop loop = qv::test::denseLoop8Bars();
    const qv::gen::LoopPlan plan = qv::engine::planFromSettings(loop.settings, 0);
    qv::engine::LoopLayers layers;
    layers.clips = loop.clips;
    qv::engine::VariationOptions options;
    options.stronger = state.range(0) != 0;
    uint32_t seed = 0;
    for (auto _ : state) {
        options.seed = ++seed;
        qv::engine::VariationResult r = qv::engine::varyLoop(layers, plan, loop.settings, options);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_VaryDenseLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
