#include "generators/Critic.h"

#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qv::engine {

namespace {

constexpr double kDominantProminence = 0.6;
constexpr double kThinFloor = 0.4;
constexpr int kMaxThinRounds = 64;

// Thinning considers dominant layers in this order; ties go to the earlier.
constexpr std::array<int, kNumLayers> kThinOrder{
    layerIndex(LayerId::Chords), layerIndex(LayerId::Arp), layerIndex(LayerId::Bass), layerIndex(LayerId::Melody)};

struct SweepEvent {
    double time;
    int32_t delta; // -1 end, +1 start: ends sort first at equal times
};

// Lists the critic sorts, kept per thread so a warm critic allocates nothing.
struct Scratch {
    std::vector<const NoteEvent*> line;
    std::vector<SweepEvent> events;
    std::vector<double> ends;
};

Scratch& scratch()
{
    thread_local Scratch s;
    return s;
}

bool topLineBefore(const NoteEvent* a, const NoteEvent* b)
{
    if (std::abs(a->start - b->start) < kBeatEpsilon)
        return a->pitch > b->pitch;
    return a->start < b->start;
}

// The top line as pointers into the notes. Clips hold their notes sorted by
// start, so a stable insertion sort only has to turn each onset's notes
// highest first, and needs no buffer of its own.
void topLineInto(const std::vector<NoteEvent>& notes, std::vector<const NoteEvent*>& out)
{
    out.clear();
    for (const NoteEvent& n : notes) {
        out.push_back(&n);
        for (size_t i = out.size() - 1; i > 0 && topLineBefore(out[i], out[i - 1]); --i)
            std::swap(out[i], out[i - 1]);
    }
    size_t kept = 0;
    for (const NoteEvent* n : out)
        if (kept == 0 || n->start > out[kept - 1]->start + kBeatEpsilon)
            out[kept++] = n;
    out.resize(kept);
}

theory::ScaleId scaleOf(const SongSettings& s)
{
    return s.scale < theory::kScaleCount ? s.scale : theory::ScaleId{0};
}

double barsOf(const ClipData& c, TimeSignature ts)
{
    return std::max(1e-9, c.length / barBeats(ts));
}

double meanVelocityOf(const ClipData& c)
{
    if (c.notes.empty())
        return 0.0;
    double sum = 0.0;
    for (const NoteEvent& n : c.notes)
        sum += n.velocity;
    return std::clamp(sum / double(c.notes.size()) / 127.0, 0.0, 1.0);
}

int32_t countBelow(const ClipData& c, bool highFloor)
{
    const int32_t floor = highFloor ? 48 : 36;
    int32_t count = 0;
    for (const NoteEvent& n : c.notes)
        count += n.pitch < floor ? 1 : 0;
    return count;
}

} // namespace

void BassReach::build(const ClipData& bass)
{
    const size_t n = bass.notes.size();
    latestStart.resize(n);
    latestEnd.resize(n);
    double start = -std::numeric_limits<double>::infinity();
    double end = start;
    for (size_t k = 0; k < n; ++k) {
        const NoteEvent& b = bass.notes[k];
        const double e = b.start + b.length;
        start = b.start > start ? b.start : start;
        end = e > end ? e : end;
        latestStart[k] = start;
        latestEnd[k] = end;
    }
}

namespace {

// The bass note a melody note clashes with at its start (the first in clip
// order), or null, asked for melody notes in clip order. The bass must have
// notes and a positive length. The walk over the bass notes at t begins at
// the first note that ends after t, as the notes before it would all be
// passed over, unless one of them starts after t and ends the walk first.
// That note only moves on while t grows, so it is searched from the last one.
class BassClashWalk {
public:
    BassClashWalk(const ClipData& bass, const BassReach& reach) : bass_(bass), reach_(reach) {}

