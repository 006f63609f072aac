#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

namespace tarvelin {

// The moment the key or mouse-button message that the message loop is handling arrived, on the
// clock of input messages (GetTickCount's, which wraps: only differences mean anything); none
// while the loop handles anything else, a worker's call or another program's message.
std::optional<std::uint32_t> HandledInputTime();

// Now, on that clock.
inline std::uint32_t InputClockNow() { return static_cast<std::uint32_t>(::GetTickCount()); }

// Whether `time` lies shortly before `moment` on that clock: within the hour, as no input waits
// longer, and as the clock wraps every 49 days, a moment further back would look ahead of it.
inline bool ShortlyBefore(std::uint32_t time, std::uint32_t moment) {
    constexpr std::uint32_t kHour = 3'600'000;
    const std::uint32_t ahead = moment - time;
    return ahead != 0 && ahead < kHour;
}

// Marks `message` as the one the loop handles, while it lives.
class HandlingMessage {
  public:
    explicit HandlingMessage(const MSG& message);
    ~HandlingMessage();
    HandlingMessage(const HandlingMessage&) = delete;
    HandlingMessage& operator=(const HandlingMessage&) = delete;

  private:
    std::optional<std::uint32_t> outer_;
};

}  // namespace tarvelin
