#pragma once
// A growable array of plain values (numbers, offsets, characters) holding a recordset's rows.
// A large array lives in a mapping of its own, a power of two bytes long. The mapping of an array
// that goes away is kept for the next large array (SpareMappings): a window that reads its rows
// again, or opens again, grows its arrays into pages already in memory, copying what they hold
// at each doubling, rather than having the system hand out and clear fresh pages, one fault
// each. Without a spare of the size needed, a mapping grows by remapping its pages, without
// copying them.

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace ado::detail {

// The mappings of large arrays gone, up to a bound, for the next ones to take.
namespace SpareMappings {
// A kept mapping of that many bytes, taken out of the spares; nullptr when none is that size.
void* Take(size_t bytes);
// Keeps a mapping for a later array, or unmaps it when the spares are full.
void Give(void* data, size_t bytes);
} // namespace SpareMappings

template <class T> class PlainArray
{
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(std::has_single_bit(sizeof(T))); // a mapping holds a whole number of values

public:
    PlainArray() = default;
    PlainArray(const PlainArray& other)
    {
        reserve(other.size_);
        if (other.size_ > 0) {
            std::memcpy(data_, other.data_, Bytes(other.size_));
        }
        size_ = other.size_;
    }
    PlainArray(PlainArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0))
    {
    }
    PlainArray& operator=(PlainArray other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }
    ~PlainArray() { Free(data_, capacity_); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    void push_back(T value)
    {
        if (size_ == capacity_) {
            Grow(size_ + 1);
        }
        data_[size_++] = value;
    }
    void pop_back() { --size_; }
    void append(const T* values, size_t count)
    {
        if (count == 0) {
            return;
        }
        if (size_ + count > capacity_) {
            Grow(size_ + count);
        }
        std::memcpy(data_ + size_, values, Bytes(count));
        size_ += count;
    }
    // Shortens the array, or lengthens it with zeros.
    void resize(size_t count)
    {
        if (count > capacity_) {
            Grow(count);
        }
        if (count > size_) {
            std::memset(data_ + size_, 0, Bytes(count - size_));
        }
        size_ = count;
    }
    void clear() { size_ = 0; }
    void reserve(size_t count)
    {
        if (count > capacity_) {
            Reallocate(count);
        }
    }
    // Gives back the room a small array does not use. A large one keeps its mapping: the pages
    // past its values cost nothing until written, and the whole mapping fits the same array of
    // the next reading when it goes to the spares.
    void shrink_to_fit()
    {
        if (capacity_ > size_ && !Mapped(capacity_)) {
            Reallocate(size_);
        }
    }

private:
    // From this size an array has its own mapping, of a power of two bytes: the arrays of one
    // reading and of the next grow through the same sizes, and each finds a spare of the size
    // it needs.
    static constexpr size_t MappedBytes = size_t{64} << 10;

    static size_t Bytes(size_t count) { return count * sizeof(T); }
    static bool Mapped(size_t capacity) { return Bytes(capacity) >= MappedBytes; }

    static void Free(T* data, size_t capacity)
    {
        if (data == nullptr) {
            return;
        }
        if (Mapped(capacity)) {
            SpareMappings::Give(data, Bytes(capacity));
        } else {
            std::free(data);
        }
    }

    void Grow(size_t needed) { Reallocate(std::max({needed, capacity_ * 2, size_t{16}})); }

    void Reallocate(size_t capacity)
    {
        if (capacity == 0) {
            Free(data_, capacity_);
            data_ = nullptr;
            capacity_ = 0;
            return;
        }
        void* p = nullptr;
        if (!Mapped(capacity)) {
            p = Mapped(capacity_) ? std::malloc(Bytes(capacity))
                                  : std::realloc(data_, Bytes(capacity));
            if (p == nullptr) {
                throw std::bad_alloc();
            }
            if (Mapped(capacity_)) {
                MoveTo(p, capacity);
            }
        } else {
            capacity = std::bit_ceil(Bytes(capacity)) / sizeof(T);
            if ((p = SpareMappings::Take(Bytes(capacity)))) {
                // Copying the values into pages already in memory costs far less than having
                // the system clear fresh ones.
                MoveTo(p, capacity);
            } else if (Mapped(capacity_)) {
                p = ::mremap(data_, Bytes(capacity_), Bytes(capacity), MREMAP_MAYMOVE);
            } else {
                p = ::mmap(nullptr, Bytes(capacity), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                if (p != MAP_FAILED) {
                    MoveTo(p, capacity);
                }
            }
            if (p == MAP_FAILED) {
                throw std::bad_alloc();
            }
        }
        data_ = static_cast<T*>(p);
        capacity_ = capacity;
        size_ = std::min(size_, capacity_);
    }

    // Copies the values into new room of that capacity and frees the old room.
    void MoveTo(void* p, size_t capacity)
    {
        if (size_ > 0) {
            std::memcpy(p, data_, Bytes(std::min(size_, capacity)));
        }
        Free(data_, capacity_);
    }

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace ado::detail