    const NoteEvent* at(const NoteEvent& m)
    {
        const std::vector<double>& latestStart = reach_.latestStart;
        const std::vector<double>& latestEnd = reach_.latestEnd;
        const size_t nb = bass_.notes.size();
        const double t = gen::detail::wrapInto(m.start, bass_.length);
        // The first note whose latest end is after t; the latest ends never fall.
        if (!(t >= lastT_))
            from_ = 0;
        while (from_ < nb && !(t < latestEnd[from_]))
            ++from_;
        lastT_ = t;
        const size_t from = from_;
        if (from == nb || (from > 0 && latestStart[from - 1] > t))
            return nullptr;
        for (size_t k = from; k < nb; ++k) {
            const NoteEvent& b = bass_.notes[k];
            if (b.start > t)
                break; // sorted by start: no later note sounds at t
            if (!(t < b.start + b.length))
                continue;
            const int32_t d = std::abs(m.pitch - b.pitch);
            if (d == 1 || d == 13 || d % 12 == 6)
                return &b;
        }
        return nullptr;
    }

private:
    const ClipData& bass_;
    const BassReach& reach_;
    size_t from_ = 0;
    double lastT_ = -std::numeric_limits<double>::infinity();
};

bool clashRuleSkips(std::span<const uint64_t> exempt, size_t i)
{
    return std::find(exempt.begin(), exempt.end(), uint64_t(i)) != exempt.end();
}

// Calls fn(index, melody pitch, bass pitch) for each clash, in melody clip order.
template <typename Fn>
void forEachClash(const ClipData& melody, const ClipData& bass, const BassReach& reach, TimeSignature ts,
                  std::span<const uint64_t> exempt, Fn&& fn)
{
    if (bass.notes.empty() || !(bass.length > 0.0))
        return;
    BassClashWalk walk(bass, reach);
    for (size_t i = 0; i < melody.notes.size(); ++i) {
        const NoteEvent& m = melody.notes[i];
        if (!gen::isStrongBeat(m.start, ts) || clashRuleSkips(exempt, i))
            continue;
        if (const NoteEvent* b = walk.at(m))
            fn(i, m.pitch, b->pitch);
    }
}

// ---- Layer prominence ----

double bassProminence(const ClipData& c, TimeSignature ts)
{
    double low = 0.0;
    double total = 0.0;
    for (const NoteEvent& n : c.notes) {
        total += n.length;
        if (n.pitch < 43)
            low += n.length;
    }
    const double lowShare = total > 0.0 ? std::clamp(low / total, 0.0, 1.0) : 0.0;
    const double density = std::clamp(double(c.notes.size()) / barsOf(c, ts) / 16.0, 0.0, 1.0);
    return std::clamp(0.5 * meanVelocityOf(c) + 0.3 * lowShare + 0.2 * density, 0.0, 1.0);
}

// The note starts and ends of the clip in time order, ends first at equal
// times. The starts come in order with the notes; the ends are put in order
// apart and merged in, unless the starts are out of order.
void sweepEventsInto(const ClipData& c, std::vector<SweepEvent>& events, std::vector<double>& ends)
{
    events.clear();
    ends.clear();
    bool ordered = true;
    for (const NoteEvent& n : c.notes) {
        if (!(n.start < c.length))
            continue;
        ordered = ordered && (ends.empty() || !(n.start < events.back().time));
        events.push_back({n.start, +1});
        ends.push_back(std::min(c.length, n.start + n.length));
        for (size_t k = ends.size() - 1; k > 0 && ends[k] < ends[k - 1]; --k)
            std::swap(ends[k], ends[k - 1]);
    }
    if (!ordered) {
        for (const double end : ends)
            events.push_back({end, -1});
        std::sort(events.begin(), events.end(), [](const SweepEvent& a, const SweepEvent& b) {
            return a.time != b.time ? a.time < b.time : a.delta < b.delta;
        });
        return;
    }
    // Merge from the back, in place: the starts fill the front of the list.
    const size_t starts = events.size();
    events.resize(starts + ends.size());
    size_t i = starts;
    size_t j = ends.size();
    for (size_t out = events.size(); out > 0; --out) {
        if (j > 0 && (i == 0 || ends[j - 1] > events[i - 1].time)) {
            events[out - 1] = {ends[j - 1], -1};
            --j;
        } else {
            events[out - 1] = events[i - 1];
            --i;
        }
    }
}

double chordsProminence(const ClipData& c, std::vector<SweepEvent>& events, std::vector<double>& ends)
{
    sweepEventsInto(c, events, ends);
    double covered = 0.0;
    double sounding = 0.0; // sum of sounding notes x duration
    int32_t active = 0;
    double prev = events.empty() ? 0.0 : events.front().time;
    for (const SweepEvent& e : events) {
        const double dt = e.time - prev;
        if (active > 0) {
            covered += dt;
            sounding += active * dt;
        }
        prev = e.time;
        active += e.delta;
    }
    const double coverage = c.length > 0.0 ? std::clamp(covered / c.length, 0.0, 1.0) : 0.0;
    const double polyphony = std::clamp((covered > 0.0 ? sounding / covered : 0.0) / 6.0, 0.0, 1.0);
    return std::clamp(0.4 * coverage + 0.3 * polyphony + 0.3 * meanVelocityOf(c), 0.0, 1.0);
}

double arpProminence(const ClipData& c, TimeSignature ts)
{
    double pitchSum = 0.0;
    for (const NoteEvent& n : c.notes)
        pitchSum += n.pitch;
    const double n = double(c.notes.size());
    const double density = std::clamp(n / barsOf(c, ts) / 16.0, 0.0, 1.0);
    const double reg = std::clamp((pitchSum / n - 48.0) / 36.0, 0.0, 1.0);
    return std::clamp(0.6 * density + 0.4 * reg, 0.0, 1.0);
}

// What the melody's prominence reads of its notes: the lowest and highest
// pitch and the onsets off the beat grid.
struct MelodyShape {
    int32_t lowest = 0;
    int32_t highest = 0;
    int32_t offGrid = 0;

