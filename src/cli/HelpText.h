#pragma once

#include <string>

namespace tarvelin::cli {

// What --help prints. The manual page is made from it, so it is the one description of the
// options: keep it in the layout the page generator reads (a Usage line, then two-space
// indented options whose descriptions continue further in).
std::string HelpText();

// The two lines that follow a usage error's message.
std::string ShortUsage();

// What --version prints: the name and version, then the copyright and the licence.
std::string VersionText();

}  // namespace tarvelin::cli
