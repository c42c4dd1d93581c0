/*
 * Pins the starting value of every stored field in a default-constructed `builder::LayerParams`
 * and its nested generator records. A single table of `Row` entries converts each field to double
 * so one loop can compare them, with `setFlag` and `code` turning optionals and enumerations into
 * numbers first. Nested arrays and the per-layer tweaks are checked in separate loops after the
 * table. The later tests check that `sanitized()` leaves the defaults unchanged and that
 * `LayerTweak::resetAll` restores them.
 */
#include "plugin/LayerParams.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// One row per stored field of a default record: the value read from the
// record against the value it must start with. Optionals, lists and texts
// start empty (0 = not set / no elements); enumerations compare by code.
struct Row {
    // Converts any arithmetic field to double on construction, so integers, bools and floating
    // values share one comparison column.
    template <typename T>
    Row(const char* f, T a, double e) : field(f), actual(static_cast<double>(a)), expected(e)
    {
    }
    const char* field;
    double actual;
    double expected;
};

template <typename T>
double setFlag(const std::optional<T>& v)
{
    // Reports 1 when the optional holds a value, so an expected 0 means the field starts unset.
    return v.has_value() ? 1.0 : 0.0;
}

template <typename E>
double code(E e)
{
    // Forwards to `enumCode` so enumeration fields compare by their numeric code rather than by
    // type.
    return enumCode(e);
}

