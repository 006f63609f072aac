#pragma once

#include <cstddef>
#include <string_view>

#include "engine/convert/LineBreakStyle.h"
#include "engine/io/Exceptions.h"

namespace tarvelin::cli {

// Reads what is there, up to `size` bytes, waiting for a descriptor that is not ready (also one
// set non-blocking); 0 only at its end. EReadError when reading fails.
std::size_t ReadSome(int fd, char* buffer, std::size_t size);

// Writing to standard output found its reader gone (a closed pipe): not a failure of the file in
// hand, but the end of the run.
class EOutputClosed : public EWriteError {
  public:
    EOutputClosed() : EWriteError("Broken pipe") {}
};

// Writes all bytes to a descriptor (standard output, standard error), resuming short writes and
// waiting for one that is not ready. EOutputClosed when standard output is a pipe nobody reads any
// more, EWriteError for any other failure.
void WriteAll(int fd, std::string_view bytes);

// WriteAll to standard error, where a failure has nowhere left to be reported.
void PrintToStderr(std::string_view text);

// Converts standard input to standard output block by block, in bounded memory. With
// `skipNotText`, input that is plainly not text (see PlainlyNotText) is copied unchanged, and
// the result is false.
bool ConvertStandardStreams(LineBreakStyle fromIndex, LineBreakStyle toIndex, bool skipNotText);

}  // namespace tarvelin::cli
