#include "plugin/NoveltyMemory.h"

namespace qv::engine {

void NoveltyMemory::push(const NoveltyFingerprint& fingerprint)
{
    const int32_t count = size();
    if (count >= kCapacity) {
        entries_[writeIndex_] = fingerprint;
        writeIndex_ = (writeIndex_ + 1) % count;
        return;
    }
    entries_.push_back(fingerprint);
}

int32_t NoveltyMemory::newestSlot(int32_t i) const
{
    const int32_t count = size();
    return (writeIndex_ + count - 1 - i) % count;
}

void NoveltyMemory::release()
{
    std::vector<NoveltyFingerprint>().swap(entries_);
    writeIndex_ = 0;
}

NoveltyMemory NoveltyMemory::restore(std::span<const NoveltyFingerprint> saved)
{
    NoveltyMemory memory;
    const size_t n = saved.size();
    const size_t capacity = static_cast<size_t>(kCapacity);
    if (n <= capacity) {
        memory.entries_.assign(saved.begin(), saved.end());
        return memory;
    }
    // Pushing all n entries would leave entry i of the newest kCapacity in
    // slot i mod kCapacity and the write index at n mod kCapacity.
    memory.entries_.resize(capacity);
    for (size_t i = n - capacity; i < n; ++i)
        memory.entries_[i % capacity] = saved[i];
    memory.writeIndex_ = static_cast<int32_t>(n % capacity);
    return memory;
}

} // namespace qv::engine
