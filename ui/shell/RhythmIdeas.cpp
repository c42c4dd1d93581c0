#include "ui/shell/RhythmIdeas.h"

#include "plugin/LayerId.h"
#include "plugin/Rng.h"
#include "theory/pool/RhythmBank.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <vector>

namespace qv::ui {

namespace {

// The ASCII codes of "IDEA" as one big-endian number.
constexpr std::uint64_t kIdeaSeedBase = 0x49444541ULL;
constexpr std::uint64_t kPressStride = 65536;

constexpr int kStepsPerBar = 16;
constexpr int kAddTries = 8;
constexpr int kDegreeLimit = 24;

std::uint16_t bit(int step)
{
    return static_cast<std::uint16_t>(1u << step);
}

bool has(std::uint16_t mask, int step)
{
    return (mask & bit(step)) != 0;
}

// Steps later by k, wrapping at the end of the bar.
std::uint16_t rotateLater(std::uint16_t mask, int k)
{
    return static_cast<std::uint16_t>((mask << k) | (mask >> (kStepsPerBar - k)));
}

// Sets the bit of a drawn onset in `flags` (step 0 allowed or not).
void flagOnset(std::uint16_t onsets, std::uint16_t& flags, Rng& rng, bool allowStepZero)
{
    const int a = pool::randomOnsetStep(onsets, rng, allowStepZero);
    if (a >= 0)
        flags = static_cast<std::uint16_t>(flags | bit(a));
}

// Moves one onset (step 0 stays) a sixteenth earlier or later, onto a free
// step; every flag of the step goes with it.
void moveOnset(gen::PoolBarMasks& m, Rng& rng)
{
    const int e = pool::randomOnsetStep(m.onsets, rng, false);
    if (e < 1)
        return;
    const int d = std::clamp(rng.chance(0.5) ? e + 1 : e - 1, 1, kStepsPerBar - 1);
    if (has(m.onsets, d))
        return;
    for (std::uint16_t* mask : {&m.onsets, &m.accents, &m.holds, &m.ghosts, &m.doubles}) {
        if (has(*mask, e))
            *mask = static_cast<std::uint16_t>((*mask & ~bit(e)) | bit(d));
    }
}

void addOnset(gen::PoolBarMasks& m, Rng& rng)
{
    for (int attempt = 0; attempt < kAddTries; ++attempt) {
        const int s = static_cast<int>(rng.below(kStepsPerBar - 1)) + 1;
        if (!has(m.onsets, s)) {
            m.onsets = static_cast<std::uint16_t>(m.onsets | bit(s));
            return;
        }
    }
}

void removeOnset(gen::PoolBarMasks& m, Rng& rng)
{
    const int r = pool::randomOnsetStep(m.onsets, rng, false);
    if (r >= 1 && pool::popcount16(m.onsets) > 2)
        m.onsets = static_cast<std::uint16_t>(m.onsets & ~bit(r));
}

// Taken only when the bar still begins with an onset.
void rotateOnsets(gen::PoolBarMasks& m, Rng& rng)
{
    const int k = rng.chance(0.5) ? 2 : 4;
    const std::uint16_t rotated = rotateLater(m.onsets, k);
    if (has(rotated, 0))
        m.onsets = rotated;
}

// Up to three onsets leading into the next bar: step 15, then one or two
// steps further back each time.
void addPickups(gen::PoolBarMasks& m, Rng& rng)
{
    const int n = static_cast<int>(rng.below(3)) + 1;
    for (int j = 0; j < n; ++j) {
        const int stride = static_cast<int>(rng.below(2)) + 1;
        const int step = ((kStepsPerBar - 1 - stride * j) % kStepsPerBar + kStepsPerBar) % kStepsPerBar;
        m.onsets = static_cast<std::uint16_t>(m.onsets | bit(step));
    }
}

// One Arp or Melody degree a step up or down, when it stays as close to its
// neighbours as the widest step of the line already is.
void changeDegree(pool::PoolEntry& e, Rng& rng)
{
    const bool melodic = e.role == static_cast<std::uint8_t>(kArp) || e.role == static_cast<std::uint8_t>(kMelody);
    const std::size_t count = e.degrees.size();
    if (!melodic || count == 0)
        return;
    const auto i = static_cast<std::size_t>(rng.below(static_cast<std::uint32_t>(count)));
    int widest = 2;
    for (std::size_t k = 1; k < count; ++k)
        widest = std::max(widest, std::abs(e.degrees[k] - e.degrees[k - 1]));
    const int v = std::clamp(e.degrees[i] + (rng.uniform() < 0.5 ? 1 : -1), -kDegreeLimit, kDegreeLimit);
    if (i > 0 && std::abs(v - e.degrees[i - 1]) > widest)
        return;
    if (i + 1 < count && std::abs(v - e.degrees[i + 1]) > widest)
        return;
    e.degrees[i] = static_cast<std::int8_t>(v);
}

// A bar without onsets begins with one; flags only where there is an onset,
// and no ghost on an accent.
void makeConsistent(gen::PoolBarMasks& m)
{
    if (m.onsets == 0)
        m.onsets = bit(0);
    m.accents &= m.onsets;
    m.holds &= m.onsets;
    m.doubles &= m.onsets;
    m.ghosts = static_cast<std::uint16_t>(m.ghosts & m.onsets & ~m.accents);
}

// The degrees of the onsets after a step, from those before it: a kept onset
// keeps its degree, new onsets take the degrees of removed ones in order and
// else repeat the degree before them.
void reassignDegrees(pool::PoolEntry& e, const std::vector<int>& before, const std::vector<std::int8_t>& old)
{
    const std::vector<int> after = pool::onsetSteps(e);
    std::deque<std::int8_t> freed;
    for (std::size_t k = 0; k < before.size(); ++k) {
        if (!std::binary_search(after.begin(), after.end(), before[k]))
            freed.push_back(old[k]);
    }
    std::vector<std::int8_t> degrees;
    degrees.reserve(after.size());
    for (const int step : after) {
        const auto kept = std::lower_bound(before.begin(), before.end(), step);
        if (kept != before.end() && *kept == step) {
            degrees.push_back(old[static_cast<std::size_t>(kept - before.begin())]);
        } else if (!freed.empty()) {
            degrees.push_back(freed.front());
            freed.pop_front();
        } else if (!degrees.empty()) {
            degrees.push_back(degrees.back());
        } else {
            degrees.push_back(old.empty() ? std::int8_t{0} : old.front());
        }
    }
    e.degrees = degrees;
}

// Steps 1 to 6 of a Mutate: the present rhythm changed in a few steps, or an
// idea that is not valid.
pool::RhythmIdea mutatedIdea(const pool::RhythmIdea& current, Rng& rng)
{
    for (int attempt = 0; attempt < kMutateAttempts; ++attempt) {
        pool::PoolEntry e = current.entry;
        for (int step = 0; step < kMutateSteps; ++step) {
            const int bar = static_cast<int>(rng.below(e.bars));
            mutateRhythmBar(e, bar, rng);
        }
        pool::finalizeEntry(e);
        if (!pool::validateEntry(e).empty())
            continue;
        if (e.masks == current.entry.masks && e.degrees == current.entry.degrees)
            continue;
        pool::RhythmIdea idea;
        idea.valid = true;
        idea.entry = std::move(e);
        idea.bankIndex = -1;
        idea.picked = false;
        idea.mutated = true;
        return idea;
    }
    return {};
}

pool::RhythmIdea bankIdea(const pool::PoolIndex& pool, std::int32_t layer, std::int32_t h)
{
    pool::RhythmIdea idea;
    idea.valid = true;
    idea.entry = pool.layers[static_cast<std::size_t>(layer)][static_cast<std::size_t>(h)];
    idea.bankIndex = h;
    idea.picked = true;
    return idea;
}

pool::RhythmIdea similarIdea(const pool::PoolIndex& pool, std::int32_t layer, const pool::RhythmIdea& current,
                             const pool::PoolQuery& query, Rng& rng, pool::RecentPicks& recent)
{
    for (int attempt = 0; attempt < kSimilarTries; ++attempt) {
        std::int32_t h = pool::pickSimilar(pool, layer, current.entry, rng, &recent);
        if (h < 0)
            h = pool::pickSimilar(pool, layer, current.entry, rng, nullptr);
        if (h < 0)
            continue;
        recent.record(h);
        if (pool::matchesQuery(pool.layers[static_cast<std::size_t>(layer)][static_cast<std::size_t>(h)], query))
            return bankIdea(pool, layer, h);
    }
    return {};
}

pool::RhythmIdea randomIdea(const pool::PoolIndex& pool, std::int32_t layer, const pool::PoolQuery& query, Rng& rng,
                            pool::RecentPicks& recent)
{
    std::int32_t h = pool::pickRandom(pool, layer, query, rng, &recent);
    if (h < 0)
        h = pool::pickRandom(pool, layer, query, rng, nullptr);
    if (h < 0)
        return {};
    recent.record(h);
    return bankIdea(pool, layer, h);
}

} // namespace

std::uint64_t rhythmIdeaSeed(std::int32_t presses, std::int32_t layer, std::uint32_t lastSeed)
{
    return static_cast<std::uint64_t>(presses) * kPressStride + kIdeaSeedBase + static_cast<std::uint64_t>(layer)
           + static_cast<std::uint64_t>(lastSeed) * kGoldenGamma;
}

pool::PoolQuery rhythmIdeaQuery(std::int32_t loopBars)
{
    pool::PoolQuery query;
    query.barsMask = pool::barsMaskForLoop(loopBars);
    return query;
}

void mutateRhythmBar(pool::PoolEntry& entry, int bar, Rng& rng)
{
    if (bar < 0 || bar >= std::min<int>(entry.bars, pool::kMaxPoolBars))
        return;
    gen::PoolBarMasks& m = entry.masks[static_cast<std::size_t>(bar)];
    const std::uint32_t op = rng.below(10);
    if (op == 9) {
        changeDegree(entry, rng);
        return;
    }
    const std::vector<int> before = pool::onsetSteps(entry);
    const std::vector<std::int8_t> old(entry.degrees.begin(), entry.degrees.end());

    switch (op) {
    case 0: moveOnset(m, rng); break;
    case 1: addOnset(m, rng); break;
    case 2: removeOnset(m, rng); break;
    case 3: flagOnset(m.onsets, m.ghosts, rng, false); break;
    case 4: flagOnset(m.onsets, m.doubles, rng, true); break;
    case 5: flagOnset(m.onsets, m.holds, rng, true); break;
    case 6: flagOnset(m.onsets, m.accents, rng, true); break;
    case 7: rotateOnsets(m, rng); break;
    default: addPickups(m, rng); break;
    }

    makeConsistent(m);
    if (entry.role != static_cast<std::uint8_t>(kChords) && old.size() == before.size())
        reassignDegrees(entry, before, old);
}

pool::RhythmIdea pickRhythmIdea(const pool::PoolIndex& pool, std::int32_t layer, int mode,
                                const pool::RhythmIdea& current, const pool::PoolQuery& query, Rng& rng,
                                pool::RecentPicks& recent)
{
    if (!pool.nonEmpty() || layer < 0 || layer >= kNumLayers)
        return {};
    if (mode == kIdeaMutate && current.valid) {
        pool::RhythmIdea idea = mutatedIdea(current, rng);
        if (idea.valid)
            return idea;
    }
    if ((mode == kIdeaSimilar || mode == kIdeaMutate) && current.valid) {
        pool::RhythmIdea idea = similarIdea(pool, layer, current, query, rng, recent);
        if (idea.valid)
            return idea;
    }
    return randomIdea(pool, layer, query, rng, recent);
}

} // namespace qv::ui
