#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Stream.h"

namespace tarvelin {

// A growable in-memory byte stream. Running out of memory raises EOutOfMemory rather than
// std::bad_alloc so callers see the same error text wherever the stream grows.
class TMemoryStream final : public TStream {
  public:
    TMemoryStream() = default;
    ~TMemoryStream() override;
    TMemoryStream(const TMemoryStream&) = delete;
    TMemoryStream& operator=(const TMemoryStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::uint64_t Position() const override { return position_; }
    void SetPosition(std::uint64_t position) override;
    std::uint64_t Size() const override { return size_; }

    // Sets the size; grows the capacity if needed. The position is clamped to the new size.
    void SetSize(std::size_t size);
    // Makes room for at least `capacity` bytes without changing the size.
    void Reserve(std::size_t capacity);
    void Clear();

    const char* Memory() const { return data_; }
    char* Memory() { return data_; }
    std::string_view View() const { return {data_, size_}; }

    // Replaces the content with the whole file at `path` and rewinds.
    void LoadFromFile(const std::string& path);
    // Writes the whole content to `path` safely (see SafeFile.h).
    void SaveToFile(const std::string& path) const;

  private:
    void Grow(std::size_t needed);
    void Release();

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t position_ = 0;
};

}  // namespace tarvelin
