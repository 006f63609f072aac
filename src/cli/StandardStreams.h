#pragma once

#include <cstddef>
#include <string_view>

namespace tarvelin {
class TMemoryStream;
}

namespace tarvelin::cli {

// Reads standard input to its end, byte for byte. EReadError when reading fails.
void ReadStandardInput(TMemoryStream& out);

// Writes all bytes to a descriptor (standard output, standard error), resuming short writes.
// EWriteError when it fails, for example on a closed pipe.
void WriteAll(int fd, std::string_view bytes);

}  // namespace tarvelin::cli
