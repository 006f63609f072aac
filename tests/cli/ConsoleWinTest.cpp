#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include "WinTestFolder.h"
#include "cli/Console.h"

namespace tarvelin {
namespace {

// The C runtime's own test says yes for the NUL device, where a progress bar would be lost.
TEST(ConsoleWin, NeitherNulNorAFileIsATerminal) {
    wintest::TestFolder folder;
    const int nul = ::_open("NUL", _O_WRONLY);
    const int file = ::_open(folder.Path("out.txt").c_str(), _O_WRONLY | _O_CREAT, 0600);
    ASSERT_GE(nul, 0);
    ASSERT_GE(file, 0);
    EXPECT_FALSE(IsTerminal(nul));
    EXPECT_FALSE(IsTerminal(file));
    ::_close(nul);
    ::_close(file);
}

}  // namespace
}  // namespace tarvelin
