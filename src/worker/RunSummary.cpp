/*
 * Turns the counters, failures and abort error of a run into text: one line for the status bar and
 * a longer report. Report goes through ReportHead with the full number of failures and no limit on
 * line length, so nothing is left out or cut there. Abort sets the interrupted flag along with the
 * error, so the status line tells of the interruption and the report of its reason.
 */
#include "RunSummary.h"

#include "engine/io/Exceptions.h"

namespace tarvelin {

namespace {

// With a comma between thousands, as "3,000".
std::string Number(std::size_t count) {
    std::string digits = std::to_string(count);
    // Works from the right, so an insertion never shifts a place still to come: 1234567 becomes
    // 1234,567, then 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

std::string Files(std::size_t count) { return Number(count) + (count == 1 ? " file" : " files"); }

bool ContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// `line` cut to about `limit` bytes by taking out its middle, where a long path differs least
// from its neighbours; the cuts never split a UTF-8 sequence.
std::string Shortened(const std::string& line, std::size_t limit) {
    if (line.size() <= limit) return line;
    // A third of the limit goes to the start, the rest to the end. Of 20 bytes with a limit of 9,
    // bytes 0 to 2 and 14 to 19 stay; the mark adds three bytes on top of the limit.
    std::size_t head = limit / 3;
    while (head > 0 && ContinuationByte(line[head])) --head;
    std::size_t tail = line.size() - (limit - head);
    while (tail < line.size() && ContinuationByte(line[tail])) ++tail;
    return line.substr(0, head) + "\xE2\x80\xA6" + line.substr(tail);  // U+2026 "..."
}

std::string Line(const RunSummary::Failure& failure) {
    return FailureLine(failure.path, failure.error);
}

}  // namespace

void RunSummary::Abort(const std::string& error) {
    interrupted = true;
    abortError = error;
}

std::string RunSummary::StatusLine() const {
    std::string line = "Complete";
    if (interrupted) {
        line = "Interrupted";
        // The total is still 0 when the run ended before its list was read; the line is then just
        // "Interrupted".
        if (total > 0) line += " after " + Number(done) + " of " + Files(total);
    }
    if (!failures.empty()) {
        if (interrupted)
            line += " - " + Files(failures.size()) + " failed";
        else
            line += " - " + Number(failures.size()) + " of " + Files(total) + " failed";
    }
    // The test mode can change during a run; with results in both places this hint would be wrong
    // for some files, so it is left out.
    if (writtenBeside > 0 && writtenInPlace == 0)
        line += " - results written beside each file as NAME.tLv";
    return line;
}

std::string RunSummary::Report() const { return ReportHead(failures.size(), std::string::npos); }

std::string RunSummary::ReportHead(std::size_t shownFailures, std::size_t lineBytes) const {
    std::string text;
    if (!failures.empty()) {
        const bool all = shownFailures >= failures.size();
        if (all)
            text = (failures.size() == 1 ? "This file" : "These files") +
                   std::string(" could not be converted:\n");
        else
            text = Files(failures.size()) + " could not be converted; the first " +
                   std::to_string(shownFailures) + ":\n";
        for (std::size_t i = 0; i < failures.size() && i < shownFailures; ++i)
            text += "\n" + Shortened(Line(failures[i]), lineBytes);
        if (!all) text += "\n\nThe details list all " + std::to_string(failures.size()) + ".";
    }
    if (!abortError.empty()) {
        if (!text.empty()) text += "\n\n";
        text += Shortened("The run stopped early: " + abortError, lineBytes);
    }
    return text;
}

}  // namespace tarvelin
