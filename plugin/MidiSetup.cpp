/*
 * Builds the RPN controller sequences that configure a receiver before playback. buildRpnMessages
 * turns a list of RpnSetting into timed controller points, and splitBendRange and
 * mpeMemberChannels prepare the values it sends. buildSetupPoints chooses between two setups:
 * per-channel pitch-bend sensitivity, or an MPE lower zone followed by its bend ranges. In the MPE
 * case the second sequence starts one tick after the first, so the order of the points stays the
 * sending order.
 */
#include "plugin/MidiSetup.h"

#include "plugin/ClipModel.h"
#include "plugin/MusicalTime.h"
#include "plugin/Project.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv::engine {

namespace {

constexpr int32_t kCcRpnMsb = 101;
constexpr int32_t kCcRpnLsb = 100;
constexpr int32_t kCcDataMsb = 6;
constexpr int32_t kCcDataLsb = 38;
constexpr int32_t kNullRpn = 127;

// NaN fails the self-comparison and gives 0; every other value is held to the 7-bit range.
double clampRange(double semitones)
{
    if (!(semitones == semitones))
        return 0.0;
    return std::clamp(semitones, 0.0, 127.0);
}

} // namespace

std::vector<CcPoint> buildRpnMessages(std::span<const RpnSetting> settings, double start)
{
    std::vector<CcPoint> out;
    if (settings.empty())
        return out;
    out.reserve(settings.size() * 6);
    // A negative start is moved to position 0.
    const double origin = start > 0.0 ? start : 0.0;
    const double step = 1.0 / kTicksPerBeat;
    // Counts only the passes that sent a point, so a skipped byte leaves no gap in time. The MPE
    // zone setting has no value LSB, so it sends 101, 100 and 6 at 0, 1 and 2 ticks after origin,
    // and the closing null RPN at 3 and 4 ticks.
    int32_t pass = 0;

    // controller, and which byte of the setting it carries (nullptr: always the null RPN)
    using Field = int32_t RpnSetting::*;
    const std::pair<int32_t, Field> passes[] = {
        {kCcRpnMsb, &RpnSetting::parameterMsb}, {kCcRpnLsb, &RpnSetting::parameterLsb},
        {kCcDataMsb, &RpnSetting::valueMsb},    {kCcDataLsb, &RpnSetting::valueLsb},
        {kCcRpnMsb, nullptr},                   {kCcRpnLsb, nullptr},
    };
    for (const auto& [controller, field] : passes) {
        bool sent = false;
        for (const RpnSetting& s : settings) {
            // The null passes send 127 on the channel of each setting, so every channel that
            // received an RPN is closed again.
            const int32_t value = field ? s.*field : kNullRpn;
            if (value < 0)
                continue;
            out.push_back({origin + pass * step, controller, std::min(value, 127),
                           clampMidiChannel(s.channel)});
            sent = true;
        }
        if (sent)
            ++pass;
    }
    return out;
}

std::pair<int32_t, int32_t> splitBendRange(double range)
{
    const double r = clampRange(range);
    int32_t semitones = static_cast<int32_t>(std::floor(r));
    // The cents come from the rounded fraction: 2.5 gives (2, 50). For 12.996 the cents round to
    // 100 and carry into (13, 0), and the semitones never pass 127.
    int32_t cents = static_cast<int32_t>(std::round((r - semitones) * 100.0));
    if (cents >= 100) {
        cents = 0;
        semitones = std::min(semitones + 1, 127);
    }
    return {semitones, cents};
}

std::vector<int32_t> mpeMemberChannels(int32_t count)
{
    const int32_t m = std::clamp(count, 1, 15);
    std::vector<int32_t> channels;
    channels.reserve(m);
    // A count of 3 gives channels 2, 3 and 4.
    for (int32_t c = 2; c <= m + 1; ++c)
        channels.push_back(c);
    return channels;
}

std::vector<CcPoint> buildSetupPoints(const BendSettings& bend, const LayerChannels& channels)
{
    if (!bend.mpe) {
        const double bassRange = clampRange(bend.bassRange);
        const double otherRange = clampRange(bend.otherRange);
        std::array<double, 16> ranges{};
        for (int layer = 0; layer < kNumLayers; ++layer) {
            const LayerId id = static_cast<LayerId>(layer);
            const double r = id == LayerId::Bass ? bassRange : otherRange;
            // Layers that share a channel get the widest of their ranges. Channels that no layer
            // uses stay at 0 and are skipped below.
            double& entry = ranges[layerChannel(channels, id) - 1];
            entry = std::max(entry, r);
        }
        std::vector<RpnSetting> settings;
        for (int32_t c = 1; c <= 16; ++c) {
            if (ranges[c - 1] <= 0.0)
                continue;
            const auto [semitones, cents] = splitBendRange(ranges[c - 1]);
            // Sets parameter 0/0 (bend sensitivity), with the semitones as the value MSB and the
            // cents as the value LSB.
            settings.push_back({c, 0, kRpnPitchBendSensitivity, semitones, cents});
        }
        return buildRpnMessages(settings, 0.0);
    }

    const int32_t m = std::clamp(bend.mpeMembers, 1, 15);
    const RpnSetting zone{kMpeMasterChannel, 0, kRpnMpeConfiguration, m, -1};
    std::vector<CcPoint> out = buildRpnMessages(std::span(&zone, 1), 0.0);
    // The sensitivity sequences start one tick after the last zone point, which is the zone's
    // closing null RPN.
    const double t = out.empty() ? 0.0 : out.back().time;

    std::vector<RpnSetting> ranges;
    ranges.push_back({kMpeMasterChannel, 0, kRpnPitchBendSensitivity, kMpeMasterRange, 0});
    for (int32_t c : mpeMemberChannels(m))
        ranges.push_back({c, 0, kRpnPitchBendSensitivity, kMpeMemberRange, 0});
    const std::vector<CcPoint> second = buildRpnMessages(ranges, t + 1.0 / kTicksPerBeat);
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

} // namespace qv::engine
