// The compose workers: a round's candidates built side by side give the very
// press the calling thread gives alone. Also run under ThreadSanitizer
// (tools/test.sh).

#include "compose/CandidateSearch.h"
#include "compose/ComposeLoop.h"
#include "compose/ComposeWorkers.h"
#include "generators/GrooveGrid.h"
#include "generators/LoopPlan.h"
#include "plugin/NoveltyMemory.h"
#include "plugin/Rng.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/ProgressionFixtures.h"
#include "theory/pool/EmbeddedPool.h"
#include "theory/pool/PoolFormat.h"
#include "theory/pool/PoolQuery.h"
#include "theory/pool/RhythmBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qv::engine {
namespace {

// The embedded pool with its pick lists, as the loader hands it out; null
// when it does not parse.
const pool::PoolIndex* embeddedPool()
{
    // Built once on first call; C++ makes that first initialisation thread-safe, so the threads in
    // the second test that reach this function together all get the same index. A parse failure
    // stores a null pointer, and every later call returns null.
    static const std::unique_ptr<pool::PoolIndex> index = [] {
        const pool::EmbeddedBlock block = pool::embeddedPoolData();
        auto parsed = pool::parsePool(block.data, block.size);
        if (parsed.first != pool::ReadStatus::Ok)
            return std::unique_ptr<pool::PoolIndex>();
        // The scan index is built on the parsed pool before the pointer is returned, so no caller
        // can see a pool without its pick lists.
        pool::buildScanIndex(*parsed.second);
        return std::move(parsed.second);
    }();
    return index.get();
}

// A memory of a few varied earlier loops.
NoveltyMemory someMemory(uint64_t seed)
{
    NoveltyMemory memory;
    Rng rng(seed);
    // Twelve fingerprints, all drawn from one generator, so equal seeds give equal memories for
    // the serial and threaded runs.
    for (int i = 0; i < 12; ++i) {
        NoveltyFingerprint f;
        // ANDing two draws keeps only the bits set in both, so onset sets come out sparser than a
        // single draw would give.
        for (uint64_t& onsets : f.onsets)
            onsets = rng.next64() & rng.next64();
        f.contour = rng.next64();
        f.contourLength = 8 + static_cast<int32_t>(rng.below(25));
        f.progression = static_cast<int32_t>(rng.below(125));
        memory.push(f);
    }
    return memory;
}

// A locked note on every other bar's downbeat.
Clip keptMelody(int32_t bars)
{
    std::vector<NoteEvent> notes;
    // For bars = 4 this gives notes at beats 0 and 8. Bar 0 is a multiple of 4, so its note takes
    // pitch 74; bar 2 takes 69. For bars = 1 only the note at beat 0 is made.
    for (int32_t bar = 0; bar < bars; bar += 2) {
        NoteEvent n = test::note(bar * 4.0, 1.0, bar % 4 == 0 ? 74 : 69);
        n.locked = true;
        notes.push_back(n);
    }
    return test::clipOf(std::move(notes), bars * 4.0, true);
}

// Compares each of the kNumLayers layer clips and every listed field with exact equality. A
// threaded press must therefore match the serial one down to the chosen index and the number of
// candidates built.
void expectSamePress(const ComposeResult& a, const ComposeResult& b)
{
    for (size_t l = 0; l < kNumLayers; ++l)
        EXPECT_EQ(a.layers.clips[l].data(), b.layers.clips[l].data()) << "layer " << l;
    EXPECT_EQ(a.plan, b.plan);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.report, b.report);
    EXPECT_EQ(a.fingerprint, b.fingerprint);
    EXPECT_EQ(a.chosenIndex, b.chosenIndex);
    EXPECT_EQ(a.candidateCount, b.candidateCount);
    EXPECT_EQ(a.novel, b.novel);
    EXPECT_EQ(a.similarity, b.similarity);
    EXPECT_EQ(a.poolIndex, b.poolIndex);
    EXPECT_EQ(a.grooveFit, b.grooveFit);
}

