/*
 * Implements two dice roads as command builders that never touch the model. regenerateSelection
 * copies each regenerable selected note into a record that holds its model note and a working
 * copy. It then runs one seeded Rng through the pitch walk, the retiming, the collision pass and
 * the split or thin step, in that fixed order, so one seed, model and settings give the same
 * changes; skipping a step shifts the draws that later steps see. The collision pass fills a set
 * of channel-pitch-tick keys, and splitting shares that set. dropClashingNotes and
 * regionNoteChanges serve the region road: they filter a fresh layer, then diff it against a beat
 * region's notes.
 */
#include "editing/DiceDensity.h"

#include "editing/DiceCandidates.h"
#include "plugin/MusicalTime.h"
#include "plugin/Rng.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

namespace qv::engine {

namespace {

constexpr double kDensityThird = 1.0 / 3.0;            // the triplet grid step
constexpr double kDensitySixteenth = 0.25;
constexpr double kDensityStrongWeight = 0.6;           // grid weight of a strong position
constexpr double kOffStrongChordToneChance = 0.5; // chord tone away from strong positions
constexpr int32_t kDensityPitchMargin = 2;             // the walk's room around the selection's pitches
// Just under half a beat, so a half-beat note that rounding left a hair short still qualifies for
// a split.
constexpr double kDensitySplitMinLength = 0.499999999; // notes this long may be split
constexpr double kSplitVelocity = 0.85;         // the added half is this much softer
constexpr int32_t kSplitSearch = 12;            // semitones searched for the added half's scale tone

// One regenerated note of the density road.
struct Record {
    uint32_t id = 0;
    // before keeps the model's note, which supplies the change's old value and the collision
    // fallback to the old pitch; after gathers every edit; dropped turns the record into a
    // deletion.
    NoteEvent before;
    NoteEvent after;
    bool dropped = false;
};

// Channel, pitch and start tick of a note: two notes with one key would sound as one.
uint64_t noteKey(int32_t channel, int32_t pitch, double start)
{
    // The start tick sits in the bits from 16 up, the channel byte in bits 8 to 15 and the pitch
    // byte in the low 8, so the three never overlap. Starts that convert to one tick share a key,
    // and the tick is cut to 32 bits.
    return (uint64_t(uint32_t(beatsToTicks(start))) << 16) | (uint64_t(uint8_t(channel)) << 8) | uint8_t(pitch);
}

// True when a sorts before b: earlier start first, then lower pitch when the starts are exactly
// equal.
bool laterInOrder(const NoteEvent& a, const NoteEvent& b)
{
    if (a.start != b.start)
        return a.start < b.start;
    return a.pitch < b.pitch;
}

void walkPitches(std::vector<Record>& records, const DiceSettings& s, theory::ScaleId scale, double bar, Rng& rng)
{
    // The walk's range is the selection's lowest and highest original pitch, widened by two each
    // way and kept in 0..127; originals 40..47 give 38..49.
    int32_t low = 127;
    int32_t high = 0;
    for (const Record& r : records) {
        low = std::min(low, r.before.pitch);
        high = std::max(high, r.before.pitch);
    }
    low = std::max(0, low - kDensityPitchMargin);
    high = std::min(high + kDensityPitchMargin, 127);

    // The walk starts from the first record's original pitch. records is never empty here because
    // regenerateSelection returns early when there are no notes. Each step offsets the previously
    // chosen pitch by rng.below(9) - 4 and clamps the result into the range.
    int32_t prev = records.front().before.pitch;
    for (Record& r : records) {
        const int32_t n = std::clamp(prev + static_cast<int32_t>(rng.below(9)) - 4, low, high);
        const gen::ChordSpan* span = chordSpanAt(s.chordSpans, r.before.start);
        if (span != nullptr && span->tones != 0) {
            // A strong position (grid weight at least 0.6 within the bar) always tries a chord
            // tone. Elsewhere one uniform draw decides, and that draw is made only off strong
            // positions. A tie between chord tones goes the way the walk moved.
            const bool strong = gridWeight(std::fmod(r.before.start, bar)) >= kDensityStrongWeight;
            if (strong || rng.uniform() < kOffStrongChordToneChance) {
                const int32_t t = nearestChordTone(*span, n, low, high, n >= prev ? 1 : -1);
                if (t >= 0) {
                    r.after.pitch = prev = t;
                    continue;
                }
            }
        }
        // With no span, no tones, a lost draw or no chord tone in range, the pitch snaps to the
        // scale. The nearest scale tone is tried first; one below the range is retried upwards and
        // one above it downwards, so with low 38 a nearest tone of 37 is retried upwards.
        int32_t w = n;
        if (!theory::isInScale(w, s.key, scale)) {
            int32_t d = theory::snapToScale(w, s.key, scale, theory::kSnapNearest);
            if (d < low)
                d = theory::snapToScale(w, s.key, scale, theory::kSnapUp);
            if (d > high)
                d = theory::snapToScale(w, s.key, scale, theory::kSnapDown);
            w = std::clamp(d, 0, 127);
        }
        // prev follows the pitch actually written, not the raw step, so the next step starts from
        // it.
        r.after.pitch = prev = w;
    }
}

void retime(std::vector<Record>& records, const DiceSettings& s, double clipLength, Rng& rng)
{
    const bool swing = s.timing == DiceTiming::Swing;
    // Mixed picks the grid per beat; the records come by start, so the
    // notes of one beat follow each other.
    std::optional<double> mixedBeat;
    bool mixedTriplet = false;
    for (Record& r : records) {
        bool triplet = s.timing == DiceTiming::Triplet;
        if (s.timing == DiceTiming::Mixed) {
            // The floor is taken after adding kBeatEpsilon, so a start a hair under a whole beat
            // counts as that beat. The first record always draws, since mixedBeat starts empty.
            const double beat = std::floor(r.before.start + kBeatEpsilon);
            if (mixedBeat != beat) {
                mixedBeat = beat;
                mixedTriplet = rng.below(2) == 1; // the low bit of one output
            }
            triplet = mixedTriplet;
        }
        const double v = triplet ? kDensityThird : kDensitySixteenth;
        // A start rounds to the nearest grid multiple: 1.3 becomes 1.25 on sixteenths (1.3 / 0.25
        // = 5.2, rounded to 5) and 1.3333 on triplets (3.9, rounded to 4).
        double start = std::round(r.before.start / v) * v;
        if (swing)
            start = applySwing(start, v, s.swingPercent);
        // A rounded or swung start that falls outside 0 up to the clip end goes back to the note's
        // original start.
        if (start < 0.0 || start >= clipLength - kBeatEpsilon)
            start = r.before.start;
        r.after.start = start;
        // A length also rounds to the grid and keeps at least one step, so 0.1 on sixteenths
        // rounds to 0 and is raised to 0.25; Swing leaves lengths as they were. Any length is then
        // cut at the clip end, keeping at least kMinNoteBeats.
        if (!swing)
            r.after.length = std::max(std::round(r.before.length / v) * v, v);
        if (r.after.start + r.after.length > clipLength)
            r.after.length = std::max(clipLength - r.after.start, kMinNoteBeats);
    }
}

// A regenerated note landing on another note's channel, pitch and tick goes
// back to its old pitch; when that collides too, it is deleted.
void resolveCollisions(std::vector<Record>& records, const editor::ModelData& data,
                       std::unordered_set<uint64_t>& keys)
{
    // Every model note that is not being regenerated claims its key first; the sorted ids make the
    // membership test a binary search.
    std::vector<uint32_t> regenerated;
    regenerated.reserve(records.size());
    for (const Record& r : records)
        regenerated.push_back(r.id);
    std::sort(regenerated.begin(), regenerated.end());
    for (const editor::NoteEntry& e : data.notes)
        if (!std::binary_search(regenerated.begin(), regenerated.end(), e.id))
            keys.insert(noteKey(e.note.channel, e.note.pitch, e.note.start));

    // Records claim keys in record order, so the earlier record wins. If two land on channel 0,
    // pitch 60 and one tick, the later one goes back to its old pitch at its new start, and is
    // dropped if that key is taken too. A colliding record whose pitch never changed is therefore
    // always dropped, and dropped records claim no key.
    for (Record& r : records) {
        uint64_t key = noteKey(r.after.channel, r.after.pitch, r.after.start);
        if (keys.contains(key)) {
            const uint64_t old = noteKey(r.after.channel, r.before.pitch, r.after.start);
            if (keys.contains(old)) {
                r.dropped = true;
                continue;
            }
            r.after.pitch = r.before.pitch;
            key = old;
        }
        keys.insert(key);
    }
}

// Indices of the records still there, by after start, then after pitch.
std::vector<size_t> survivingOrder(const std::vector<Record>& records)
{
    std::vector<size_t> order;
    for (size_t i = 0; i < records.size(); ++i)
        if (!records[i].dropped)
            order.push_back(i);
    // stable_sort keeps record order among notes with equal start and pitch.
    std::stable_sort(order.begin(), order.end(),
                     [&records](size_t a, size_t b) { return laterInOrder(records[a].after, records[b].after); });
    return order;
}

// More notes: long notes split in two, the second half on the nearest scale
// tone towards the next note's pitch.
std::vector<NoteEvent> splitNotes(std::vector<Record>& records, double d, uint16_t scaleSet,
                                  std::unordered_set<uint64_t>& keys, Rng& rng)
{
    const std::vector<size_t> order = survivingOrder(records);
    // Candidates hold positions in the sorted order, not record indices.
    std::vector<size_t> candidates;
    for (size_t p = 0; p < order.size(); ++p)
        if (records[order[p]].after.length >= kDensitySplitMinLength)
            candidates.push_back(p);
    const auto count = static_cast<uint32_t>(candidates.size());
    // The split count rounds half away from zero, so 5 candidates at density 0.5 give 3. The loop
    // is a partial Fisher–Yates shuffle that draws k distinct positions. Density of at most 1
    // keeps k within count, so count - i never reaches 0.
    const auto k = static_cast<uint32_t>(std::lround(double(count) * d));
    for (uint32_t i = 0; i < k; ++i)
        std::swap(candidates[i], candidates[i + rng.below(count - i)]);

    std::vector<NoteEvent> added;
    for (uint32_t i = 0; i < k; ++i) {
        const size_t pos = candidates[i];
        NoteEvent& r = records[order[pos]].after;
        int32_t direction = -1;
        // The direction comes from the first later note whose start lies beyond this one's, so
        // notes sharing its start are skipped. The last note, or one whose next note is not
        // higher, searches downwards.
        for (size_t q = pos + 1; q < order.size(); ++q) {
            const NoteEvent& next = records[order[q]].after;
            if (next.start > r.start + kBeatEpsilon) {
                direction = next.pitch > r.pitch ? 1 : -1;
                break;
            }
        }
        int32_t pitch = -1;
        // The search begins one semitone away, so the added half always changes pitch. It stops at
        // the pitch edge or after 12 semitones, and a note with no scale tone in that span stays
        // whole.
        for (int32_t s = 1; s <= kSplitSearch; ++s) {
            const int32_t q = r.pitch + direction * s;
            if (q < 0 || q > 127)
                break;
            if (((scaleSet >> pitchClass(q)) & 1u) != 0) {
                pitch = q;
                break;
            }
        }
        if (pitch < 0)
            continue;
        const double half = r.length * 0.5;
        const double at = r.start + half;
        // The added half needs a free key; if the key is taken, the note is not split. A free key
        // is claimed at once, so two splits cannot add the same note.
        if (!keys.insert(noteKey(r.channel, pitch, at)).second)
            continue;
        r.length = half;
        NoteEvent n = r;
        n.start = at;
        n.length = half;
        n.pitch = pitch;
        // A velocity of 100 gives 85, and the result is never below 1.
        n.velocity = std::max(1, static_cast<int32_t>(std::lround(r.velocity * kSplitVelocity)));
        n.edited = n.locked = n.ghost = n.muted = false;
        n.generated = true;
        added.push_back(n);
    }
    return added;
}

// Fewer notes: inner notes on the weakest positions removed (never the first
// or the last); the note before a removed one rings on to the next onset, at
// most a bar.
void thinNotes(std::vector<Record>& records, double d, double bar, Rng& rng)
{
    std::vector<size_t> order = survivingOrder(records);
    // With fewer than three survivors there is no inner note to remove, since the first and last
    // always stay.
    if (order.size() < 3)
        return;
    struct Entry {
        double weight;
        double u;
        size_t record;
    };
    std::vector<Entry> entries;
    // One uniform draw per inner note, all made before sorting, breaks ties between equal grid
    // weights at random.
    for (size_t p = 1; p + 1 < order.size(); ++p) {
        const double weight = gridWeight(std::fmod(records[order[p]].after.start, bar));
        entries.push_back({weight, rng.uniform(), order[p]});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.weight != b.weight)
            return a.weight < b.weight;
        return a.u < b.u;
    });
    // d is negative here, so at full strength half the inner notes go, rounded half away from
    // zero: 7 survivors at -1 leave 5 inner notes, 2.5 rounds to 3, so 3 are removed.
    const auto k = static_cast<size_t>(std::lround(double(order.size() - 2) * -d * 0.5));
    std::vector<double> removed;
    for (size_t i = 0; i < k && i < entries.size(); ++i) {
        Record& r = records[entries[i].record];
        r.dropped = true;
        removed.push_back(r.after.start);
    }
    std::erase_if(order, [&records](size_t i) { return records[i].dropped; });
    // Each survivor looks for the next later onset, skipping notes that share its start. If a
    // removed start lies in [its start, that onset), the note grows to reach the onset, capped at
    // a bar and never shortened: a 0.5 note at 0, a removal at 1 and a next note at 2 give length
    // 2. A removed note at the survivor's own start counts too.
    for (size_t p = 0; p + 1 < order.size(); ++p) {
        NoteEvent& n = records[order[p]].after;
        const double h = n.start;
        for (size_t q = p + 1; q < order.size(); ++q) {
            const double i = records[order[q]].after.start;
            if (i <= h + kBeatEpsilon)
                continue;
            const bool removedBetween = std::any_of(removed.begin(), removed.end(), [h, i](double x) {
                return h - kBeatEpsilon <= x && x < i - kBeatEpsilon;
            });
            if (removedBetween)
                n.length = std::max(n.length, std::min(i - h, bar));
            break;
        }
    }
}

