#include "ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace tarvelin::cli {

namespace {
// Back to the start of the line and clear it, so a shorter text leaves nothing behind.
constexpr std::string_view kEraseLine = "\r\033[K";
}  // namespace

std::string FormatProgress(std::size_t filesDone, std::size_t filesTotal, std::uint64_t bytesDone,
                           std::uint64_t bytesTotal, int width) {
    const double fraction =
        bytesTotal > 0 ? std::min(1.0, static_cast<double>(bytesDone) / bytesTotal)
                       : (filesTotal > 0 ? static_cast<double>(filesDone) / filesTotal : 1.0);
    const int filled = static_cast<int>(fraction * width);
    std::string text = "[" + std::string(filled, '#') + std::string(width - filled, '-') + "] ";
    char counts[96];
    constexpr double kMiB = 1024.0 * 1024.0;
    std::snprintf(counts, sizeof counts, "%zu/%zu files, %.1f/%.1f MiB", filesDone, filesTotal,
                  static_cast<double>(bytesDone) / kMiB, static_cast<double>(bytesTotal) / kMiB);
    return text + counts;
}

ProgressBar::ProgressBar(bool enabled, std::size_t filesTotal, std::uint64_t bytesTotal,
                         Writer write, std::function<Clock::time_point()> now)
    : enabled_(enabled),
      filesTotal_(filesTotal),
      bytesTotal_(bytesTotal),
      write_(std::move(write)),
      now_(std::move(now)),
      start_(now_()) {}

void ProgressBar::Update(std::size_t filesDone, std::uint64_t bytesDone) {
    filesDone_ = filesDone;
    bytesDone_ = bytesDone;
    if (!enabled_) return;
    const auto now = now_();
    if (now - start_ < kQuietStart) return;
    if (shown_ && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    Draw();
}

void ProgressBar::Hide() {
    if (!shown_) return;
    write_(kEraseLine);
    shown_ = false;
}

void ProgressBar::Finish() {
    if (!everShown_) return;
    Draw();
    Hide();
}

void ProgressBar::Draw() {
    write_(std::string(kEraseLine) +
           FormatProgress(filesDone_, filesTotal_, bytesDone_, bytesTotal_));
    shown_ = everShown_ = true;
}

}  // namespace tarvelin::cli
