#include <cstdio>

#include "platform/Version.h"

int main() {
    std::printf("tarvelin-cli %s\n", tarvelin::kVersion);
    return 0;
}
