#pragma once
// CRC-32 as zlib and PNG compute it (ISO-HDLC: reflected polynomial
// 0xEDB88320, all-ones start value, final complement), by carry-less
// multiplication where the CPU has it (PoolPlatform.h), else by tables.

#include <cstddef>
#include <cstdint>

namespace qv::pool {

uint32_t crc32(const uint8_t* data, size_t size);

// The CRC of the bytes before `data` (whose CRC is `crc`) followed by these:
// crc32Extend(crc32(a), b) is the CRC of a then b, and crc32Extend(0, b) is
// crc32(b). Lets a long pass run in chunks.
uint32_t crc32Extend(uint32_t crc, const uint8_t* data, size_t size);

// crc32Extend by the tables alone (slicing by 8 bytes), as on a CPU without
// carry-less multiplication.
uint32_t crc32ExtendPortable(uint32_t crc, const uint8_t* data, size_t size);

} // namespace qv::pool
