#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/FakeDesktop.h"
#include "window/system/Shell.h"

namespace tarvelin {
namespace {

using namespace std::chrono_literals;
using test::FakeDesktop;
using Starts = std::vector<std::vector<std::string>>;

// Tarvelin is the desktop's default for plain text, as its packaged entry allows; made before
// any test runs, so that GLib reads this desktop's folders.
const FakeDesktop& Desktop() {
    static const FakeDesktop desktop(FakeDesktop::TextDefault::Tarvelin);
    return desktop;
}
const bool desktopReady = (Desktop(), true);

// View and Help > User manual must reach the next editor for the type, never start Tarvelin.
TEST(OwnDesktopEntry, TarvelinAsTheDefaultForTextIsPassedOverForViewAndTheManual) {
    ASSERT_TRUE(desktopReady);
    SetShellLauncher(nullptr);
    const std::string manual = Desktop().Root().Write("tarvelin.txt", "The manual.\n");
    const std::string table = Desktop().Root().Write("table.csv", "a,b\n");
    struct Request {
        std::string file;
        std::vector<std::string> parameters;
        std::vector<std::string> editorGets;
    };
    const Request requests[] = {
        {"notepad.exe",
         {"/data/a.txt", "/data/b.txt"},
         {"--new-window", "/data/a.txt", "/data/b.txt"}},
        {manual, {""}, {"--new-window", manual}},
        // A type of text that only Tarvelin claims falls back to the editor of plain text.
        {table, {""}, {"--new-window", table}},
    };
    for (const Request& request : requests) {
        SCOPED_TRACE(request.file);
        Desktop().ForgetStarts();
        ShellOpen(request.file, request.parameters, "", SW_SHOW);
        ASSERT_TRUE(Desktop().WaitForStarts(1));
        std::this_thread::sleep_for(100ms);  // a second start would have come by now
        EXPECT_EQ(Desktop().EditorStarts(), Starts{request.editorGets});
        EXPECT_TRUE(Desktop().TarvelinStarts().empty());
    }
}

}  // namespace
}  // namespace tarvelin
