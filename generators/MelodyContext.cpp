#include "generators/MelodyContext.h"

#include "generators/Critic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace qv::gen::detail {

namespace {

constexpr double kEps = 1e-9;

} // namespace

void MelCtx::indexChords()
{
    spansDisjoint = true;
    for (size_t k = 0; k + 1 < chords.size(); ++k)
        if (!(chords[k].start <= chords[k].end && chords[k].end <= chords[k + 1].start))
            spansDisjoint = false;
    spanCursor = 0;
}

const MelChordSpan* MelCtx::spanAt(double t) const
{
    if (chords.empty())
        return nullptr;
    const auto holds = [t](const MelChordSpan& s) { return s.start - kEps <= t && t < s.end - kEps; };
    if (spansDisjoint) {
        // At most one span holds t: the one found last or the next, mostly.
        const size_t n = chords.size();
        if (spanCursor < n && holds(chords[spanCursor]))
            return &chords[spanCursor];
        if (spanCursor + 1 < n && holds(chords[spanCursor + 1]))
            return &chords[++spanCursor];
    }
    for (size_t k = 0; k < chords.size(); ++k)
        if (holds(chords[k])) {
            spanCursor = k;
            return &chords[k];
        }
    return &chords.back();
}

namespace {

// The pitches 0..127 that clash with a note of the pitch: a semitone and a
// minor ninth either way, and every tritone (6 mod 12).
std::bitset<128> clashMarksOf(int32_t pitch)
{
    std::bitset<128> marks;
    auto mark = [&marks](int32_t p) {
        if (p >= 0 && p < 128)
            marks.set(static_cast<size_t>(p));
    };
    mark(pitch - 1);
    mark(pitch + 1);
    mark(pitch - 13);
    mark(pitch + 13);
    for (int32_t d = 6; d < 128; d += 12) {
        mark(pitch - d);
        mark(pitch + d);
    }
    return marks;
}

// The low 64 of 128 bits.
const std::bitset<128> kClashLowWord{~uint64_t{0}};

// clashMarksOf for every MIDI pitch, made once.
const std::array<std::bitset<128>, 128>& clashMarks()
{
    static const std::array<std::bitset<128>, 128> marks = [] {
        std::array<std::bitset<128>, 128> m;
        for (size_t p = 0; p < m.size(); ++p)
            m[p] = clashMarksOf(static_cast<int32_t>(p));
        return m;
    }();
    return marks;
}

} // namespace

// The clash sets of one reference clip, worked out once for the many notes
// (and takes) that ask: the set is constant between two consecutive note
// starts or ends, so segment k holds the set of the notes sounding from
// bounds[k] up to the next bound. Kept per thread for the clip it was made
// for (held, so its data cannot be replaced under the same address).
struct ReferenceClashTable {
    Clip clip;
    bool valid = false;
    std::vector<double> bounds;          // ascending, distinct
    std::vector<std::bitset<128>> sets;  // one per bound
    std::vector<std::array<uint64_t, 2>> words; // the same sets, pitches 0..63 and 64..127
    double length = 0.0;                 // the clip's

    void build(const Clip& reference)
    {
        clip = reference;
        valid = true;
        length = reference->length;
        bounds.clear();
        sets.clear();
        words.clear();
        const std::vector<NoteEvent>& notes = reference->notes;
        for (const NoteEvent& n : notes) {
            bounds.push_back(n.start);
            bounds.push_back(n.start + n.length);
        }
        std::sort(bounds.begin(), bounds.end());
        bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
        sets.assign(bounds.size(), std::bitset<128>{});
        words.assign(bounds.size(), std::array<uint64_t, 2>{});
        // A note marks the segments from its start (or the latest start of
        // the notes before it, if later: the notes are read in start order
        // up to the first that starts past the bound) to its end.
        double reached = -std::numeric_limits<double>::infinity();
        for (const NoteEvent& n : notes) {
            reached = std::max(reached, n.start);
            const double end = n.start + n.length;
            const std::bitset<128> marks =
                n.pitch >= 0 && n.pitch < 128 ? clashMarks()[static_cast<size_t>(n.pitch)] : clashMarksOf(n.pitch);
            const std::bitset<128> high = marks >> 64;
            const uint64_t lowWord = (marks & kClashLowWord).to_ullong();
            const uint64_t highWord = high.to_ullong();
            for (auto k = static_cast<size_t>(std::lower_bound(bounds.begin(), bounds.end(), reached) - bounds.begin());
                 k < bounds.size() && bounds[k] < end; ++k) {
                sets[k] |= marks;
                words[k][0] |= lowWord;
                words[k][1] |= highWord;
            }
        }
    }

