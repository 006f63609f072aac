/*
 * Keeps one finished flag per file and marks that never move back, so passing a smaller end again
 * changes nothing.
 */
#include "InOrderWindow.h"

#include <algorithm>

namespace tarvelin {

InOrderWindow::InOrderWindow(std::size_t count, std::size_t width)
    : width_(std::max<std::size_t>(width, 1)), finished_(count, false) {}

void InOrderWindow::Finish(std::size_t i) { finished_[i] = true; }

// Resumes at the last result: with files 0, 1 and 3 finished it gives 2, then 4 once file 2
// finishes.
std::size_t InOrderWindow::FinishedEnd() {
    finishedEnd_ = std::max(finishedEnd_, handed_);
    while (finishedEnd_ < finished_.size() && finished_[finishedEnd_]) ++finishedEnd_;
    return finishedEnd_;
}

void InOrderWindow::Hand(std::size_t end) { handed_ = std::max(handed_, end); }

void InOrderWindow::Release(std::size_t end) { released_ = std::max(released_, end); }

}  // namespace tarvelin
