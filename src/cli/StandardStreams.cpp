/*
 * Moves bytes between descriptors and the line-break converter, hiding short, interrupted and
 * not-ready calls from its callers. ConvertStandardStreams pulls blocks through ReadSome and feeds
 * them to a StreamConverter, whose output goes to WriteAll. When non-text is to be skipped, the
 * start of the input is gathered and checked before a byte is written.
 */
#include "StandardStreams.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <exception>
#include <memory>
#include <string>

#include "StreamConverter.h"
#include "cli/Console.h"
#include "engine/convert/TextCheck.h"
#include "engine/io/Exceptions.h"
#include "engine/io/FileOps.h"

namespace tarvelin::cli {

namespace {
// Windows' read and write take an unsigned int count.
constexpr std::size_t kMostPerCall = INT_MAX;

bool NotReady(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
}  // namespace

std::size_t ReadSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const auto n = ::read(fd, buffer, std::min(size, kMostPerCall));
        if (n >= 0) return static_cast<std::size_t>(n);
        // EAGAIN waits for the descriptor, EINTR simply tries again, and any other error ends the
        // read.
        if (NotReady(errno)) {
            WaitUntilReady(fd, false);
        } else if (errno != EINTR) {
            throw EReadError(LastSystemError());
        }
    }
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto n = ::write(fd, bytes.data(), std::min(bytes.size(), kMostPerCall));
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && NotReady(errno)) {
            WaitUntilReady(fd, true);
        } else if (n < 0 && errno == EPIPE && fd == STDOUT_FILENO) {
            throw EOutputClosed();
        } else if (n == 0 || errno != EINTR) {
            // A write that returns 0 sets no errno, so the error then carries an empty text
            // instead of a stale reason.
            throw EWriteError(n < 0 ? LastSystemError() : std::string());
        }
    }
}

void PrintToStderr(std::string_view text) {
    try {
        WriteAll(STDERR_FILENO, text);
    } catch (const std::exception&) {
        // The exit status still tells.
    }
}

bool ConvertStandardStreams(LineBreakStyle fromIndex, LineBreakStyle toIndex, bool skipNotText) {
    StreamConverter converter(fromIndex, toIndex,
                              [](std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); });
    // Left unset: a small input then touches only the pages it fills.
    const auto block = std::make_unique_for_overwrite<char[]>(StreamConverter::kBlock);
    // Each call overwrites the same block, so a view it returned is valid only until the next
    // call; head therefore keeps a copy.
    const auto next = [&block] {
        return std::string_view(block.get(),
                                ReadSome(STDIN_FILENO, block.get(), StreamConverter::kBlock));
    };
    if (skipNotText) {
        // Nothing goes out before the check has seen the bytes it looks at.
        std::string head;
        // A pipe may deliver a few bytes at a time, hence the loop. The size is tested before
        // next() is called, otherwise a block would be read and then lost.
        for (std::string_view bytes; head.size() < kTextCheckLength && !(bytes = next()).empty();)
            head += bytes;
        if (PlainlyNotText(head)) {
            WriteAll(STDOUT_FILENO, head);
            for (std::string_view bytes; !(bytes = next()).empty();) WriteAll(STDOUT_FILENO, bytes);
            return false;
        }
        // These bytes have already left standard input, so they must go in ahead of the blocks
        // read below.
        converter.Feed(head);
    }
    for (std::string_view bytes; !(bytes = next()).empty();) converter.Feed(bytes);
    converter.Finish();
    return true;
}

}  // namespace tarvelin::cli
