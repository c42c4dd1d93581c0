#include "editing/DiceRoll.h"
#include "plugin/Rng.h"
#include "tests/support/ChordSpanFixtures.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace qv::engine {
namespace {

using test::kCMajorTriad;
using test::note;
using test::span;

ClipData clipData(std::vector<NoteEvent> notes, double length = 4.0, bool locked = false)
{
    return *test::clipOf(std::move(notes), length, locked);
}

std::vector<uint64_t> allIndices(const ClipData& clip)
{
    std::vector<uint64_t> out;
    for (uint64_t i = 0; i < clip.notes.size(); ++i)
        out.push_back(i);
    return out;
}

const LayerClipRefs kNoOthers{};
const AnchorSnapshot kNoAnchor{};

TEST(RecentRolls, RemembersTheLastSixteenOldestOverwrittenFirst)
{
    RecentRolls r;
    EXPECT_FALSE(r.contains(0)); // zeroed it is empty
    for (uint64_t h = 1; h <= 17; ++h)
        r.remember(h * 10);
    EXPECT_EQ(r.count, 16);
    EXPECT_EQ(r.head, 1);
    EXPECT_EQ(r.hashes[0], 170u);
    EXPECT_FALSE(r.contains(10));
    EXPECT_TRUE(r.contains(20));
    EXPECT_TRUE(r.contains(170));
    r.clear();
    EXPECT_EQ(r.count, 0);
    EXPECT_FALSE(r.contains(170));
}

TEST(DiceRoll, TakesSelectedUnlockedUnmutedNotesAndKeepsTheirFlags)
{
    NoteEvent lockedNote = note(0.5, 0.25, 64);
    lockedNote.locked = true;
    NoteEvent mutedNote = note(1.5, 0.25, 65);
    mutedNote.muted = true;
    NoteEvent editedNote = note(2, 0.5, 67, 1, 90);
    editedNote.edited = true;
    NoteEvent hiddenNote = note(3, 0.5, 69, 1, 70);
    hiddenNote.ghost = true;
    // Clip order: 0 C, 1 locked, 2 D, 3 muted, 4 edited G, 5 hidden A.
    const ClipData clip = clipData({note(0, 0.5, 60, 1, 110), lockedNote, note(1, 0.5, 62), mutedNote, editedNote,
                                    hiddenNote});
    DiceOptions o;
    o.mode = RollTiming::Straight;
    // Out of range, repeated, locked and muted entries are skipped; the rest
    // come back in start order, whatever order they were given in.
    const std::vector<uint64_t> selected{5, 99, 4, 1, 3, 2, 5, 0};
    bool sawChange = false;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        const RollResult r = rollSelection(LayerId::Melody, clip, selected, kNoOthers, kNoAnchor, o, seed, nullptr);
        ASSERT_TRUE(r.success);
        EXPECT_NE(r.hash, 0u);
        uint64_t lastIndex = 0;
        for (const NoteReplacement& rep : r.replacements) {
            EXPECT_TRUE(rep.clipIndex == 0 || rep.clipIndex == 2 || rep.clipIndex == 4 || rep.clipIndex == 5);
            EXPECT_GE(rep.clipIndex, lastIndex); // target order
            lastIndex = rep.clipIndex;
            EXPECT_EQ(rep.before, clip.notes[rep.clipIndex]);
            EXPECT_NE(rep.after.pitch, rep.before.pitch); // starts and lengths are on the grid already
            EXPECT_EQ(rep.after.start, rep.before.start);
            EXPECT_EQ(rep.after.velocity, rep.before.velocity);
            EXPECT_EQ(rep.after.edited, rep.before.edited);
            EXPECT_EQ(rep.after.ghost, rep.before.ghost);
            EXPECT_FALSE(rep.after.locked || rep.after.muted);
            EXPECT_TRUE(rep.after.generated);
            sawChange = true;
        }
    }
    EXPECT_TRUE(sawChange);

