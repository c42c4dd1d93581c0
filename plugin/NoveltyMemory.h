#pragma once
// The fingerprints of loops composed earlier: a ring of at most 256 entries,
// the oldest overwritten first once full.

#include "compose/ComposeRecords.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qv::engine {

class NoveltyMemory {
public:
    static constexpr int32_t kCapacity = 256;

    // Appends while fewer than kCapacity are held; then overwrites the oldest
    // entry without allocating.
    void push(const NoveltyFingerprint& fingerprint);

    const std::vector<NoveltyFingerprint>& entries() const { return entries_; }
    // The slot the next push overwrites once full; 0 until then.
    int32_t writeIndex() const { return writeIndex_; }
    int32_t size() const { return static_cast<int32_t>(entries_.size()); }
    // Index into entries() of the i-th newest fingerprint (0 is the newest), 0 <= i < size().
    int32_t newestSlot(int32_t i) const;

    // Frees the entry storage.
    void release();

    // A memory holding a saved oldest-first list, as if every entry had been
    // pushed in order; only the newest kCapacity entries are read.
    static NoveltyMemory restore(std::span<const NoveltyFingerprint> saved);

private:
    std::vector<NoveltyFingerprint> entries_;
    int32_t writeIndex_ = 0;
};

} // namespace qv::engine