TEST(ComposeThreads, ThreadedPressEqualsTheSerialOneForFiftySeedsAndSettings)
{
    ASSERT_NE(embeddedPool(), nullptr);
    constexpr std::array<int32_t, 4> kBars{1, 2, 4, 8};
    // The remainders of i vary every setting independently. For i = 3: tempo 56, 8 bars, seed
    // 7003, energy 0.16, request seed 98, no pool, 9 candidates, Arp on, and the anchored branch
    // is taken.
    for (int32_t i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        SongSettings settings = test::fourChordLoop(i % 3 == 0 ? 56.0 : 50.0);
        settings.loopBars = kBars[static_cast<size_t>(i) % kBars.size()];
        settings.seed = 7000 + static_cast<uint64_t>(i);
        settings.energy = 0.1 + 0.02 * i;
        ComposeRequest request;
        request.seed = 31u * static_cast<uint32_t>(i) + 5u;
        request.pool = i % 2 == 0 ? embeddedPool() : nullptr;
        request.styleParams = i % 5 == 1;
        request.candidates = i % 4 == 3 ? 9 : 24;
        // Arp is switched off for i = 4, 13, 22, 31, 40 and 49.
        request.off[static_cast<size_t>(layerIndex(LayerId::Arp))] = i % 9 == 4;
        const bool aroundAnchors = i % 7 == 3;
        if (aroundAnchors) {
            // The fitting road, every round built: no candidate is novel enough.
            request.layers.clips[static_cast<size_t>(layerIndex(LayerId::Melody))] = keptMelody(settings.loopBars);
            request.keep[static_cast<size_t>(layerIndex(LayerId::Melody))] = true;
            // With a threshold of zero, no candidate is ever accepted as novel.
            request.noveltyThreshold = 0.0;
        }

        // Each run gets its own equal copy of the memory, because composeLoop is handed a pointer
        // to it. Comparing entries afterwards checks that both runs recorded the same loop.
        NoveltyMemory serialMemory = someMemory(static_cast<uint64_t>(i));
        NoveltyMemory threadedMemory = serialMemory;
        ComposeRequest serial = request;
        // Only the thread count differs between the two copies of the request.
        serial.threads = 1;
        ComposeRequest threaded = request;
        threaded.threads = 4;
        const ComposeResult a = composeLoop(settings, serial, &serialMemory);
        const ComposeResult b = composeLoop(settings, threaded, &threadedMemory);
        expectSamePress(a, b);
        EXPECT_EQ(serialMemory.entries(), threadedMemory.entries());
        if (aroundAnchors)
            EXPECT_GT(a.candidateCount, request.candidatesPerRound());
    }
}

TEST(ComposeThreads, PressesFromSeveralThreadsAtOnceEachEqualTheSerialOne)
{
    ASSERT_NE(embeddedPool(), nullptr);
    // Only one press holds the workers at a time; the others build alone.
    const SongSettings settings = test::fourBarSong();
    // The reference results are built serially before any thread starts, so they cannot depend on
    // how the threads interleave.
    std::vector<ComposeResult> expected;
    for (uint32_t seed = 0; seed < 3; ++seed) {
        ComposeRequest request;
        request.seed = seed;
        request.pool = embeddedPool();
        request.threads = 1;
        expected.push_back(searchCandidates(settings, request, nullptr));
    }
    // Sized in advance so each thread writes only its own slot and the vector never reallocates
    // while the threads run.
    std::vector<ComposeResult> got(expected.size());
    std::vector<std::thread> threads;
    for (uint32_t seed = 0; seed < expected.size(); ++seed) {
        // The seed is captured by value so each thread keeps its own; everything else is shared by
        // reference.
        threads.emplace_back([&, seed] {
            ComposeRequest request;
            request.seed = seed;
            request.pool = embeddedPool();
            request.threads = 4;
            got[seed] = searchCandidates(settings, request, nullptr);
        });
    }
    // All threads are joined before any result in got is read.
    for (std::thread& t : threads)
        t.join();
    for (size_t i = 0; i < expected.size(); ++i)
        expectSamePress(got[i], expected[i]);
}

TEST(ComposeThreads, BankQueryKeepsTheSameCombinationsOnAnyNumberOfThreads)
{
    // The rows are shared out differently on each count of threads; the
    // kept combinations, their order and the draws stay the same.
    ASSERT_NE(embeddedPool(), nullptr);
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        SongSettings settings = test::fourChordLoop();
        // Loops are 4 bars long for i = 3 and 7, and 8 bars otherwise.
        settings.loopBars = i % 4 == 3 ? 4 : 8;
        settings.seed = 900 + static_cast<uint64_t>(i);
        const gen::LoopPlan plan = gen::generateLoopPlan(settings, 17 * i + 3, false);
        const GrooveGrid grid = buildGrooveGrid(plan, LayerPresence{1, 1, 1, 1});
        pool::BankOptions options;
        options.search = {true, true, i % 3 != 1, true}; // sometimes without Arp
        options.perLayer = i % 2 == 0 ? 12 : 24;
        options.maxResults = 64;
        std::vector<pool::BankCombo> serial;
        for (int32_t threads = 1; threads <= 4; ++threads) {
            options.threads = threads;
            // The generator is rebuilt from the same hash for every thread count, so each query
            // starts from the same draws.
            Rng rng(hash3(settings.seed, 5, static_cast<uint64_t>(i)));
            const std::vector<pool::BankCombo> kept = pool::queryBank(*embeddedPool(), plan, grid, rng, options);
            if (threads == 1) {
                ASSERT_FALSE(kept.empty());
                serial = kept;
            } else {
                EXPECT_EQ(kept, serial) << threads << " threads";
            }
        }
    }
}

