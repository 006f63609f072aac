#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvelin {

// A byte stream with a position, as the converters see it. Read and Write return how many bytes
// were actually moved; a short count is how a stream says it is exhausted or full.
class TStream {
  public:
    virtual ~TStream() = default;
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    virtual std::uint64_t Position() const = 0;
    virtual void SetPosition(std::uint64_t position) = 0;
    virtual std::uint64_t Size() const = 0;
};

}  // namespace tarvelin
