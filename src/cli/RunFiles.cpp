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
#include "RunList.h"
#include "StandardStreams.h"
#include "cli/Console.h"
#include "engine/convert/ConvertFile.h"
#include "engine/convert/FileBatch.h"
#include "engine/io/Exceptions.h"
#include "engine/io/SafeFile.h"

namespace tarvelin::cli {

namespace {

std::uint64_t SizeOf(const RunItem& item) {
    struct stat st;
    if (item.kind != RunItem::Kind::File || ::stat(item.path.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode))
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
// wherever the text holds it, and any other control character escaped as the quoted form
// escapes it, so that no name can move the cursor, retitle the window or forge a line.
std::string ShownLine(const std::string& path, const std::string& text) {
    if (path.empty()) return EscapedControls(text);
    std::string line;
    std::size_t from = 0;
    for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, from)) {
        line += EscapedControls(std::string_view(text).substr(from, at - from)) + QuotedName(path);
        from = at + path.size();
    }
    return line + EscapedControls(std::string_view(text).substr(from));
}

std::string ConvertedLine(const Options& options, const std::string& path) {
    return options.inPlace ? "converted " + path
                           : "converted " + path + " -> " + TestModeName(path);
}

// What --check and --info read: a file a walk found is opened only where the walk found it, as
// its conversion would open it, its folder taken from `folders`.
TextInfo ExamineItem(const RunItem& item, TFolderCache& folders) {
    if (item.kind == RunItem::Kind::Standard) return ExamineDescriptor(STDIN_FILENO);
    if (!item.walked) return ExamineDescriptor(InputFile(item.path).Descriptor());
    TSourceFile source(item.Source(), &folders);
    return ExamineFile(source);
}

// --check and --info read the text and change nothing.
Outcome Examine(const Options& options, const RunItem& item, TFolderCache& folders,
                bool& notInStyle) {
    const TextInfo info = ExamineItem(item, folders);
    if (options.info) {
        WriteAll(STDOUT_FILENO, InfoLine(info, item.path, options.nullTerminated));
        return {"examined " + item.path};
    }
    if (info.notText && !options.force) return {"skipped " + item.path + kNotText, true};
    if (WhollyInStyle(info.counts, item.to)) return {"checked " + item.path};
    notInStyle = true;
    WriteAll(STDOUT_FILENO, PrintedName(item.path, options.nullTerminated));
    return {"checked " + item.path + ": not wholly in the target style"};
}

Outcome ConvertStandard(const Options& options, const RunItem& item) {
    if (!ConvertStandardStreams(options.from, item.to, !options.force))
        return {std::string("copied standard input unchanged") + kNotText, true};
    return {"converted standard input to standard output"};
}

// What is printed about each item, and the bar beside it.
class Reporter {
  public:
    Reporter(const Options& options, const std::vector<RunItem>& items, ProgressStyle progressStyle)
        : options_(options),
          items_(items),
          style_(options.quiet ? ProgressStyle::None : progressStyle),
          sizes_(Sizes(items, style_)),
          progress_(style_, items.size(), bytesTotal_, PrintToStderr, ProgressBar::Clock::now,
                    ErrorTerminalColumns) {}

    ProgressBar& Progress() { return progress_; }
    bool AnyFailed() const { return anyFailed_; }

    void Done(std::size_t i, const Outcome& done) {
        if (options_.verbose || (done.skipped && !options_.quiet)) {
            progress_.Hide();
            PrintToStderr("tarvelin-cli: " + ShownLine(items_[i].path, done.line) + "\n");
        }
        Advance(i);
    }

    void Failed(std::size_t i, const std::string& error) {
        // Engine errors carry the program's texts and the system's reason; anything else
        // still names the failure. Each line says which file it is about.
        const std::string& path = items_[i].path;
        anyFailed_ = true;
        progress_.Hide();
        PrintToStderr("tarvelin-cli: " + ShownLine(path, FailureLine(path, error)) + "\n");
        Advance(i);
    }

  private:
    // Only a bar needs the sizes: without one, no file is looked at before it is converted.
    std::vector<std::uint64_t> Sizes(const std::vector<RunItem>& items, ProgressStyle style) {
        std::vector<std::uint64_t> sizes;
        if (style == ProgressStyle::None) return sizes;
        for (const RunItem& item : items) bytesTotal_ += sizes.emplace_back(SizeOf(item));
        return sizes;
    }

