#pragma once

#include <string>

namespace tarvelin {

// The text with the folder delimiter ("/", "\" on Windows) appended unless it already ends with
// one; "" stays "".
std::string EnsureTrailingBackslash(const std::string& path);
// Resolved against the current directory and normalised ("." and ".." removed, no links
// resolved). Names are byte strings: nothing is re-encoded.
std::string ExpandFileName(const std::string& path);
// Everything up to and including the last delimiter (or drive colon on Windows).
std::string ExtractFilePath(const std::string& path);
std::string GetCurrentDir();
bool SetCurrentDir(const std::string& path);
// The running executable's full file name, as the system reports it for the process.
std::string ExecutableFileName();

}  // namespace tarvelin