    EXPECT_FALSE(rollSelection(LayerId::Melody, clip, {1, 3, 42}, kNoOthers, kNoAnchor, o, 1, nullptr).success);
    const ClipData locked = clipData({note(0, 1, 60), note(1, 1, 62)}, 4.0, true);
    EXPECT_FALSE(rollSelection(LayerId::Melody, locked, {0, 1}, kNoOthers, kNoAnchor, o, 1, nullptr).success);
}

TEST(DiceRoll, KeepBothChangesOnlyNotesRunningIntoTheNextOnset)
{
    DiceOptions o;
    o.keepPitch = true; // mode Keep
    struct Case {
        LayerId layer;
        std::vector<NoteEvent> notes;
        size_t replaced;
    };
    const Case cases[] = {
        {LayerId::Melody, {note(0, 0.5, 60), note(1, 0.5, 64), note(2, 0.5, 67)}, 0},
        {LayerId::Melody, {note(0, 1.5, 60), note(1, 0.5, 64), note(2, 0.5, 67)}, 1},
        {LayerId::Chords, {note(0, 1.5, 60), note(1, 0.5, 64), note(2, 0.5, 67)}, 0}, // chords may overlap
        {LayerId::Chords, {note(0, 1.5, 60), note(1, 0.5, 64), note(3.5, 0.5, 67)}, 0},
    };
    for (const Case& c : cases) {
        const ClipData clip = clipData(c.notes);
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            const RollResult r = rollSelection(c.layer, clip, allIndices(clip), kNoOthers, kNoAnchor, o, seed, nullptr);
            ASSERT_EQ(r.replacements.size(), c.replaced);
            EXPECT_EQ(r.success, c.replaced > 0);
            if (c.replaced > 0)
                EXPECT_DOUBLE_EQ(r.replacements[0].after.length, 1.0); // cut at the next onset
        }
    }
}

// Two two-note chords off the strong positions, nothing else: every candidate
// is good and scores 50 without hooks; the only choice is between the
// neighbouring voicings {C, E} and {E, G} of each chord.
struct ChordsFixture {
    ClipData clip = clipData({note(0.5, 1, 60), note(0.5, 1, 67), note(2.5, 1, 60), note(2.5, 1, 67)});
    DiceOptions options;
    ChordsFixture() { options.chordSpans = {span(0, 4, kCMajorTriad)}; }

    static uint64_t voicingHash(int first, int second)
    {
        return hashNotes({note(0.5, 1, first), note(0.5, 1, first == 60 ? 64 : 67), note(2.5, 1, second),
                          note(2.5, 1, second == 60 ? 64 : 67)});
    }
};

TEST(DiceRoll, PicksAmongTheThreeBestByWeight)
{
    ChordsFixture f;
    struct Seen {
        double score;
        uint64_t hash;
    };
    std::vector<Seen> seen;
    f.options.score = [&seen](const std::vector<NoteEvent>& notes) {
        const double h = double((seen.size() * 37) % 100); // a distinct score per call
        seen.push_back({0.5 * h + 25.0, hashNotes(notes)});
        return h;
    };
    std::set<size_t> picks;
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        seen.clear();
        const RollResult r =
            rollSelection(LayerId::Chords, f.clip, allIndices(f.clip), kNoOthers, kNoAnchor, f.options, seed, nullptr);
        ASSERT_TRUE(r.success);
        ASSERT_EQ(seen.size(), 16u); // all good: no second pass
        std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.score > b.score; });
        Rng rng(hashCombine(seed, 0xD1CE));
        const double u = rng.uniform();
        const size_t expected = u < 0.5 ? 0 : u < 0.8 ? 1 : 2;
        EXPECT_EQ(r.hash, seen[expected].hash) << seed;
        picks.insert(expected);
    }
    EXPECT_EQ(picks.size(), 3u);
}

