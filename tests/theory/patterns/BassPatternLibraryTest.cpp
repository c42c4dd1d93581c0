/*
 * Tests the bass pattern table and what is built on it: the table's layout, a fingerprint hash,
 * transcribed rows, applying and finding patterns, text descriptions, per-row statistics, the
 * density target and the seeded weighted pick. Each genre lists its base rows first and then its
 * variants. A variant's name ends in one of six labels, and the label fixes how its steps differ
 * from its base. Name-based helpers find rows, take labels from names and check each variant's
 * edit. The pick tests feed statistics into pickLibraryPattern and pin the scores and indices it
 * returns for given seeds.
 */
#include "theory/patterns/BassPatternLibrary.h"

#include "plugin/Rng.h"
#include "theory/patterns/StepString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qv::gen {
namespace {

// The order is the label number. expectVariantEdit switches on it, and TableShape requires labels
// to rise in this order within one base's variants.
constexpr std::string_view kLabels[] = {"Octave", "Fifth", "Ghost Notes", "Pickup", "Legato", "Half-time"};

// The variant label of a row's name (its index in kLabels), or -1 for a base row.
int variantLabel(std::string_view name)
{
    // Example: "Quarter Notes (Octave)" ends with " (Octave)", giving 0. The name must be longer
    // than the suffix, so a name that is only the suffix counts as a base.
    for (int k = 0; k < 6; ++k) {
        const std::string suffix = " (" + std::string(kLabels[k]) + ")";
        if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix)
            return k;
    }
    return -1;
}

std::string_view baseName(std::string_view name)
{
    // Cuts at the last " (", which is where the matched label suffix begins.
    return variantLabel(name) < 0 ? name : name.substr(0, name.rfind(" ("));
}

// A linear scan by exact name; it returns the first row on duplicates and -1 when the name is
// absent.
int indexOf(std::string_view name)
{
    for (int i = 0; i < kBassPatternCount; ++i)
        if (bassPatterns[size_t(i)].name == name)
            return i;
    return -1;
}

const BassPattern& row(std::string_view name)
{
    // A missing name is recorded as a test failure, but row 0 is returned so the caller can keep
    // going without an out-of-range read.
    const int i = indexOf(name);
    EXPECT_GE(i, 0) << name;
    return bassPatterns[size_t(i < 0 ? 0 : i)];
}

// Checks that a variant's steps follow its label's edit of the base steps.
void expectVariantEdit(int label, std::string_view base, std::string_view v, std::string_view name)
{
    SCOPED_TRACE(std::string(name));
    // Variants never change the length, so steps can be compared position by position.
    ASSERT_EQ(v.size(), base.size());
    std::vector<size_t> changed;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] != base[i])
            changed.push_back(i);
    if (label == 5) { // Half-time keeps the steps
        EXPECT_TRUE(changed.empty());
        return;
    }
    // Every label except Half-time must change at least one step.
    ASSERT_FALSE(changed.empty());
    for (const size_t i : changed) {
        switch (label) {
        case 0: // Octave: root hits become octaves
            EXPECT_TRUE(base[i] == 'R' || base[i] == 'r') << i;
            EXPECT_EQ(v[i], 'O') << i;
            break;
        case 1: // Fifth: one hit becomes the fifth
            EXPECT_TRUE(isStepHit(base[i])) << i;
            EXPECT_EQ(v[i], '5') << i;
            break;
        case 2: // Ghost Notes: rests become ghosts
            EXPECT_EQ(base[i], '.') << i;
            EXPECT_EQ(v[i], 'g') << i;
            break;
        case 3: // Pickup: a fifth on the last step or steps
            EXPECT_EQ(v[i], '5') << i;
            // Only the last two positions may change; with 16 steps that means index 14 or 15.
            EXPECT_GE(i + 2, v.size()) << i;
            break;
        case 4: // Legato: rests become holds
            EXPECT_EQ(base[i], '.') << i;
            EXPECT_EQ(v[i], '-') << i;
            break;
        }
    }
    // Fifth changes exactly one step, and Pickup must leave a '5' on the very last step.
    if (label == 1)
        EXPECT_EQ(changed.size(), 1u);
    if (label == 3)
        EXPECT_EQ(v.back(), '5');
}

