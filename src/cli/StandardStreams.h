#pragma once

#include <cstddef>
#include <string_view>

#include "engine/convert/LineBreakStyle.h"

namespace tarvelin::cli {

// Reads what is there, up to `size` bytes, waiting for a descriptor that is not ready (also one
// set non-blocking); 0 only at its end. EReadError when reading fails.
std::size_t ReadSome(int fd, char* buffer, std::size_t size);

// Writes all bytes to a descriptor (standard output, standard error), resuming short writes and
// waiting for one that is not ready. EWriteError when it fails, for example on a closed pipe.
void WriteAll(int fd, std::string_view bytes);

// WriteAll to standard error, where a failure has nowhere left to be reported.
void PrintToStderr(std::string_view text);

// Converts standard input to standard output block by block, in bounded memory. With
// `skipNotText`, input that is plainly not text (see PlainlyNotText) is copied unchanged, and
// the result is false.
bool ConvertStandardStreams(LineBreakStyle fromIndex, LineBreakStyle toIndex, bool skipNotText);

}  // namespace tarvelin::cli
