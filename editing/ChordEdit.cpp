/*
 * Turns an edited chord block list into one note change for the Chords clip. diffChordBlocks pairs
 * the new blocks with the old ones and yields the blocks to rewrite, the chordless blocks that
 * moved, and the beat ranges whose notes are dirty. applyChordEdit treats the unlocked notes whose
 * group onset lies in a dirty range as removal candidates. It then writes generated or revoiced
 * notes for the rewritten blocks and shifted copies for the moved ones, and drops any written note
 * that is outside the clip or overlaps a locked note. A written note identical to a candidate
 * keeps that candidate in place, and the rest becomes a DeltaCommand of additions and removals, or
 * null when nothing changes.
 */
#include "editing/ChordEdit.h"

#include "editing/ChordBlocks.h"
#include "generators/ChordsGenerator.h"
#include "generators/LayerGenHelpers.h"
#include "plugin/LayerId.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <numeric>
#include <tuple>
#include <utility>

namespace qv::editor {
namespace {

// Beat tolerance for block starts, block lengths and onset ranges; twin notes use the far tighter
// kTwinEps.
constexpr double kChordEditEps = 1e-6;
constexpr double kTwinEps = 1e-9;

// Strictly less than eps, so values exactly eps apart count as different.
bool near(double a, double b, double eps) { return std::abs(a - b) < eps; }

bool exactMatch(const ChordBlock& a, const ChordBlock& b)
{
    // Every block field takes part, so a block that only changed its octave or inversion is not an
    // exact match and gets rewritten.
    return near(a.start, b.start, kChordEditEps) && near(a.length, b.length, kChordEditEps) && a.root == b.root && a.type == b.type &&
           a.bass == b.bass && a.inversion == b.inversion && a.octave == b.octave && a.known == b.known;
}

BeatRange spanOf(const ChordBlock& b) { return {b.start, b.start + b.length}; }

// Both ends are pulled back by eps, so the range is half open. With range 4..8, an onset at
// 3.9999995 belongs to it, while an onset at 8 belongs to the block that starts there.
bool inRange(const BeatRange& r, double onset) { return r.start - kChordEditEps <= onset && onset < r.end - kChordEditEps; }

// A note paired with the index of the new block it belongs to (-1 = none).
struct TaggedNote {
    NoteEvent note;
    int32_t block = -1;
};

// The target pitch nearest to the pitch among those of the wanted class (any
// class when wanted is -1 or no target has it); ties go to the lower pitch.
int32_t nearestTarget(const std::vector<int32_t>& targets, int32_t pitch, int32_t wanted)
{
    // Pass 0 looks only at targets of the wanted class and pass 1 at all of them; a wanted of -1
    // starts at pass 1. Targets {60,64,67} with pitch 62 give 64 for wanted class 4, and give 60
    // for wanted -1, because the tie with 64 keeps the first target seen. Lower-pitch ties need
    // ascending targets, and empty targets return the pitch itself.
    for (int pass = wanted >= 0 ? 0 : 1; pass < 2; ++pass) {
        int32_t best = -1;
        int32_t bestDistance = 0;
        for (int32_t t : targets) {
            if (pass == 0 && pitchClass(t) != wanted)
                continue;
            const int32_t d = std::abs(t - pitch);
            if (best < 0 || d < bestDistance) {
                best = t;
                bestDistance = d;
            }
        }
        if (best >= 0)
            return best;
    }
    return pitch;
}

// A written note equal to a removal candidate lets the candidate stay as it is.
bool isTwin(const NoteEvent& a, const NoteEvent& b)
{
    // Fields not compared here, such as the edited and generated flags, may differ, and the
    // candidate is still kept as it is.
    return near(a.start, b.start, kTwinEps) && near(a.length, b.length, kTwinEps) && a.pitch == b.pitch &&
           a.velocity == b.velocity && a.channel == b.channel && a.muted == b.muted && a.ghost == b.ghost &&
           equalNoteOffsets(a, b);
}

// The progression the new blocks spell, on the sanitised settings: one chord
// per block that holds one, relative to the key, in bars. chordList receives
// the indices of those blocks.
SongSettings progressionOfBlocks(const SongSettings& context, const std::vector<ChordBlock>& blocks,
                                 std::vector<int32_t>& chordList)
{
    // The settings are sanitised first, so beats per bar and the key used below are the values the
    // generator will see.
    SongSettings settings = sanitizeSongSettings(context);
    const double bpb = beatsPerBar({settings.numerator, settings.denominator});
    settings.progression.clear();
    chordList.clear();
    for (size_t i = 0; i < blocks.size(); ++i) {
        const ChordBlock& b = blocks[i];
        if (!b.known)
            continue;
        ProgressionChord c;
        // Roots and basses are stored as pitch classes relative to the key, with -1 kept for no
        // bass. An unknown type falls back to major, and a negative inversion becomes 0.
        c.root = pitchClass(b.root - settings.key);
        c.type = b.type < theory::kChordTypeCount ? b.type : uint8_t(theory::kChordMajor);
        c.inversion = std::max(b.inversion, 0);
        c.bass = b.bass < 0 ? -1 : pitchClass(b.bass - settings.key);
        // Beats become bars: with 4 beats per bar, a block at beat 8 of length 4 becomes bar 2,
        // one bar long.
        c.startBar = b.start / bpb;
        c.lengthBars = b.length / bpb;
        settings.progression.push_back(c);
        chordList.push_back(int32_t(i));
    }
    return settings;
}

// The generated chord notes tagged with their blocks. With a strum, each
// strummed note belongs to the block of the plain (unstrummed) note of its
// pitch that it was moved from, so a late strum never changes blocks.
std::vector<TaggedNote> generatedChordNotes(const SongSettings& settings, const gen::ChordGenParams& params,
                                            const Clip& plain, const std::vector<int32_t>& chordList,
                                            const std::vector<ChordBlock>& blocks)
{
    std::vector<TaggedNote> tagged;
    // A NaN strum counts as none, and any other value is clamped to 0..200 ms.
    const double strumMs = std::isnan(params.strumMs) ? 0.0 : std::clamp(params.strumMs, 0.0, 200.0);
    if (!(strumMs > 0.0)) {
        tagged.reserve(plain->notes.size());
        for (const NoteEvent& n : plain->notes)
            tagged.push_back({n, blockIndexAt(chordList, blocks, nominalStart(n))});
        return tagged;
    }

    // The pitch is used directly as the array index, so it must lie in 0..127.
    std::array<std::vector<double>, 128> plainStarts; // by pitch, ascending (the clip is sorted)
    for (const NoteEvent& n : plain->notes)
        plainStarts[size_t(n.pitch)].push_back(n.start);
    const double window = gen::strumBeats(strumMs, settings.tempo);
    // The strummed clip is generated separately from the plain one, which the caller made with no
    // strum.
    const Clip strummed = gen::generateChords(settings, params).clip;
    tagged.reserve(strummed->notes.size());
    for (const NoteEvent& n : strummed->notes) {
        const std::vector<double>& starts = plainStarts[size_t(n.pitch)];
        double from = n.start;
        // Finds the latest plain start of the same pitch that is not after this note and takes it
        // when it lies within the strum window. With a window of 0.1 beats, a strummed note at
        // 4.06 over a plain note at 4.0 is tagged from 4.0. A note with no such source is tagged
        // from its own start.
        const auto it = std::upper_bound(starts.begin(), starts.end(), n.start + kTwinEps);
        if (it != starts.begin() && *(it - 1) >= n.start - window - kTwinEps)
            from = *(it - 1);
        tagged.push_back({n, blockIndexAt(chordList, blocks, from)});
    }
    return tagged;
}

// The old block of the same length whose start is nearest, the earlier on a tie; -1 when none.
int32_t sameLengthOldBlock(const std::vector<ChordBlock>& oldBlocks, const ChordBlock& block)
{
    int32_t best = -1;
    double bestDistance = 0.0;
    for (size_t j = 0; j < oldBlocks.size(); ++j) {
        if (!sameBlockLength(oldBlocks[j], block))
            continue;
        const double d = std::abs(oldBlocks[j].start - block.start);
        if (best < 0 || d < bestDistance) {
            best = int32_t(j);
            bestDistance = d;
        }
    }
    return best;
}

// The notes written for the rewritten blocks: generated, or the notes already
// there revoiced where an old block of the same length had some; moved by
// each block's octave as far as the MIDI range allows, marked as produced.
std::vector<NoteEvent> writeChordNotes(const ModelData& data, const std::vector<double>& onsets,
                                       const std::vector<ChordBlock>& newBlocks,
                                       const std::vector<ChordBlock>& oldBlocks, const ChordBlockDiff& diff,
                                       const ChordApplyContext& context)
{
    std::vector<int32_t> chordList;
    const SongSettings settings = progressionOfBlocks(context.settings, newBlocks, chordList);

    gen::ChordGenParams params = context.chords;
    // The plain clip carries no strum, so its notes sit exactly on the block starts and give each
    // block its target pitches.
    params.bars = 0;
    gen::ChordGenParams plainParams = params;
    plainParams.strumMs = 0.0;
    const Clip plain = gen::generateChords(settings, plainParams).clip;
    std::vector<TaggedNote> tagged = generatedChordNotes(settings, params, plain, chordList, newBlocks);

    // The held voicing of every chord; the plain notes already are that when
    // the rhythm is held without a pool rhythm.
    Clip hold = plain;
    // Pool and custom rhythms are cleared so that every chord yields one held voicing, which
    // serves as its set of target pitches.
    if (params.rhythm != gen::ChordRhythm::Hold || !params.poolRhythm.empty()) {
        gen::ChordGenParams holdParams = plainParams;
        holdParams.rhythm = gen::ChordRhythm::Hold;
        holdParams.custom.clear();
        holdParams.poolRhythm.clear();
        hold = gen::generateChords(settings, holdParams).clip;
    }
    std::vector<int32_t> holdBlocks;
    holdBlocks.reserve(hold->notes.size());
    for (const NoteEvent& n : hold->notes)
        holdBlocks.push_back(blockIndexAt(chordList, newBlocks, n.start));

    // Keep the rhythm of an old block of the same length.
    std::vector<bool> revoiced(newBlocks.size(), false);
    std::vector<TaggedNote> replacements;
    // A rewritten block with an old block of the same length keeps that block's rhythm. Its source
    // is the unlocked notes whose group onset lies in the old span, and they are shifted by the
    // distance between the two starts.
    for (uint64_t g : diff.rewrite) {
        const ChordBlock& block = newBlocks[g];
        const int32_t j = sameLengthOldBlock(oldBlocks, block);
        if (j < 0)
            continue;
        const ChordBlock& old = oldBlocks[size_t(j)];
        const BeatRange oldSpan = spanOf(old);
        std::vector<const NoteEvent*> source;
        std::vector<double> sourceOnsets;
        for (size_t i = 0; i < data.notes.size(); ++i)
            if (!data.notes[i].note.locked && inRange(oldSpan, onsets[i])) {
                source.push_back(&data.notes[i].note);
                sourceOnsets.push_back(onsets[i]);
            }
        std::vector<int32_t> targets;
        for (size_t h = 0; h < hold->notes.size(); ++h)
            if (holdBlocks[h] == int32_t(g))
                targets.push_back(hold->notes[h].pitch);
        // Sorting and removing duplicates makes the target list ascending, which nearestTarget's
        // lower-pitch tie rule relies on.
        std::sort(targets.begin(), targets.end());
        targets.erase(std::unique(targets.begin(), targets.end()), targets.end());

        const std::vector<NoteEvent> notes =
            revoiceBlockNotes(source, sourceOnsets, old, block, targets, block.start - old.start);
        // With no source notes or no targets, the block keeps its generated notes.
        if (notes.empty())
            continue;
        revoiced[g] = true;
        for (const NoteEvent& n : notes)
            replacements.push_back({n, int32_t(g)});
    }
    // Generated notes of revoiced blocks are dropped in favour of their replacements; untagged
    // notes (block -1) stay in the list here, but the output loop skips them.
    std::erase_if(tagged, [&](const TaggedNote& t) { return t.block >= 0 && revoiced[size_t(t.block)]; });
    tagged.insert(tagged.end(), replacements.begin(), replacements.end());

    // Octave per rewritten block, stepped back toward 0 until its notes fit.
    std::vector<bool> rewritten(newBlocks.size(), false);
    for (uint64_t g : diff.rewrite)
        rewritten[g] = true;
    // The range of each block starts inverted (lo 127, hi 0) so that the first tagged note sets
    // both ends.
    std::vector<int32_t> lo(newBlocks.size(), 127), hi(newBlocks.size(), 0), shift(newBlocks.size(), 0);
    for (const TaggedNote& t : tagged)
        if (t.block >= 0) {
            lo[size_t(t.block)] = std::min(lo[size_t(t.block)], t.note.pitch);
            hi[size_t(t.block)] = std::max(hi[size_t(t.block)], t.note.pitch);
        }
    for (uint64_t g : diff.rewrite) {
        int32_t k = std::clamp(newBlocks[g].octave, -3, 3);
        // The octave steps toward 0 until the block's whole range fits in MIDI. With its highest
        // note at 110, octave 2 gives 134, so k drops to 1 and the shift is 12.
        while (k != 0 && (hi[g] + 12 * k > 127 || lo[g] + 12 * k < 0))
            k += k > 0 ? -1 : 1;
        shift[g] = 12 * k;
    }

    std::vector<NoteEvent> out;
    for (const TaggedNote& t : tagged) {
        // Only rewritten blocks are emitted; the notes of matched blocks are already in the clip.
        if (t.block < 0 || !rewritten[size_t(t.block)])
            continue;
        NoteEvent n = t.note;
        n.pitch = std::clamp(n.pitch + shift[size_t(t.block)], 0, 127);
        // Written notes start plain and marked as generated, whatever flags the revoiced source
        // notes carried.
        n.edited = false;
        n.locked = false;
        n.ghost = false;
        n.muted = false;
        n.generated = true;
        out.push_back(n);
    }
    return out;
}

} // namespace

ChordBlockDiff diffChordBlocks(const std::vector<ChordBlock>& newBlocks, const std::vector<ChordBlock>& oldBlocks)
{
    ChordBlockDiff diff;
    std::vector<bool> matched(newBlocks.size(), false), moved(newBlocks.size(), false);
    std::vector<bool> taken(oldBlocks.size(), false);
    // Claims the first old block, in list order, that fits and is not yet taken, so each old block
    // pairs with at most one new block.
    auto take = [&](size_t i, auto&& fits) {
        for (size_t j = 0; j < oldBlocks.size(); ++j)
            if (!taken[j] && fits(oldBlocks[j])) {
                taken[j] = true;
                matched[i] = true;
                return int64_t(j);
            }
        return int64_t(-1);
    };

    // First pass: exact matches, taken in new-block order.
    for (size_t i = 0; i < newBlocks.size(); ++i)
        take(i, [&](const ChordBlock& o) { return exactMatch(newBlocks[i], o); });

    // Second pass, for chordless new blocks only. An old chordless block with the same root at the
    // same start counts as unchanged. Otherwise one of the same length becomes a move, whose notes
    // are shifted rather than regenerated and whose old span becomes dirty.
    for (size_t i = 0; i < newBlocks.size(); ++i) {
        const ChordBlock& b = newBlocks[i];
        if (matched[i] || b.known)
            continue;
        auto chordless = [&](const ChordBlock& o) { return !o.known && o.root == b.root; };
        if (take(i, [&](const ChordBlock& o) { return chordless(o) && near(o.start, b.start, kChordEditEps); }) >= 0)
            continue;
        const int64_t j = take(i, [&](const ChordBlock& o) { return chordless(o) && sameBlockLength(o, b); });
        if (j >= 0) {
            const ChordBlock& o = oldBlocks[size_t(j)];
            moved[i] = true;
            diff.moves.push_back({o.start, o.start + o.length, b.start - o.start});
            diff.dirty.push_back(spanOf(o));
        }
    }

    // Unmatched known blocks are rewritten and their new span becomes dirty; unmatched chordless
    // blocks have no chord to write, so they are only counted.
    for (size_t i = 0; i < newBlocks.size(); ++i) {
        if (!matched[i]) {
            if (newBlocks[i].known) {
                diff.rewrite.push_back(i);
                diff.dirty.push_back(spanOf(newBlocks[i]));
            } else {
                ++diff.unknownSkipped;
            }
        } else if (!moved[i]) {
            ++diff.unchanged;
        }
    }
    // Old blocks left unpaired mark their spans dirty, so their notes become removal candidates.
    for (size_t j = 0; j < oldBlocks.size(); ++j)
        if (!taken[j])
            diff.dirty.push_back(spanOf(oldBlocks[j]));
    return diff;
}

// Gives each note the onset of its group, indexed like the notes, so that nearby notes judge
// ranges by one shared onset.
std::vector<double> groupOnsets(const std::vector<NoteEntry>& notes, double tolerance)
{
    std::vector<double> starts;
    starts.reserve(notes.size());
    for (const NoteEntry& e : notes)
        starts.push_back(nominalStart(e.note));
    return groupByOnset(starts, tolerance).onsets;
}

bool rangesContain(const std::vector<BeatRange>& ranges, double onset)
{
    return std::any_of(ranges.begin(), ranges.end(), [onset](const BeatRange& r) { return inRange(r, onset); });
}

// The distinct pitch classes in chordNotes order, built from the root in the octave above 60; an
// unknown type gives an empty list. These indices are the tone numbers that revoicing maps from
// old chord to new.
std::vector<int32_t> chordToneClasses(const theory::ChordSpec& chord)
{
    std::vector<int32_t> classes;
    if (chord.type >= theory::kChordTypeCount)
        return classes;
    for (int p : theory::chordNotes(60 + pitchClass(chord.root), chord.type)) {
        const int32_t pc = pitchClass(p);
        if (std::find(classes.begin(), classes.end(), pc) == classes.end())
            classes.push_back(pc);
    }
    return classes;
}

// First, the listed block whose span holds the beat. Failing that, the last listed block starting
// at or before it, so a beat in a gap goes to the preceding chord; with blocks 0..4 and 8..12,
// beat 5 gives the first one. A beat before all blocks gives -1.
int32_t blockIndexAt(const std::vector<int32_t>& chordList, const std::vector<ChordBlock>& blocks, double beat)
{
    auto valid = [&](int32_t i) { return i >= 0 && size_t(i) < blocks.size(); };
    for (int32_t i : chordList)
        if (valid(i) && inRange(spanOf(blocks[size_t(i)]), beat))
            return i;
    int32_t found = -1;
    for (int32_t i : chordList)
        if (valid(i) && blocks[size_t(i)].start <= beat + kChordEditEps)
            found = i;
    return found;
}

bool isNoteBlocked(const NoteEvent& note, double clipLength, const std::vector<NoteEvent>& lockedNotes)
{
    // A NaN or negative start, or a start at or past the clip end, is blocked.
    if (!(note.start >= 0.0) || note.start >= clipLength)
        return true;
    // The overlap test is strict, so a note that merely touches a locked note of the same pitch
    // and channel may still be written.
    return std::any_of(lockedNotes.begin(), lockedNotes.end(), [&](const NoteEvent& o) {
        return o.pitch == note.pitch && o.channel == note.channel && note.start < o.start + o.length &&
               o.start < note.start + note.length;
    });
}

bool sameBlockLength(const ChordBlock& a, const ChordBlock& b) { return near(a.length, b.length, kChordEditEps); }

std::vector<NoteEvent> revoiceBlockNotes(const std::vector<const NoteEvent*>& notes, const std::vector<double>& onsets,
                                         const ChordBlock& oldBlock, const ChordBlock& newBlock,
                                         const std::vector<int32_t>& targetPitches, double shift)
{
    std::vector<NoteEvent> out;
    // Surplus entries in the longer of the two lists are ignored.
    const size_t n = std::min(notes.size(), onsets.size());
    if (n == 0 || targetPitches.empty())
        return out;

    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    // Ordered by onset and then by pitch, so the notes of each group are visited from low to high.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::tie(onsets[a], notes[a]->pitch) < std::tie(onsets[b], notes[b]->pitch);
    });

    std::vector<int32_t> oldClasses;
    if (oldBlock.known) {
        oldClasses = chordToneClasses(oldBlock.chord());
    } else {
        // A chordless old block takes its tones from its own notes, from lowest upward. Every note
        // is then an old tone, so each group takes the tone-mapping branch.
        std::vector<size_t> byPitch(order.begin(), order.end());
        std::stable_sort(byPitch.begin(), byPitch.end(),
                         [&](size_t a, size_t b) { return notes[a]->pitch < notes[b]->pitch; });
        for (size_t i : byPitch) {
            const int32_t pc = pitchClass(notes[i]->pitch);
            if (std::find(oldClasses.begin(), oldClasses.end(), pc) == oldClasses.end())
                oldClasses.push_back(pc);
        }
    }
    const std::vector<int32_t> newClasses = chordToneClasses(newBlock.chord());
    auto oldToneIndex = [&](int32_t pitch) {
        const auto it = std::find(oldClasses.begin(), oldClasses.end(), pitchClass(pitch));
        return it == oldClasses.end() ? -1 : int32_t(it - oldClasses.begin());
    };

    for (size_t a = 0; a < n;) {
        size_t b = a;
        // Groups are formed from exactly equal onsets, which the shared group onsets provide.
        while (b < n && onsets[order[b]] == onsets[order[a]])
            ++b;
        const bool holdsOldTone = std::any_of(order.begin() + std::ptrdiff_t(a), order.begin() + std::ptrdiff_t(b),
                                              [&](size_t i) { return oldToneIndex(notes[i]->pitch) >= 0; });
        if (holdsOldTone) {
            // Tone i of the old chord becomes tone i of the new one.
            const size_t groupStart = out.size();
            for (size_t k = a; k < b; ++k) {
                const NoteEvent& src = *notes[order[k]];
                const int32_t tone = oldToneIndex(src.pitch);
                // Tone i of the old chord maps to tone i mod n of the new one. Going from C major
                // {0,4,7} to A minor {9,0,4}, an E becomes the nearest C target. A note outside
                // the old chord takes the nearest target of any class.
                const int32_t wanted =
                    tone >= 0 && !newClasses.empty() ? newClasses[size_t(tone) % newClasses.size()] : -1;
                NoteEvent copy = src;
                copy.start = src.start + shift;
                copy.pitch = nearestTarget(targetPitches, src.pitch, wanted);
                // Within a group, two sources that land on the same pitch and start produce one
                // note.
                const bool repeated = std::any_of(out.begin() + std::ptrdiff_t(groupStart), out.end(),
                                                  [&](const NoteEvent& e) {
                                                      return e.pitch == copy.pitch && e.start == copy.start;
                                                  });
                if (!repeated)
                    out.push_back(copy);
            }
        } else {
            // Nothing of the old chord here: the whole new voicing, timed from
            // notes spread evenly across the group.
            const size_t targets = targetPitches.size();
            const size_t last = b - a - 1;
            for (size_t k = 0; k < targets; ++k) {
                // Spreads the targets over the group's notes. With 3 notes and 4 targets,
                // lround(2k/3) picks notes 0, 1, 1 and 2 for their timing.
                const size_t pick =
                    targets == 1 ? 0
                                 : std::min(last, size_t(std::lround(double(last) * double(k) / double(targets - 1))));
                NoteEvent copy = *notes[order[a + pick]];
                copy.start += shift;
                copy.pitch = targetPitches[k];
                out.push_back(copy);
            }
        }
        a = b;
    }
    return out;
}

