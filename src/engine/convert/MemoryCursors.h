#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/io/MemoryStream.h"

namespace tarvelin::fast {

// Room the fast kernels may write beyond the bytes they produce; what follows overwrites it.
inline constexpr std::size_t kSlack = 64;

// Writes straight into an output stream's buffer. Room is made as the caller asks for it, so the
// buffer grows like the byte-wise writer's would. The stream's size and position are brought up
// to date when the cursor goes, also when an error passes.
class OutputCursor {
  public:
    explicit OutputCursor(TMemoryStream& out)
        : out_(out), offset_(static_cast<std::size_t>(out.Position())) {}
    ~OutputCursor() {
        out_.SetSize(std::max<std::size_t>(offset_, static_cast<std::size_t>(out_.Size())));
        out_.SetPosition(offset_);
    }
    OutputCursor(const OutputCursor&) = delete;
    OutputCursor& operator=(const OutputCursor&) = delete;

    // A pointer at the cursor with `bytes` plus kSlack writable bytes behind it.
    char* Room(std::size_t bytes) {
        out_.Reserve(offset_ + bytes + kSlack);
        return out_.Memory() + offset_;
    }
    void MoveTo(const char* dst) { offset_ = static_cast<std::size_t>(dst - out_.Memory()); }

  private:
    TMemoryStream& out_;
    std::size_t offset_;
};

// The unread rest of an input stream. Its position follows what has been consumed, so it ends
// where the byte-wise reader leaves it.
class InputCursor {
  public:
    explicit InputCursor(TMemoryStream& in)
        : in_(in), begin_(in.Memory() + in.Position()), p_(begin_), end_(in.Memory() + in.Size()) {}
    ~InputCursor() { in_.SetPosition(static_cast<std::uint64_t>(p_ - in_.Memory())); }
    InputCursor(const InputCursor&) = delete;
    InputCursor& operator=(const InputCursor&) = delete;

    const char* begin() const { return begin_; }
    const char*& p() { return p_; }
    const char* end() const { return end_; }
    std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }

  private:
    TMemoryStream& in_;
    const char* begin_;
    const char* p_;
    const char* end_;
};

}  // namespace tarvelin::fast
