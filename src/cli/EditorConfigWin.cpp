/*
 * Refuses every request for an .editorconfig style with EArgumentError, whatever the path.
 */
#include "EditorConfig.h"
#include "engine/io/Exceptions.h"

namespace tarvelin::cli {

std::optional<LineBreakStyle> EditorConfigEndOfLine(const std::string&) {
    throw EArgumentError("--editorconfig is not available in this build");
}

}  // namespace tarvelin::cli