    explicit MelodyShape(int32_t firstPitch) : lowest(firstPitch), highest(firstPitch) {}

    void add(const NoteEvent& n)
    {
        lowest = std::min(lowest, n.pitch);
        highest = std::max(highest, n.pitch);
        const double frac = n.start - gen::floorFast(n.start);
        if (frac > 1.0 / 64.0 && frac < 0.984375)
            ++offGrid;
    }

    double prominence(const ClipData& c, TimeSignature ts) const
    {
        const double n = double(c.notes.size());
        const double density = std::clamp(n / barsOf(c, ts) / 12.0, 0.0, 1.0);
        const double span = std::clamp((highest - lowest) / 17.0, 0.0, 1.0);
        return std::clamp(0.5 * density + 0.3 * span + 0.2 * (offGrid / n), 0.0, 1.0);
    }
};

double melodyProminence(const ClipData& c, TimeSignature ts)
{
    MelodyShape shape(c.notes.front().pitch);
    for (const NoteEvent& n : c.notes)
        shape.add(n);
    return shape.prominence(c, ts);
}

LayerProminences prominencesOf(const LayerClips& clips, TimeSignature ts, Scratch& scratch)
{
    LayerProminences out{};
    for (int l = 0; l < kNumLayers; ++l) {
        const ClipData& c = clips[size_t(l)].data();
        if (c.notes.empty())
            continue;
        out[size_t(l)].hasNotes = true;
        switch (LayerId(l)) {
        case LayerId::Bass: out[size_t(l)].prominence = bassProminence(c, ts); break;
        case LayerId::Chords: out[size_t(l)].prominence = chordsProminence(c, scratch.events, scratch.ends); break;
        case LayerId::Arp: out[size_t(l)].prominence = arpProminence(c, ts); break;
        case LayerId::Melody: out[size_t(l)].prominence = melodyProminence(c, ts); break;
        }
    }
    return out;
}

} // namespace

const ChordToneLookup& ChordToneLookup::of(const SongSettings& settings)
{
    thread_local ChordToneLookup kept;
    if (!kept.madeFor(settings))
        kept = ChordToneLookup(settings);
    return kept;
}

bool ChordToneLookup::madeFor(const SongSettings& settings) const
{
    return valid_ && progression_ == settings.progression && key_ == settings.key
           && numerator_ == settings.numerator && denominator_ == settings.denominator;
}

