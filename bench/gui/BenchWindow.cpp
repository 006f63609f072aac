/*
 * Sets up the form, its Qt window and the main-thread dispatcher for the benchmarks, and drives
 * one run at a time through a local event loop. RunBenchmarks has to be entered first, because the
 * QApplication it creates must exist before any window does.
 */
#include "BenchWindow.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QEventLoop>
#include <QTimer>
#include <filesystem>
#include <stdexcept>

#include "window/qt/MessageBox.h"
#include "worker/MainThread.h"

namespace tarvelin::bench {

BenchWindow::BenchWindow() {
    SetMainThreadDispatcher(&dispatcher_);
    MessageBox::SetAnswerAll(true);
    window_ = std::make_unique<QtMainWindow>();
    form_ = std::make_unique<TmainForm>(application_, window_->Components());
    form_->SetToBegin();
    window_->show();
}

// The form was built on the window's components, so it goes first. The dispatcher is unhooked
// while dispatcher_ still exists.
BenchWindow::~BenchWindow() {
    form_.reset();
    window_.reset();
    SetMainThreadDispatcher(nullptr);
}

void BenchWindow::RunToEnd() {
    // The program's own loop, as exec() runs it, left once the window is idle again.
    QEventLoop loop;
    // Polling also ends the loop when the run is over before exec() starts, where an earlier
    // quit() would be lost.
    QTimer idleCheck;
    QObject::connect(&idleCheck, &QTimer::timeout, &loop, [&] {
        if (!form_->Running()) loop.quit();
    });
    idleCheck.start(1);
    window_->beginButton->click();
    loop.exec();
}

int RunBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt sees only the program name, so the benchmark flags are left for Initialize.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

BenchFolder::BenchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tarvelin-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // mkdtemp has replaced the X's in place, so pattern now holds the real name.
    path_ = pattern;
}

BenchFolder::~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace tarvelin::bench
