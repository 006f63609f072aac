/*
 * Shows modal message boxes or, once tests ask for it, records them instead. The calls named after
 * a kind of box differ in their icon and all end in Show, which consults one record shared by the
 * whole program.
 */
#include "MessageBox.h"

namespace tarvelin {

namespace {

struct Answers {
    bool all = false;
    std::vector<MessageBox::Shown> answered;
};

// Boxes exist only on the GUI thread, so their test answers need no lock.
Answers& TheAnswers() {
    static Answers answers;
    return answers;
}

}  // namespace

void MessageBox::Information(QWidget* parent, const QString& title, const QString& text,
                             const QString& details) {
    Show(parent, QMessageBox::Information, title, text, details);
}

void MessageBox::Warning(QWidget* parent, const QString& title, const QString& text,
                         const QString& details) {
    Show(parent, QMessageBox::Warning, title, text, details);
}

void MessageBox::Error(QWidget* parent, const QString& title, const QString& text) {
    Show(parent, QMessageBox::Critical, title, text);
}

void MessageBox::Show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                      const QString& text, const QString& details) {
    Answers& answers = TheAnswers();
    if (answers.all) {
        // Returns without making a widget or entering an event loop, so a test runs on at once.
        answers.answered.push_back({icon, title, text, details});
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setDetailedText(details);
    box.exec();
}

// Switching this off keeps the boxes recorded so far; ClearAnswered drops them.
void MessageBox::SetAnswerAll(bool answerAll) { TheAnswers().all = answerAll; }

// A reference to the live list: later boxes and ClearAnswered change what the caller sees.
const std::vector<MessageBox::Shown>& MessageBox::Answered() { return TheAnswers().answered; }

void MessageBox::ClearAnswered() { TheAnswers().answered.clear(); }

}  // namespace tarvelin
