#pragma once

#include <optional>
#include <string>

#include "engine/convert/LineBreakStyle.h"

namespace tarvelin::cli {

// The style the end_of_line of the .editorconfig files that govern `path` asks for (lf, crlf or
// cr), or nothing where no section gives one (or gives another value, which is no style).
// EFOpenError naming the .editorconfig file and the library's reason when one cannot be parsed;
// EArgumentError on a system without the library.
std::optional<LineBreakStyle> EditorConfigEndOfLine(const std::string& path);

}  // namespace tarvelin::cli
