/*
 * Tests pin the MIDI setup output: bend ranges split into semitone and cent bytes, MPE member
 * channel lists, RPN messages built in passes one tick apart, and the full per-channel setup for
 * given layer channels. Each expected list is compared through strip, which drops the time field,
 * so order and content are checked with ==. Times are then checked on their own against kStep.
 */
#include "plugin/MidiSetup.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>

namespace qv::engine {
namespace {

// One tick at 960 ticks per beat; each pass of messages is expected one step after the previous
// one.
constexpr double kStep = 1.0 / 960.0;
const LayerChannels kDefaultChannels{3, 1, 2, 4}; // Bass, Chords, Arp, Melody

// The comparable part of a CcPoint, without its time, so whole message lists can be compared with
// ==.
struct Cc {
    int32_t controller;
    int32_t value;
    int32_t channel;
    bool operator==(const Cc&) const = default;
};

std::vector<Cc> strip(const std::vector<CcPoint>& points)
{
    std::vector<Cc> out;
    for (const CcPoint& p : points)
        out.push_back({p.controller, p.value, p.channel});
    return out;
}

// Ranges split into whole semitones and hundredths: 2.25 gives {2, 25}, while 12.996 rounds to
// {13, 0} rather than {12, 100}. Results clamp at 127, and negative or NaN ranges give {0, 0}.
TEST(MidiSetup, SplitBendRange)
{
    const struct {
        double range;
        std::pair<int32_t, int32_t> expected;
    } cases[] = {
        {12.0, {12, 0}},   {0.5, {0, 50}},    {12.996, {13, 0}}, {200.0, {127, 0}},
        {-3.0, {0, 0}},    {2.25, {2, 25}},   {126.999, {127, 0}},
        {std::numeric_limits<double>::quiet_NaN(), {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitBendRange(c.range), c.expected) << c.range;
}

// The member count is clamped to 1..15, with members starting at channel 2, so 0 gives {2} and 20
// gives the same list as 15.
TEST(MidiSetup, MpeMemberChannelsClampTheCount)
{
    EXPECT_EQ(mpeMemberChannels(0), std::vector<int32_t>{2});
    std::vector<int32_t> all(15);
    std::iota(all.begin(), all.end(), 2);
    EXPECT_EQ(mpeMemberChannels(20), all);
    EXPECT_EQ(mpeMemberChannels(15), all);
    EXPECT_EQ(mpeMemberChannels(3), (std::vector<int32_t>{2, 3, 4}));
}

TEST(MidiSetup, RpnPassesSkipNegativeBytesAndClamp)
{
    EXPECT_TRUE(buildRpnMessages({}, 0.0).empty());

    // No value LSB anywhere: pass 4 sends nothing and the null RPN moves up one step only.
    const RpnSetting settings[] = {{0, 0, 6, 300, -1}, {20, 0, 0, 2, -1}};
    // Channels 0 and 20 clamp to 1 and 16, the value 300 clamps to 127, and the start time of -5
    // is expected to produce times from 0.
    const auto points = buildRpnMessages(settings, -5.0);
    const std::vector<Cc> expected = {
        {101, 0, 1}, {101, 0, 16}, {100, 6, 1}, {100, 0, 16}, {6, 127, 1},
        {6, 2, 16},  {101, 127, 1}, {101, 127, 16}, {100, 127, 1}, {100, 127, 16},
    };
    EXPECT_EQ(strip(points), expected);
    // Two messages per pass, one pass per step; with pass 4 empty, the closing 101 and 100 take
    // steps 3 and 4.
    const double times[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_DOUBLE_EQ(points[i].time, times[i] * kStep) << i;

    // The -1 bytes drop the 101 and 100 passes, so the four messages sit on consecutive steps from
    // the start time 2.0.
    const RpnSetting late[] = {{1, -1, -1, 5, 0}};
    const auto shifted = buildRpnMessages(late, 2.0);
    ASSERT_EQ(shifted.size(), 4u); // 6, 38 and the null RPN
    EXPECT_DOUBLE_EQ(shifted.front().time, 2.0);
    EXPECT_DOUBLE_EQ(shifted.back().time, 2.0 + 3 * kStep);
}

TEST(MidiSetup, DefaultSetupIsGroupedByPass)
{
    // Default settings give the bass channel 3 a range of 12 and the others 2, grouped by
    // controller across channels 1..4 rather than channel by channel.
    const auto points = buildSetupPoints(BendSettings{}, kDefaultChannels);
    std::vector<Cc> expected;
    const int32_t ranges[] = {2, 2, 12, 2}; // channels 1..4
    for (int32_t c = 1; c <= 4; ++c) expected.push_back({101, 0, c});
    for (int32_t c = 1; c <= 4; ++c) expected.push_back({100, 0, c});
    for (int32_t c = 1; c <= 4; ++c) expected.push_back({6, ranges[c - 1], c});
    for (int32_t c = 1; c <= 4; ++c) expected.push_back({38, 0, c});
    for (int32_t c = 1; c <= 4; ++c) expected.push_back({101, 127, c});
    for (int32_t c = 1; c <= 4; ++c) expected.push_back({100, 127, c});
    EXPECT_EQ(strip(points), expected);
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_LE(points[i - 1].time, points[i].time);
}

TEST(MidiSetup, SharedChannelsAndEmptyRanges)
{
    BendSettings bend;
    // With all layers on one channel, a single set is sent for channel 1, and it carries 12.
    const LayerChannels allOne{1, 1, 1, 1};
    EXPECT_EQ(strip(buildSetupPoints(bend, allOne)),
              (std::vector<Cc>{{101, 0, 1}, {100, 0, 1}, {6, 12, 1}, {38, 0, 1}, {101, 127, 1},
                               {100, 127, 1}}));

    // Channels outside 1..16 are clamped; a fractional range sends cents.
    bend.bassRange = 0.0;
    bend.otherRange = 1.5;
    // Channel 0 clamps to 1, where the bass range 0 sends nothing; 40 clamps to 16, leaving one
    // six-message set where 1.5 becomes 1 semitone and 50 cents.
    const auto clamped = strip(buildSetupPoints(bend, {0, 40, 40, 40}));
    ASSERT_EQ(clamped.size(), 6u);
    EXPECT_EQ(clamped[2], (Cc{6, 1, 16}));
    EXPECT_EQ(clamped[3], (Cc{38, 50, 16}));

    bend.otherRange = -4.0;
    // With both ranges unusable, no message is built at all.
    EXPECT_TRUE(buildSetupPoints(bend, kDefaultChannels).empty());
}

TEST(MidiSetup, MpeConfiguresTheLowerZone)
{
    BendSettings bend;
    bend.mpe = true;
    const auto points = buildSetupPoints(bend, kDefaultChannels);
    // 101 = 5 zone messages plus 6 passes over 16 channels.
    ASSERT_EQ(points.size(), 101u);

    const auto cc = strip(points);
    // The zone set sends 15 on RPN 0/6 on channel 1 with no 38 message, then its closing null RPN.
    const std::vector<Cc> zone = {{101, 0, 1}, {100, 6, 1}, {6, 15, 1}, {101, 127, 1}, {100, 127, 1}};
    EXPECT_EQ(std::vector<Cc>(cc.begin(), cc.begin() + 5), zone);
    EXPECT_DOUBLE_EQ(points[4].time, 4 * kStep);
    EXPECT_DOUBLE_EQ(points[5].time, 5 * kStep);

    // Then 16 channels per pass: master range 2, members 48.
    const int32_t controllers[] = {101, 100, 6, 38, 101, 100};
    for (int pass = 0; pass < 6; ++pass) {
        for (int32_t c = 1; c <= 16; ++c) {
            const Cc& got = cc[5 + pass * 16 + (c - 1)];
            int32_t value = pass >= 4 ? 127 : 0;
            if (pass == 2)
                value = c == 1 ? 2 : 48;
            EXPECT_EQ(got, (Cc{controllers[pass], value, c})) << pass << " " << c;
        }
    }

    // Zero members clamps to one member, so the zone value is 1 and only channels 1 and 2 follow:
    // 5 + 6 × 2 = 17. Index 9 is pass 2 on channel 1 (master 2), and index 10 is pass 2 on channel
    // 2 (member 48).
    bend.mpeMembers = 0;
    const auto one = strip(buildSetupPoints(bend, kDefaultChannels));
    ASSERT_EQ(one.size(), 5u + 12u);
    EXPECT_EQ(one[2], (Cc{6, 1, 1}));
    EXPECT_EQ(one[9], (Cc{6, 2, 1}));
    EXPECT_EQ(one[10], (Cc{6, 48, 2}));
}

} // namespace
} // namespace qv::engine
