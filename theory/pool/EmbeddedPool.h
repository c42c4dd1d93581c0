#pragma once
// The pattern pool compiled into the module: the block "qvpool_v1.bin" that
// tools/poolgen makes at build time, embedded as read-only data.

#include <cstdint>
#include <string_view>

namespace qv::pool {

inline constexpr std::string_view kEmbeddedPoolName = "qvpool_v1.bin";
inline constexpr uint64_t kEmbeddedPoolSize = 13'920'206;

struct EmbeddedBlock {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
};

// The embedded block; valid for the life of the module.
EmbeddedBlock embeddedPoolData();

} // namespace qv::pool
