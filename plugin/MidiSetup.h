#pragma once
// Setup messages sent ahead of a Hub's loop: the pitch-bend sensitivity of
// every channel the layers use, or an MPE lower-zone configuration with its
// bend ranges. Everything is built from Registered Parameter Number (RPN)
// controller sequences and returned as controller points whose order is the
// sending order.

#include "plugin/ClipModel.h"
#include "plugin/LayerRules.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace qv::engine {

// One registered parameter to set on one channel. A negative byte is not sent;
// values above 127 are sent as 127.
struct RpnSetting {
    int32_t channel = 1; // 1..16, clamped when sent
    int32_t parameterMsb = -1;
    int32_t parameterLsb = -1;
    int32_t valueMsb = -1;
    int32_t valueLsb = -1;
};

struct BendSettings {
    bool mpe = false;
    int32_t mpeMembers = 15;  // used clamped to 1..15
    double bassRange = 12.0;  // semitones, the Bass layer's channel
    double otherRange = 2.0;  // semitones, the Chords, Arp and Melody channels

    bool operator==(const BendSettings&) const = default;
};

inline constexpr int32_t kRpnPitchBendSensitivity = 0;
inline constexpr int32_t kRpnMpeConfiguration = 6;
inline constexpr int32_t kMpeMasterChannel = 1;
inline constexpr int32_t kMpeMasterRange = 2;
inline constexpr int32_t kMpeMemberRange = 48;

// Controller points for the settings, grouped by pass (all 101s, then all
// 100s, 6s, 38s and the closing null RPN 101 = 127, 100 = 127). Each pass
// that sent something sits 1/960 quarter note after the previous one.
std::vector<CcPoint> buildRpnMessages(std::span<const RpnSetting> settings, double start);

// A bend range in semitones as the (semitones, cents) pair of RPN 0, clamped to 0..127.
std::pair<int32_t, int32_t> splitBendRange(double range);

// The MPE member channels 2 .. count + 1, count clamped to 1..15.
std::vector<int32_t> mpeMemberChannels(int32_t count);

// The setup of a Hub's playback loop from the bend settings and the routing
// channels of the four layers (LayerId order). Points come in sending order.
std::vector<CcPoint> buildSetupPoints(const BendSettings& bend, const LayerChannels& channels);

} // namespace qv::engine
