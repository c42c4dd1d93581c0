/*
 * Keeps a list of signed bytes in one of three places: inline in the object, in an owned heap
 * array, or borrowed from a block of a DegreeStoreFiller, which is marked by external capacity 0.
 * setSize decides where the values live and moves them when a size change needs it; resize,
 * push_back, pop_back, insert and erase all go through it. A borrowed list can shrink in place,
 * but it copies out to an owned array when it grows. The filler packs many lists into shared
 * blocks.
 */
#include "theory/pool/DegreeList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace qv::pool {

// Gives this list its own heap copy, sized exactly to other's borrowed values, so it no longer
// points into the store block; other is left empty.
void DegreeList::copyFromStore(DegreeList& other) noexcept
{
    // Only memory exhaustion can fail here, as for any copy.
    const uint32_t count = other.size_;
    int8_t* values = new int8_t[count];
    std::memcpy(values, other.external(), count);
    setExternal(values, count);
    size_ = count;
    other.size_ = 0;
}

DegreeList& DegreeList::operator=(const DegreeList& other)
{
    if (this != &other)
        assign(other.begin(), other.end());
    return *this;
}

DegreeList& DegreeList::operator=(DegreeList&& other) noexcept
{
    if (this != &other) {
        // Frees what this list owns before take adopts other's storage.
        release();
        take(other);
    }
    return *this;
}

void DegreeList::setSize(size_t count)
{
    if (count > std::numeric_limits<uint32_t>::max())
        throw std::length_error("degree list too long");
    // Only the first keep values survive a change of storage.
    const size_t keep = std::min<size_t>(size_, count);
    if (count <= kInlineCapacity) {
        if (!isInline()) {
            int8_t* values = external();
            const bool owned = capacity() > 0;
            std::memmove(inline_, values, keep);
            // A borrowed store range has capacity 0 and is not freed here.
            if (owned)
                delete[] values;
        }
        size_ = static_cast<uint32_t>(count);
        return;
    }
    if (!isInline() && (capacity() >= count || (capacity() == 0 && count <= size_))) {
        // Room enough, or a shorter list within its range of the store.
        size_ = static_cast<uint32_t>(count);
        return;
    }
    // Grows geometrically, so that repeated push_back stays linear.
    const size_t grown = isInline() ? 2 * kInlineCapacity : 2 * size_t(capacity());
    const auto newCapacity = static_cast<uint32_t>(
        std::min<size_t>(std::max(count, grown), std::numeric_limits<uint32_t>::max()));
    int8_t* values = new int8_t[newCapacity];
    std::memcpy(values, data(), keep);
    release();
    setExternal(values, newCapacity);
    size_ = static_cast<uint32_t>(count);
}

void DegreeList::assign(size_t count, int8_t value)
{
    // Emptying first makes resize write value into every element instead of keeping the old ones.
    resize(0);
    resize(count, value);
}

void DegreeList::resize(size_t count, int8_t value)
{
    const size_t old = size_;
    setSize(count);
    if (count > old)
        std::memset(data() + old, static_cast<unsigned char>(value), count - old);
}

void DegreeList::push_back(int8_t value)
{
    resize(size_ + size_t(1), value);
}

void DegreeList::pop_back() noexcept
{
    // Never grows, so it cannot throw.
    if (size_ > 0)
        setSize(size_ - 1u);
}

DegreeList::iterator DegreeList::insert(const_iterator position, int8_t value)
{
    const size_t at = static_cast<size_t>(position - begin());
    // Size grows first so the storage has room, then the tail shifts up by one.
    setSize(size_ + size_t(1));
    int8_t* values = data();
    std::memmove(values + at + 1, values + at, size_ - 1 - at);
    values[at] = value;
    return values + at;
}

DegreeList::iterator DegreeList::erase(const_iterator position)
{
    const size_t at = static_cast<size_t>(position - begin());
    int8_t* values = data();
    // The shift comes before shrinking, so a move into inline storage copies values that are
    // already shifted.
    std::memmove(values + at, values + at + 1, size_ - 1 - at);
    setSize(size_ - 1u);
    return data() + at;
}

bool operator==(const DegreeList& a, const DegreeList& b) noexcept
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

void DegreeStoreFiller::fill(DegreeList& list, const uint8_t* source, size_t count, size_t readable)
{
    if (count <= DegreeList::kInlineCapacity) {
        // One fixed-size copy where the source allows it; bytes past the
        // list's size are never read as values.
        if (readable >= DegreeList::kInlineCapacity)
            std::memcpy(list.inline_, source, DegreeList::kInlineCapacity);
        else
            std::memcpy(list.inline_, source, count);
        list.size_ = static_cast<uint32_t>(count);
        return;
    }
    if (count > left_) {
        // A new block, no larger than what can still come.
        const size_t size = std::min(kBlockSize, std::max(readable, count));
        blocks_.emplace_back(size);
        next_ = blocks_.back().data();
        left_ = size;
    }
    std::memcpy(next_, source, count);
    // The list points into the block with capacity 0, so it never frees it and must copy out
    // before growing.
    list.setExternal(next_, 0);
    list.size_ = static_cast<uint32_t>(count);
    next_ += count;
    left_ -= count;
}

} // namespace qv::pool
