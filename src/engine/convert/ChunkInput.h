#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvelin {

// A text that a conversion reads piece by piece, from any offset and from several threads at
// once: a file, or bytes already in memory.
class ChunkInput {
  public:
    virtual ~ChunkInput() = default;
    // How long the input is expected to be, which decides how many threads and how large buffers
    // pay. It may turn out longer or shorter: the pieces, not this, say where it ends.
    virtual std::uint64_t ExpectedLength() const = 0;
    // Up to `size` bytes from `offset`, fewer only where the input ends. They are read into
    // `room` (space for `size` bytes) unless the input holds them already; the view is valid
    // until `room` is used again.
    virtual std::string_view Read(std::uint64_t offset, std::size_t size, char* room) const = 0;
    // Whether Read needs its room (bytes in memory do not: they are handed out as they are).
    virtual bool NeedsRoom() const { return true; }
};

class MemoryInput final : public ChunkInput {
  public:
    explicit MemoryInput(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t ExpectedLength() const override { return bytes_.size(); }
    std::string_view Read(std::uint64_t offset, std::size_t size, char*) const override {
        return offset < bytes_.size() ? bytes_.substr(static_cast<std::size_t>(offset), size)
                                      : std::string_view();
    }
    bool NeedsRoom() const override { return false; }

  private:
    std::string_view bytes_;
};

}  // namespace tarvelin
