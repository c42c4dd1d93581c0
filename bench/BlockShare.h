#pragma once
// Reporting the cost of audio blocks against their real-time length.
//
// The benchmark library prints counters with SI prefixes, so a share such as
// 1e-4 would come out as "100u" and read like a time. The share therefore goes
// into the row's label as a plain percentage.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace qv::bench {

// The blocks the audio-thread benchmarks play: 512 samples at 48 kHz (10.7
// ms) at 120 BPM, over a 16-bar loop of 4/4.
inline constexpr double kRate = 48000.0;
inline constexpr int kBlock = 512;
inline constexpr double kBlockSeconds = kBlock / kRate;
inline constexpr double kLoopBeats = 64.0;
inline constexpr double kBpm = 120.0;
inline constexpr double kBlockBeats = kBlockSeconds * kBpm / 60.0;

// "real-time share 0.0012 %": seconds of work per block over the block's length.
inline void reportShare(benchmark::State& state, double secondsPerBlock, double blockSeconds)
{
    char label[64];
    std::snprintf(label, sizeof label, "real-time share %.4f %%",
                  100.0 * secondsPerBlock / blockSeconds);
    state.SetLabel(label);
}

// Mean cost of the blocks a benchmark loop ran back to back: start() before
// the loop, stop() after it.
class RunClock {
public:
    void start() { begin_ = std::chrono::steady_clock::now(); }
    void stop(benchmark::State& state, double blockSeconds) const
    {
        const std::chrono::duration<double> total = std::chrono::steady_clock::now() - begin_;
        if (state.iterations() > 0)
            reportShare(state, total.count() / static_cast<double>(state.iterations()), blockSeconds);
    }

private:
    std::chrono::steady_clock::time_point begin_;
};

// Times one block per iteration by hand, so that setting up the state each
// worst block starts from is not counted (register with UseManualTime()).
// Reports the median and the 99th percentile, and the share at the 99th.
class WorstBlockClock {
public:
    explicit WorstBlockClock(double blockSeconds) : blockSeconds_(blockSeconds)
    {
        samples_.reserve(kMaxSamples);
    }

    template <typename Block>
    void time(benchmark::State& state, Block&& block)
    {
        const auto t0 = std::chrono::steady_clock::now();
        block();
        const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
        state.SetIterationTime(dt.count());
        if (samples_.size() < kMaxSamples)
            samples_.push_back(dt.count());
    }

    void report(benchmark::State& state)
    {
        if (samples_.empty())
            return;
        std::sort(samples_.begin(), samples_.end());
        const auto at = [&](double q) {
            return samples_[static_cast<size_t>(q * static_cast<double>(samples_.size() - 1))];
        };
        char label[128];
        std::snprintf(label, sizeof label, "p50 %.2f us, p99 %.2f us, real-time share at p99 %.4f %%",
                      at(0.5) * 1e6, at(0.99) * 1e6, 100.0 * at(0.99) / blockSeconds_);
        state.SetLabel(label);
    }

private:
    static constexpr size_t kMaxSamples = 1 << 20;
    double blockSeconds_;
    std::vector<double> samples_;
};

} // namespace qv::bench
