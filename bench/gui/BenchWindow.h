#pragma once

#include <QApplication>
#include <memory>
#include <string>

#include "window/qt/QtMainThreadDispatcher.h"
#include "window/ui/MainForm.h"

namespace tarvelin::bench {

// A window on the offscreen platform with its dispatcher, as the program sets it up.
class BenchWindow {
  public:
    BenchWindow();
    ~BenchWindow();
    TmainForm& Form() { return *form_; }
    // Presses Start and serves the event loop until the run has ended.
    void RunToEnd();

  private:
    QtMainThreadDispatcher dispatcher_;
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
