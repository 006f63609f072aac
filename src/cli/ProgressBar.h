#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tarvelin::cli {

// "[#####---------------] 3/12 files, 1.5/6.0 MiB": a bar of `width` cells for the bytes done.
std::string FormatProgress(std::size_t filesDone, std::size_t filesTotal, std::uint64_t bytesDone,
                           std::uint64_t bytesTotal, int width = 20);

// The same text for a terminal `columns` wide, in at most columns - 1 characters (a character in
// the last column makes some terminals wrap): the bar narrower, or left out, where the counts need
// the room. 0 columns (not known) counts as 80.
std::string FittedProgress(std::size_t filesDone, std::size_t filesTotal, std::uint64_t bytesDone,
                           std::uint64_t bytesTotal, int columns);

// How a terminal lets a line be redrawn: with the escape sequence that clears the rest of the
// line, or (a console that refuses escape sequences) by writing spaces over the old text. None
// is no terminal, where a bar would only clutter a file or a pipe.
enum class ProgressStyle { None, Plain, Escapes };

// A one-line progress display for a terminal. It stays silent during the first half second, so
// quick runs print nothing, and redraws at most ten times a second. A bar of style None never
// writes.
class ProgressBar {
  public:
    using Clock = std::chrono::steady_clock;
    using Writer = std::function<void(std::string_view)>;

    static constexpr auto kQuietStart = std::chrono::milliseconds(500);
    static constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

    // `columns` tells the terminal's width at the moment of each redraw.
    ProgressBar(
        ProgressStyle style, std::size_t filesTotal, std::uint64_t bytesTotal, Writer write,
        std::function<Clock::time_point()> now = Clock::now,
        std::function<int()> columns = [] { return 0; });

    void Update(std::size_t filesDone, std::uint64_t bytesDone);
    // Erases the bar so another line can be printed; the next Update draws it again.
    void Hide();
    // Shows the final count once (if the bar was ever shown) and erases it.
    void Finish();

  private:
    void Draw();
    std::string Erase() const;

    ProgressStyle style_;
    std::size_t filesTotal_;
    std::uint64_t bytesTotal_;
    Writer write_;
    std::function<Clock::time_point()> now_;
    std::function<int()> columns_;
    Clock::time_point start_;
    Clock::time_point lastDraw_{};
    bool shown_ = false;
    bool everShown_ = false;
    std::size_t shownWidth_ = 0;
    std::size_t filesDone_ = 0;
    std::uint64_t bytesDone_ = 0;
};

}  // namespace tarvelin::cli