bool movedOrRepitched(const NoteEvent& a, const NoteEvent& b)
{
    // Comparisons are exact and velocity is left out, so only a change of start, length or pitch
    // marks a note generated.
    return a.start != b.start || a.length != b.length || a.pitch != b.pitch;
}

} // namespace

editor::DeltaCommandPtr regenerateSelection(const editor::EditModel& model, const std::vector<uint32_t>& ids,
                                            const DiceSettings& settings)
{
    const std::vector<const editor::NoteEntry*> notes = editor::regenerableNotes(model, ids);
    // No regenerable note gives a command with no changes.
    if (notes.empty())
        return editor::makeRegenerateSelectionCommand();

    const DiceSettings& s = settings;
    Rng rng(s.seed);
    const double bar = s.beatsPerBar > 0.0 ? s.beatsPerBar : 4.0;
    const editor::ModelData& data = *model.data();
    const double clipLength = data.length;
    // A scale id out of range falls back to Ionian.
    const theory::ScaleId scale = s.scale < theory::kScaleCount ? s.scale : theory::ScaleId{theory::kScaleIonian};

    std::vector<Record> records;
    records.reserve(notes.size());
    for (const editor::NoteEntry* e : notes)
        records.push_back({e->id, e->note, e->note, false});

    if (!s.keepPitch)
        walkPitches(records, s, scale, bar, rng);
    // Retiming runs only when rhythm is not kept and a timing other than SameTiming is chosen.
    if (!s.keepRhythm && s.timing != DiceTiming::SameTiming)
        retime(records, s, clipLength, rng);

    std::unordered_set<uint64_t> keys;
    resolveCollisions(records, data, keys);

    std::vector<NoteEvent> added;
    if (!s.keepRhythm) {
        // Density acts only when rhythm is not kept, and is clamped to -1..1; exactly 0 neither
        // splits nor thins.
        const double d = std::clamp(s.density, -1.0, 1.0);
        if (d > 0.0)
            added = splitNotes(records, d, theory::scaleMask(s.key, scale), keys, rng);
        else if (d < 0.0)
            thinNotes(records, d, bar, rng);
    }

    std::vector<editor::NoteChange> changes;
    changes.reserve(records.size() + added.size());
    // Every record yields a change, unchanged ones included: a dropped record becomes a deletion
    // carrying its old note, and any other becomes an update from before to after.
    for (Record& r : records) {
        if (r.dropped) {
            changes.push_back({r.id, r.before, std::nullopt});
            continue;
        }
        if (movedOrRepitched(r.after, r.before))
            r.after.generated = true;
        changes.push_back({r.id, r.before, r.after});
    }
    // Split halves are creations: id 0 and no old note.
    for (const NoteEvent& n : added)
        changes.push_back({0, std::nullopt, n});

    return editor::makeRegenerateSelectionCommand(std::move(changes));
}

