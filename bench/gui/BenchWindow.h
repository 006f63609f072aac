#pragma once

#include <QApplication>
#include <memory>
#include <string>

#include "window/qt/QtApplication.h"
#include "window/qt/QtMainThreadDispatcher.h"
#include "window/qt/QtMainWindow.h"
#include "window/ui/MainForm.h"

namespace tarvelin::bench {

// The form on a Qt window on the offscreen platform with its dispatcher, as the program sets
// them up.
class BenchWindow {
  public:
    BenchWindow();
    ~BenchWindow();
    TmainForm& Form() { return *form_; }
    // Presses Start and serves the event loop until the run has ended.
    void RunToEnd();

  private:
    QtMainThreadDispatcher dispatcher_;
    QtApplication application_;
    std::unique_ptr<QtMainWindow> window_;
    std::unique_ptr<TmainForm> form_;
};

// Runs the benchmarks inside a QApplication on the offscreen platform.
int RunBenchmarks(int argc, char** argv);

// A fresh temporary folder, removed with its content.
class BenchFolder {
  public:
    BenchFolder();
    ~BenchFolder();
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace tarvelin::bench
