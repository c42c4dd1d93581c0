/*
 * Builds Euclidean rhythms, with hits spread as evenly as possible over the steps, as vectors of 1
 * (hit) and 0 (rest). bjorklund runs Euclid's algorithm and unfolds its quotients recursively;
 * bjorklundRotated shifts the result.
 */
#include "plugin/Euclid.h"

#include <algorithm>

namespace qv {
namespace {

struct Bjorklund {
    std::vector<int32_t> counts;
    std::vector<int32_t> remainders;
    std::vector<uint8_t> pattern;

    // Level -1 emits a rest and -2 a hit. Level k repeats level k-1 counts[k] times, then adds
    // level k-2 when remainders[k] is nonzero.
    void build(int level)
    {
        if (level == -1) {
            pattern.push_back(0);
        } else if (level == -2) {
            pattern.push_back(1);
        } else {
            for (int32_t i = 0; i < counts[level]; ++i)
                build(level - 1);
            if (remainders[level] != 0)
                build(level - 2);
        }
    }
};

} // namespace

std::vector<uint8_t> bjorklund(int32_t hits, int32_t steps)
{
    if (steps <= 0)
        return {};
    if (hits <= 0)
        return std::vector<uint8_t>(static_cast<size_t>(steps), 0);
    if (hits >= steps)
        return std::vector<uint8_t>(static_cast<size_t>(steps), 1);

    // Euclid's algorithm on (steps - hits, hits), keeping every quotient and
    // remainder; the pattern is then unfolded from the deepest level.
    Bjorklund b;
    // For 3 hits in 8 steps the counts become 1, 1, 2 and the unfolded pattern is 01001001.
    b.remainders.push_back(hits);
    int32_t divisor = steps - hits;
    int level = 0;
    do {
        b.counts.push_back(divisor / b.remainders[level]);
        b.remainders.push_back(divisor % b.remainders[level]);
        divisor = b.remainders[level];
        ++level;
    } while (b.remainders[level] > 1);
    b.counts.push_back(divisor);

    b.pattern.reserve(static_cast<size_t>(steps));
    b.build(level);

    // Starts the pattern on its first hit: 01001001 becomes 10010010.
    const auto first = std::find(b.pattern.begin(), b.pattern.end(), uint8_t{1});
    std::rotate(b.pattern.begin(), first, b.pattern.end());
    return std::move(b.pattern);
}

std::vector<uint8_t> bjorklundRotated(int32_t hits, int32_t steps, int32_t rotation)
{
    const std::vector<uint8_t> pattern = bjorklund(hits, steps);
    const auto n = static_cast<int64_t>(pattern.size());
    if (n == 0)
        return pattern;
    // The double modulo maps negative rotations into range: -1 over 8 steps gives 7. Each step
    // moves d places later, so rotation 1 turns 10010010 into 01001001.
    const int64_t d = ((rotation % n) + n) % n;
    std::vector<uint8_t> out(pattern.size());
    for (int64_t i = 0; i < n; ++i)
        out[static_cast<size_t>((i + d) % n)] = pattern[static_cast<size_t>(i)];
    return out;
}

} // namespace qv
