/*
 * Draws a one-line progress display through a writer callback and erases it again. Update stores
 * the counts and lets Draw run only when enough time has passed; Draw fits the text to the
 * terminal and remembers the widest text since the last erase, which the Plain style needs to
 * blank the line. Hide has to be called before other output goes to that line.
 */
#include "ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace tarvelin::cli {

namespace {
// Back to the start of the line and clear it, so a shorter text leaves nothing behind.
constexpr std::string_view kEraseLine = "\r\033[K";
}  // namespace

namespace {

std::string Counts(std::size_t filesDone, std::size_t filesTotal, std::uint64_t bytesDone,
                   std::uint64_t bytesTotal) {
    // Room for the largest 64-bit values: two counts of 20 digits, two sizes of 16 characters and
    // 14 characters of fixed text make 86.
    char counts[96];
    constexpr double kMiB = 1024.0 * 1024.0;
    std::snprintf(counts, sizeof counts, "%zu/%zu files, %.1f/%.1f MiB", filesDone, filesTotal,
                  static_cast<double>(bytesDone) / kMiB, static_cast<double>(bytesTotal) / kMiB);
    return counts;
}

constexpr int kBarCells = 20;
constexpr int kFewestBarCells = 5;
constexpr int kUnknownColumns = 80;

}  // namespace

std::string FormatProgress(std::size_t filesDone, std::size_t filesTotal, std::uint64_t bytesDone,
                           std::uint64_t bytesTotal, int width) {
    // Goes by bytes, or by files when there are no bytes to count. The cap at 1.0 matters: more
    // than width filled cells would make the count of dashes below negative.
    const double fraction =
        bytesTotal > 0 ? std::min(1.0, static_cast<double>(bytesDone) / bytesTotal)
                       : (filesTotal > 0 ? static_cast<double>(filesDone) / filesTotal : 1.0);
    // Rounds down: 1.5 of 6.0 MiB is 0.25, so 5 of 20 cells.
    const int filled = static_cast<int>(fraction * width);
    std::string text = "[" + std::string(filled, '#') + std::string(width - filled, '-') + "] ";
    return text + Counts(filesDone, filesTotal, bytesDone, bytesTotal);
}

std::string FittedProgress(std::size_t filesDone, std::size_t filesTotal, std::uint64_t bytesDone,
                           std::uint64_t bytesTotal, int columns) {
    const int room = (columns > 0 ? columns : kUnknownColumns) - 1;
    const std::string counts = Counts(filesDone, filesTotal, bytesDone, bytesTotal);
    // The 3 is for the brackets and the space. With counts of 23 characters, 40 columns leave 39 -
    // 23 - 3 = 13 cells; 31 columns leave 4, too few, so the counts stand alone.
    const int cells = std::min(kBarCells, room - static_cast<int>(counts.size()) - 3);
    if (cells >= kFewestBarCells)
        return FormatProgress(filesDone, filesTotal, bytesDone, bytesTotal, cells);
    return counts.substr(0, static_cast<std::size_t>(std::max(room, 0)));
}

// start_ is set by calling the member now_, so now_ must stay declared before start_.
ProgressBar::ProgressBar(ProgressStyle style, std::size_t filesTotal, std::uint64_t bytesTotal,
                         Writer write, std::function<Clock::time_point()> now,
                         std::function<int()> columns)
    : style_(style),
      filesTotal_(filesTotal),
      bytesTotal_(bytesTotal),
      write_(std::move(write)),
      now_(std::move(now)),
      columns_(std::move(columns)),
      start_(now_()) {
    // Asked once at the start, and again at each redraw (a resize since is seen there).
    if (style_ != ProgressStyle::None) columns_();
}

// Stores the counts before any return, so that Finish shows the latest ones even if their redraw
// was skipped.
void ProgressBar::Update(std::size_t filesDone, std::uint64_t bytesDone) {
    filesDone_ = filesDone;
    bytesDone_ = bytesDone;
    if (style_ == ProgressStyle::None) return;
    const auto now = now_();
    if (now - start_ < kQuietStart) return;
    // After Hide the interval does not apply, and the bar is back at the next Update.
    if (shown_ && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    Draw();
}

void ProgressBar::Hide() {
    if (!shown_) return;
    write_(Erase());
    shown_ = false;
    shownWidth_ = 0;
}

void ProgressBar::Finish() {
    // Tests everShown_ rather than shown_, so a bar hidden just before still shows its final
    // count.
    if (!everShown_) return;
    Draw();
    Hide();
}

void ProgressBar::Draw() {
    const std::string text =
        FittedProgress(filesDone_, filesTotal_, bytesDone_, bytesTotal_, columns_());
    if (style_ == ProgressStyle::Escapes) {
        write_(std::string(kEraseLine) + text);
    } else {
        // A shorter text than the last leaves its tail behind unless spaces cover it.
        write_("\r" + text + std::string(shownWidth_ - std::min(shownWidth_, text.size()), ' '));
    }
    // Keeps the widest text until Hide resets it, so Erase covers every cell written.
    shownWidth_ = std::max(shownWidth_, text.size());
    shown_ = everShown_ = true;
}

std::string ProgressBar::Erase() const {
    if (style_ == ProgressStyle::Escapes) return std::string(kEraseLine);
    // The last return puts the cursor at the line's start for whatever is printed next.
    return "\r" + std::string(shownWidth_, ' ') + "\r";
}

}  // namespace tarvelin::cli
