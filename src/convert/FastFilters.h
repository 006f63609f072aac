#pragma once

#include <string_view>

#include "platform/MemoryStream.h"

namespace tarvelin::fast {

// Block-wise versions of the filters for in-memory streams. In-memory writes never fall short,
// so these give exactly the bytes of the byte-at-a-time rules, and leave both positions where
// those would.
void ConvertFromLF(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText);
void ConvertFromCR(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText);
void ConvertFromCRLF(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText);
void CopyRest(TMemoryStream& in, TMemoryStream& out);

}  // namespace tarvelin::fast
