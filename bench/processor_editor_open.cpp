// Opening the editor window: from the construction of the editor (the
// processor is built beforehand, as a host has it when it opens the window)
// to its first paint, a snapshot of the whole window. Target: under 150 ms.
//
// The framework sets up two things once per process at its first use, before
// any editor: the desktop (on Linux it asks the system settings for the
// display scale and dark mode) and the list of system fonts (on Linux a scan
// of every installed font). They are done beforehand and reported as the
// counters desktop_ms and font_list_ms of the first benchmark, which then
// times the first open of the process (the interface faces made, glyphs not
// yet cached); the second times the opens that follow. Both wait for the
// background parse of the pattern pool, which a processor starts, to end
// first, so that it does not compete for the machine. The editor reads and
// writes its settings file as in a host, in a temporary folder rather than
// the user's own (the test platform, whose clock stands still meanwhile).

#include "plugin/processor/QuorvandelProcessor.h"
#include "theory/pool/PoolLoader.h"
#include "tests/support/TestPlatform.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct FrameworkSetup {
    double desktopMs = 0.0;
    double fontListMs = 0.0;
};

// The framework's message machinery, up for the whole process as in a host,
// with its desktop and font list made.
const FrameworkSetup& startFramework()
{
    static const FrameworkSetup setup = [] {
        new juce::ScopedJuceInitialiser_GUI(); // kept for the process
        FrameworkSetup s;
        auto start = std::chrono::steady_clock::now();
        juce::Desktop::getInstance();
        s.desktopMs = millisecondsSince(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(juce::Font(12.0f).getStringWidthFloat("Quorvandel"));
        s.fontListMs = millisecondsSince(start);
        return s;
    }();
    return setup;
}

void openAndPaint(benchmark::State& state)
{
    const qv::test::TestPlatform platform; // the settings file in a temporary folder
    qv::QuorvandelProcessor processor;
    auto& pool = qv::engine::PoolLoader::instance();
    while (pool.state() == qv::engine::PoolLoader::State::Loading) {
        pool.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (auto _ : state) {
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
        juce::Image image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize(image);
        state.PauseTiming();
        image = {};
        editor.reset();
        state.ResumeTiming();
    }
}

void BM_FirstEditorOpenToFirstPaint(benchmark::State& state)
{
    const FrameworkSetup& setup = startFramework();
    openAndPaint(state);
    state.counters["desktop_ms"] = setup.desktopMs;
    state.counters["font_list_ms"] = setup.fontListMs;
}

void BM_EditorOpenToFirstPaint(benchmark::State& state)
{
    startFramework();
    openAndPaint(state);
}

} // namespace

BENCHMARK(BM_FirstEditorOpenToFirstPaint)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorOpenToFirstPaint)->Unit(benchmark::kMillisecond);