ChordToneLookup::ChordToneLookup(const SongSettings& settings)
    : valid_(true)
    , progression_(settings.progression)
    , key_(settings.key)
    , numerator_(settings.numerator)
    , denominator_(settings.denominator)
{
    const auto& prog = settings.progression;
    if (prog.empty())
        return;
    double period = -std::numeric_limits<double>::infinity();
    for (const ProgressionChord& c : prog)
        period = std::max(period, c.startBar + c.lengthBars);
    if (!(period > 0.0))
        return;
    period_ = period;
    barBeats_ = barBeats({settings.numerator, settings.denominator});
    chords_.reserve(prog.size());
    for (const ProgressionChord& c : prog) {
        const theory::ChordTypeInfo& info =
            theory::kChordTypes[c.type < theory::kChordTypeCount ? c.type : theory::ChordType{theory::kChordMajor}];
        const int32_t root = pitchClass(c.root + settings.key);
        uint16_t tones = 0;
        for (int i = 0; i < std::min(4, int(info.count)); ++i)
            tones = static_cast<uint16_t>(tones | 1u << pitchClass(root + info.intervals[i]));
        chords_.push_back({c.startBar - kBeatEpsilon, c.startBar + c.lengthBars - kBeatEpsilon, tones});
    }
}

namespace {

// ---- The rules ----

// theory::scaleDegreeOf of the MIDI pitches 0..127 for one key and scale,
// kept per thread for the key and scale last asked for.
class ScaleDegrees {
public:
    static const ScaleDegrees& of(int32_t key, theory::ScaleId scale)
    {
        thread_local ScaleDegrees table;
        if (!table.valid_ || table.key_ != key || table.scale_ != scale) {
            table.valid_ = true;
            table.key_ = key;
            table.scale_ = scale;
            for (int p = 0; p < 128; ++p)
                table.degrees_[size_t(p)] = theory::scaleDegreeOf(p, key, scale);
        }
        return table;
    }

    int at(int32_t pitch) const
    {
        return pitch >= 0 && pitch < 128 ? degrees_[size_t(pitch)] : theory::scaleDegreeOf(pitch, key_, scale_);
    }

private:
    bool valid_ = false;
    int32_t key_ = 0;
    theory::ScaleId scale_ = 0;
    std::array<int, 128> degrees_{};
};

// The line rules (scale, chord tones on strong beats, repeats, leaps, range)
// counted in one walk over the top line, note by note in time order.
class LineTally {
public:
    LineTally(const SongSettings& settings, const ChordToneLookup& chordTones, theory::ScaleId scale,
              const CriticOptions& o)
        : chordTones_(&chordTones)
        , mask_(theory::scaleMask(settings.key, scale))
        , degrees_(&ScaleDegrees::of(settings.key, scale))
        , low_(o.rangeLow < 0 ? kCriticDefaultRangeLow : o.rangeLow)
        , high_(o.rangeHigh < 0 ? kCriticDefaultRangeHigh : o.rangeHigh)
    {
    }

    void add(const NoteEvent& n, bool strongBeat)
    {
        const int32_t pitch = n.pitch;
        const int32_t pc = pitchClass(pitch);
        outOfScale_ += ((mask_ >> pc) & 1u) ? 0 : 1;
        if (strongBeat) {
            ++strong_;
            tones_ += chordTones_->isChordTone(n.start, pitch) ? 1 : 0;
        }
        run_ = (count_ > 0 && pitch == lastPitch_) ? run_ + 1 : 1;
        longest_ = std::max(longest_, run_);
        // The leap into the previous note, resolved or not by the step to this one.
        const int degree = degrees_->at(pitch);
        if (count_ >= 2) {
            const int in = lastDegree_ - beforeDegree_;
            if (std::abs(in) > 4) {
                ++large_;
                resolved_ += (degree - lastDegree_ == (in > 0 ? -1 : 1)) ? 1 : 0;
            }
        }
        beforeDegree_ = lastDegree_;
        lastDegree_ = degree;
        outOfRange_ += (pitch < low_ || pitch > high_) ? 1 : 0;
        lastPitch_ = pitch;
        ++count_;
    }