    static constexpr size_t kNoSegment = static_cast<size_t>(-1);

    // The segment holding t, or kNoSegment; `segment` is where the last
    // look-up ended: a later t is found by walking on from there, an earlier
    // one by a search.
    size_t at(double t, size_t& segment) const
    {
        if (std::isnan(t))
            return kNoSegment; // sounds at no time
        const size_t n = bounds.size();
        if (segment < n && bounds[segment] <= t) {
            // Forward from the last segment: notes are asked for in time order.
            while (segment + 1 < n && bounds[segment + 1] <= t)
                ++segment;
            return segment;
        }
        const auto past = std::upper_bound(bounds.begin(), bounds.end(), t);
        if (past == bounds.begin())
            return kNoSegment; // before every note
        segment = static_cast<size_t>(past - bounds.begin() - 1);
        return segment;
    }
};

namespace {

const ReferenceClashTable& referenceClashTable(const Clip& reference)
{
    thread_local ReferenceClashTable table;
    if (!table.valid || !table.clip.sharesDataWith(reference))
        table.build(reference);
    return table;
}

} // namespace

namespace {

// What `pick` makes of the reference clip's clash table and its segment
// sounding at t, or of null and kNoSegment (no reference clip with length
// and notes, or no note then).
template <class Pick>
auto atReferenceSegment(const MelCtx& ctx, double t, Pick pick)
{
    if (ctx.referenceClip == nullptr)
        return pick(nullptr, ReferenceClashTable::kNoSegment);
    // The thread's table, unless another clip's since took its place (a
    // table is only made for a clip with length and notes).
    const ReferenceClashTable* table = ctx.clashTable;
    if (table == nullptr || !table->clip.sharesDataWith(*ctx.referenceClip)) {
        const ClipData& ref = ctx.referenceClip->data();
        if (!(ref.length > 0.0) || ref.notes.empty())
            return pick(nullptr, ReferenceClashTable::kNoSegment);
        table = ctx.clashTable = &referenceClashTable(*ctx.referenceClip);
        ctx.clashSegment = 0;
    }
    // fmod returns a time inside the clip as it is.
    const double at = t >= 0.0 && t < table->length ? t : fmodFast(t, table->length);
    return pick(table, table->at(at, ctx.clashSegment));
}

} // namespace

const uint64_t* MelCtx::clashWordsAt(double t) const
{
    static const std::array<uint64_t, 2> kNone{};
    return atReferenceSegment(*this, t, [](const ReferenceClashTable* table, size_t k) {
        return k != ReferenceClashTable::kNoSegment ? table->words[k].data() : kNone.data();
    });
}

const std::bitset<128>& MelCtx::clashSetAt(double t) const
{
    static const std::bitset<128> kNone;
    return *atReferenceSegment(*this, t, [](const ReferenceClashTable* table, size_t k) {
        return k != ReferenceClashTable::kNoSegment ? &table->sets[k] : &kNone;
    });
}

bool MelCtx::clashesWithReference(double t, int32_t pitch) const
{
    return pitch >= 0 && pitch < 128 && referenceClashesAt(t).test(static_cast<size_t>(pitch));
}


} // namespace qv::gen::detail