EditCommandPtr applyChordEdit(const EditModel& model, const std::vector<ChordBlock>& newBlocks,
                              const std::vector<ChordBlock>& oldBlocks, const ChordApplyContext& context,
                              ChordApplyStats* stats)
{
    ChordApplyStats local;
    // Stats are reset even when they are the caller's, so every return leaves counts from this
    // call only; on the null return for no changes, the outcome keeps its default.
    ChordApplyStats& st = stats ? *stats : local;
    st = ChordApplyStats{};

    const ModelData& data = *model.data();
    if (data.locked) {
        st.outcome = chord_apply::kClipLocked;
        return nullptr;
    }
    if (context.settings.layerLocks[size_t(layerIndex(LayerId::Chords))]) {
        st.outcome = chord_apply::kLayerLocked;
        return nullptr;
    }

    const ChordBlockDiff diff = diffChordBlocks(newBlocks, oldBlocks);
    st.blocksRewritten = int32_t(diff.rewrite.size());
    st.blocksUnchanged = diff.unchanged;
    st.unknownSkipped = diff.unknownSkipped;

    const std::vector<double> onsets = groupOnsets(data.notes, context.tolerance);
    std::vector<NoteEvent> locked;
    std::vector<size_t> candidates; // model positions of the notes that may go
    // Locked notes anywhere in the clip are collected, because they block writes at any position.
    // Only unlocked notes whose group onset is dirty may go.
    for (size_t i = 0; i < data.notes.size(); ++i) {
        if (data.notes[i].note.locked)
            locked.push_back(data.notes[i].note);
        else if (rangesContain(diff.dirty, onsets[i]))
            candidates.push_back(i);
    }
    st.lockedNotes = int32_t(locked.size());

    std::vector<NoteEvent> written;
    if (!diff.rewrite.empty())
        written = writeChordNotes(data, onsets, newBlocks, oldBlocks, diff, context);
    // A moved chordless block carries its own notes: every unlocked note in its old span is
    // copied, shifted by the block's move.
    for (const BlockMove& move : diff.moves)
        for (size_t i = 0; i < data.notes.size(); ++i)
            if (!data.notes[i].note.locked && inRange({move.oldStart, move.oldEnd}, onsets[i])) {
                NoteEvent n = data.notes[i].note;
                n.start += move.shift;
                written.push_back(n);
            }
    std::erase_if(written, [&](const NoteEvent& n) { return isNoteBlocked(n, data.length, locked); });

    // A written note with an identical removal candidate leaves that note in place.
    using Key = std::tuple<int32_t, int32_t, int32_t>;
    // Candidates are bucketed by tick, pitch and channel so that each written note checks only
    // likely twins; one candidate can be kept for at most one written note.
    std::map<Key, std::vector<size_t>> byKey;
    for (size_t c = 0; c < candidates.size(); ++c) {
        const NoteEvent& n = data.notes[candidates[c]].note;
        byKey[{beatsToTicks(n.start), n.pitch, n.channel}].push_back(c);
    }
    std::vector<bool> kept(candidates.size(), false);
    std::vector<NoteChange> changes;
    for (NoteEvent& n : written) {
        bool twin = false;
        const auto it = byKey.find({beatsToTicks(n.start), n.pitch, n.channel});
        if (it != byKey.end())
            for (size_t c : it->second)
                if (!kept[c] && isTwin(data.notes[candidates[c]].note, n)) {
                    kept[c] = true;
                    twin = true;
                    break;
                }
        if (!twin) {
            // An addition: a written note with no twin among the candidates.
            changes.push_back({0, std::nullopt, std::move(n)});
            ++st.notesAdded;
        }
    }
    // Every candidate that no written note kept is removed.
    for (size_t c = 0; c < candidates.size(); ++c)
        if (!kept[c]) {
            const NoteEntry& e = data.notes[candidates[c]];
            changes.push_back({e.id, e.note, std::nullopt});
            ++st.notesRemoved;
        }

    // When the result equals the clip, there is no command and the outcome stays unset, but the
    // block counts are still filled.
    if (changes.empty())
        return nullptr;
    st.outcome = chord_apply::kApplied;
    return std::make_unique<DeltaCommand>("Chord edit", merge_kind::kRegenerate, false, std::move(changes));
}

} // namespace qv::editor
