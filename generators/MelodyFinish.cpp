#include "generators/MelodyFinish.h"

#include "generators/FastRounding.h"
#include "generators/MelodyHarmony.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>

namespace qv::gen {

double restShare(const MelodyResult& result)
{
    const ClipData& clip = result.clip.data();
    const double length = clip.length;
    if (!(length > 0.0))
        return 1.0;
    // The sounding spans in (start, end) order: the notes' own order unless
    // two of them start together and end the other way round.
    const auto spanOf = [length](const NoteEvent& n) {
        return std::pair<double, double>(n.start, std::min(length, n.start + n.length));
    };
    const auto coveredBy = [](auto first, auto last, auto span) {
        double covered = 0.0;
        double reach = -1.0;
        for (; first != last; ++first) {
            const auto [start, end] = span(*first);
            if (end > reach) {
                covered += end - std::max(reach, start);
                reach = end;
            }
        }
        return covered;
    };
    const auto& notes = clip.notes;
    double covered = 0.0;
    const bool ordered = std::adjacent_find(notes.begin(), notes.end(), [&](const NoteEvent& x, const NoteEvent& y) {
                             return spanOf(y) < spanOf(x);
                         }) == notes.end();
    if (ordered) {
        covered = coveredBy(notes.begin(), notes.end(), spanOf);
    } else {
        thread_local std::vector<std::pair<double, double>> spans;
        spans.clear();
        for (const NoteEvent& n : notes)
            spans.push_back(spanOf(n));
        std::sort(spans.begin(), spans.end());
        covered = coveredBy(spans.begin(), spans.end(), [](const std::pair<double, double>& x) { return x; });
    }
    return std::clamp(1.0 - covered / length, 0.0, 1.0);
}

namespace detail {

namespace {

constexpr int32_t kMaxRestIterations = 512;
constexpr double kMaxRestTarget = 0.95;
constexpr double kLastNoteMinGap = 0.25;
constexpr double kLastNoteTail = 1.0 / 32.0;

// Whether the mask holds the pitch class of a pitch.
bool has(uint16_t mask, int32_t pitch)
{
    return ((mask >> pitchClass(pitch)) & 1u) != 0;
}

// Whether the mask holds a pitch class already in 0..11.
bool hasClass(uint16_t mask, int32_t pc)
{
    return ((mask >> pc) & 1u) != 0;
}

uint16_t spanTones(const MelChordSpan* span, int32_t n)
{
    return span != nullptr ? chordTonesMask(span->rootPc, span->chordType, n) : 0;
}

uint16_t spanAllowed(const MelChordSpan* span)
{
    return span != nullptr ? span->allowed : kAllPitchClasses;
}

// Whether pool index x lies within `reach` pool steps of the notes on both
// sides of note i (where they exist).
bool nearNeighbours(const std::vector<MelNote>& notes, size_t i, int32_t x, int32_t reach)
{
    if (i > 0 && std::abs(x - notes[i - 1].poolIndex) > reach)
        return false;
    if (i + 1 < notes.size() && std::abs(x - notes[i + 1].poolIndex) > reach)
        return false;
    return true;
}

} // namespace

int32_t noteImportance(const MelCtx& ctx, const MelNote& note)
{
    if (ctx.isStrong(note.start))
        return 3;
    return std::abs(note.start - roundFast(note.start)) < kBeatEpsilon ? 2 : 1;
}

int32_t leastImportantNote(const MelCtx& ctx, const std::vector<MelNote>& notes, double beatsPerBar, int32_t bar)
{
    int32_t found = -1;
    int32_t least = 0;
    for (size_t i = 1; i + 1 < notes.size(); ++i) {
        const MelNote& n = notes[i];
        const int32_t b = noteBar(n, beatsPerBar);
        if (n.tension != 0 || b != noteBar(notes[i - 1], beatsPerBar) || (bar >= 0 && b != bar))
            continue;
        const int32_t importance = noteImportance(ctx, n);
        if (found < 0 || importance <= least) {
            found = static_cast<int32_t>(i);
            least = importance;
        }
    }
    return found;
}

void thinBars(const MelCtx& ctx, std::vector<MelNote>& notes, const FinishSpec& spec)
{
    const auto most = static_cast<size_t>(std::max(1, ctx.budget.maxNotesPerBar));
    if (spec.bars <= 0)
        return;
    // With the notes in start order, a bar holds more than `most` of them
    // only where a note and the note `most` before it lie within a bar of
    // each other; when every such pair lies more than a bar and a half apart
    // (far beyond any rounding of the bar number), no bar is over.
    const double apart = 1.5 * spec.beatsPerBar;
    bool over = !(apart > 0.0);
    for (size_t i = 1; i < notes.size() && !over; ++i)
        over = !(notes[i - 1].start <= notes[i].start)
               || (i >= most && !(notes[i].start - notes[i - most].start > apart));
    if (!over)
        return;
    // The notes of every bar counted once, and kept up as notes go.
    thread_local std::vector<size_t> inBar;
    inBar.assign(static_cast<size_t>(spec.bars), 0);
    for (const MelNote& n : notes) {
        const int32_t b = noteBar(n, spec.beatsPerBar);
        if (b >= 0 && b < spec.bars)
            ++inBar[static_cast<size_t>(b)];
    }
    for (int32_t bar = 0; bar < spec.bars; ++bar) {
        while (inBar[static_cast<size_t>(bar)] > most) {
            const int32_t r = leastImportantNote(ctx, notes, spec.beatsPerBar, bar);
            if (r < 0)
                break;
            notes.erase(notes.begin() + r); // a note of this very bar
            --inBar[static_cast<size_t>(bar)];
        }
    }
}

void MelCtx::leadIntoChordChanges(std::vector<MelNote>& notes) const
{
    if (follow == HarmonyFollow::Scale || chordBias < 0.35 || chords.size() < 2 || pitches.empty())
        return;
    const auto poolSize = static_cast<int32_t>(pitches.size());
    const int32_t reach = std::max(maxLeap, 3);
    // In start order (as the notes come), the last note under a chord is the
    // last that starts before its end, if that one starts within it.
    const bool ordered = std::adjacent_find(notes.begin(), notes.end(), [](const MelNote& x, const MelNote& y) {
                             return !(x.start <= y.start);
                         }) == notes.end();
    double lastEnd = -std::numeric_limits<double>::infinity();
    auto lastPast = notes.begin();
    // The tones of chords[nextOf], kept from one chord change to the next.
    size_t nextOf = chords.size();
    uint16_t nextTones = 0;
    for (size_t k = 0; k + 1 < chords.size(); ++k) {
        const MelChordSpan& a = chords[k];
        const MelChordSpan& b = chords[k + 1];
        if (a.rootPc == b.rootPc && a.chordType == b.chordType)
            continue;
        size_t i = notes.size();
        if (ordered) {
            // The notes starting before the end: walked on from the last
            // chord's when the ends come in order (as they do), else halved.
            const double end = a.end - kBeatEpsilon;
            auto past = notes.begin();
            if (end >= lastEnd) {
                past = lastPast;
                while (past != notes.end() && past->start < end)
                    ++past;
            } else {
                past = std::partition_point(notes.begin(), notes.end(),
                                            [end](const MelNote& n) { return n.start < end; });
            }
            lastEnd = end;
            lastPast = past;
            if (past != notes.begin() && std::prev(past)->start >= a.start - kBeatEpsilon)
                i = static_cast<size_t>(std::prev(past) - notes.begin());
        } else {
            for (size_t j = notes.size(); j-- > 0;)
                if (notes[j].start >= a.start - kBeatEpsilon && notes[j].start < a.end - kBeatEpsilon) {
                    i = j;
                    break;
                }
        }
        if (i == notes.size())
            continue;
        MelNote& note = notes[i];
        if (note.cadence != 0 || note.tension != 0)
            continue;
        const uint16_t cur = nextOf == k ? nextTones : chordTonesMask(a.rootPc, a.chordType, 4);
        const uint16_t next = chordTonesMask(b.rootPc, b.chordType, 4);
        nextOf = k + 1;
        nextTones = next;
        const int32_t pc = pitchClass(pitches[size_t(note.poolIndex)]);
        const bool strong = isStrong(note.start);
        if (hasClass(next, pc) || (strong && hasClass(cur, pc)) || poolSize <= 3)
            continue;
        // The nearest pool index on the next chord, the lower one on ties.
        int32_t target = -1;
        for (int32_t d = 1; d < poolSize && target < 0; ++d) {
            const int32_t down = note.poolIndex - d;
            const int32_t up = note.poolIndex + d;
            if (down >= 0 && down < poolSize && has(next, pitches[size_t(down)]))
                target = down;
            else if (up >= 0 && up < poolSize && has(next, pitches[size_t(up)]))
                target = up;
        }
        if (target < 0 || target == note.poolIndex)
            continue;
        const int32_t cand = note.poolIndex + (target > note.poolIndex ? 1 : -1);
        const int32_t cpc = pitchClass(pitches[size_t(cand)]);
        if (!hasClass(a.allowed, cpc) || (strong && !hasClass(cur, cpc))
            || (hasClass(a.avoid, cpc) && !hasClass(cur, cpc)))
            continue;
        if (!nearNeighbours(notes, i, cand, reach))
            continue;
        note.poolIndex = cand;
    }
}

void MelCtx::cadenceNote(std::vector<MelNote>& notes, size_t index, bool final) const
{
    if (index >= notes.size())
        return;
    MelNote& s = notes[index];
    const int32_t l = index > 0 ? notes[index - 1].poolIndex : s.poolIndex;
    const MelChordSpan* span = spanAt(s.start);
    uint16_t triad = tonicMask;
    uint16_t all4 = tonicMask;
    int32_t root = keyRoot;
    if (follow != HarmonyFollow::Scale) {
        triad = spanTones(span, 3);
        all4 = spanTones(span, 4);
        root = span != nullptr ? span->rootPc : keyRoot;
    }
    const uint16_t allowed = spanAllowed(span);
    const int32_t rootPc = pitchClass(root);
    const int32_t m = std::max(maxLeap, 3);
    const int32_t limit = runLimit();
    const bool strong = isStrong(s.start);
    const std::bitset<128> clashes = strong ? referenceClashesAt(s.start) : std::bitset<128>{};
    const auto poolSize = static_cast<int32_t>(pitches.size());

    int32_t best = -1;
    double bestScore = 0.0;
    for (int32_t x = std::max(0, l - m); x <= std::min(l + m, poolSize - 1); ++x) {
        const int32_t p = pitches[size_t(x)];
        const int32_t pc = pitchClass(p);
        if (!hasClass(allowed, pc))
            continue;
        double score = 0.0;
        if (final) {
            if (!hasClass(triad, pc))
                continue;
            score = pc == rootPc ? 3.0 : 1.5;
        } else if (hasClass(cadenceMask, pc) && (!strong || hasClass(all4, pc))) {
            score = 3.0;
        } else if (hasClass(triad, pc) && pc != rootPc) {
            score = 1.5;
        } else {
            continue;
        }
        if (index + 1 < notes.size() && std::abs(x - notes[index + 1].poolIndex) > m)
            continue;
        int32_t run = 1;
        for (size_t j = index; j-- > 0 && notes[j].poolIndex == x;)
            ++run;
        if (run > limit)
            continue;
        if (p >= 0 && p < 128 && clashes.test(size_t(p)))
            score -= 50.0;
        score -= 0.5 * std::abs(x - s.poolIndex) + 0.3 * std::abs(l - x);
        if (best < 0 || score > bestScore) {
            best = x;
            bestScore = score;
        }
    }
    if (best >= 0)
        s.poolIndex = best;
    s.cadence = 1;
}

void MelCtx::breakRepeats(std::vector<MelNote>& notes, int32_t limit) const
{
    const auto poolSize = static_cast<int32_t>(pitches.size());
    const int32_t reach = std::max(maxLeap, 3);
    constexpr int32_t kOffsets[] = {1, -1, 2, -2};
    const auto run0 = static_cast<size_t>(std::max(limit, 0));
    // The notes up to g (g included) that share its pool index, counted at
    // most to run0 + 1: a run to break is run0 + 1 of them.
    size_t streak = 0;
    for (size_t g = 0; g < notes.size(); ++g) {
        const int32_t value = notes[g].poolIndex;
        streak = g > 0 && notes[g - 1].poolIndex == value ? std::min(streak + 1, run0 + 1) : 1;
        if (g < run0 || streak <= run0)
            continue;
        bool moved = false;
        for (size_t back = 1; back <= 3 && back <= g && !moved; ++back) {
            const size_t h = g - back;
            MelNote& note = notes[h];
            if (note.cadence != 0)
                continue;
            const MelChordSpan* span = spanAt(note.start);
            const uint16_t tones = spanTones(span, 4);
            const uint16_t allowed = spanAllowed(span);
            const bool strong = isStrong(note.start);
            for (int32_t off : kOffsets) {
                const int32_t x = note.poolIndex + off;
                if (x < 0 || x >= poolSize)
                    continue;
                const int32_t p = pitches[size_t(x)];
                if (!has(allowed, p))
                    continue;
                if (strong && !(chordBias < 0.85 || has(tones, p)))
                    continue;
                if (strong && clashesWithReference(note.start, p))
                    continue;
                if (!nearNeighbours(notes, h, x, reach))
                    continue;
                note.poolIndex = x;
                moved = true;
                break;
            }
        }
        if (moved) {
            streak = 1;
            for (size_t j = g; j-- > 0 && streak <= run0 && notes[j].poolIndex == value;)
                ++streak;
        }
    }
}

void placeTensionNote(const MelCtx& ctx, std::vector<MelNote>& notes, const MelodyGenParams& params,
                      const FinishSpec& spec, Rng& main)
{
    if (notes.size() < 3)
        return;
    bool apply = false;
    if (params.tensionNote)
        apply = (0.2 + 0.6 * ctx.tension) > main.uniform();
    Rng amount(hashCombine(spec.base, kTagTens));
    const double u = amount.uniform();
    if (params.tensionAmount >= 0.0)
        apply = std::clamp(params.tensionAmount, 0.0, 1.0) > u;
    if (!apply)
        return;

    MelNote& p = notes[notes.size() - 2];
    const MelNote& z = notes.back();
    const MelNote& before = notes[notes.size() - 3];
    const MelChordSpan* span = ctx.spanAt(p.start);
    const uint16_t tones = spanTones(span, 4);
    const uint16_t allowed = spanAllowed(span);
    const auto poolSize = static_cast<int32_t>(ctx.pitches.size());
    int32_t best = -1;
    for (int32_t d : {1, -1}) {
        const int32_t c = z.poolIndex + d;
        if (c < 0 || c >= poolSize)
            continue;
        const int32_t pc = pitchClass(ctx.pitches[size_t(c)]);
        if (hasClass(tones, pc) || !hasClass(allowed, pc) || std::abs(c - before.poolIndex) > ctx.maxLeap)
            continue;
        if (best < 0 || std::abs(c - p.poolIndex) < std::abs(best - p.poolIndex))
            best = c;
    }
    if (best < 0 || ctx.isStrong(p.start) || noteBar(p, spec.beatsPerBar) != noteBar(z, spec.beatsPerBar))
        return;
    p.poolIndex = best;
    p.tension = 1;
    p.cadence = 1;
}

void extendLastNote(const MelCtx& ctx, std::vector<MelNote>& notes, const FinishSpec& spec)
{
    if (notes.empty())
        return;
    MelNote& last = notes.back();
    const double gap = spec.clipLength - last.start;
    if (gap < kLastNoteMinGap)
        return;
    const double longest = ctx.style != nullptr ? ctx.style->longestNote : last.length;
    last.length = std::min(std::max(longest, last.length), gap - kLastNoteTail);
}

double restTargetFor(const MelCtx& ctx, const MelodyGenParams& params)
{
    if (params.restShare >= 0.0)
        return std::clamp(params.restShare, 0.0, kMaxRestTarget);
    const double styleShare = ctx.style != nullptr ? ctx.style->restShare : 0.0;
    return std::max(styleShare, ctx.budget.restShareMin);
}

namespace {

// Whether x is a whole multiple of 2^-20 below 2^12 in size: sums of such
// numbers (fewer than 2^20 of them) are exact, in any order.
inline bool onFineGrid(double x)
{
    const double units = x * 1048576.0; // exact: a power of two
    return std::abs(units) < 4294967296.0 && static_cast<double>(static_cast<int64_t>(units)) == units;
}

// enforceRests while every note length lies on the fine grid: the sounding
// total is then kept up exactly as lengths change (the in-order sum gives the
// same), and lengths that differ differ by far more than the tolerance, so
// the note to halve is the first of the longest. Halving makes a note
// strictly shorter, so the halvable notes of the longest length are taken in
// note order, and only once they are used up is the next longest length
// looked for. Returns the iterations made; stops early, with the notes as
// they are, when a new length leaves the grid.
int32_t enforceRestsOnGrid(const MelCtx& ctx, std::vector<MelNote>& notes, double restTarget, const FinishSpec& spec,
                           bool& done)
{
    done = false;
    if (notes.size() >= (size_t{1} << 20))
        return 0;
    const bool pinned = spec.usePinned;
    const double shortest = spec.step + kBeatEpsilon;
    const auto halvable = [pinned, shortest](const MelNote& n) {
        return !(pinned && n.hold != 0) && n.length > shortest;
    };
    // The halvable notes of the longest halvable length, in note order; the
    // first scan comes with the sounding total.
    thread_local std::vector<uint32_t> group;
    group.clear();
    double sounding = 0.0;
    double longest = 0.0;
    for (size_t i = 0; i < notes.size(); ++i) {
        const MelNote& n = notes[i];
        if (!onFineGrid(n.length))
            return 0;
        sounding += n.length;
        if (!halvable(n) || n.length < longest)
            continue;
        if (n.length > longest || group.empty()) {
            group.clear();
            longest = n.length;
        }
        group.push_back(static_cast<uint32_t>(i));
    }
    size_t next = 0;
    bool exhausted = group.empty();

    thread_local std::vector<int32_t> bars;
    thread_local std::vector<int32_t> importance;
    bool ranked = false;
    int32_t it = 0;
    for (; it < kMaxRestIterations && !notes.empty(); ++it) {
        if (!(restTarget - kBeatEpsilon > 1.0 - sounding / spec.clipLength)) {
            done = true;
            return it;
        }
        if (!exhausted && next == group.size()) {
            group.clear();
            next = 0;
            for (size_t i = 0; i < notes.size(); ++i) {
                const MelNote& n = notes[i];
                if (!halvable(n) || (!group.empty() && n.length < longest))
                    continue;
                if (group.empty() || n.length > longest) {
                    group.clear();
                    longest = n.length;
                }
                group.push_back(static_cast<uint32_t>(i));
            }
            exhausted = group.empty();
        }
        if (!exhausted) {
            MelNote& n = notes[group[next++]];
            const double halved = std::max(spec.step, floorFast(n.length * 0.5 / spec.step) * spec.step);
            const double before = n.length;
            n.length = halved;
            if (!onFineGrid(halved))
                return it + 1; // the rest goes the long way, from this very state
            sounding = sounding - before + halved;
            continue;
        }
        // Nothing left to halve (and removing a note makes nothing halvable):
        // the least important note goes, as leastImportantNote finds it, with
        // each note's bar and importance worked out once.
        if (spec.usePinned) {
            done = true;
            return it;
        }
        if (!ranked) {
            ranked = true;
            bars.clear();
            importance.clear();
            for (const MelNote& n : notes) {
                bars.push_back(noteBar(n, spec.beatsPerBar));
                importance.push_back(noteImportance(ctx, n));
            }
        }
        int32_t r = -1;
        int32_t least = 0;
        for (size_t i = 1; i + 1 < notes.size(); ++i) {
            if (notes[i].tension != 0 || bars[i] != bars[i - 1])
                continue;
            if (r < 0 || importance[i] <= least) {
                r = static_cast<int32_t>(i);
                least = importance[i];
            }
        }
        if (r < 0) {
            done = true;
            return it;
        }
        sounding -= notes[size_t(r)].length;
        notes.erase(notes.begin() + r);
        bars.erase(bars.begin() + r);
        importance.erase(importance.begin() + r);
    }
    done = true;
    return it;
}

} // namespace

void enforceRests(const MelCtx& ctx, std::vector<MelNote>& notes, double restTarget, const FinishSpec& spec)
{
    if (!(spec.clipLength > 0.0))
        return;
    bool done = false;
    const int32_t start = enforceRestsOnGrid(ctx, notes, restTarget, spec, done);
    if (done)
        return;
    for (int32_t it = start; it < kMaxRestIterations && !notes.empty(); ++it) {
        // One pass: the sounding total (added in note order) and the longest
        // note that may still be halved.
        double sounding = 0.0;
        int32_t longest = -1;
        double longestLength = 0.0;
        for (size_t i = 0; i < notes.size(); ++i) {
            const MelNote& n = notes[i];
            sounding += n.length;
            if ((spec.usePinned && n.hold != 0) || !(n.length > spec.step + kBeatEpsilon))
                continue;
            if (longest < 0 || n.length > longestLength + kBeatEpsilon) {
                longest = static_cast<int32_t>(i);
                longestLength = n.length;
            }
        }
        if (!(restTarget - kBeatEpsilon > 1.0 - sounding / spec.clipLength))
            break;
        if (longest >= 0) {
            MelNote& n = notes[size_t(longest)];
            n.length = std::max(spec.step, floorFast(n.length * 0.5 / spec.step) * spec.step);
            continue;
        }
        const int32_t r = leastImportantNote(ctx, notes, spec.beatsPerBar, -1);
        if (r < 0 || spec.usePinned)
            break;
        notes.erase(notes.begin() + r);
    }
}

double finishMelody(const MelCtx& ctx, std::vector<MelNote>& notes, const MelodyGenParams& params,
                    const FinishSpec& spec, Rng& main)
{
    const int32_t limit = ctx.runLimit();
    thinBars(ctx, notes, spec);
    ctx.leadIntoChordChanges(notes);
    if (!notes.empty()) {
        if (spec.bars >= 2) {
            const int32_t middle = spec.bars / 2 - 1;
            for (size_t i = notes.size(); i-- > 0;)
                if (noteBar(notes[i], spec.beatsPerBar) == middle) {
                    ctx.cadenceNote(notes, i, false);
                    break;
                }
        }
        ctx.cadenceNote(notes, notes.size() - 1, true);
        placeTensionNote(ctx, notes, params, spec, main);
        ctx.breakRepeats(notes, limit);
        extendLastNote(ctx, notes, spec);
    }
    const double target = restTargetFor(ctx, params);
    if (!notes.empty())
        enforceRests(ctx, notes, target, spec);
    ctx.breakRepeats(notes, limit);
    return target;
}

} // namespace detail

} // namespace qv::gen
