// A copy of "the program" for the guard tests, in a process of its own as a real first copy is:
// takes the guard for the title given as its argument, says whether it came first, says when it
// is asked to come to the front, gives its place up when its input says "release", and runs
// until it is killed or its input closes.
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <string>

#include "window/system/SystemJustOne32.h"

namespace {
void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    QCoreApplication application(argc, argv);
    tarvelin::SystemJustOne32 guard([] { Say("restored"); }, argv[1]);
    Say(guard.PreviousInstance() ? "previous" : "first");

    std::string line;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) {
            QCoreApplication::quit();
        } else if (byte != '\n') {
            line += byte;
        } else if (line == "release") {
            guard.ReleasePlace();
            Say("released");
            line.clear();
        }
    });
    return QCoreApplication::exec();
}
