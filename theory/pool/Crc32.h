#pragma once
// CRC-32 as zlib and PNG compute it (ISO-HDLC: reflected polynomial
// 0xEDB88320, all-ones start value, final complement).

#include <cstddef>
#include <cstdint>

namespace qv::pool {

uint32_t crc32(const uint8_t* data, size_t size);

} // namespace qv::pool
