/*
 * Splits the bytes read from a descriptor into names at each NUL; the name being built lives
 * outside the read loop, so it can span two blocks.
 */
#include "NameList.h"

#include <memory>

#include "StandardStreams.h"

namespace tarvelin::cli {

std::vector<std::string> ReadNulSeparatedNames(int fd) {
    constexpr std::size_t kBlock = std::size_t{64} << 10;
    const auto block = std::make_unique_for_overwrite<char[]>(kBlock);
    std::vector<std::string> names;
    std::string name;
    bool pending = false;
    while (const std::size_t n = ReadSome(fd, block.get(), kBlock)) {
        for (std::size_t i = 0; i < n; ++i) {
            if (block[i] == '\0') {
                names.push_back(std::move(name));
                name.clear();
                pending = false;
            } else {
                name += block[i];
                pending = true;
            }
        }
    }
    // "a\0b" gives a and b, "a\0" gives a alone.
    if (pending) names.push_back(std::move(name));
    return names;
}

}  // namespace tarvelin::cli
