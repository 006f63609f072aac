// A copy of "the program" for the guard tests: takes the guard for the title given as its
// argument with a minimised window, says whether it came first, says when it was restored,
// and runs until it is killed or its input closes.
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "window/qt/JustOne32.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowState(Qt::WindowMinimized);
    tarvelin::TJustOne32 guard(&window, argv[1]);
    std::printf("%s\n", guard.PreviousInstance() ? "previous" : "first");
    std::fflush(stdout);

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.windowState() & Qt::WindowMinimized) return;
        std::printf("restored\n");
        std::fflush(stdout);
        poll.stop();
    });
    poll.start(10);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) QApplication::quit();
    });
    return QApplication::exec();
}