    void reportInto(CriticChecks& c, const CriticOptions& o) const
    {
        const bool any = count_ > 0;
        c[kRuleScale] = makeCheckResult(any, outOfScale_ == 0, outOfScale_, 0.0, outOfScale_);
        const double toneShare = strong_ > 0 ? double(tones_) / strong_ : 1.0;
        c[kRuleChordTones] = makeCheckResult(any && strong_ > 0, toneShare >= o.chordToneMin - kBeatEpsilon, toneShare,
                                             o.chordToneMin, strong_ - tones_);
        c[kRuleRepeats] = makeCheckResult(any && !o.allowRepeats, longest_ <= o.maxRepeat, longest_, o.maxRepeat,
                                          std::max(0, longest_ - o.maxRepeat));
        const double leapShare = large_ > 0 ? double(resolved_) / large_ : 1.0;
        c[kRuleLeaps] = makeCheckResult(any && large_ > 0, leapShare >= o.leapResolvedMin - kBeatEpsilon, leapShare,
                                        o.leapResolvedMin, large_ - resolved_);
        c[kRuleRange] = makeCheckResult(any, outOfRange_ == 0, outOfRange_, 0.0, outOfRange_);
    }

private:
    const ChordToneLookup* chordTones_;
    uint16_t mask_;
    const ScaleDegrees* degrees_;
    int32_t low_;
    int32_t high_;
    int32_t count_ = 0;
    int32_t outOfScale_ = 0;
    int32_t strong_ = 0;
    int32_t tones_ = 0;
    int32_t run_ = 0;
    int32_t longest_ = 0;
    int32_t lastPitch_ = 0;
    int beforeDegree_ = 0;
    int lastDegree_ = 0;
    int32_t large_ = 0;
    int32_t resolved_ = 0;
    int32_t outOfRange_ = 0;
};

// Share of the clip with no note sounding, the notes (in start order) added
// one by one: their spans merge as they come.
class RestCover {
public:
    void add(const NoteEvent& n, double length)
    {
        if (!(n.start < length))
            return;
        const double end = std::min(length, n.start + n.length);
        if (open_ && n.start <= to_) {
            to_ = std::max(to_, end);
            return;
        }
        if (open_)
            covered_ += to_ - from_;
        open_ = true;
        from_ = n.start;
        to_ = end;
    }

    double share(double length) const
    {
        if (!(length > 0.0))
            return 1.0;
        double covered = covered_;
        if (open_)
            covered += to_ - from_;
        return std::clamp(1.0 - covered / length, 0.0, 1.0);
    }

private:
    double covered_ = 0.0;
    bool open_ = false;
    double from_ = 0.0;
    double to_ = 0.0;
};

CheckResult checkRests(double share, bool hasNotes, double minShare)
{
    const bool passed = share >= minShare - 1e-6;
    return makeCheckResult(hasNotes, passed, share, minShare, passed ? 0 : 1);
}

CheckResult checkDominant(const LayerProminences& p, const SongSettings& s, int32_t limit)
{
    const bool any = std::any_of(p.begin(), p.end(), [](const LayerProminence& l) { return l.hasNotes; });
    const RuleOfThreeResult r = ruleOfThree(p, limit, s.layerLocks);
    const int32_t count = std::max(0, r.dominant - limit) + (r.cannotThin ? 1 : 0);
    return makeCheckResult(any, r.dominant <= limit && !r.cannotThin, r.dominant, limit, count);
}

CheckResult checkChordFloor(const ClipData& chords, const ClipData& bass)
{
    const int32_t low = countBelow(chords, !bass.notes.empty());
    return makeCheckResult(!chords.notes.empty(), low == 0, low, 0.0, low);
}

// 1 for a note outside its clip, plus 1 when a later note of the same pitch
// and channel overlaps it; the scan for the overlap stops at the first later
// note that starts at or after the note's end.
class StrayAndOverlapTest {
public:
    explicit StrayAndOverlapTest(double length)
        : lastStart_(length - kBeatEpsilon), lastEnd_(length + kBeatEpsilon)
    {
    }