TEST(BassPatternLibrary, TableShape)
{
    int bases = 0;
    int halfTime = 0;
    int edited = 0;
    std::map<std::string_view, int> baseIndex;
    int previousGenre = 0;
    int previousLabel = -1;
    int previousBase = -1;
    bool inVariants = false;
    for (int i = 0; i < kBassPatternCount; ++i) {
        const BassPattern& p = bassPatterns[size_t(i)];
        SCOPED_TRACE(std::string(p.name) + " row " + std::to_string(i));
        const int genre = static_cast<int>(p.genre);
        // Genres must not decrease, and an ASSERT stops the test at the first break. The per-genre
        // state below assumes each genre is one block.
        ASSERT_GE(genre, previousGenre);
        // A new genre starts its base rows again, so the variant flag and the last-base marker are
        // reset.
        if (genre != previousGenre) {
            inVariants = false;
            previousBase = -1;
        }
        previousGenre = genre;

        EXPECT_TRUE(p.steps.size() == 8 || p.steps.size() == 12 || p.steps.size() == 16);
        EXPECT_EQ(p.steps.find_first_not_of("RrO537g-."), std::string_view::npos);
        EXPECT_TRUE(isStepLetterString(p.steps));
        EXPECT_TRUE(p.stepsPerBar == 16 || p.stepsPerBar == 8 || p.stepsPerBar == 4);
        EXPECT_TRUE(p.feel == RateModifier::None || p.feel == RateModifier::Triplet);
        // The step count and feel go together: 12 steps exactly when the feel is triplet.
        EXPECT_EQ(p.steps.size() == 12, p.feel == RateModifier::Triplet);
        EXPECT_TRUE(p.gate == 50 || p.gate == 70 || p.gate == 85 || p.gate == 100 || p.gate == 120);
        // The slide flag must be set exactly when the slide time is non-zero.
        EXPECT_EQ(p.slide, p.slideMs != 0);
        EXPECT_TRUE(p.slideMs == 0 || p.slideMs == 60 || p.slideMs == 100 || p.slideMs == 160);
        // Only these seven styles may appear in the table. Other styles, such as Walking used in
        // the find test, fail here.
        switch (p.style) {
        case BassStyle::Root: case BassStyle::OffbeatHouse: case BassStyle::Rolling16:
        case BassStyle::SyncopatedFunk: case BassStyle::Sub808: case BassStyle::PedalDrone:
        case BassStyle::PopRootFifth: break;
        default: ADD_FAILURE() << "style " << int(p.style);
        }

        const int label = variantLabel(p.name);
        if (label < 0) {
            // Within a genre, once a variant has appeared, no base may follow.
            ASSERT_FALSE(inVariants) << "a base row after the variants of its genre";
            ++bases;
            baseIndex[p.name] = i;
            continue;
        }
        inVariants = true;
        const auto found = baseIndex.find(baseName(p.name));
        ASSERT_NE(found, baseIndex.end()) << "variant before its base";
        const BassPattern& b = bassPatterns[size_t(found->second)];
        // Variants come base by base, labels in their fixed order.
        if (found->second == previousBase)
            EXPECT_GT(label, previousLabel);
        else
            EXPECT_GT(found->second, previousBase);
        // Variants are grouped by base, with bases in table order and labels rising within each
        // group.
        previousBase = found->second;
        previousLabel = label;

        EXPECT_EQ(p.genre, b.genre);
        EXPECT_EQ(p.style, b.style);
        EXPECT_EQ(p.feel, b.feel);
        EXPECT_EQ(p.gate, b.gate);
        EXPECT_EQ(p.slide, b.slide);
        EXPECT_EQ(p.slideMs, b.slideMs);
        // Half-time keeps the steps but halves the grid; for example, Quarter Notes at 16 becomes
        // 8.
        EXPECT_EQ(p.stepsPerBar, label == 5 ? b.stepsPerBar / 2 : b.stepsPerBar);
        expectVariantEdit(label, b.steps, p.steps, p.name);
        (label == 5 ? halfTime : edited) += 1;
    }
    // 189 bases, 183 half-time variants and 536 other variants make 908 rows, indices 0 to 907.
    EXPECT_EQ(bases, 189);
    EXPECT_EQ(halfTime, 183);
    EXPECT_EQ(edited, 536);
    // The table must end in the last genre.
    EXPECT_EQ(previousGenre, kGenreCount - 1);
}

