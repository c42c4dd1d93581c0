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
    constexpr std::string_view kNames[] = {"Hub", "Chords", "Bass", "Arp", "Melody"};
    const auto code = static_cast<uint8_t>(role);
    return code < 5 ? kNames[code] : kNames[0];
}

} // namespace qv