    int32_t at(const std::vector<NoteEvent>& notes, size_t i) const
    {
        int32_t total = 0;
        const NoteEvent& n = notes[i];
        const double end = n.start + n.length;
        if (n.start < -kBeatEpsilon || n.start >= lastStart_ || end > lastEnd_)
            ++total;
        const double before = end - kBeatEpsilon;
        for (size_t j = i + 1; j < notes.size() && notes[j].start < before; ++j) {
            if (notes[j].pitch == n.pitch && notes[j].channel == n.channel) {
                ++total;
                break;
            }
        }
        return total;
    }

private:
    double lastStart_;
    double lastEnd_;
};

// Notes outside their clip, and notes overlapped by a later note of the same pitch and channel.
int32_t strayAndOverlapCount(const ClipData& c)
{
    int32_t total = 0;
    const StrayAndOverlapTest test(c.length);
    for (size_t i = 0; i < c.notes.size(); ++i)
        total += test.at(c.notes, i);
    return total;
}

} // namespace

double barBeats(TimeSignature ts)
{
    if (ts.denominator == 0)
        return 4.0;
    const double b = beatsPerBar(ts);
    return b > 0.0 && std::isfinite(b) ? b : 4.0;
}

namespace {

// The failed count and the score of the report's checks, worked out in place.
void scoreCriticReport(CriticReport& r)
{
    double total = 0.0;
    double earned = 0.0;
    r.failed = 0;
    for (int i = 0; i < kCriticRuleCount; ++i) {
        const CheckResult& c = r.checks[size_t(i)];
        if (!c.applicable)
            continue;
        const double w = kCriticChecks[size_t(i)].weight;
        total += w;
        if (c.ok) {
            earned += w;
            continue;
        }
        ++r.failed;
        if (c.target > 0.0 && c.value < c.target)
            earned += w * std::clamp(c.value / c.target, 0.0, 0.99);
        else
            earned += w / (std::max(0, c.count) + 1);
    }
    r.score = total > 0.0 ? earned / total : 1.0;
}

} // namespace

CriticReport makeCriticReport(const CriticChecks& checks)
{
    CriticReport r;
    r.checks = checks;
    scoreCriticReport(r);
    return r;
}

std::vector<NoteEvent> melodyTopLine(const Clip& melody)
{
    std::vector<const NoteEvent*> line;
    topLineInto(melody->notes, line);
    std::vector<NoteEvent> out;
    out.reserve(line.size());
    for (const NoteEvent* n : line)
        out.push_back(*n);
    return out;
}

bool isChordToneAt(const SongSettings& settings, double time, int32_t pitch)
{
    return ChordToneLookup::of(settings).isChordTone(time, pitch);
}

LayerProminences layerProminences(const LayerClips& clips, TimeSignature ts)
{
    return prominencesOf(clips, ts, scratch());
}

RuleOfThreeResult ruleOfThree(const LayerProminences& prominences, int32_t limit,
                              const std::array<bool, kNumLayers>& locks)
{
    RuleOfThreeResult r;
    std::array<double, kNumLayers> factor{};
    factor.fill(1.0);
    for (int l = 0; l < kNumLayers; ++l)
        r.prominence[size_t(l)] = prominences[size_t(l)].prominence;
    const auto dominantCount = [&r] {
        return int32_t(std::count_if(r.prominence.begin(), r.prominence.end(),
                                     [](double p) { return p >= kDominantProminence; }));
    };
    const int32_t working = std::clamp(limit, 1, kNumLayers);
    for (int round = 0; round < kMaxThinRounds && dominantCount() > working; ++round) {
        int pick = -1;
        for (int l : kThinOrder) {
            const size_t i = size_t(l);
            if (r.prominence[i] < kDominantProminence || !prominences[i].hasNotes || locks[i]
                || !(factor[i] > kThinFloor + kBeatEpsilon))
                continue;
            if (pick < 0 || r.prominence[i] < r.prominence[size_t(pick)])
                pick = l;
        }
        if (pick < 0) {
            r.cannotThin = true;
            break;
        }
        const size_t i = size_t(pick);
        factor[i] = std::max(kThinFloor, 0.8 * factor[i]);
        r.prominence[i] = factor[i] * prominences[i].prominence;
    }
    r.dominant = dominantCount();
    return r;
}

