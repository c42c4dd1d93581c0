#include "theory/patterns/BassPatternLibrary.h"

#include "plugin/Rng.h"
#include "theory/patterns/PatternFind.h"
#include "theory/patterns/StepString.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <vector>

namespace qv::gen {

namespace {

constexpr double kWholeBeatTolerance = 1e-6;
constexpr double kDensityTieTolerance = 1e-12;
constexpr double kSpanTolerance = 1e-6;
constexpr double kClosenessWidth = 0.1568; // 2 x 0.28^2
constexpr double kScoreFloor = 0.15;
constexpr double kLongPatternFactor = 0.35;
constexpr uint64_t kPickSeedSalt = 0xB455B455ULL;

// The glide time a row stands for in the parameters: -1 (automatic) without one.
double rowGlideMs(const BassPattern& p)
{
    return p.slideMs > 0 ? static_cast<double>(p.slideMs) : -1.0;
}

bool rowMatches(const BassPattern& p, const BassGenParams& params)
{
    return p.steps == params.pattern && p.stepsPerBar == params.patternDiv
        && static_cast<uint8_t>(p.feel) == params.patternTriplet && params.style == p.style
        && params.gatePct == static_cast<double>(p.gate) && params.slide == p.slide
        && params.glideMs == rowGlideMs(p);
}

} // namespace

BassPatternStats computeBassPatternStats(const BassPattern& pattern)
{
    BassPatternStats s;
    const double step = noteValueBeats(pattern.stepsPerBar, pattern.feel);
    s.length = static_cast<int32_t>(pattern.steps.size());
    for (int32_t i = 0; i < s.length; ++i) {
        const char c = pattern.steps[static_cast<size_t>(i)];
        s.holds += c == '-' ? 1 : 0;
        if (!isStepHit(c))
            continue;
        ++s.hits;
        if (c == 'g')
            ++s.ghosts;
        const double start = i * step;
        if (std::abs(start - std::round(start)) > kWholeBeatTolerance)
            ++s.offBeat;
    }
    s.spanBeats = s.length * step;
    s.density = s.spanBeats != 0.0 ? s.hits / s.spanBeats : 0.0;
    s.offBeatShare = s.hits > 0 ? static_cast<double>(s.offBeat) / s.hits : 0.0;
    s.holdShare = s.length > 0 ? static_cast<double>(s.holds) / s.length : 0.0;
    return s;
}

const std::array<BassPatternStats, kBassPatternCount>& bassPatternStats()
{
    static const std::array<BassPatternStats, kBassPatternCount> stats = [] {
        std::array<BassPatternStats, kBassPatternCount> out{};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = computeBassPatternStats(bassPatterns[i]);
        return out;
    }();
    return stats;
}

BassGenParams applyBassPattern(BassGenParams params, const BassPattern& pattern)
{
    params.style = pattern.style;
    params.pattern = std::string(pattern.steps);
    params.patternDiv = pattern.stepsPerBar;
    params.patternTriplet = static_cast<uint8_t>(pattern.feel);
    params.gatePct = static_cast<double>(pattern.gate);
    params.slide = pattern.slide;
    params.glideMs = rowGlideMs(pattern);
    return params;
}

int32_t findBassPattern(const BassGenParams& params, int32_t hint)
{
    if (params.pattern.empty())
        return -1;
    return findPatternWithHint(kBassPatternCount, hint, [&](int index) {
        return rowMatches(bassPatterns[static_cast<size_t>(index)], params);
    });
}

std::string describeBassPattern(const BassPattern& pattern)
{
    std::string out(enumName(pattern.style));
    out += "  |  1/";
    out += std::to_string(pattern.stepsPerBar);
    if (pattern.feel == RateModifier::Triplet)
        out += 'T';
    out += "  |  ";
    out += std::to_string(pattern.steps.size());
    out += " steps";
    if (pattern.slide) {
        out += "  |  slide ";
        out += std::to_string(pattern.slideMs);
        out += " ms";
    }
    return out;
}

double patternDensityTarget(double energy, double simplicity)
{
    const double target = clampUnit(energy) * 0.7 + 0.15 - (clampUnit(simplicity) - 0.5) * 0.25;
    return std::clamp(target, 0.05, 0.95);
}

namespace {

// How the rows of a candidate list rank by density: rows whose densities tie
// (within the tolerance) share the middle of their ranks, so the rows fall
// into a few levels of equal percentile. The percentiles depend only on the
// rows, not on the query.
struct DensityRanking {
    std::vector<double> percentile; // by level, ascending
    std::vector<uint32_t> level;    // by row
};

DensityRanking rankByDensity(std::span<const BassPatternStats> candidates)
{
    const size_t n = candidates.size();
    std::vector<double> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = candidates[i].density;
    std::sort(sorted.begin(), sorted.end());

    std::vector<double> byRow(n);
    for (size_t i = 0; i < n; ++i) {
        const double d = candidates[i].density;
        const auto lo = std::lower_bound(sorted.begin(), sorted.end(), d - kDensityTieTolerance) - sorted.begin();
        const auto hi = std::upper_bound(sorted.begin(), sorted.end(), d + kDensityTieTolerance) - sorted.begin();
        byRow[i] = static_cast<double>(lo + hi) / 2.0 / static_cast<double>(n);
    }
    DensityRanking ranking;
    ranking.percentile = byRow;
    std::sort(ranking.percentile.begin(), ranking.percentile.end());
    ranking.percentile.erase(std::unique(ranking.percentile.begin(), ranking.percentile.end()),
                             ranking.percentile.end());
    ranking.level.resize(n);
    for (size_t i = 0; i < n; ++i)
        ranking.level[i] = static_cast<uint32_t>(
            std::lower_bound(ranking.percentile.begin(), ranking.percentile.end(), byRow[i])
            - ranking.percentile.begin());
    return ranking;
}

const DensityRanking& libraryRanking()
{
    static const DensityRanking ranking = rankByDensity(bassPatternStats());
    return ranking;
}

// The rows in draw order with their scores and the running sum of the
// squares of the positive ones, for a query's energy, simplicity and
// shortest chord: everything of a pick but the draw.
struct RankedRows {
    std::vector<int32_t> order;   // rows, highest score first, equal scores in row order
    std::vector<double> score;    // by place in the order
    std::vector<size_t> positive; // the places of positive scores, in order
    std::vector<double> running;  // the running sum of squares at each of those
    double total = 0.0;
};

void rankRows(const PatternPickQuery& query, std::span<const BassPatternStats> candidates,
              const DensityRanking& ranking, RankedRows& out)
{
    const size_t n = candidates.size();
    const double target = patternDensityTarget(query.energy, query.simplicity);
    const bool limitSpan = query.shortestChordBeats > 0.0;

    // A row's score is its level's closeness to the target, scored down
    // when the row spans more than the shortest chord: one value per level
    // and length flag (key 2 x level + flag).
    const size_t levels = ranking.percentile.size();
    std::vector<double> keyScore(2 * levels);
    for (size_t k = 0; k < levels; ++k) {
        const double p = ranking.percentile[k];
        const double closeness = std::exp(-(p - target) * (p - target) / kClosenessWidth);
        keyScore[2 * k] = std::max(closeness, kScoreFloor);
        keyScore[2 * k + 1] = keyScore[2 * k] * kLongPatternFactor;
    }
    std::vector<uint32_t> rowKey(n);
    for (size_t i = 0; i < n; ++i) {
        const bool tooLong = limitSpan && candidates[i].spanBeats > query.shortestChordBeats + kSpanTolerance;
        rowKey[i] = 2u * ranking.level[i] + (tooLong ? 1u : 0u);
    }

    // The rows by score, highest first, equal scores in row order: the keys
    // sorted by score with equal scores merged into one bucket, then the rows
    // dealt into their buckets in row order.
    std::vector<uint32_t> keys(keyScore.size());
    std::iota(keys.begin(), keys.end(), 0u);
    std::sort(keys.begin(), keys.end(), [&](uint32_t a, uint32_t b) {
        return keyScore[a] > keyScore[b] || (!(keyScore[b] > keyScore[a]) && a < b);
    });
    std::vector<uint32_t> bucketOf(keys.size());
    uint32_t buckets = 0;
    for (size_t j = 0; j < keys.size(); ++j) {
        if (j > 0 && keyScore[keys[j]] != keyScore[keys[j - 1]])
            ++buckets;
        bucketOf[keys[j]] = buckets;
    }
    std::vector<uint32_t> next(static_cast<size_t>(buckets) + 2, 0u);
    for (size_t i = 0; i < n; ++i)
        ++next[bucketOf[rowKey[i]] + 1];
    std::partial_sum(next.begin(), next.end(), next.begin());
    out.order.assign(n, 0);
    for (size_t i = 0; i < n; ++i)
        out.order[next[bucketOf[rowKey[i]]]++] = static_cast<int32_t>(i);

    // Score squared favours the best-fitting rows without ruling the rest out.
    out.score.resize(n);
    out.positive.clear();
    out.running.clear();
    // Every score is finite and at least the floor times the long-pattern
    // factor, so the running sums rise and a search finds the draw's row.
    double running = 0.0;
    for (size_t j = 0; j < n; ++j) {
        const double s = keyScore[rowKey[static_cast<size_t>(out.order[j])]];
        out.score[j] = s;
        if (!(s > 0.0))
            continue;
        running += s * s;
        out.positive.push_back(j);
        out.running.push_back(running);
    }
    out.total = running;
}

// The draw of a pick over ranked rows: the first row whose running sum
// passes the drawn point, else the last positive one.
PatternPick drawRow(const RankedRows& rows, uint64_t seed)
{
    Rng rng(seed ^ kPickSeedSalt);
    const double u = rng.uniform() * rows.total;
    if (rows.positive.empty())
        return {};
    const auto k =
        static_cast<size_t>(std::upper_bound(rows.running.begin(), rows.running.end(), u) - rows.running.begin());
    const size_t at = rows.positive[k < rows.positive.size() ? k : rows.positive.size() - 1];
    return {rows.order[at], rows.score[at]};
}

PatternPick pickByRanking(const PatternPickQuery& query, std::span<const BassPatternStats> candidates,
                          const DensityRanking& ranking)
{
    RankedRows rows;
    rankRows(query, candidates, ranking, rows);
    return drawRow(rows, query.seed);
}

// The library's ranked rows for the last energy, simplicity and shortest
// chord asked, kept per thread: the candidates of a press ask with the same.
const RankedRows& libraryRows(const PatternPickQuery& query)
{
    struct Kept {
        bool valid = false;
        uint64_t energy = 0;
        uint64_t simplicity = 0;
        uint64_t shortest = 0;
        RankedRows rows;
    };
    thread_local Kept kept;
    const auto energy = std::bit_cast<uint64_t>(query.energy);
    const auto simplicity = std::bit_cast<uint64_t>(query.simplicity);
    const auto shortest = std::bit_cast<uint64_t>(query.shortestChordBeats);
    if (!kept.valid || kept.energy != energy || kept.simplicity != simplicity || kept.shortest != shortest) {
        const auto& stats = bassPatternStats();
        kept.valid = false;
        rankRows(query, std::span<const BassPatternStats>(stats.data(), stats.size()), libraryRanking(), kept.rows);
        kept.energy = energy;
        kept.simplicity = simplicity;
        kept.shortest = shortest;
        kept.valid = true;
    }
    return kept.rows;
}

} // namespace

PatternPick pickLibraryPattern(const PatternPickQuery& query, std::span<const BassPatternStats> candidates)
{
    if (candidates.empty())
        return {};
    return pickByRanking(query, candidates, rankByDensity(candidates));
}

PatternPick pickLibraryPattern(const PatternPickQuery& query)
{
    return drawRow(libraryRows(query), query.seed);
}

} // namespace qv::gen
