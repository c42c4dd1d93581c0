// Plug-in instantiation in a fresh process: from the construction of the
// first processor to its first published loop (the host's message machinery
// is up before, as in a host), and the teardown that follows: destroying the
// processor and leaving the process, which unloads the pattern-pool loader
// while its parse may still run. Counters: the teardown in ms, and the parse
// state at teardown (1 loading, 2 ready).

#include "bench/FreshProcess.h"
#include "plugin/processor/QuorvandelProcessor.h"
#include "theory/pool/PoolLoader.h"

#include <cstdlib>
#include <memory>

namespace {

using qv::bench::now;

double teardownStart = 0.0;

// Registered before the loader exists, so it runs after the loader's
// destructor at exit.
void printTeardown()
{
    std::printf("%.9g\n", now() - teardownStart);
    std::fflush(stdout);
}

int child(const std::string& what)
{
    if (what != "start")
        return 2;
    std::atexit(printTeardown);
    juce::ScopedJuceInitialiser_GUI juce;
    const double start = now();
    auto processor = std::make_unique<qv::QuorvandelProcessor>();
    if (processor->currentPlaybackLoop() == nullptr)
        return 1;
    const double seconds = now() - start;
    const auto state = static_cast<int>(qv::engine::PoolLoader::instance().state());
    std::printf("%.9g\n%d\n", seconds, state);
    std::fflush(stdout);
    teardownStart = now();
    processor.reset();
    return 0;
}

void BM_InstantiateToFirstLoop(benchmark::State& state)
{
    double teardown = 0.0, loading = 0.0;
    for (auto _ : state) {
        const auto figures = qv::bench::runFresh("--fresh=start");
        if (!figures || figures->size() < 3) {
            state.SkipWithError("the child process failed");
            break;
        }
        state.SetIterationTime((*figures)[0]);
        loading += (*figures)[1];
        teardown += (*figures)[2];
    }
    state.counters["parse state"] = benchmark::Counter(loading, benchmark::Counter::kAvgIterations);
    state.counters["teardown ms"] = benchmark::Counter(teardown * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_InstantiateToFirstLoop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return qv::bench::benchmarkMain(argc, argv, child);
}
