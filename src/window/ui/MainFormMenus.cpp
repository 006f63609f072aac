// The Help menu's shell requests, the About box, and leaving the program.
#include "MainForm.h"
#include "Version.h"
#include "window/system/Paths.h"

namespace tarvelin {

namespace {

std::string AboutText() {
    return std::string("Tarvelin v") + kVersion +
           "\n\n"
           "Copyright (c) 2026 Brantwick. Released under the MIT licence.";
}

}  // namespace

void TmainForm::OpenDocument(const std::string& document) {
    // One empty parameter text makes one request, as ShellRequest sends one per text.
    if (!ShellRequest(document, {""}, "", SW_SHOW))
        ShowStatusText("No program was found to open " + document);
}

// Closing goes through FormCloseQuery, so a run in progress finishes its current file first.
void TmainForm::Exit1Click() { Window.Close(); }

void TmainForm::Usermanual1Click() {
    // The manual is sought beside the executable, whatever the current folder is.
    OpenDocument(ExtractFilePath(ExecutableFileName()) + kManualName);
}

void TmainForm::TarvelinHomePage1Click() { OpenDocument(kHomePage); }

void TmainForm::BrantwickontheWeb1Click() { OpenDocument(kMakerPage); }

void TmainForm::SendemailtoCorvane1Click() { OpenDocument(kAuthorMail); }

// Inform shows it through Modal, so a close asked for meanwhile waits for the answer.
void TmainForm::About1Click() { Inform(AboutText()); }

}  // namespace tarvelin