TEST(DiceRoll, AvoidsRecentResultsWhileAnotherExists)
{
    ChordsFixture f;
    const std::vector<uint64_t> voicings{ChordsFixture::voicingHash(60, 60), ChordsFixture::voicingHash(60, 64),
                                         ChordsFixture::voicingHash(64, 60), ChordsFixture::voicingHash(64, 64)};
    // The same attempt seed, pressed again and again: each result is new
    // until all four voicings were given; then any of them again.
    RecentRolls recent;
    std::set<uint64_t> given;
    for (int press = 0; press < 4; ++press) {
        const RollResult r =
            rollSelection(LayerId::Chords, f.clip, allIndices(f.clip), kNoOthers, kNoAnchor, f.options, 7, &recent);
        ASSERT_TRUE(r.success);
        EXPECT_TRUE(std::find(voicings.begin(), voicings.end(), r.hash) != voicings.end());
        EXPECT_TRUE(given.insert(r.hash).second) << press;
        EXPECT_EQ(recent.count, press + 1);
    }
    const RollResult again =
        rollSelection(LayerId::Chords, f.clip, allIndices(f.clip), kNoOthers, kNoAnchor, f.options, 7, &recent);
    EXPECT_TRUE(again.success);
    EXPECT_EQ(recent.count, 5);

    // Without the memory the same seed gives the same result.
    const RollResult a =
        rollSelection(LayerId::Chords, f.clip, allIndices(f.clip), kNoOthers, kNoAnchor, f.options, 7, nullptr);
    const RollResult b =
        rollSelection(LayerId::Chords, f.clip, allIndices(f.clip), kNoOthers, kNoAnchor, f.options, 7, nullptr);
    EXPECT_EQ(a.hash, b.hash);
}

TEST(DiceRoll, FallsBackToValidCandidatesAfterTwoPasses)
{
    ChordsFixture f;
    int judged = 0;
    f.options.accept = [](const std::vector<NoteEvent>&) { return false; };
    f.options.score = [&judged](const std::vector<NoteEvent>&) {
        ++judged;
        return 50.0;
    };
    const RollResult r =
        rollSelection(LayerId::Chords, f.clip, allIndices(f.clip), kNoOthers, kNoAnchor, f.options, 3, nullptr);
    EXPECT_TRUE(r.success);
    EXPECT_EQ(judged, 32);

    judged = 0;
    f.options.candidatesPerPass = 0; // at least one per pass
    rollSelection(LayerId::Chords, f.clip, allIndices(f.clip), kNoOthers, kNoAnchor, f.options, 3, nullptr);
    EXPECT_EQ(judged, 2);
}

TEST(DiceRoll, OtherLayersAudibleVisibleNotesCountOpenLayerIgnored)
{
    // One selected E with its pitch and timing kept, an F of another layer
    // sounding over it: the candidates clash only when that F is audible.
    const ClipData clip = clipData({note(0, 1, 64)});
    DiceOptions o;
    o.keepPitch = true;
    o.mode = RollTiming::Straight;
    const Clip loud = test::clipOf({note(0, 4, 65)});
    NoteEvent quiet = note(0, 4, 65);
    quiet.muted = true;
    const Clip mutedClip = test::clipOf({quiet});
    int judged = 0;
    o.score = [&judged](const std::vector<NoteEvent>&) {
        ++judged;
        return 0.0;
    };
    // The open layer's own entry is ignored; a muted note does not clash:
    // good candidates, one pass. The pitch kept, nothing changes, no success.
    for (const LayerClipRefs& refs : {LayerClipRefs{nullptr, nullptr, nullptr, &loud},
                                      LayerClipRefs{&mutedClip, nullptr, nullptr, nullptr}}) {
        judged = 0;
        EXPECT_FALSE(rollSelection(LayerId::Melody, clip, {0}, refs, kNoAnchor, o, 1, nullptr).success);
        EXPECT_EQ(judged, 16);
    }
    // An audible F of another layer: no candidate is good, both passes run.
    judged = 0;
    const LayerClipRefs clash{&loud, nullptr, nullptr, nullptr};
    EXPECT_FALSE(rollSelection(LayerId::Melody, clip, {0}, clash, kNoAnchor, o, 1, nullptr).success);
    EXPECT_EQ(judged, 32);
}

} // namespace
} // namespace qv::engine
