#include "ConvertFile.h"

#include "AutoDetect.h"
#include "Filters.h"
#include "TextCheck.h"
#include "engine/io/Exceptions.h"
#include "engine/io/MemoryStream.h"
#include "engine/io/SafeFile.h"

namespace tarvelin {

namespace {

void CheckStyles(LineBreakStyle fromIndex, LineBreakStyle toIndex) {
    if (!IsSourceStyle(fromIndex))
        throw EArgumentError("Invalid source style " + std::to_string(fromIndex) +
                             ": choose Unix, Macintosh, DOS (PC) or Auto Detect");
    if (!IsTargetStyle(toIndex))
        throw EArgumentError("Invalid target style " + std::to_string(toIndex) +
                             ": choose Unix, Macintosh or DOS (PC)");
}

}  // namespace

std::string TestModeName(const std::string& path) { return path + kTestModeSuffix; }

void ConvertStream(TStream& in, TStream& out, LineBreakStyle fromIndex, LineBreakStyle toIndex) {
    CheckStyles(fromIndex, toIndex);
    const std::string_view newlineText = NewlineText(toIndex);
    switch (fromIndex) {
        case kUnix:
            ConvertFromLF(in, out, newlineText);
            break;
        case kMacintosh:
            ConvertFromCR(in, out, newlineText);
            break;
        case kDos:
            ConvertFromCRLF(in, out, newlineText);
            break;
        case kAutoDetect:
            ConvertAutoDetect(in, out, newlineText);
            break;
    }
}

bool ConvertFile(const std::string& path, LineBreakStyle fromIndex, LineBreakStyle toIndex,
                 const TestModeQuery& testMode, const ConvertOptions& options) {
    CheckStyles(fromIndex, toIndex);
    TSourceFile source(path);
    TMemoryStream input;
    source.ReadAll(input);
    // Decided on the bytes already read, before anything is written.
    if (options.skipNotText && PlainlyNotText(input.View())) return false;
    const bool test = testMode ? testMode() : true;
    // The output goes beside, or in place of, the file that was opened and read: its path is
    // not looked up again. Made before the conversion, so that what refuses it costs no work.
    TSafeOutput written =
        test ? TSafeOutput::Beside(source, kTestModeSuffix) : TSafeOutput::Replacing(source);
    TMemoryStream output;
    ConvertStream(input, output, fromIndex, toIndex);
    if (options.keepDate) written.KeepModificationTime(source.Modified());
    written.Write(output.Memory(), output.Size());
    written.Commit();
    return true;
}

}  // namespace tarvelin
