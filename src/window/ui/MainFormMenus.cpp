// The Help menu's shell requests, the About box, and leaving the program.
#include "MainForm.h"
#include "Version.h"
#include "window/system/Paths.h"

namespace tarvelin {

namespace {

std::string AboutText(const TApplication& application) {
    return std::string("Tarvelin v") + kVersion +
           "\n\n"
           "Converts the line breaks of text files between Unix (LF), Macintosh (CR) and DOS (PC) "
           "(CR LF).\n\n"
           "Built with " +
           application.ToolkitDescription() + ", " + TARVELIN_BUILD_TYPE +
           " build.\n"
           "Brantwick, " +
           kMakerPage;
}

}  // namespace

void TmainForm::OpenDocument(const std::string& document) {
    ShellRequest(document, {""}, "", SW_SHOW);
}

void TmainForm::Exit1Click() { Window.Close(); }

void TmainForm::Usermanual1Click() {
    OpenDocument(ExtractFilePath(ExecutableFileName()) + kManualName);
}

void TmainForm::TarvelinHomePage1Click() { OpenDocument(kHomePage); }

void TmainForm::BrantwickontheWeb1Click() { OpenDocument(kMakerPage); }

void TmainForm::SendemailtoCorvane1Click() { OpenDocument(kAuthorMail); }

void TmainForm::About1Click() { Window.ShowInformation("Information", AboutText(Application)); }

}  // namespace tarvelin
