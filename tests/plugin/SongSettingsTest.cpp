/*
 * Checks that sanitizeSongSettings pulls out-of-range and non-finite settings back into range, and
 * that it keeps the progression's buffer when given an rvalue. It also checks that Project
 * move-assignment replaces every clip slot and that layerChannel and offMask combine their inputs
 * as expected. Most tests take a default SongSettings, apply an edit, and compare the sanitised
 * result with a default that carries only the expected change, so any field a case leaves alone
 * must come back at its default.
 */
#include "plugin/Project.h"
#include "plugin/SongSettings.h"

#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

namespace qv {
namespace {

using test::kInf;
using test::kNaN;

TEST(SongSettings, DefaultsAreAlreadySanitised)
{
    const SongSettings d;
    // Sanitising the defaults must change nothing; the table tests below depend on this because
    // their expected values start from a default.
    EXPECT_EQ(sanitizeSongSettings(d), d);
    EXPECT_EQ(kSectionNames[d.section], "Groove");
    EXPECT_EQ(kSectionNames[4], "Break");
    EXPECT_EQ(kSectionNames[6], "Pre-Chorus");
    EXPECT_EQ(d.seed, 1u);
    EXPECT_EQ(d.grooveTemplate, -1);
    EXPECT_EQ(ProgressionChord{}.bass, -1);
}

TEST(SongSettings, SanitiserBringsScalarsIntoRange)
{
    using Edit = void (*)(SongSettings&);
    // Each case edits a default input and edits a default expected value; an empty out lambda
    // means the field must come back at its default.
    const struct {
        const char* what;
        Edit in;
        Edit out;
    } cases[] = {
        {"key -1", [](SongSettings& s) { s.key = -1; }, [](SongSettings& s) { s.key = 11; }},
        {"key 25", [](SongSettings& s) { s.key = 25; }, [](SongSettings& s) { s.key = 1; }},
        {"tempo +inf", [](SongSettings& s) { s.tempo = kInf; }, [](SongSettings&) {}},
        {"tempo NaN", [](SongSettings& s) { s.tempo = kNaN; }, [](SongSettings&) {}},
        {"tempo 10", [](SongSettings& s) { s.tempo = 10; }, [](SongSettings& s) { s.tempo = 20; }},
        {"tempo 900", [](SongSettings& s) { s.tempo = 900; }, [](SongSettings& s) { s.tempo = 300; }},
        {"swing", [](SongSettings& s) { s.swing = 90; }, [](SongSettings& s) { s.swing = 75; }},
        {"swing NaN", [](SongSettings& s) { s.swing = kNaN; }, [](SongSettings&) {}},
        {"bars 3", [](SongSettings& s) { s.loopBars = 3; }, [](SongSettings& s) { s.loopBars = 2; }},
        {"bars 12", [](SongSettings& s) { s.loopBars = 12; }, [](SongSettings& s) { s.loopBars = 8; }},
        {"bars 32", [](SongSettings& s) { s.loopBars = 32; }, [](SongSettings& s) { s.loopBars = 16; }},
        {"macros", [](SongSettings& s) { s.energy = -1; s.tension = 2; s.emotion = kNaN; },
         [](SongSettings& s) { s.energy = 0; s.tension = 1; }},
        {"stats", [](SongSettings& s) { s.layerStats = {-1, 0.25, 7, kNaN}; },
         [](SongSettings& s) { s.layerStats = {0, 0.25, 1, 0}; }},
        {"chords on", [](SongSettings& s) { s.off = {true, true, false, false}; },
         [](SongSettings& s) { s.off = {true, false, false, false}; }},
        {"scale 12", [](SongSettings& s) { s.scale = 12; }, [](SongSettings&) {}},
        {"scale 11", [](SongSettings& s) { s.scale = 11; }, [](SongSettings& s) { s.scale = 11; }},
        {"section 10", [](SongSettings& s) { s.section = 10; }, [](SongSettings&) {}},
        {"section 9", [](SongSettings& s) { s.section = 9; }, [](SongSettings& s) { s.section = 9; }},
        {"untouched", [](SongSettings& s) { s.grooveTemplate = 7; s.seed = 99; s.variation = {1, 2, 3, 4}; },
         [](SongSettings& s) { s.grooveTemplate = 7; s.seed = 99; s.variation = {1, 2, 3, 4}; }},
    };
    // Worked values from the table: key wraps by twelve (-1 gives 11, 25 gives 1); tempo clamps to
    // 20..300 and non-finite tempo returns to the default; swing stops at 75; loopBars is lowered
    // (3 to 2, 12 to 8, 32 to 16); energy, tension and layerStats clamp to 0..1; the second off
    // flag is cleared; scale 12 and section 10 fall back while 11 and 9 stay.
    for (const auto& c : cases) {
        SongSettings in, expected;
        c.in(in);
        c.out(expected);
        // The case name in the message identifies which row failed.
        EXPECT_EQ(sanitizeSongSettings(in), expected) << c.what;
    }
}

TEST(SongSettings, TimeSignatureOutsideTheSupportedSetBecomesFourFour)
{
    // Numerators 1..32 and denominators 1, 8, 16 and 32 are kept; if either half is invalid, both
    // become 4/4, as in 0/8 and 3/6.
    const struct {
        int32_t num, den, wantNum, wantDen;
    } cases[] = {
        {0, 8, 4, 4},  {7, 8, 7, 8},   {4, -4, 4, 4}, {1, 1, 1, 1},   {32, 32, 32, 32},
        {33, 4, 4, 4}, {3, 6, 4, 4},   {3, 64, 4, 4}, {5, 16, 5, 16}, {-2, 0, 4, 4},
    };
    for (const auto& c : cases) {
        SongSettings s;
        s.numerator = c.num;
        s.denominator = c.den;
        const SongSettings out = sanitizeSongSettings(s);
        EXPECT_EQ(out.numerator, c.wantNum) << c.num << "/" << c.den;
        EXPECT_EQ(out.denominator, c.wantDen) << c.num << "/" << c.den;
    }
}

// Per the table, root and bass wrap by twelve (-3 gives 9, 14 gives 2), chord types above 41
// become 0, and start clamps to 0..256. Length clamps to 1/16..256, but a length of 0 or a
// non-finite length becomes 1, and a non-finite start becomes 0.
TEST(SongSettings, ProgressionChordsAreBounded)
{
    auto chord = [](int32_t root, int type, int32_t inv, int32_t bass, double start, double len) {
        return ProgressionChord{root, static_cast<uint8_t>(type), inv, bass, start, len};
    };
    const struct {
        ProgressionChord in, out;
    } cases[] = {
        {chord(-3, 0, -1, 14, -2, 0), chord(9, 0, 0, 2, 0, 1)},
        {chord(14, 41, 3, -1, 1.5, 0.5), chord(2, 41, 3, -1, 1.5, 0.5)},
        {chord(0, 42, 0, -5, 0, 1), chord(0, 0, 0, -5, 0, 1)},
        {chord(0, 255, 0, 12, 1e9, 1e9), chord(0, 0, 0, 0, 256, 256)},
        {chord(0, 0, 0, -1, kNaN, kNaN), chord(0, 0, 0, -1, 0, 1)},
        {chord(0, 0, 0, -1, kInf, kInf), chord(0, 0, 0, -1, 0, 1)},
        {chord(0, 0, 0, -1, -kInf, -kInf), chord(0, 0, 0, -1, 0, 1)},
        {chord(0, 0, 0, -1, 256, 1e-6), chord(0, 0, 0, -1, 256, 1.0 / 16)},
    };
    // All chords go into one progression, so a single call must sanitise each entry in place
    // without dropping or reordering any; the ASSERT on size guards the indexed loop.
    SongSettings s;
    for (const auto& c : cases)
        s.progression.push_back(c.in);
    const SongSettings out = sanitizeSongSettings(std::move(s));
    ASSERT_EQ(out.progression.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(out.progression[i], cases[i].out) << i;
}

TEST(SongSettings, SanitiserTakesTheProgressionOver)
{
    SongSettings s;
    s.progression.resize(8);
    // An unchanged buffer address proves that the vector was moved through the sanitiser, not
    // copied.
    const ProgressionChord* data = s.progression.data();
    const SongSettings out = sanitizeSongSettings(std::move(s));
    EXPECT_EQ(out.progression.data(), data);
}

Clip clipOfLength(double beats)
{
    ClipData d;
    d.length = beats;
    return makeClip(std::move(d));
}

TEST(Project, MoveAssignmentTakesEveryClipSlot)
{
    static_assert(std::is_nothrow_move_constructible_v<SongSettings>);

    Project target;
    target.name = "old";
    target.clips[layerIndex(LayerId::Melody)] = clipOfLength(8);
    target.clips[layerIndex(LayerId::Bass)] = clipOfLength(2);

    Project source;
    source.name = "new";
    source.settings.key = 5;
    source.settings.progression.assign(3, ProgressionChord{});
    const Clip chords = clipOfLength(16);
    source.clips[layerIndex(LayerId::Chords)] = chords;

    // Melody and Bass are empty in source, so after assignment they must be empty in target too,
    // not left holding the old clips.
    target = std::move(source);
    EXPECT_EQ(target.name, "new");
    EXPECT_EQ(target.settings.key, 5);
    EXPECT_EQ(target.settings.progression.size(), 3u);
    EXPECT_FALSE(target.clips[layerIndex(LayerId::Melody)].has_value());
    EXPECT_FALSE(target.clips[layerIndex(LayerId::Bass)].has_value());
    ASSERT_TRUE(target.clips[layerIndex(LayerId::Chords)].has_value());
    EXPECT_TRUE(target.clips[layerIndex(LayerId::Chords)]->sharesDataWith(chords));

    const Project fresh;
    EXPECT_TRUE(fresh.name.empty());
    EXPECT_EQ(fresh.settings, SongSettings{});
    for (const auto& clip : fresh.clips)
        EXPECT_FALSE(clip.has_value());
}

TEST(Project, LayerChannelClamps)
{
    // Out-of-range channels are clamped: 0 becomes 1 and 17 becomes 16.
    const LayerChannels channels{3, 0, 17, 16};
    EXPECT_EQ(layerChannel(channels, LayerId::Bass), 3);
    EXPECT_EQ(layerChannel(channels, LayerId::Chords), 1);
    EXPECT_EQ(layerChannel(channels, LayerId::Arp), 16);
    EXPECT_EQ(layerChannel(channels, LayerId::Melody), 16);
}

TEST(SongSettings, OffMaskJoinsSettingsAndExtraButNeverChords)
{
    SongSettings s;
    s.off = {true, true, false, false};
    // offMask ORs the extra mask into off, but the second slot stays false even when off or the
    // extra mask sets it.
    EXPECT_EQ(s.offMask(), (std::array<bool, kNumLayers>{true, false, false, false}));
    EXPECT_EQ(s.offMask({false, true, false, true}), (std::array<bool, kNumLayers>{true, false, false, true}));
    EXPECT_EQ(SongSettings{}.offMask({false, false, true, false}),
              (std::array<bool, kNumLayers>{false, false, true, false}));
}

} // namespace
} // namespace qv