TEST(BassPatternLibrary, TranscribedRows)
{
    struct Case {
        int index;
        std::string_view name;
        Genre genre;
        std::string_view steps;
        BassStyle style;
        int32_t stepsPerBar;
        RateModifier feel;
        int32_t gate;
        int32_t slideMs;
    };
    const Case cases[] = {
        {0, "Whole Note", Genre::Basic, "R---------------", BassStyle::Root, 16, RateModifier::None, 100, 0},
        {16, "Triplet Pulse", Genre::Basic, "RrrRrrRrrRrr", BassStyle::Root, 8, RateModifier::Triplet, 70, 0},
        {26, "Chord Tone Climb", Genre::Basic, "R---3---5---7---", BassStyle::Root, 16, RateModifier::None, 100, 0},
        {116, "Pop Anchor", Genre::DancePop, "R-----5-R--r-5--", BassStyle::PopRootFifth, 16, RateModifier::None, 85, 0},
        {180, "Rolling 16ths", Genre::Edm, "RrrrRrrrRrrrRrrr", BassStyle::Rolling16, 16, RateModifier::None, 70, 0},
        {253, "Offbeat Roll", Genre::Trance, ".rrr.rrr.rrr.rrr", BassStyle::Rolling16, 16, RateModifier::None, 70, 0},
        {326, "Offbeat Pulse", Genre::MelodicTechno, "..R...R...R...R.", BassStyle::OffbeatHouse, 16, RateModifier::None, 70, 0},
        {396, "Offbeat Pedal", Genre::Techno, ".R.R.R.R", BassStyle::PedalDrone, 8, RateModifier::None, 70, 0},
        {409, "Dub Techno Chord Root", Genre::Techno, "R-------..R-----", BassStyle::PedalDrone, 16, RateModifier::None, 100, 0},
        {479, "Deep Offbeat", Genre::DeepTechHouse, "..R...r...R...r.", BassStyle::OffbeatHouse, 16, RateModifier::None, 70, 0},
        {548, "Super Sub", Genre::FutureBass, "R---------------", BassStyle::Sub808, 16, RateModifier::None, 100, 160},
        {554, "Staccato Stabs", Genre::FutureBass, "R.....R.....R...", BassStyle::Sub808, 16, RateModifier::None, 50, 0},
        {558, "Two-Bar Sub", Genre::FutureBass, "R---------------", BassStyle::Sub808, 8, RateModifier::None, 100, 160},
        {606, "808 Sustain", Genre::Trap, "R---------------", BassStyle::Sub808, 16, RateModifier::None, 100, 100},
        {609, "Triplet Bounce", Genre::Trap, "R-rR-rR-rR-r", BassStyle::Sub808, 8, RateModifier::Triplet, 100, 100},
        {670, "Afro Groove", Genre::AfroHouse, "R..r..r.R..r.r5.", BassStyle::SyncopatedFunk, 16, RateModifier::None, 70, 0},
        {741, "Sustained Root", Genre::Ballad, "R---------------", BassStyle::Root, 16, RateModifier::None, 120, 0},
        {789, "Two-Step Bass", Genre::UkGarage, "R-----r---R--r--", BassStyle::SyncopatedFunk, 16, RateModifier::None, 70, 0},
        {853, "Half-time Sub", Genre::Dubstep, "R-------........", BassStyle::Sub808, 16, RateModifier::None, 100, 60},
        {865, "Sub Bounce", Genre::Dubstep, "R-----R-R-----R-", BassStyle::Sub808, 16, RateModifier::None, 100, 60},
        // Variants named and shaped as in the examples.
        {31, "Quarter Notes (Octave)", Genre::Basic, "R---O---R---O---", BassStyle::Root, 16, RateModifier::None, 85, 0},
        {32, "Quarter Notes (Fifth)", Genre::Basic, "R---R---R---5---", BassStyle::Root, 16, RateModifier::None, 85, 0},
        {33, "Quarter Notes (Pickup)", Genre::Basic, "R---R---R---R--5", BassStyle::Root, 16, RateModifier::None, 85, 0},
        {34, "Quarter Notes (Half-time)", Genre::Basic, "R---R---R---R---", BassStyle::Root, 8, RateModifier::None, 85, 0},
        {-1, "Offbeat Eighths (Ghost Notes)", Genre::Basic, "gR.RgR.R", BassStyle::Root, 8, RateModifier::None, 70, 0},
        {-1, "Offbeat Eighths (Legato)", Genre::Basic, ".R-R-R-R", BassStyle::Root, 8, RateModifier::None, 70, 0},
        {907, "Sub Bounce (Half-time)", Genre::Dubstep, "R-----R-R-----R-", BassStyle::Sub808, 8, RateModifier::None, 100, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const int i = indexOf(c.name);
        // A case with index -1 is looked up by name only; its position in the table is not pinned.
        if (c.index >= 0)
            EXPECT_EQ(i, c.index);
        ASSERT_GE(i, 0);
        const BassPattern& p = bassPatterns[size_t(i)];
        EXPECT_EQ(p.genre, c.genre);
        EXPECT_EQ(p.steps, c.steps);
        EXPECT_EQ(p.style, c.style);
        EXPECT_EQ(p.stepsPerBar, c.stepsPerBar);
        EXPECT_EQ(p.feel, c.feel);
        EXPECT_EQ(p.gate, c.gate);
        EXPECT_EQ(p.slideMs, c.slideMs);
    }
}

// A fingerprint of every row; a change here changes what saved settings and
// seeds pick from the library.
TEST(BassPatternLibrary, TableFingerprint)
{
    // The FNV-1a offset basis; mix then applies the usual XOR-then-multiply step to each byte.
    uint64_t h = 0xCBF29CE484222325ULL;
    auto mix = [&h](std::string_view bytes) {
        for (const char c : bytes) {
            // The cast to uint8_t keeps bytes of 0x80 and above from being sign-extended.
            h ^= static_cast<uint8_t>(c);
            h *= 0x100000001B3ULL;
        }
    };
    for (const BassPattern& p : bassPatterns) {
        mix(p.name);
        mix(p.steps);
        // The numeric fields are joined by commas, and each row ends with ';'. The slide flag is
        // not hashed itself, but TableShape ties it to slideMs, which is.
        mix(std::to_string(int(p.genre)) + "," + std::to_string(int(p.style)) + "," + std::to_string(p.stepsPerBar)
            + "," + std::to_string(int(p.feel)) + "," + std::to_string(p.gate) + "," + std::to_string(p.slideMs)
            + ";");
    }
    // A pinned value: any edit to a name, steps or numeric field, or to row order, changes it.
    EXPECT_EQ(h, 10455812424902915620ULL);
}

// All three searches return k, so no two rows share the fields find compares. Otherwise the search
// without a hint would return the earlier one. For the last row, (k + 1) % kBassPatternCount wraps
// the unmatched hint to 0.
TEST(BassPatternLibrary, EveryRowIsFoundFromTheParametersItSets)
{
    const BassGenParams defaults;
    for (int k = 0; k < kBassPatternCount; ++k) {
        const BassGenParams p = applyBassPattern(defaults, bassPatterns[size_t(k)]);
        EXPECT_EQ(findBassPattern(p, -1), k) << bassPatterns[size_t(k)].name;
        EXPECT_EQ(findBassPattern(p, k), k);
        EXPECT_EQ(findBassPattern(p, (k + 1) % kBassPatternCount), k); // a hint that does not match
    }
}

TEST(BassPatternLibrary, ApplySetsOnlyThePatternFields)
{
    BassGenParams before;
    before.octave = -1;
    before.velocity = 90;
    before.smartPattern = false;
    before.glideMs = 250.0;
    before.slide = true;

    // before holds non-default values outside the pattern, so the test can see which fields apply
    // overwrites.
    const BassGenParams quarter = applyBassPattern(before, row("Quarter Notes"));
    EXPECT_EQ(quarter.style, BassStyle::Root);
    EXPECT_EQ(quarter.pattern, "R---R---R---R---");
    EXPECT_EQ(quarter.patternDiv, 16);
    EXPECT_EQ(quarter.patternTriplet, 0);
    EXPECT_EQ(quarter.gatePct, 85.0);
    EXPECT_EQ(quarter.slide, false); // set, not automatic
    // A row without a slide time writes -1 as glideMs; the find test relies on that exact value.
    EXPECT_EQ(quarter.glideMs, -1.0);
    // Putting the five pattern fields back to before's values and comparing the whole struct shows
    // that apply changed nothing else.
    BassGenParams rest = quarter;
    rest.style = before.style;
    rest.pattern = before.pattern;
    rest.gatePct = before.gatePct;
    rest.slide = before.slide;
    rest.glideMs = before.glideMs;
    EXPECT_EQ(rest, before);

    const BassGenParams sub = applyBassPattern(before, row("Super Sub"));
    EXPECT_EQ(sub.slide, true);
    EXPECT_EQ(sub.glideMs, 160.0);
    const BassGenParams triplet = applyBassPattern(before, row("Shuffle"));
    // Triplet feel is written as patternTriplet 2, and the grid of 8 goes into patternDiv.
    EXPECT_EQ(triplet.patternTriplet, 2);
    EXPECT_EQ(triplet.patternDiv, 8);
}

TEST(BassPatternLibrary, FindNeedsEveryComparedField)
{
    const int k = indexOf("Quarter Notes");
    const BassGenParams p = applyBassPattern(BassGenParams{}, bassPatterns[size_t(k)]);
    ASSERT_EQ(findBassPattern(p, -1), k);

    auto changed = [&p, k](auto edit) {
        BassGenParams q = p;
        edit(q);
        return findBassPattern(q, k);
    };
    // Each edit changes one compared field. The row's own index is kept as the hint, so -1 means
    // neither the hint nor any other row matched.
    EXPECT_EQ(changed([](BassGenParams& q) { q.pattern.clear(); }), -1);
    EXPECT_EQ(changed([](BassGenParams& q) { q.style.reset(); }), -1);
    EXPECT_EQ(changed([](BassGenParams& q) { q.style = BassStyle::Walking; }), -1);
    EXPECT_EQ(changed([](BassGenParams& q) { q.slide.reset(); }), -1);
    EXPECT_EQ(changed([](BassGenParams& q) { q.slide = true; }), -1);
    // Only -1 matches a row with no slide time; 0 is a different value.
    EXPECT_EQ(changed([](BassGenParams& q) { q.glideMs = 0.0; }), -1); // a row without slide time needs -1
    EXPECT_EQ(changed([](BassGenParams& q) { q.gatePct = 85.5; }), -1);
    EXPECT_EQ(changed([](BassGenParams& q) { q.patternTriplet = 2; }), -1);
    // Changing only the grid lands on the Half-time variant, which has the same steps at half the
    // grid.
    EXPECT_EQ(changed([](BassGenParams& q) { q.patternDiv = 8; }), indexOf("Quarter Notes (Half-time)"));
    EXPECT_EQ(changed([](BassGenParams& q) { q.pattern = "R---R---R---R--5"; }), indexOf("Quarter Notes (Pickup)"));
    // Unrelated fields do not matter.
    EXPECT_EQ(changed([](BassGenParams& q) { q.velocity = 10; q.smartPattern = false; }), k);
    // A hint outside the table is ignored.
    EXPECT_EQ(findBassPattern(p, kBassPatternCount), k);
    // Negative hints and hints past the end fall back to searching from the start.
    EXPECT_EQ(findBassPattern(p, -7), k);

    BassGenParams slid = applyBassPattern(BassGenParams{}, row("Super Sub"));
    EXPECT_EQ(findBassPattern(slid, -1), indexOf("Super Sub"));
    slid.glideMs = 120.0;
    // For slide rows the glide time must equal slideMs exactly; a nearby value matches nothing.
    EXPECT_EQ(findBassPattern(slid, -1), -1);
}

TEST(BassPatternLibrary, Describe)
{
    // The text is style, rate and step count, plus "slide N ms" when slideMs is non-zero.
    // Half-time shows the next coarser rate, for example 1/16 becomes 1/8.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Root and Fifth", "Root  |  1/16  |  16 steps"},
        {"Root and Fifth (Half-time)", "Root  |  1/8  |  16 steps"},
        {"Offbeat Eighths (Half-time)", "Root  |  1/4  |  8 steps"},
        {"Shuffle", "Root  |  1/8T  |  12 steps"},
        {"Super Sub", "808 Sub  |  1/16  |  16 steps  |  slide 160 ms"},
        {"Two-Bar Sub", "808 Sub  |  1/8  |  16 steps  |  slide 160 ms"},
        {"Staccato Stabs", "808 Sub  |  1/16  |  16 steps"},
        {"Triplet Growl (Fifth)", "808 Sub  |  1/8T  |  12 steps  |  slide 60 ms"},
        {"Pop Anchor", "Pop (root-fifth)  |  1/16  |  16 steps"},
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(describeBassPattern(row(name)), text) << name;
}

TEST(BassPatternLibrary, Stats)
{
    struct Case {
        std::string_view name;
        BassPatternStats s;
    };
    // Field order is length, hits, ghosts, offBeat, holds, spanBeats, density, offBeatShare,
    // holdShare. spanBeats is length × 4 / stepsPerBar, times 2/3 for triplet feel; Shuffle gives
    // 12 × 4 / 8 × 2/3 = 4. The density is hits / spanBeats, offBeatShare is offBeat / hits, and
    // holdShare is holds / length.
    const Case cases[] = {
        {"Offbeat Eighths", {8, 4, 0, 4, 0, 4.0, 1.0, 1.0, 0.0}},
        // Triplet steps are a third of a beat: the roots land on the beats.
        {"Shuffle", {12, 8, 0, 4, 0, 4.0, 2.0, 0.5, 0.0}},
        {"Percussive Pops", {16, 9, 4, 5, 0, 4.0, 2.25, 5.0 / 9.0, 0.0}},
        {"Two-Bar Sub", {16, 1, 0, 0, 15, 8.0, 0.125, 0.0, 15.0 / 16.0}},
        {"Offbeat Eighths (Half-time)", {8, 4, 0, 0, 0, 8.0, 0.5, 0.0, 0.0}},
    };
    // Two-Bar Sub: 16 steps at 8 per bar span 8 beats, so 1 hit gives density 0.125. Offbeat
    // Eighths at half time: each step is a whole beat, so no hit is off the beat.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const BassPatternStats s = computeBassPatternStats(row(c.name));
        EXPECT_EQ(s.length, c.s.length);
        EXPECT_EQ(s.hits, c.s.hits);
        EXPECT_EQ(s.ghosts, c.s.ghosts);
        EXPECT_EQ(s.offBeat, c.s.offBeat);
        EXPECT_EQ(s.holds, c.s.holds);
        EXPECT_NEAR(s.spanBeats, c.s.spanBeats, 1e-12);
        EXPECT_NEAR(s.density, c.s.density, 1e-12);
        EXPECT_NEAR(s.offBeatShare, c.s.offBeatShare, 1e-12);
        EXPECT_NEAR(s.holdShare, c.s.holdShare, 1e-12);
    }

    // An empty pattern gives zeros for the span and every ratio rather than dividing by zero.
    const BassPattern empty{"", Genre::Basic, "", BassStyle::Root, 16, RateModifier::None, 100, false, 0};
    const BassPatternStats e = computeBassPatternStats(empty);
    EXPECT_EQ(e.length, 0);
    EXPECT_EQ(e.spanBeats, 0.0);
    EXPECT_EQ(e.density, 0.0);
    EXPECT_EQ(e.offBeatShare, 0.0);
    EXPECT_EQ(e.holdShare, 0.0);

    const auto& table = bassPatternStats();
    // bassPatternStats returns the same object on every call, so the table is built only once.
    EXPECT_EQ(&table, &bassPatternStats());
    // Sampled rows of the cached table must agree with a fresh computation.
    for (int k : {0, 16, 500, 907}) {
        const BassPatternStats s = computeBassPatternStats(bassPatterns[size_t(k)]);
        EXPECT_EQ(table[size_t(k)].hits, s.hits);
        EXPECT_EQ(table[size_t(k)].density, s.density);
    }
}