std::vector<NoteEvent> dropClashingNotes(const std::vector<NoteEvent>& notes, LayerId layer, const LayerClips& clips)
{
    std::vector<NoteEvent> out;
    out.reserve(notes.size());
    for (const NoteEvent& n : notes) {
        bool clash = false;
        // The open layer's own clip is skipped; the inner break and the loop condition stop the
        // search at the first clash.
        for (int l = 0; l < kNumLayers && !clash; ++l) {
            if (l == layerIndex(layer))
                continue;
            for (const NoteEvent& m : clips[size_t(l)]->notes)
                if (!m.muted && !m.ghost && notesOverlap(n, m) && isSemitoneClash(n.pitch, m.pitch)) {
                    clash = true;
                    break;
                }
        }
        if (!clash)
            out.push_back(n);
    }
    return out;
}

std::vector<editor::NoteChange> regionNoteChanges(const editor::EditModel& model,
                                                  const std::vector<NoteEvent>& newNotes, double from, double to)
{
    const editor::ModelData& data = *model.data();
    // A NaN bound or a locked clip gives no changes.
    if (data.locked || std::isnan(from) || std::isnan(to))
        return {};
    // The region is cut to 0..clip length, so from -1 to 9 in an 8-beat clip gives [0, 8); an
    // empty or inverted result gives no changes.
    const double e = std::min(data.length, to);
    const double x = std::max(0.0, from);
    if (e <= x)
        return {};

    const auto inRegion = [x, e](const NoteEvent& n) { return x <= n.start && n.start < e; };
    std::vector<const editor::NoteEntry*> fixed;
    std::vector<const editor::NoteEntry*> old;
    // Locked and muted notes anywhere in the clip go to fixed and are never deleted; the other
    // notes that start in the region may be replaced.
    for (const editor::NoteEntry& entry : data.notes) {
        if (entry.note.locked || entry.note.muted)
            fixed.push_back(&entry);
        else if (inRegion(entry.note))
            old.push_back(&entry);
    }
    std::vector<bool> matched(old.size(), false);

    std::vector<editor::NoteChange> changes;
    for (const NoteEvent& n : newNotes) {
        // !(length > 0) also rejects a NaN length.
        if (!inRegion(n) || !(n.length > 0.0))
            continue;
        const double end = n.start + n.length;
        // A new note is blocked when a fixed note of the same pitch and channel overlaps it in
        // time; notes that only touch at an end do not count.
        const bool blocked = std::any_of(fixed.begin(), fixed.end(), [&n, end](const editor::NoteEntry* f) {
            return f->note.pitch == n.pitch && f->note.channel == n.channel && f->note.start < end &&
                   n.start < f->note.start + f->note.length;
        });
        if (blocked)
            continue;
        bool twin = false;
        for (size_t i = 0; i < old.size() && !twin; ++i) {
            const NoteEvent& o = old[i]->note;
            // An exact twin of an unmatched old generated note keeps that note and its id. Each
            // old note matches at most one new note, so a doubled new note creates the second
            // copy.
            if (!matched[i] && o.generated && o.ghost == n.ghost && o.start == n.start && o.length == n.length &&
                o.pitch == n.pitch && o.velocity == n.velocity && o.channel == n.channel) {
                matched[i] = true;
                twin = true;
            }
        }
        if (twin)
            continue;
        // Ghost is kept from the new note; the edit, lock and mute flags are cleared.
        NoteEvent created = n;
        created.edited = created.locked = created.muted = false;
        created.generated = true;
        changes.push_back({0, std::nullopt, created});
    }
    // Old notes that no new note matched are deleted, after all creations.
    for (size_t i = 0; i < old.size(); ++i)
        if (!matched[i])
            changes.push_back({old[i]->id, old[i]->note, std::nullopt});
    return changes;
}

editor::DeltaCommandPtr makeRegenerateRegionCommand(const editor::EditModel& model,
                                                    const std::vector<NoteEvent>& newNotes, double from, double to)
{
    return std::make_unique<editor::DeltaCommand>("Regenerate region", editor::merge_kind::kRegenerate, false,
                                                  regionNoteChanges(model, newNotes, from, to));
}

} // namespace qv::engine
