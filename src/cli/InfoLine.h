#pragma once

#include <string>
#include <string_view>

namespace tarvelin::cli {

// One --info line: CR LF pairs, lone LFs, lone CRs, the style Auto Detect would pick (unix, mac,
// dos or none) and the path, separated by single spaces, ending in a newline.
std::string InfoLine(std::string_view bytes, const std::string& path);

}  // namespace tarvelin::cli