TEST(ComposeThreads, EveryItemRunsOnceAndTheFirstErrorComesBack)
{
    // Alone and as runs of a press that holds the workers (the holds nest).
    for (int32_t threads : {1, 2, 4}) {
        for (bool held : {false, true}) {
            // When held, two holds are taken. The inner one is released after run 0, so run 0 runs
            // under both, runs 1 and 2 under the outer one only. Resetting an empty optional does
            // nothing.
            std::optional<ComposeWorkersHold> hold;
            std::optional<ComposeWorkersHold> inner;
            if (held) {
                hold.emplace(threads);
                inner.emplace(threads);
            }
            for (int32_t run = 0; run < 3; ++run) {
                // Atomics cannot be copied or moved, so the vector is sized at construction. Each
                // counter must end at exactly 1: no item skipped and none run twice.
                std::vector<std::atomic<int32_t>> runs(100);
                runComposeItems(100, threads, [&](int32_t i) { runs[static_cast<size_t>(i)].fetch_add(1); });
                for (const std::atomic<int32_t>& r : runs)
                    EXPECT_EQ(r.load(), 1) << threads << " " << held;
                inner.reset();
            }
        }
    }

    // A run started inside an item runs on that item's thread.
    std::vector<std::atomic<int32_t>> nested(40);
    // Four outer items of ten inner items each fill indices outer * 10 + i, which covers 0 to 39
    // exactly once.
    runComposeItems(4, 4, [&](int32_t outer) {
        const std::thread::id self = std::this_thread::get_id();
        runComposeItems(10, 4, [&](int32_t i) {
            EXPECT_EQ(std::this_thread::get_id(), self);
            nested[static_cast<size_t>(outer * 10 + i)].fetch_add(1);
        });
    });
    for (const std::atomic<int32_t>& r : nested)
        EXPECT_EQ(r.load(), 1);

    // A throwing item's error reaches the caller; alone, the caller starts no item after it.
    for (int32_t threads : {1, 4}) {
        std::atomic<int32_t> started{0};
        // On one thread, items 0 to 3 start, item 3 throws, and nothing else starts, so the count
        // is 4. With four threads, other workers may already have started later items, so only the
        // throw is checked.
        EXPECT_THROW(runComposeItems(1000, threads,
                                     [&](int32_t i) {
                                         started.fetch_add(1);
                                         if (i == 3)
                                             throw std::runtime_error("item 3");
                                     }),
                     std::runtime_error);
        if (threads == 1)
            EXPECT_EQ(started.load(), 4);
    }

    // The workers take the next run as before.
    std::atomic<int32_t> sum{0};
    // 0 + 1 + … + 9 = 45 shows the workers still serve a full run after the throw.
    runComposeItems(10, 4, [&](int32_t i) { sum.fetch_add(i); });
    EXPECT_EQ(sum.load(), 45);
    // A run of zero items calls nothing, so the sum stays 45.
    runComposeItems(0, 4, [&](int32_t) { sum.fetch_add(1000); });
    EXPECT_EQ(sum.load(), 45);
}

TEST(ComposeThreads, ThreadCountFollowsTheLimitTheDefaultAndTheCores)
{
    const int32_t cores = composeCores();
    EXPECT_GE(cores, 1);
    // hardware_concurrency may return 0, hence the floor of 1.
    EXPECT_LE(cores, static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency())));
    // The test programs leave an open count to one thread.
    EXPECT_EQ(composeThreads(0), 1);
    EXPECT_EQ(composeThreads(2), std::min(2, cores));

    // With default 0: an explicit 1 stays 1; 0 and negative counts take min(kMaxComposeThreads,
    // cores); 2 is capped by cores; 64 is capped by both limits.
    setComposeThreadDefault(0);
    EXPECT_EQ(composeThreads(1), 1);
    EXPECT_EQ(composeThreads(0), std::min(kMaxComposeThreads, cores));
    EXPECT_EQ(composeThreads(-3), std::min(kMaxComposeThreads, cores));
    EXPECT_EQ(composeThreads(2), std::min(2, cores));
    EXPECT_EQ(composeThreads(64), std::min(kMaxComposeThreads, cores));
    // With default 3, an open count gives min(3, cores), while an explicit 4 still overrides the
    // default.
    setComposeThreadDefault(3);
    EXPECT_EQ(composeThreads(0), std::min(3, cores));
    EXPECT_EQ(composeThreads(4), std::min(4, cores));
    // Puts back the one-thread default seen at the start of this test, so later tests in the same
    // program see it again.
    setComposeThreadDefault(1);
}

} // namespace
} // namespace qv::engine