    void Advance(std::size_t i) {
        if (!sizes_.empty()) bytesDone_ += sizes_[i];
        progress_.Update(i + 1, bytesDone_);
    }

    const Options& options_;
    const std::vector<RunItem>& items_;
    ProgressStyle style_;
    std::uint64_t bytesTotal_ = 0;
    std::uint64_t bytesDone_ = 0;
    std::vector<std::uint64_t> sizes_;
    ProgressBar progress_;
    bool anyFailed_ = false;
};

// Items [begin, end), files of one target style, converted as one batch: several in flight,
// reported in order.
void ConvertRun(const Options& options, const std::vector<RunItem>& items, std::size_t begin,
                std::size_t end, Reporter& reporter) {
    std::vector<SourcePath> paths;
    paths.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) paths.push_back(items[i].Source());
    const auto report = [&](std::size_t i, const FileOutcome& outcome) {
        const std::size_t index = begin + i;
        const std::string& path = items[index].path;
        if (outcome.error) {
            reporter.Failed(index, ErrorText(outcome.error));
        } else if (!outcome.converted) {
            reporter.Done(index, {"skipped " + path + kNotText, true});
        } else {
            reporter.Done(index, {ConvertedLine(options, path)});
        }
    };
    ConvertFiles(paths, options.from, items[begin].to, !options.inPlace,
                 {.keepDate = options.keepDate,
                  .skipNotText = !options.force,
                  .backupSuffix = options.inPlace && items[begin].keepsBackup ? options.backupSuffix
                                                                              : std::nullopt},
                 report);
}

// The end of the run of files from `begin` that share a target style and a backup or none, and
// go as one batch.
std::size_t BatchEnd(const Options& options, const std::vector<RunItem>& items, std::size_t begin) {
    std::size_t end = begin;
    while (end < items.size() && items[end].kind == RunItem::Kind::File &&
           items[end].to == items[begin].to && !(options.from == items[end].to) &&
           items[end].keepsBackup == items[begin].keepsBackup)
        ++end;
    return end;
}

}  // namespace

int RunFiles(const Options& options, ProgressStyle progressStyle) {
    const bool examining = options.info || options.check;
    if (!examining && !options.editorconfig && options.from == options.to) {
        if (!options.quiet)
            PrintToStderr(
                "tarvelin-cli: No conversion necessary - Convert From equals Convert To\n");
        return kExitUsage;
    }

    std::vector<RunItem> items;
    try {
        items = ListRunItems(options);
    } catch (const std::exception& e) {
        PrintToStderr("tarvelin-cli: " + EscapedControls(e.what()) + "\n");
        return kExitFailed;
    }

    Reporter reporter(options, items, progressStyle);
    // The lines on standard output and the bar would share one terminal line.
    const bool printingOnTerminal = examining && IsTerminal(STDOUT_FILENO);
    bool notInStyle = false;
    TFolderCache folders;  // of the files examined
    for (std::size_t i = 0; i < items.size();) {
        const RunItem& item = items[i];
        if (!examining && item.kind == RunItem::Kind::File && options.from != item.to) {
            const std::size_t end = BatchEnd(options, items, i);
            ConvertRun(options, items, i, end, reporter);
            i = end;
            continue;
        }
        try {
            if (printingOnTerminal) reporter.Progress().Hide();
            switch (item.kind) {
                case RunItem::Kind::Failed:
                    reporter.Failed(i, item.note);
                    break;
                case RunItem::Kind::LeftAlone:
                    reporter.Done(i, {item.note, item.noteAlways});
                    break;
                case RunItem::Kind::File:
                case RunItem::Kind::Standard:
                    if (examining) {
                        reporter.Done(i, Examine(options, item, folders, notInStyle));
                    } else if (item.kind == RunItem::Kind::Standard) {
                        reporter.Done(i, ConvertStandard(options, item));
                    } else {
                        // Only --editorconfig gets here: the file is in its style already.
                        reporter.Done(i, {"left " + item.path +
                                          " alone: its .editorconfig "
                                          "asks for the --from style"});
                    }
                    break;
            }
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
    return reporter.AnyFailed() || notInStyle ? kExitFailed : kExitOk;
}

}  // namespace tarvelin::cli
