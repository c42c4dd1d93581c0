#pragma once
// The role of an instance in its group: the Hub composes and publishes the
// loop, the four Part roles each play one layer of it.

#include <cstdint>
#include <string_view>

namespace qv {

enum class PluginRole : uint8_t { Hub = 0, Chords = 1, Bass = 2, Arp = 3, Melody = 4 };

// Display and saved name of a role; a code outside 0..4 reads as "Hub".
constexpr std::string_view pluginRoleName(PluginRole role)
{
    switch (role) {
    case PluginRole::Chords: return "Chords";
    case PluginRole::Bass: return "Bass";
    case PluginRole::Arp: return "Arp";
    case PluginRole::Melody: return "Melody";
    default: return "Hub";
    }
}

} // namespace qv
