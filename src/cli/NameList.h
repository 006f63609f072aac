#pragma once

#include <string>
#include <vector>

namespace tarvelin::cli {

// The names a descriptor holds, each ending with a NUL byte (the last may end with the input),
// as find -print0 writes them. An empty name is kept, for the caller to report.
std::vector<std::string> ReadNulSeparatedNames(int fd);

}  // namespace tarvelin::cli
