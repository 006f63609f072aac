// Runs the fuzz target's checks over saved inputs, without libFuzzer: each argument is a file or a
// folder of files.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Returns false only when the file cannot be opened. A failed check inside the target does not
// come back here as a result.
bool Replay(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(stream), {}};
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg = argv[i];
        // Only the regular files directly in the folder are taken, not those in its subfolders.
        // Any other argument is listed unchecked, and a missing one fails in Replay.
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else {
            files.push_back(arg);
        }
    }
    // Finding no input at all, as with an empty folder, counts as failure and gives exit code 1.
    bool ok = !files.empty();
    // Replay stands before ok, so one unreadable file does not keep the rest from running.
    for (const auto& file : files) ok = Replay(file) && ok;
    std::printf("replayed %zu inputs\n", files.size());
    return ok ? 0 : 1;
}