TEST(LayerParamsDefaults, EveryRecordStartsWithItsDefaults)
{
    const builder::LayerParams lp;
    const auto& b = lp.bass;
    const auto& c = lp.chords;
    const auto& a = lp.arp;
    const auto& m = lp.melody;
    const auto& post = lp.melodyPost;
    const gen::ChordHit hit;
    const gen::ArpRate rate;
    const gen::ArpStep step;
    const gen::MelodyConstraints budget;
    const gen::LetterShape shape;

    // Collection fields are compared by element count (or `noteCount` for clips). An expected -1
    // marks a starting value that is not in the ordinary range of that field. For example, the
    // sanitiser test keeps a bass gate of -1 as -1.
    const std::vector<Row> rows = {
        {"bass.style", setFlag(b.style), 0},
        {"bass.octave", b.octave, 0},
        {"bass.gatePct", b.gatePct, -1},
        {"bass.velocity", b.velocity, 100},
        {"bass.velocityJitter", b.velocityJitter, 3},
        {"bass.channel", b.channel, 3},
        {"bass.bars", b.bars, 0},
        {"bass.fifthProb", b.fifthProb, -1},
        {"bass.octaveProb", b.octaveProb, -1},
        {"bass.approachProb", b.approachProb, -1},
        {"bass.slide", setFlag(b.slide), 0},
        {"bass.glideMs", b.glideMs, -1},
        {"bass.bendRangeSemitones", b.bendRangeSemitones, 12},
        {"bass.detuneCents", b.detuneCents, 20},
        {"bass.swing", setFlag(b.swing), 0},
        {"bass.pattern", double(b.pattern.size()), 0},
        {"bass.patternDiv", b.patternDiv, 16},
        {"bass.patternTriplet", b.patternTriplet, 0},
        {"bass.diceFlavour", b.diceFlavour, 1},
        {"bass.smartPattern", b.smartPattern, 1},
        {"bass.poolRhythm", double(b.poolRhythm.size()), 0},
        {"bass.movement", b.movement, 0},
        {"bass.ghostProb", b.ghostProb, 0},

        {"chordHit.offset", hit.offset, 0},
        {"chordHit.length", hit.length, 0.5},
        {"chordHit.accent", hit.accent, 1},
        {"chords.style", c.style, 0},
        {"chords.leading", code(c.leading), 1},
        {"chords.rhythm", code(c.rhythm), 0},
        {"chords.custom", double(c.custom.size()), 0},
        {"chords.strumMs", c.strumMs, 0},
        {"chords.strumDirection", code(c.strumDirection), 0},
        {"chords.octave", c.octave, 0},
        {"chords.gatePct", c.gatePct, 100},
        {"chords.velocity", c.velocity, 90},
        {"chords.bassActive", c.bassActive, 1},
        {"chords.bassStrong", c.bassStrong, 0},
        {"chords.channel", c.channel, 1},
        {"chords.bars", c.bars, 0},
        {"chords.richProb", c.richProb, 0},
        {"chords.poolRhythm", double(c.poolRhythm.size()), 0},

        {"arpRate.denominator", rate.denominator, 16},
        {"arpRate.modifier", code(rate.modifier), 0},
        {"arpStep.active", step.active, 1},
        {"arpStep.tie", step.tie, 0},
        {"arpStep.ratchet", step.ratchet, 1},
        {"arpStep.probability", step.probability, 1},
        {"arpStep.accent", step.accent, 1},
        {"arpStep.gatePct", step.gatePct, -1},
        {"arp.direction", setFlag(a.direction), 0},
        {"arp.rate", setFlag(a.rate), 0},
        {"arp.octaves", a.octaves, 0},
        {"arp.gatePct", a.gatePct, -1},
        {"arp.octave", a.octave, 0},
        {"arp.lo", a.lo, 60},
        {"arp.hi", a.hi, 96},
        {"arp.velocity", a.velocity, 90},
        {"arp.velocityJitter", a.velocityJitter, 3},
        {"arp.accentAmount", a.accentAmount, 0.5},
        {"arp.accentPattern", double(a.accentPattern.size()), 0},
        {"arp.channel", a.channel, 2},
        {"arp.bars", a.bars, 0},
        {"arp.syncReset", code(a.syncReset), 0},
        {"arp.swing", setFlag(a.swing), 0},
        {"arp.skipProb", a.skipProb, 0},
        {"arp.ratchet", a.ratchet, 1},
        {"arp.passingProb", a.passingProb, 0},
        {"arp.pattern", double(a.pattern.size()), 0},
        {"arp.patternOrder", code(a.patternOrder), 0},
        {"arp.chordFollow", a.chordFollow, 1},
        {"arp.chordsClip", double(a.chordsClip.noteCount()), 0},
        {"arp.bassClip", double(a.bassClip.noteCount()), 0},
        {"arp.useBass", a.useBass, 1},
        {"arp.toneMask", a.toneMask, 31},
        {"arp.octaveJumpProb", a.octaveJumpProb, 0},
        {"arp.poolRhythm", double(a.poolRhythm.size()), 0},
        {"arp.libraryPatterns", a.libraryPatterns, 1},

        {"budget.c", budget.c, 0},
        {"budget.maxNotesPerBar", budget.maxNotesPerBar, 2},
        {"budget.shortestNote", budget.shortestNote, 4},
        {"budget.ornamentsOnly32", budget.ornamentsOnly32, 0},
        {"budget.rangeSemitones", budget.rangeSemitones, 5},
        {"budget.leapProbability", budget.leapProbability, 0.08},
        {"budget.syncopationProb", budget.syncopationProb, 0.05},
        {"budget.restShareMin", budget.restShareMin, 0.55},
        {"budget.motifLength", budget.motifLength, 2},
        {"shape.preset", code(shape.preset), 3},
        {"shape.dir", code(shape.dir), 0},
        {"shape.strength", shape.strength, 1},
        {"shape.curve.count", shape.curve.count, 0},
        {"melody.style", setFlag(m.style), 0},
        {"melody.form", setFlag(m.form), 0},
        {"melody.contour", setFlag(m.contour), 0},
        {"melody.bars", m.bars, 4},
        {"melody.rangeLow", m.rangeLow, -1},
        {"melody.rangeHigh", m.rangeHigh, -1},
        {"melody.leadOctave", m.leadOctave, 0},
        {"melody.budget", setFlag(m.budget), 0},
        {"melody.hookLength", m.hookLength, 0},
        {"melody.restShare", m.restShare, -1},
        {"melody.leapProb", m.leapProb, -1},
        {"melody.tensionNote", m.tensionNote, 1},
        {"melody.tensionAmount", m.tensionAmount, -1},
        {"melody.noteLength", m.noteLength, -1},
        {"melody.copyRhythmFromA", m.copyRhythmFromA, 0},
        {"melody.formPreset", setFlag(m.formPreset), 0},
        {"melody.formText", double(m.formText.size()), 0},
        {"melody.ending.every", m.ending.every, 0},
        {"melody.ending.length", m.ending.length, 1},
        {"melody.velocity", m.velocity, 96},
        {"melody.velocityJitter", m.velocityJitter, 4},
        {"melody.channel", m.channel, 4},
        {"melody.referenceClip", setFlag(m.referenceClip), 0},
        {"melody.poolRhythm", double(m.poolRhythm.size()), 0},
        {"melody.harmony.follow", code(m.harmony.follow), 0},
        {"melody.harmony.chordBias", m.harmony.chordBias, 0.5},
        {"melody.harmony.toneSet", code(m.harmony.toneSet), 0},

        {"melodyPost.smart", post.smart, 1},
        {"melodyPost.swing", post.swing, 50},
        {"melodyPost.ornamentAmount", post.ornamentAmount, 0},
        {"melodyPost.grace", post.grace, 1},
        {"melodyPost.slide", post.slide, 1},
        {"melodyPost.trill", post.trill, 1},
        {"melodyPost.mordent", post.mordent, 1},
        {"melodyPost.octaveJumpChance", post.octaveJumpChance, 0},
        {"melodyPost.vibratoAmount", post.vibratoAmount, 0},
        {"melodyPost.counter", post.counter, 0},
        {"melodyPost.counterInterval", code(post.counterInterval), 0},
        {"melodyPost.followClip", post.followClip, 0},
        {"melodyPost.tripletSpice", post.tripletSpice, 0.35},
    };
    // Comparison is exact, so every expected constant must match the stored default bit for bit,
    // including fractions such as 0.08 and 0.55.
    for (const Row& r : rows)
        EXPECT_EQ(r.actual, r.expected) << r.field;

    // Both letter rhythms share one type, so they are checked together. Density and rests start at
    // -1 and the length starts at one bar.
    for (const gen::LetterRhythm* r : {&m.rhythmA, &m.rhythmB}) {
        EXPECT_EQ(r->density, -1.0);
        EXPECT_EQ(r->triplets, 0.0);
        EXPECT_EQ(r->rests, -1.0);
        EXPECT_EQ(r->seed, 0);
        EXPECT_EQ(r->lengthBars, 1.0);
        EXPECT_TRUE(r->hits.empty());
    }
    // `motifSeed`, `letterTransform` and `letterShape` each hold three entries, one per index
    // checked here.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.motifSeed[size_t(i)], 0) << i;
        EXPECT_EQ(m.letterTransform[size_t(i)], -1) << i;
        EXPECT_FALSE(m.letterShape[size_t(i)].has_value()) << i;
    }
    // Every layer's tweak starts neutral: unit dynamics and gate, no level, nudge, transpose,
    // strum or humanize, and an upward strum.
    for (const editor::LayerTweak& t : lp.tweak) {
        EXPECT_EQ(t.level, 0);
        EXPECT_EQ(t.dynamics, 1.0);
        EXPECT_EQ(t.gate, 1.0);
        EXPECT_EQ(t.nudge, 0.0);
        EXPECT_EQ(t.transpose, 0);
        EXPECT_EQ(t.strumMs, 0.0);
        EXPECT_EQ(t.strumDir, editor::TweakStrumDir::Up);
        EXPECT_EQ(t.humanize, 0.0);
    }
}

