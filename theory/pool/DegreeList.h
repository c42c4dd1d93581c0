#pragma once
// The degree list of a pool entry: a sequence of signed bytes that reads like
// a std::vector<int8_t>.
//
// Storage: a list of up to kInlineCapacity values lives inside the object
// itself. A longer one lives on the heap, or, for the entries of a parsed
// pool index, in the index's degree store (so the parser fills the whole
// index without allocating per record). Copies and moves always own their
// values, so an entry taken out of an index never points into the index; a
// list in the store that must grow moves to the heap first.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <vector>

#include "theory/pool/PoolMemory.h"

namespace qv::pool {

class DegreeList {
public:
    using value_type = int8_t;
    using size_type = size_t;
    using iterator = int8_t*;
    using const_iterator = const int8_t*;

    static constexpr size_t kInlineCapacity = 20;

    DegreeList() noexcept = default;
    DegreeList(std::initializer_list<int8_t> values) { assign(values.begin(), values.end()); }
    DegreeList(const std::vector<int8_t>& values) { assign(values.begin(), values.end()); }
    DegreeList(size_t count, int8_t value) { assign(count, value); }
    template <typename It>
        requires(!std::is_integral_v<It>)
    DegreeList(It first, It last)
    {
        assign(first, last);
    }
    DegreeList(const DegreeList& other) { assign(other.begin(), other.end()); }
    DegreeList(DegreeList&& other) noexcept { take(other); }
    DegreeList& operator=(const DegreeList& other);
    DegreeList& operator=(DegreeList&& other) noexcept;
    ~DegreeList() { release(); }

    size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    const int8_t* data() const noexcept { return isInline() ? inline_ : external(); }
    int8_t* data() noexcept { return isInline() ? inline_ : external(); }
    const int8_t* begin() const noexcept { return data(); }
    const int8_t* end() const noexcept { return data() + size_; }
    int8_t* begin() noexcept { return data(); }
    int8_t* end() noexcept { return data() + size_; }
    int8_t operator[](size_t i) const noexcept { return data()[i]; }
    int8_t& operator[](size_t i) noexcept { return data()[i]; }
    int8_t front() const noexcept { return data()[0]; }
    int8_t back() const noexcept { return data()[size_ - 1]; }

    void clear() noexcept { release(); }
    void assign(size_t count, int8_t value);
    template <typename It>
        requires(!std::is_integral_v<It>)
    void assign(It first, It last)
    {
        const auto count = static_cast<size_t>(std::distance(first, last));
        resize(0);
        setSize(count);
        int8_t* out = data();
        for (; first != last; ++first)
            *out++ = static_cast<int8_t>(*first);
    }
    void resize(size_t count, int8_t value = 0);
    void push_back(int8_t value);
    void pop_back() noexcept;
    // Inserts before `position` and returns an iterator to the new value.
    iterator insert(const_iterator position, int8_t value);
    // Removes the value at `position` and returns an iterator to the one after.
    iterator erase(const_iterator position);

    friend bool operator==(const DegreeList& a, const DegreeList& b) noexcept;

private:
    friend class DegreeStoreFiller;

    bool isInline() const noexcept { return size_ <= kInlineCapacity; }
    // The values of an external list, and its heap capacity (0: the list
    // lies in an index's degree store and is not owned).
    int8_t* external() const noexcept
    {
        int8_t* values = nullptr;
        std::memcpy(&values, inline_, sizeof(values));
        return values;
    }
    uint32_t capacity() const noexcept
    {
        uint32_t capacity = 0;
        std::memcpy(&capacity, inline_ + sizeof(int8_t*), sizeof(capacity));
        return capacity;
    }
    void setExternal(int8_t* values, uint32_t capacity) noexcept
    {
        std::memcpy(inline_, &values, sizeof(values));
        std::memcpy(inline_ + sizeof(int8_t*), &capacity, sizeof(capacity));
    }
    void release() noexcept
    {
        if (!isInline() && capacity() > 0)
            delete[] external();
        size_ = 0;
    }

    // Changes the size to `count`, keeping the first min(size, count) values;
    // new values are unspecified.
    void setSize(size_t count);
    void take(DegreeList& other) noexcept
    {
        if (other.isInline() || other.capacity() > 0) {
            // Inline values are copied, an owned heap list changes hands.
            std::memcpy(inline_, other.inline_, sizeof(inline_));
            size_ = other.size_;
            other.size_ = 0;
        } else {
            copyFromStore(other);
        }
    }
    // A list in an index's store: the copy must own its values.
    void copyFromStore(DegreeList& other) noexcept;

    // Inline values, or the external pointer and capacity.
    alignas(8) int8_t inline_[kInlineCapacity] = {};
    uint32_t size_ = 0;
};

static_assert(sizeof(DegreeList) == 24);

// Fills degree lists for a parsed index: short lists are copied inline,
// longer ones into the index's degree store, a few large blocks that the
// filler adds as they fill up and that must outlive the lists.
class DegreeStoreFiller {
public:
    static constexpr size_t kBlockSize = kLargePage;

    explicit DegreeStoreFiller(std::vector<PoolBuffer>& blocks) : blocks_(blocks) {}

    // Sets `list` (empty) to the `count` values at `source`. `readable`
    // bytes from `source` on may be read, and no later call stores more than
    // that many values in all, which bounds the size of a new block.
    void fill(DegreeList& list, const uint8_t* source, size_t count, size_t readable);

private:
    std::vector<PoolBuffer>& blocks_;
    int8_t* next_ = nullptr;
    size_t left_ = 0;
};

} // namespace qv::pool
