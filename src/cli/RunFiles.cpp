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

Outcome RunOne(const Options& options, const std::string& path) {
    const bool standardStreams = path == kStandardStreams;
    if (options.info) {
        const TextInfo info = standardStreams ? ExamineDescriptor(STDIN_FILENO)
                                              : ExamineDescriptor(InputFile(path).Descriptor());
        WriteAll(STDOUT_FILENO, InfoLine(info, path));
        return {"examined " + path};
    }
    if (standardStreams) {
        if (!ConvertStandardStreams(options.from, options.to, options.skipNotText))
            return {std::string("copied standard input unchanged") + kNotText, true};
        return {"converted standard input to standard output"};
    }
    if (!ConvertFile(path, options.from, options.to, [&] { return !options.inPlace; },
                     {.keepDate = options.keepDate, .skipNotText = options.skipNotText}))
        return {"skipped " + path + kNotText, true};
    return {options.inPlace ? "converted " + path
                            : "converted " + path + " -> " + TestModeName(path)};
}

}  // namespace

int RunFiles(const Options& options, ProgressStyle progressStyle) {
    if (!options.info && options.from == options.to) {
        PrintToStderr("No conversion necessary - Convert From equals Convert To\n");
        return kExitUsage;
    }

    std::vector<std::uint64_t> sizes;
    std::uint64_t bytesTotal = 0;
    for (const auto& path : options.files) bytesTotal += sizes.emplace_back(SizeOf(path));
    ProgressBar progress(options.quiet ? ProgressStyle::None : progressStyle, options.files.size(),
                         bytesTotal, PrintToStderr);

    // The --info lines and the bar would share one terminal line.
    const bool infoOnTerminal = options.info && IsTerminal(STDOUT_FILENO);
    bool anyFailed = false;
    std::uint64_t bytesDone = 0;
    for (std::size_t i = 0; i < options.files.size(); ++i) {
        const std::string& path = options.files[i];
        try {
            if (infoOnTerminal) progress.Hide();
            const Outcome done = RunOne(options, path);
            if (options.verbose || (done.skipped && !options.quiet)) {
                progress.Hide();
                PrintToStderr("tarvelin-cli: " + ShownLine(path, done.line) + "\n");
            }
        } catch (const EOutputClosed&) {
            // Whoever read the output has gone (`| head`): the rest would be written for nobody.
            progress.Hide();
            return EndForClosedOutput();
        } catch (const std::exception& e) {
            // Engine errors carry the program's texts and the system's reason; anything else
            // still names the failure. Each line says which file it is about.
            anyFailed = true;
            progress.Hide();
            PrintToStderr("tarvelin-cli: " + ShownLine(path, FailureLine(path, e.what())) + "\n");
        }
        bytesDone += sizes[i];
        progress.Update(i + 1, bytesDone);
    }
    progress.Finish();
    return anyFailed ? kExitFailed : kExitOk;
}

}  // namespace tarvelin::cli
