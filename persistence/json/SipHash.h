#pragma once
// SipHash-2-4: a keyed 64-bit hash of a byte string. With a secret key its
// values cannot be predicted, so inputs cannot be made to collide on purpose.

#include <cstddef>
#include <cstdint>

namespace qv::json {

uint64_t sipHash24(uint64_t k0, uint64_t k1, const void* data, size_t size);

} // namespace qv::json