std::vector<MelodyBassClash> findMelodyBassClashes(const Clip& melody, const Clip& bass, TimeSignature ts,
                                                   std::span<const uint64_t> exemptNotes)
{
    std::vector<MelodyBassClash> out;
    BassReach reach;
    reach.build(bass.data());
    forEachClash(melody.data(), bass.data(), reach, ts, exemptNotes, [&](size_t i, int32_t mp, int32_t bp) {
        out.push_back({uint64_t(i), mp, bp});
    });
    return out;
}

double clipBars(const Clip& clip, TimeSignature ts)
{
    return barsOf(clip.data(), ts);
}

double meanVelocity(const Clip& clip)
{
    return meanVelocityOf(clip.data());
}

int32_t countNotesBelow(const Clip& clip, bool highFloor)
{
    return countBelow(clip.data(), highFloor);
}

namespace {

CriticBackdrop buildCriticBackdrop(const LayerClips& clips, const SongSettings& settings)
{
    const TimeSignature ts{settings.numerator, settings.denominator};
    CriticBackdrop b;
    b.bass = clips[size_t(layerIndex(LayerId::Bass))];
    b.bassReach.build(b.bass.data());
    b.chordTones = std::make_shared<const ChordToneLookup>(ChordToneLookup::of(settings));
    LayerClips others = clips;
    others[size_t(layerIndex(LayerId::Melody))] = Clip{};
    b.prominences = prominencesOf(others, ts, scratch());
    b.chordFloor = checkChordFloor(clips[size_t(layerIndex(LayerId::Chords))].data(), b.bass.data());
    for (size_t l = 0; l < kNumLayers; ++l) {
        if (l == size_t(layerIndex(LayerId::Melody)))
            continue;
        b.anyNotes = b.anyNotes || !clips[l]->notes.empty();
        b.overlaps += strayAndOverlapCount(clips[l].data());
    }
    return b;
}

const CriticBackdrop& keptCriticBackdrop(const LayerClips& clips, const SongSettings& settings)
{
    // The backdrop last made on this thread, for the very clips (held, so
    // that their data cannot be replaced under the same address), time
    // signature and chords: a candidate's melody search and its final check
    // ask for it over the same Bass, Chords and Arp.
    struct Kept {
        bool valid = false;
        LayerClips clips;
        int32_t numerator = 0;
        int32_t denominator = 0;
        CriticBackdrop backdrop;
    };
    thread_local Kept kept;
    const auto same = [&clips](const LayerClips& k) {
        for (size_t l = 0; l < kNumLayers; ++l)
            if (l != size_t(layerIndex(LayerId::Melody)) && !k[l].sharesDataWith(clips[l]))
                return false;
        return true;
    };
    if (!(kept.valid && kept.numerator == settings.numerator && kept.denominator == settings.denominator
          && same(kept.clips))) {
        kept.valid = false;
        kept.backdrop = buildCriticBackdrop(clips, settings);
        kept.clips = clips;
        kept.clips[size_t(layerIndex(LayerId::Melody))] = Clip{};
        kept.numerator = settings.numerator;
        kept.denominator = settings.denominator;
        kept.valid = true;
    } else if (!kept.backdrop.chordTones->madeFor(settings)) {
        kept.backdrop.chordTones = std::make_shared<const ChordToneLookup>(settings);
    }
    return kept.backdrop;
}

} // namespace

CriticBackdrop makeCriticBackdrop(const LayerClips& clips, const SongSettings& settings)
{
    return keptCriticBackdrop(clips, settings);
}

