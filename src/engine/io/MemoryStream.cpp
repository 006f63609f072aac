/*
 * Keeps a byte buffer on the C heap with one position shared by reads and writes. Whatever needs
 * more room goes through Grow, which may move the block, so pointers from Memory() or View() go
 * stale then. The position never exceeds the size, nor the size the capacity, and Read relies on
 * this.
 */
#include "MemoryStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Exceptions.h"
#include "MemoryPages.h"
#include "SafeFile.h"

namespace tarvelin {

TMemoryStream::~TMemoryStream() { Release(); }

void TMemoryStream::Release() {
    std::free(data_);
    data_ = nullptr;
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    const std::size_t available = size_ - position_;
    const std::size_t n = std::min(count, available);
    if (n == 1) {
        *static_cast<char*>(buffer) = data_[position_];
    } else if (n > 0) {
        std::memcpy(buffer, data_ + position_, n);
    }
    position_ += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0) return 0;
    const std::size_t end = position_ + count;
    if (end > capacity_) Grow(end);
    if (count == 1) {
        data_[position_] = *static_cast<const char*>(buffer);
    } else {
        std::memcpy(data_ + position_, buffer, count);
    }
    position_ = end;
    size_ = std::max(size_, end);
    return count;
}

void TMemoryStream::SetPosition(std::uint64_t position) {
    position_ = static_cast<std::size_t>(std::min<std::uint64_t>(position, size_));
}

// Added bytes hold whatever the buffer had, so the caller must fill them before reading; shrinking
// keeps the capacity.
void TMemoryStream::SetSize(std::size_t size) {
    if (size > capacity_) Grow(size);
    size_ = size;
    position_ = std::min(position_, size_);
}

void TMemoryStream::Reserve(std::size_t capacity) {
    if (capacity > capacity_) Grow(capacity);
}

void TMemoryStream::Clear() {
    Release();
    size_ = capacity_ = position_ = 0;
}

void TMemoryStream::Grow(std::size_t needed) {
    // Grow geometrically so byte-at-a-time writers stay linear.
    std::size_t capacity = std::max<std::size_t>(capacity_ + capacity_ / 2, 4096);
    // A request beyond the half step is met exactly: from 4096 bytes, 5000 gives 6144 but 10000
    // gives 10000.
    capacity = std::max(capacity, needed);
    void* grown = std::realloc(data_, capacity);
    // A failed realloc leaves the old block alone, so data_ and the content stay valid when this
    // throws.
    if (grown == nullptr) throw EOutOfMemory();
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
    PreferLargePages(data_, capacity_);
}

void TMemoryStream::LoadFromFile(const std::string& path) { ReadWholeFile(path, *this); }

void TMemoryStream::SaveToFile(const std::string& path) const {
    WriteFileSafely(path, data_, size_);
}

}  // namespace tarvelin