TEST(BassPatternLibrary, DensityTarget)
{
    // The pinned results run from 0.95 at full energy with no simplicity down to 0.05 in the
    // opposite corner.
    EXPECT_DOUBLE_EQ(patternDensityTarget(1.0, 0.0), 0.95);
    EXPECT_DOUBLE_EQ(patternDensityTarget(0.0, 1.0), 0.05);
    EXPECT_DOUBLE_EQ(patternDensityTarget(0.5, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(patternDensityTarget(0.2, 0.3), 0.2 * 0.7 + 0.15 + 0.05);
    // Out-of-range inputs are clamped, so 7 and -3 act as 1 and 0. NaN inputs give the middle
    // value 0.5.
    EXPECT_DOUBLE_EQ(patternDensityTarget(7.0, -3.0), 0.95); // inputs clamped first
    EXPECT_DOUBLE_EQ(patternDensityTarget(std::nan(""), std::nan("")), 0.5);
}

TEST(BassPatternLibrary, PickPenalisesLongPatternsWithoutExcludingThem)
{
    BassPatternStats twoBars;
    twoBars.spanBeats = 8.0;
    twoBars.density = 0.5;
    const std::vector<BassPatternStats> one{twoBars};
    // A lone candidate sits at percentile 0.5, right on the middle target.
    PatternPickQuery q;
    EXPECT_EQ(pickLibraryPattern(q, one).index, 0);
    // With the default query, span is not penalised, and the lone candidate scores 1.0.
    EXPECT_DOUBLE_EQ(pickLibraryPattern(q, one).score, 1.0);
    q.shortestChordBeats = 4.0;
    EXPECT_EQ(pickLibraryPattern(q, one).index, 0);
    // A two-bar pattern against a 4-beat chord has its score cut to 0.35, but it is still picked
    // because it is the only candidate.
    EXPECT_DOUBLE_EQ(pickLibraryPattern(q, one).score, 0.35);
    q.shortestChordBeats = 8.0; // not longer than the chord
    // A span equal to the shortest chord is not penalised; only a longer span is.
    EXPECT_DOUBLE_EQ(pickLibraryPattern(q, one).score, 1.0);

    // With no candidates the pick returns index -1 and score 0.
    EXPECT_EQ(pickLibraryPattern(q, std::vector<BassPatternStats>{}).index, -1);
    EXPECT_EQ(pickLibraryPattern(q, std::vector<BassPatternStats>{}).score, 0.0);
}

TEST(BassPatternLibrary, PickDrawsByScoreSquared)
{
    // Two candidates of equal density and span: equal scores 1, sorted in
    // index order; u below 1 takes the first, else the second.
    BassPatternStats s;
    s.spanBeats = 4.0;
    s.density = 1.0;
    const std::vector<BassPatternStats> two{s, s};
    int seen[2] = {};
    for (uint64_t seed = 0; seed < 64; ++seed) {
        PatternPickQuery q;
        q.seed = seed;
        // Repeats the pick's draw outside it: an Rng seeded with the query seed XORed with a fixed
        // constant, with uniform() scaled by the total weight. Each score of 1 squared adds 1, so
        // the total here is 2.
        const double u = Rng(seed ^ 0xB455B455ULL).uniform() * 2.0;
        const PatternPick pick = pickLibraryPattern(q, two);
        EXPECT_EQ(pick.index, u < 1.0 ? 0 : 1) << seed;
        ++seen[pick.index];
    }
    // Over 64 seeds both candidates must come up, so neither weight is cut off.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

// Picks pinned from a computation of the pick made apart from this code, over
// the same table; a change here changes the pattern a saved seed composes with.
TEST(BassPatternLibrary, GoldenPicks)
{
    // The query fields are, in order, energy, simplicity, shortestChordBeats and seed, as used in
    // the density test below.
    struct Case {
        PatternPickQuery q;
        int32_t index;
        double score;
    };
    const Case cases[] = {
        {{0.5, 0.5, 0.0, 0}, 857, 0.9996732331499006},
        {{1.0, 0.0, 4.0, 12345}, 896, 0.9112675389194029},
        {{0.0, 1.0, 0.0, 0xDEADBEEF}, 827, 0.9710741942158143},
        {{0.8, 0.3, 2.0, 0x5EEDC0DE}, 242, 0.29651432681878087},
        {{0.2, 0.9, 8.0, 42}, 233, 0.8100599157959166},
    };
    for (const Case& c : cases) {
        // This overload takes no statistics and picks from the library's own table.
        const PatternPick pick = pickLibraryPattern(c.q);
        EXPECT_EQ(pick.index, c.index) << c.q.seed;
        // Exact double equality, so any change in how the score is computed shows up, even when
        // the pick stays the same.
        EXPECT_EQ(pick.score, c.score) << c.q.seed;
        // Repeating a query gives the same pick, so the draw depends only on the query.
        const PatternPick again = pickLibraryPattern(c.q);
        EXPECT_EQ(again.index, pick.index);
    }
}

TEST(BassPatternLibrary, EnergyDrivesTheDensityOfPicks)
{
    const auto& stats = bassPatternStats();
    auto meanDensity = [&stats](double energy, double simplicity) {
        double sum = 0.0;
        for (uint64_t seed = 1; seed <= 200; ++seed) {
            // Each pick's density is read from the same cached table the pick uses.
            const PatternPick pick = pickLibraryPattern({energy, simplicity, 0.0, seed});
            sum += stats[size_t(pick.index)].density;
        }
        return sum / 200.0;
    };
    const double busy = meanDensity(1.0, 0.0);
    const double calm = meanDensity(0.0, 1.0);
    // Averaged over 200 seeds, the busiest settings must give patterns more than 0.5 hits per beat
    // denser than the calmest.
    EXPECT_GT(busy, calm + 0.5);
}

} // namespace
} // namespace qv::gen
