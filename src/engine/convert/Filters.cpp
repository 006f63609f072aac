/*
 * Chooses between two implementations of each filter on every call, by the dynamic type of the
 * streams. Each public function only pairs its fast and reference versions; Dispatch makes the
 * choice and passes the streams on untouched.
 */
#include "Filters.h"

#include "FastFilters.h"

namespace tarvelin {

namespace {

using MemoryFilter = void (*)(TMemoryStream&, TMemoryStream&, std::string_view);
using StreamFilter = void (*)(TStream&, TStream&, std::string_view);

void Dispatch(TStream& in, TStream& out, std::string_view newlineText, MemoryFilter fast,
              StreamFilter slow) {
    auto* memIn = dynamic_cast<TMemoryStream*>(&in);
    auto* memOut = dynamic_cast<TMemoryStream*>(&out);
    // A failed cast gives null, so one stream of another kind is enough for the slow path. So is a
    // single stream used as both: InputCursor keeps raw pointers into a buffer that OutputCursor
    // may grow.
    if (memIn != nullptr && memOut != nullptr && memIn != memOut) {
        fast(*memIn, *memOut, newlineText);
    } else {
        slow(in, out, newlineText);
    }
}

}  // namespace

void ConvertFromLF(TStream& in, TStream& out, std::string_view newlineText) {
    Dispatch(in, out, newlineText, fast::ConvertFromLF, reference::ConvertFromLF);
}

void ConvertFromCR(TStream& in, TStream& out, std::string_view newlineText) {
    Dispatch(in, out, newlineText, fast::ConvertFromCR, reference::ConvertFromCR);
}

void ConvertFromCRLF(TStream& in, TStream& out, std::string_view newlineText) {
    Dispatch(in, out, newlineText, fast::ConvertFromCRLF, reference::ConvertFromCRLF);
}

void ConvertFromAny(TStream& in, TStream& out, std::string_view newlineText) {
    Dispatch(in, out, newlineText, fast::ConvertFromAny, reference::ConvertFromAny);
}

}  // namespace tarvelin