// A default bundle already lies inside every range: sanitising it changes nothing.
TEST(LayerParamsDefaults, DefaultsAreInRange)
{
    const builder::LayerParams lp;
    // `sanitized()` returns a new bundle, so `lp` keeps its defaults for the comparison. Only the
    // records with equality operators, plus the arp range, are compared.
    const builder::LayerParams s = lp.sanitized();
    EXPECT_EQ(s.bass, lp.bass);
    EXPECT_EQ(s.chords, lp.chords);
    EXPECT_EQ(s.melodyPost, lp.melodyPost);
    EXPECT_EQ(s.tweak, lp.tweak);
    EXPECT_EQ(s.melody.rhythmA, lp.melody.rhythmA);
    EXPECT_EQ(s.arp.lo, lp.arp.lo);
    EXPECT_EQ(s.arp.hi, lp.arp.hi);
}

TEST(LayerParamsDefaults, ResetAllRestoresDefaultTweaks)
{
    builder::LayerParams lp;
    lp.tweak[0].level = 12;
    lp.tweak[3].strumDir = editor::TweakStrumDir::Random;
    lp.tweak[2].humanize = 0.7;
    // `resetAll` rewrites the whole tweak array in place, so each entry must then equal a
    // default-constructed tweak.
    editor::LayerTweak::resetAll(lp.tweak);
    for (const editor::LayerTweak& t : lp.tweak)
        EXPECT_EQ(t, editor::LayerTweak{});
}

} // namespace
} // namespace qv
