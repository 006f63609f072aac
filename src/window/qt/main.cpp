// The window's program on Qt.
#include <QApplication>
#include <string>
#include <vector>

#include "DisplayLoss.h"
#include "EndSignals.h"
#include "LaunchActivation.h"
#include "QtApplication.h"
#include "QtMainThreadDispatcher.h"
#include "QtMainWindow.h"
#include "engine/io/OpenFileLimit.h"
#include "window/app/RunMainForm.h"
#include "worker/MainThread.h"

int main(int argc, char** argv) {
    // Before any thread starts: the programs View starts get the user's limit back (Shell).
    tarvelin::RaiseOpenFileLimit();
    // The parameters are file names, every one of them: Qt sees only the program's name, so
    // that a file called "-style" is listed rather than taken as an option.
    const std::vector<std::string> arguments(argv, argv + argc);
    tarvelin::KeepLaunchEnvironment();
    int qtArgc = 1;
    QApplication qtApplication(qtArgc, argv);
    // The application's title. Not set as a display name, which Qt would append to the title of
    // every dialog and message box.
    QApplication::setApplicationName("Tarvelin");

    tarvelin::QtMainThreadDispatcher dispatcher;
    tarvelin::SetMainThreadDispatcher(&dispatcher);
    int result = 0;
    {
        tarvelin::QtApplication application;
        tarvelin::QtMainWindow window;
        tarvelin::TmainForm mainForm(application, window.Components());
        // Ends of the session from outside are closes too: the settings are saved and the file in
        // progress is finished, or given up if the end is asked for again meanwhile.
        const tarvelin::EndSignals endSignals([&] { mainForm.SaveAtTheEnd(); },
                                              [&] { mainForm.EndSession(); });
        const tarvelin::DisplayLoss displayLoss([&] {
            mainForm.SaveAtTheEnd();
            tarvelin::EndSignals::EndBegun();
            mainForm.EndSessionNow();
        });
        result = tarvelin::RunMainForm(mainForm, arguments);
    }
    tarvelin::SetMainThreadDispatcher(nullptr);
    return result;
}
