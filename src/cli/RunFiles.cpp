#include "RunFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "InfoLine.h"
#include "InputFile.h"
#include "Interrupts.h"
#include "ProgressBar.h"
#include "QuotedName.h"
#include "StandardStreams.h"
#include "cli/Console.h"
#include "engine/convert/ConvertFile.h"
#include "engine/convert/FileBatch.h"
#include "engine/io/Exceptions.h"

namespace tarvelin::cli {

namespace {

std::uint64_t SizeOf(const std::string& path) {
    struct stat st;
    if (path == kStandardStreams || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

// What was done with one FILE: the line --verbose prints, or the line any run but a --quiet one
// prints for a file left alone.
struct Outcome {
    std::string line;
    bool skipped = false;
};

constexpr const char* kNotText = ": not text (a NUL byte, or a UTF-16 or UTF-32 byte-order mark)";

// A message about `path` as one line of a terminal can show it: the name in its quoted form
// wherever the text holds it, and any other control byte written out, so that no name can move
// the cursor, retitle the window or forge a line.
std::string ShownLine(const std::string& path, std::string text) {
    const std::string shown = QuotedName(path);
    if (shown != path && !path.empty()) {
        for (std::size_t at = text.find(path); at != std::string::npos;
             at = text.find(path, at + shown.size()))
            text.replace(at, path.size(), shown);
    }
    std::string line;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            static constexpr char kDigits[] = "0123456789abcdef";
            line += "\\x";
            line += kDigits[byte >> 4];
            line += kDigits[byte & 15];
        } else {
            line += c;
        }
    }
    return line;
}

std::string ConvertedLine(const Options& options, const std::string& path) {
    return options.inPlace ? "converted " + path
                           : "converted " + path + " -> " + TestModeName(path);
}

Outcome RunOne(const Options& options, const std::string& path) {
    if (options.info) {
        const TextInfo info = path == kStandardStreams
                                  ? ExamineDescriptor(STDIN_FILENO)
                                  : ExamineDescriptor(InputFile(path).Descriptor());
        WriteAll(STDOUT_FILENO, InfoLine(info, path));
        return {"examined " + path};
    }
    if (!ConvertStandardStreams(options.from, options.to, options.skipNotText))
        return {std::string("copied standard input unchanged") + kNotText, true};
    return {"converted standard input to standard output"};
}

// What is printed about each FILE, and the bar beside it.
class Reporter {
  public:
    Reporter(const Options& options, ProgressStyle progressStyle)
        : options_(options),
          style_(options.quiet ? ProgressStyle::None : progressStyle),
          sizes_(Sizes(options, style_)),
          progress_(style_, options.files.size(), bytesTotal_, PrintToStderr) {}

    ProgressBar& Progress() { return progress_; }
    bool AnyFailed() const { return anyFailed_; }

    void Done(std::size_t i, const Outcome& done) {
        if (options_.verbose || (done.skipped && !options_.quiet)) {
            progress_.Hide();
            PrintToStderr("tarvelin-cli: " + ShownLine(options_.files[i], done.line) + "\n");
        }
        Advance(i);
    }

    void Failed(std::size_t i, const std::string& error) {
        // Engine errors carry the program's texts and the system's reason; anything else
        // still names the failure. Each line says which file it is about.
        const std::string& path = options_.files[i];
        anyFailed_ = true;
        progress_.Hide();
        PrintToStderr("tarvelin-cli: " + ShownLine(path, FailureLine(path, error)) + "\n");
        Advance(i);
    }

  private:
    // Only a bar needs the sizes: without one, no file is looked at before it is converted.
    std::vector<std::uint64_t> Sizes(const Options& options, ProgressStyle style) {
        std::vector<std::uint64_t> sizes;
        if (style == ProgressStyle::None) return sizes;
        for (const auto& path : options.files) bytesTotal_ += sizes.emplace_back(SizeOf(path));
        return sizes;
    }

    void Advance(std::size_t i) {
        if (!sizes_.empty()) bytesDone_ += sizes_[i];
        progress_.Update(i + 1, bytesDone_);
    }

    const Options& options_;
    ProgressStyle style_;
    std::uint64_t bytesTotal_ = 0;
    std::uint64_t bytesDone_ = 0;
    std::vector<std::uint64_t> sizes_;
    ProgressBar progress_;
    bool anyFailed_ = false;
};

// Files [begin, end) converted as one batch: several in flight, reported in order.
void ConvertRun(const Options& options, std::size_t begin, std::size_t end, Reporter& reporter) {
    const bool whole = begin == 0 && end == options.files.size();
    const std::vector<std::string> part =
        whole ? std::vector<std::string>{}
              : std::vector<std::string>(options.files.begin() + static_cast<std::ptrdiff_t>(begin),
                                         options.files.begin() + static_cast<std::ptrdiff_t>(end));
    const auto report = [&](std::size_t i, const FileOutcome& outcome) {
        const std::size_t index = begin + i;
        const std::string& path = options.files[index];
        if (outcome.error) {
            reporter.Failed(index, ErrorText(outcome.error));
        } else if (!outcome.converted) {
            reporter.Done(index, {"skipped " + path + kNotText, true});
        } else {
            reporter.Done(index, {ConvertedLine(options, path)});
        }
    };
    ConvertFiles(whole ? options.files : part, options.from, options.to, !options.inPlace,
                 {.keepDate = options.keepDate, .skipNotText = options.skipNotText}, report);
}

}  // namespace

int RunFiles(const Options& options, ProgressStyle progressStyle) {
    if (!options.info && options.from == options.to) {
        PrintToStderr("No conversion necessary - Convert From equals Convert To\n");
        return kExitUsage;
    }

    Reporter reporter(options, progressStyle);
    // The --info lines and the bar would share one terminal line.
    const bool infoOnTerminal = options.info && IsTerminal(STDOUT_FILENO);
    const std::vector<std::string>& files = options.files;
    for (std::size_t i = 0; i < files.size();) {
        // Files between two standard streams (or all of them) go as a batch.
        if (!options.info && files[i] != kStandardStreams) {
            std::size_t end = i;
            while (end < files.size() && files[end] != kStandardStreams) ++end;
            ConvertRun(options, i, end, reporter);
            i = end;
            continue;
        }
        try {
            if (infoOnTerminal) reporter.Progress().Hide();
            reporter.Done(i, RunOne(options, files[i]));
        } catch (const EOutputClosed&) {
            // Whoever read the output has gone (`| head`): the rest would be written for nobody.
            reporter.Progress().Hide();
            return EndForClosedOutput();
        } catch (const std::exception& e) {
            reporter.Failed(i, e.what());
        }
        ++i;
    }
    reporter.Progress().Finish();
    return reporter.AnyFailed() ? kExitFailed : kExitOk;
}

}  // namespace tarvelin::cli