CriticReport critiqueMelodyOver(const CriticBackdrop& backdrop, const Clip& melodyClip, const SongSettings& settings,
                                const CriticOptions& options)
{
    const TimeSignature ts{settings.numerator, settings.denominator};
    const theory::ScaleId scale = scaleOf(settings);
    const ClipData& bass = backdrop.bass.data();
    const ClipData& melody = melodyClip.data();

    // One walk over the melody's notes for the rules that read them all. The
    // top line is every note while each starts after the one before (as the
    // top line's own test has it), and the line rules are counted on the way;
    // a melody with notes together finds its top line apart afterwards.
    const std::vector<NoteEvent>& notes = melody.notes;
    const bool clashRule = !bass.notes.empty() && bass.length > 0.0;
    const std::span<const uint64_t> exempt = options.exemptNotes;
    // A backdrop not made by makeCriticBackdrop has no lookup of its own.
    const ChordToneLookup& chordTones = backdrop.chordTones ? *backdrop.chordTones : ChordToneLookup::of(settings);
    LineTally tally(settings, chordTones, scale, options);
    RestCover cover;
    MelodyShape shape(notes.empty() ? 0 : notes.front().pitch);
    const StrayAndOverlapTest strayOrOverlapped(melody.length);
    BassClashWalk bassClash(bass, backdrop.bassReach);
    const gen::StrongBeatGrid strongBeats(ts.numerator, ts.denominator);
    int32_t melodyOverlaps = 0;
    int32_t clashes = 0;
    bool oneLine = true;
    for (size_t i = 0; i < notes.size(); ++i) {
        const NoteEvent& n = notes[i];
        cover.add(n, melody.length);
        shape.add(n);
        melodyOverlaps += strayOrOverlapped.at(notes, i);
        const bool strong = strongBeats.has(n.start);
        if (strong && clashRule && !clashRuleSkips(exempt, i) && bassClash.at(n) != nullptr)
            ++clashes;
        if (oneLine && i > 0 && !(n.start > notes[i - 1].start + kBeatEpsilon))
            oneLine = false;
        if (oneLine)
            tally.add(n, strong);
    }
    if (!oneLine) {
        Scratch& s = scratch();
        topLineInto(notes, s.line);
        tally = LineTally(settings, chordTones, scale, options);
        for (const NoteEvent* n : s.line)
            tally.add(*n, strongBeats.has(n->start));
    }

    // The melody's prominence beside the others'; each layer's depends on its own clip alone.
    LayerProminences prominences = backdrop.prominences;
    if (!notes.empty()) {
        LayerProminence& m = prominences[size_t(layerIndex(LayerId::Melody))];
        m.hasNotes = true;
        m.prominence = shape.prominence(melody, ts);
    }
    const int32_t overlaps = backdrop.overlaps + melodyOverlaps;
    const bool anyNotes = backdrop.anyNotes || !notes.empty();

    CriticReport report;
    CriticChecks& c = report.checks;
    tally.reportInto(c, options);
    c[kRuleRests] = checkRests(cover.share(melody.length), !notes.empty(), options.restShareMin);
    c[kRuleDominant] = checkDominant(prominences, settings, options.dominantLimit);
    c[kRuleChordFloor] = backdrop.chordFloor;
    c[kRuleClash] = makeCheckResult(!notes.empty() && !bass.notes.empty(), clashes == 0, clashes, 0.0, clashes);
    c[kRuleOverlaps] = makeCheckResult(anyNotes, overlaps == 0, overlaps, 0.0, overlaps);
    scoreCriticReport(report);
    return report;
}

CriticReport critiqueLoop(const LayerClips& clips, const SongSettings& settings, const CriticOptions& options)
{
    // The kept backdrop itself: a warm critic copies no lists.
    return critiqueMelodyOver(keptCriticBackdrop(clips, settings), clips[size_t(layerIndex(LayerId::Melody))],
                              settings, options);
}

gen::MelodyConstraints energyProfile(double energy, double syncopationScale)
{
    const double c = clampUnit(energy);
    const double scale = syncopationScale == syncopationScale ? syncopationScale : 1.0;
    gen::MelodyConstraints m;
    m.c = c;
    m.maxNotesPerBar = int32_t(std::lround(std::lerp(2.0, 12.0, c)));
    m.shortestNote = c < 0.25 ? 4 : c < 0.5 ? 8 : c < 0.8 ? 16 : 32;
    m.ornamentsOnly32 = c >= 0.8;
    m.rangeSemitones = std::lerp(5.0, 17.0, c);
    m.leapProbability = std::lerp(0.08, 0.35, c);
    m.syncopationProb = std::clamp(std::lerp(0.05, 0.4, c) * scale, 0.0, 1.0);
    m.restShareMin = std::lerp(0.55, 0.2, c);
    m.motifLength = c < 0.3 ? 2 : c < 0.7 ? 3 : 4;
    return m;
}

} // namespace qv::engine
