#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tarvelin::cli {

// What tells one file from every other on this machine (device and inode, or volume and file
// index), reached through the links of `path`; nothing where it cannot be opened.
using FileIdentity = std::pair<std::uint64_t, std::uint64_t>;
std::optional<FileIdentity> IdentityOf(const std::string& path);

}  // namespace tarvelin::cli
