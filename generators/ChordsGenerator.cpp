/*
 * Builds the Chords layer clip. chordVoiceLeading sets the register, and chooseVoicings enumerates
 * the candidate voicings of each chord and runs voiceLeadingPath, a dynamic-programming search
 * over startCost and transitionCost; results are memoised per thread. voiceChords then voices
 * explicit inversions, Free mode and chords without candidates directly, adds slash basses and
 * draws enrichment. generateChords walks the chord occurrences, takes their hits from a hold, pool
 * step masks or a one-bar grid, and writes one note per voicing note per hit.
 */
#include "generators/ChordsGenerator.h"

#include "generators/LayerGenHelpers.h"
#include "plugin/MusicalTime.h"
#include "plugin/ParamRange.h"
#include "plugin/Rng.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <span>

namespace qv::gen {
namespace {

using theory::Voicing;

// The longest bar a valid time signature makes (32/1).
constexpr double kMaxBarBeats = kMaxNumerator * 4.0;
// A later candidate must beat the best by more than this to replace it.
constexpr double kCostEpsilon = 1e-12;

// Divides by the size; both callers here return before reaching it with an empty voicing.
double meanOf(const Voicing& v)
{
    double sum = 0.0;
    for (int n : v)
        sum += n;
    return sum / static_cast<double>(v.size());
}

double startCost(const Voicing& q, const VoiceLeadingSettings& vl)
{
    // The mean's distance from the centre costs only 0.01 per semitone: a mean of 64 against a
    // centre of 60 costs 0.04. It therefore weighs less than a single semitone of transition
    // distance.
    return q.empty() ? 0.0 : std::abs(meanOf(q) - vl.centre) * 0.01;
}

// Voices are paired from the bottom over the shorter voicing's f notes. Smooth mode halves the
// summed distance but adds the top voice's movement in full. An empty side costs 0, so a chord
// without candidates adds nothing to the path.
double transitionCost(const Voicing& p, const Voicing& q, const VoiceLeadingSettings& vl)
{
    if (p.empty() || q.empty())
        return 0.0;
    const bool smooth = vl.mode == VoiceLeading::Smooth;
    const size_t f = std::min(p.size(), q.size());
    double cost = voicingDistance(p, q) * (smooth ? 0.5 : 1.0);

    int parallels = 0;
    for (size_t j = 0; j < f; ++j) {
        const int mj = q[j] - p[j];
        if (mj == 0)
            continue;
        for (size_t k = j + 1; k < f; ++k) {
            const int mk = q[k] - p[k];
            // Pairs where either voice holds still, or where the voices move in opposite
            // directions, are skipped; only similar motion can be parallel.
            if (mk == 0 || (mj > 0) != (mk > 0))
                continue;
            const int before = pitchClass(p[k] - p[j]);
            // Counts a pair whose interval class stays 0 or 7. For example, p {48, 55} to q {50,
            // 57} is a fifth moving up by 2 in both voices, which adds parallelPenalty.
            if (before == pitchClass(q[k] - q[j]) && (before == 0 || before == 7))
                ++parallels;
        }
    }
    cost += vl.parallelPenalty * parallels;

    int crossings = 0;
    for (size_t k = 0; k + 1 < f; ++k)
        crossings += (q[k] > p[k + 1] ? 1 : 0) + (q[k + 1] < p[k] ? 1 : 0);
    cost += vl.crossingPenalty * crossings;

    const int topMove = std::abs(q.back() - p.back());
    if (topMove > vl.maxTopLeap)
        cost += vl.topLeapPenalty;
    if (smooth)
        cost += topMove;

    for (int n : q)
        if (n < vl.low || n > vl.high)
            cost += vl.rangePenalty;

    // A note that is still sounding in q but is now held by a different voice counts as a common
    // tone that changed voice.
    for (size_t k = 0; k < f; ++k)
        if (p[k] != q[k] && std::find(q.begin(), q.end(), p[k]) != q.end())
            cost += vl.commonTonePenalty;

    // The difference in note count, in either direction.
    const auto gained = static_cast<double>(p.size() > q.size() ? p.size() - q.size() : q.size() - p.size());
    return cost + vl.voiceCountPenalty * gained;
}

// The hits a pool rhythm gives one chord occurrence [start, end) of a 4/4 clip.
void poolHits(std::span<const PoolBarMasks> masks, int32_t clipBars, double start, double end,
              std::vector<RhythmHit>& hits)
{
    // For each onset, the length is the distance to the next onset divided by four. Ghost hits are
    // capped at 0.125 with factor 0.6. Other hits are capped at 0.5 unless held, with factor 1.15
    // when accented. Every hit is then cut at the occurrence end.
    forEachPoolOnset(masks, clipBars, start, end, [&](int64_t bar, int32_t j, double k, const PoolBarMasks& m) {
        const auto bit = static_cast<uint16_t>(1u << j);
        double len = poolOnsetDistance(masks, bar, j, clipBars) / 4.0;
        double factor = 1.0;
        const bool ghost = (m.ghosts & bit) != 0;
        if (ghost) {
            len = std::min(len, 0.125);
            factor = 0.6;
        } else {
            if ((m.holds & bit) == 0)
                len = std::min(len, 0.5);
            factor = (m.accents & bit) != 0 ? 1.15 : 1.0;
        }
        len = std::min(len, end - k);
        // A doubled non-ghost hit of at least a quarter beat splits into two 0.125 hits, the
        // second at 0.85 of the factor.
        if (!ghost && (m.doubles & bit) != 0 && len >= 0.249999999) {
            hits.push_back({k, 0.125, factor});
            hits.push_back({k + 0.125, std::min(end - k - 0.125, 0.125), 0.85 * factor});
        } else {
            hits.push_back({k, len, factor});
        }
    });
    // When no onset falls inside the occurrence, the chord is held through it once, so it still
    // sounds.
    if (hits.empty())
        hits.push_back({start, end - start, 1.0});
}

// The one-bar hits laid over every bar of the occurrence [start, end).
void gridHits(const std::vector<RhythmHit>& barHits, const LayerLoop& loop, double start, double end,
              std::vector<RhythmHit>& hits)
{
    const double bpb = loop.beatsPerBar;
    // The epsilon keeps a start that computes a hair below a bar line in that bar. The clamp
    // bounds the first bar to 0..bars.
    const double first = std::clamp(std::floor(start / bpb + kBeatEpsilon), 0.0, static_cast<double>(loop.bars));
    for (auto bar = static_cast<int64_t>(first); bar < loop.bars && bar * bpb < end - kBeatEpsilon; ++bar) {
        for (const RhythmHit& h : barHits) {
            const double t = bar * bpb + h.start;
            // Example: with bpb 4, start 6 and end 10, bars 1 and 2 are visited; only hits at
            // beats 6 through 9.99 are kept, and each is cut at beat 10.
            if (t >= start - kBeatEpsilon && t < end - kBeatEpsilon)
                hits.push_back({t, std::min(end - t, h.length), h.velocityFactor});
        }
    }
}

} // namespace

VoiceLeadingSettings chordVoiceLeading(const ChordGenParams& params)
{
    // Octave 0 without bass gives low 36, high 84 and centre 60. An active bass raises the floor
    // to 48, or 52 when strong. The high bound is kept at least an octave above low.
    const int32_t o = std::clamp(params.octave, -3, 3);
    const int32_t base = !params.bassActive ? 36 : params.bassStrong ? 52 : 48;
    VoiceLeadingSettings vl;
    vl.mode = params.leading;
    vl.low = std::clamp(12 * o + base, 0, 127);
    vl.high = std::clamp(12 * o + 84, vl.low + 12, 127);
    vl.centre = 12 * o + 60;
    return vl;
}

int32_t voicingDistance(const Voicing& a, const Voicing& b)
{
    const size_t f = std::min(a.size(), b.size());
    int32_t sum = 0;
    for (size_t k = 0; k < f; ++k)
        sum += std::abs(a[k] - b[k]);
    return sum;
}

int32_t meanPitch(const Voicing& notes, int32_t fallback)
{
    if (notes.empty())
        return fallback;
    return static_cast<int32_t>(std::lround(meanOf(notes)));
}

// Viterbi-style: prev holds the cheapest cost of reaching each state of the previous chord, and
// back records which predecessor gave it.
std::vector<int32_t> voiceLeadingPath(const std::vector<std::vector<Voicing>>& candidates,
                                      const VoiceLeadingSettings& vl)
{
    const size_t n = candidates.size();
    std::vector<int32_t> path(n, 0);
    // Free mode and an empty list return index 0 for every chord without searching.
    if (n == 0 || vl.mode == VoiceLeading::Free)
        return path;

    static const Voicing kNoVoicing;
    // A chord without candidates becomes a single empty state. Its transitions cost 0, so the path
    // passes through it freely.
    auto states = [&](size_t i) { return std::max<size_t>(1, candidates[i].size()); };
    auto state = [&](size_t i, size_t s) -> const Voicing& {
        return candidates[i].empty() ? kNoVoicing : candidates[i][s];
    };

    // back[offset[i] + q]: the best predecessor of state q of chord i.
    std::vector<size_t> offset(n + 1, 0);
    // back is one flat array indexed through offset: state counts 3, 1 and 2 give offsets 0, 3, 4
    // and 6.
    for (size_t i = 0; i < n; ++i)
        offset[i + 1] = offset[i] + states(i);
    std::vector<int32_t> back(offset[n], 0);

    std::vector<double> prev(states(0));
    for (size_t q = 0; q < prev.size(); ++q)
        prev[q] = startCost(state(0, q), vl);
    std::vector<double> cur;
    for (size_t i = 1; i < n; ++i) {
        cur.assign(states(i), 0.0);
        for (size_t q = 0; q < cur.size(); ++q) {
            const Voicing& to = state(i, q);
            double best = std::numeric_limits<double>::infinity();
            int32_t arg = 0;
            for (size_t p = 0; p < prev.size(); ++p) {
                const double c = prev[p] + transitionCost(state(i - 1, p), to, vl);
                // A candidate must be cheaper by more than kCostEpsilon, so on near-ties the
                // earliest index wins and floating-point noise cannot flip the choice.
                if (c < best - kCostEpsilon) {
                    best = c;
                    arg = static_cast<int32_t>(p);
                }
            }
            cur[q] = best;
            back[offset[i] + q] = arg;
        }
        prev.swap(cur);
    }

    double best = std::numeric_limits<double>::infinity();
    int32_t last = 0;
    for (size_t q = 0; q < prev.size(); ++q) {
        if (prev[q] < best - kCostEpsilon) {
            best = prev[q];
            last = static_cast<int32_t>(q);
        }
    }
    path[n - 1] = last;
    // Backtracks from the cheapest final state through the recorded predecessors.
    for (size_t i = n - 1; i > 0; --i)
        path[i - 1] = back[offset[i] + static_cast<size_t>(path[i])];
    return path;
}

namespace {

std::vector<Voicing> searchVoicings(const std::vector<theory::ChordSpec>& chords, theory::VoicingId voicing,
                                    const VoiceLeadingSettings& vl)
{
    std::vector<std::vector<Voicing>> candidates;
    candidates.reserve(chords.size());
    for (const theory::ChordSpec& c : chords)
        candidates.push_back(theory::enumerateVoicings(c.root, c.type, voicing, vl.low, vl.high));
    const std::vector<int32_t> path = voiceLeadingPath(candidates, vl);
    std::vector<Voicing> out(chords.size());
    for (size_t i = 0; i < chords.size(); ++i)
        if (!candidates[i].empty())
            out[i] = std::move(candidates[i][static_cast<size_t>(path[i])]);
    return out;
}

bool sameVoiceLeading(const VoiceLeadingSettings& a, const VoiceLeadingSettings& b)
{
    // All eleven fields are compared, and the doubles exactly, so any change to the cost model
    // misses the memo.
    return a.mode == b.mode && a.low == b.low && a.high == b.high && a.centre == b.centre
        && a.maxTopLeap == b.maxTopLeap && a.parallelPenalty == b.parallelPenalty
        && a.crossingPenalty == b.crossingPenalty && a.topLeapPenalty == b.topLeapPenalty
        && a.rangePenalty == b.rangePenalty && a.commonTonePenalty == b.commonTonePenalty
        && a.voiceCountPenalty == b.voiceCountPenalty;
}

// The last few searches of this thread: the candidates of one Compose run
// voice the same progression with the same settings.
struct VoicingMemo {
    // Four entries filled round-robin; next is the slot overwritten by the next miss, which is the
    // oldest entry.
    static constexpr size_t kSize = 4;
    struct Entry {
        bool used = false;
        std::vector<theory::ChordSpec> chords;
        theory::VoicingId voicing = 0;
        VoiceLeadingSettings vl;
        std::vector<Voicing> voicings;
    };
    std::array<Entry, kSize> entries;
    size_t next = 0;
};

} // namespace

std::vector<Voicing> chooseVoicings(const std::vector<theory::ChordSpec>& chords, theory::VoicingId voicing,
                                    const VoiceLeadingSettings& vl)
{
    // thread_local gives each thread its own memo, so no locking is needed.
    thread_local VoicingMemo memo;
    for (const VoicingMemo::Entry& e : memo.entries)
        if (e.used && e.voicing == voicing && e.chords == chords && sameVoiceLeading(e.vl, vl))
            return e.voicings;
    VoicingMemo::Entry& e = memo.entries[memo.next];
    memo.next = (memo.next + 1) % VoicingMemo::kSize;
    e.used = true;
    e.chords = chords;
    e.voicing = voicing;
    e.vl = vl;
    e.voicings = searchVoicings(chords, voicing, vl);
    return e.voicings;
}

void addSlashBass(Voicing& voicing, int32_t bassClass, int32_t low)
{
    if (voicing.empty())
        return;
    const int lowest = voicing.front();
    const int drop = pitchClass(lowest - bassClass);
    // A drop of 0 means the lowest note already has the bass class. A bass that would fall below
    // low is not added.
    if (drop == 0 || lowest - drop < low)
        return;
    Voicing extended;
    extended.reserve(voicing.size() + 1);
    extended.push_back(lowest - drop);
    extended.insert(extended.end(), voicing.begin(), voicing.end());
    // The extended voicing replaces the original only if it has no muddy intervals; otherwise the
    // voicing is left unchanged.
    if (theory::countMuddyIntervals(extended) == 0)
        voicing = std::move(extended);
}

void enrichVoicing(Voicing& voicing, int32_t root, theory::ChordType type, int32_t low, int32_t high)
{
    if (voicing.empty())
        return;
    const uint16_t mask = theory::chordMask(root, type);
    auto has = [&](int interval) { return ((mask >> pitchClass(root + interval)) & 1u) != 0; };
    int added = 0;
    // When the chord already has a seventh, a ninth is added, unless the chord already holds a
    // minor second, a major second or a minor third above the root. Otherwise a major seventh is
    // added over a major third, and a minor seventh in all other cases.
    if (has(10) || has(11)) {
        if (has(1) || has(2) || has(3))
            return;
        added = pitchClass(root + 2); // the ninth
    } else {
        added = pitchClass(root + (has(4) ? 11 : 10)); // the seventh
    }
    const int top = voicing.back();
    // The nearest note of the added class above the top note; the same class as the top note moves
    // a full octave up.
    int note = top + pitchClass(added - top);
    if (note == top)
        note += 12;
    if (note > high)
        note -= 12 * ((note - high + 11) / 12);
    if (note < low)
        return;
    for (int v : voicing)
        if (std::abs(v - note) <= 1)
            return;
    // lower_bound keeps the voicing ascending, provided it was ascending before the insert.
    voicing.insert(std::lower_bound(voicing.begin(), voicing.end(), note), note);
}

namespace {

std::vector<Voicing> voiceChords(const SongSettings& settings, const std::vector<theory::ChordSpec>& specs,
                                 const ChordGenParams& params)
{
    const VoiceLeadingSettings vl = chordVoiceLeading(params);
    // A style out of range falls back to close voicing.
    const theory::VoicingId style =
        params.style < theory::kVoicingCount ? params.style : theory::VoicingId{theory::kVoicingClose};
    const std::vector<ProgressionChord>& progression = settings.progression;
    const bool free = vl.mode == VoiceLeading::Free;

    // In Free mode every chord is voiced directly below, so the search is skipped.
    std::vector<Voicing> voicings = free ? std::vector<Voicing>(specs.size()) : chooseVoicings(specs, style, vl);

    for (size_t i = 0; i < progression.size(); ++i) {
        const ProgressionChord& c = progression[i];
        // Explicit inversions, Free mode and chords that got no searched voicing are voiced
        // directly around the previous chord's mean (the centre for the first chord). An inversion
        // of -1 is passed when the chord has none of its own.
        const bool explicitInversion = c.inversion > 0 || free;
        if (explicitInversion || voicings[i].empty()) {
            theory::VoicingSettings vs;
            vs.centre = i == 0 ? vl.centre : meanPitch(voicings[i - 1], vl.centre);
            vs.inversion = explicitInversion ? c.inversion : -1;
            vs.low = vl.low;
            vs.high = vl.high;
            vs.fixMud = true;
            voicings[i] = theory::voiceChord(specs[i].root, specs[i].type, style, vs);
        }
        if (specs[i].bass >= 0)
            addSlashBass(voicings[i], specs[i].bass, vl.low);
    }

    if (params.richProb > 0.0) {
        const double p = std::min(params.richProb, 1.0);
        // Each chord draws from its own generator, seeded from the seed, the layer, the variation
        // and the chord's index. A chord's draw therefore does not depend on the draws of the
        // other chords.
        const uint64_t base = hash3(settings.seed, static_cast<uint64_t>(LayerId::Chords),
                                    settings.variation[static_cast<size_t>(layerIndex(LayerId::Chords))]);
        for (size_t i = 0; i < progression.size(); ++i) {
            Rng rng(hashCombine(base, i + kTagRich));
            if (rng.chance(p))
                enrichVoicing(voicings[i], specs[i].root, specs[i].type, vl.low, vl.high);
        }
    }
    return voicings;
}

} // namespace

std::vector<Voicing> voiceProgression(const SongSettings& settings, const ChordGenParams& params)
{
    return voiceChords(settings, progressionChordSpecs(settings), params);
}

std::vector<RhythmHit> chordRhythmHits(ChordRhythm rhythm, double beatsPerBar, const std::vector<ChordHit>& custom)
{
    std::vector<RhythmHit> hits;
    // Also rejects a NaN bar length.
    if (!(beatsPerBar > 0.0))
        return hits;
    const double len = std::min(beatsPerBar, kMaxBarBeats);
    // A 3.5-beat bar gives n = 4. Quarter hits fall at 0, 1, 2 and 3, and the last one is cut to
    // 0.5 beats.
    const auto n = static_cast<int>(std::ceil(len - kBeatEpsilon));
    switch (rhythm) {
    case ChordRhythm::Quarter:
        for (int i = 0; i < n; ++i)
            hits.push_back({double(i), std::min(1.0, len - i), i == 0 ? 1.0 : 0.85});
        break;
    case ChordRhythm::Offbeat:
        // For a bar of 3.5 beats, the offbeats fall at 0.5, 1.5 and 2.5; an offbeat at 3.5 would
        // start at the bar end and is not written.
        for (int i = 0; i < n && i + 0.5 < len - kBeatEpsilon; ++i)
            hits.push_back({i + 0.5, std::min(0.5, len - (i + 0.5)), 1.0});
        break;
    case ChordRhythm::Eighth:
        for (int k = 0; k * 0.5 < len - kBeatEpsilon; ++k) {
            const double s = k * 0.5;
            // Eighths on whole beats get velocity factor 1.0, and eighths between the beats get
            // 0.8.
            hits.push_back({s, std::min(0.5, len - s), std::fmod(s, 1.0) < kBeatEpsilon ? 1.0 : 0.8});
        }
        break;
    case ChordRhythm::Custom:
        for (const ChordHit& h : custom)
            if (h.offset >= 0.0 && h.offset < len - kBeatEpsilon && h.length > 0.0)
                hits.push_back({h.offset, std::min(h.length, len - h.offset), h.accent});
        std::stable_sort(hits.begin(), hits.end(),
                         [](const RhythmHit& a, const RhythmHit& b) { return a.start < b.start; });
        break;
    default:
        break;
    }
    return hits;
}

ChordGenResult generateChords(const SongSettings& settings, const ChordGenParams& params)
{
    const LayerLoop loop = layerLoop(settings, params.bars);
    ChordGenResult result;
    ClipData data;
    data.length = loop.length;
    // Without chords, the clip is written empty but keeps the loop's length.
    if (!loop.hasChords()) {
        result.clip = makeClip(std::move(data));
        return result;
    }

    const std::vector<theory::ChordSpec> specs = progressionChordSpecs(settings);
    const std::vector<Voicing> voicings = voiceChords(settings, specs, params);
    const std::vector<ChordOccurrence> occurrences = chordOccurrences(loop, settings.progression);
    const std::span<const PoolBarMasks> pool(params.poolRhythm);
    const bool usePool = poolStepsUsable(pool, loop.beatsPerBar);
    const std::vector<RhythmHit> barHits =
        usePool ? std::vector<RhythmHit>{} : chordRhythmHits(params.rhythm, loop.beatsPerBar, params.custom);
    // Hold is used when no pool rhythm applies and the grid rhythm yields no hits. A held chord is
    // not swung.
    const bool hold = !usePool && barHits.empty();
    const bool swing = swingApplies(settings.swing) && !hold;
    const double strum = strumBeats(params.strumMs, clampTempo(settings.tempo));
    const int32_t channel = kChannelRange.clamp(params.channel);
    const double velShift = energyVelocityShift(settings.energy);
    Rng rng = layerRng(settings, LayerId::Chords);

    result.chords.reserve(occurrences.size());
    std::vector<RhythmHit> hits;
    std::vector<int32_t> order;
    for (const ChordOccurrence& o : occurrences) {
        const theory::ChordSpec& chord = specs[static_cast<size_t>(o.chord)];
        result.chords.push_back({o.start, o.end - o.start, chord.root, chord.type, chord.bass});
        const Voicing& voicing = voicings[static_cast<size_t>(o.chord)];
        // A chord without a voicing is still listed in result.chords but writes no notes.
        if (voicing.empty())
            continue;

        hits.clear();
        if (hold)
            hits.push_back({o.start, o.end - o.start, 1.0});
        else if (usePool)
            poolHits(pool, loop.bars, o.start, o.end, hits);
        else
            gridHits(barHits, loop, o.start, o.end, hits);

        const size_t n = voicing.size();
        for (const RhythmHit& h : hits) {
            // The gate percentage scales each hit's length, with kMinNoteBeats as the floor.
            NoteSpan span{h.start, std::max(kMinNoteBeats, h.length * params.gatePct / 100.0)};
            if (swing)
                span = swingSpan(span.start, span.length, 0.5, settings.swing);
            const int32_t velocity = clampVelocity(params.velocity * h.velocityFactor + velShift);
            // All notes of a hit end together, cut at the loop end. A note strummed later
            // therefore starts later and is shorter.
            const double end = std::min(loop.length, span.start + span.length);
            // Called once per hit, so each hit may consume generator draws; reordering hits or
            // skipping one changes the strums that follow.
            strumOrder(order, n, params.strumDirection, strum, rng);
            for (size_t t = 0; t < n; ++t) {
                NoteEvent note;
                note.start = span.start + strumOffset(t, n, strum);
                note.length = std::max(kMinNoteBeats, end - note.start);
                note.pitch = voicing[static_cast<size_t>(order[t])];
                note.velocity = velocity;
                note.channel = channel;
                note.generated = true;
                data.notes.push_back(note);
            }
        }
    }
    result.clip = makeClip(std::move(data));
    return result;
}

} // namespace qv::gen
