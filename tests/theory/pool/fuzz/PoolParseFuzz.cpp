// Fuzz target for the pool parser. Every input is parsed twice: as it is, and
// with its CRC made right so that mutations get past the checksum into the
// records. A parse must never read outside the block (the sanitizers watch),
// must hand back an empty index on failure, and on success must give entries
// that validate and write back to the very same bytes.

#include "theory/pool/PoolFormat.h"
#include "theory/pool/PoolWriter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(const uint8_t* data, size_t size)
{
    auto [status, index] = qv::pool::parsePool(data, size);
    if (!index)
        std::abort();
    if (status != qv::pool::ReadStatus::Ok) {
        if (index->nonEmpty())
            std::abort();
        return;
    }
    for (int layer = 0; layer < qv::pool::kPoolLayers; ++layer)
        for (const qv::pool::PoolEntry& e : index->layers[layer])
            if (e.role != layer || !qv::pool::validateEntry(e).empty())
                std::abort();

    std::vector<uint8_t> expected(data, data + size);
    expected[6] = expected[7] = 0; // the reserved field is not kept
    qv::pool::resealPool(expected);
    if (qv::pool::writePool(*index) != expected)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check(data, size);
    if (size >= qv::pool::kPoolTrailerSize) {
        std::vector<uint8_t> sealed(data, data + size);
        qv::pool::resealPool(sealed);
        check(sealed.data(), sealed.size());
    }
    return 0;
}
