#pragma once

#include <string>
#include <string_view>

namespace tarvelin::cli {

// A name as one line of output can carry it. A name with a control character (C0, DEL, or a C1
// control in UTF-8, which terminals also obey) becomes the shell's $'...' form, which a shell
// reads back as the very same bytes: \a \b \t \n \v \f \r \e, \\ and \', \xHH for the other
// controls. So does a name that begins with $', which would otherwise read as quoted, and one
// with a byte of 0x80 to 0x9F outside a UTF-8 sequence, a C1 control to a terminal that reads
// single bytes. Every other name, UTF-8 and other bytes above 127 included, stays as it is.
std::string QuotedName(std::string_view name);

// A text of the program's own, for one line of a terminal: every control character QuotedName
// would escape written as it writes it there (\n, \e, \xHH, ...), quotes, backslashes and
// everything else as it is.
std::string EscapedControls(std::string_view text);

}  // namespace tarvelin::cli
