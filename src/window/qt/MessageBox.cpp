#include "MessageBox.h"

#include <deque>

namespace tarvelin {

namespace {

struct Answers {
    std::deque<QMessageBox::StandardButton> next;
    bool all = false;
    std::vector<MessageBox::Shown> answered;
};

// Boxes exist only on the GUI thread, so their test answers need no lock.
Answers& TheAnswers() {
    static Answers answers;
    return answers;
}

QMessageBox::StandardButton FirstButton(QMessageBox::StandardButtons buttons) {
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (buttons.testFlag(static_cast<QMessageBox::StandardButton>(bit)))
            return static_cast<QMessageBox::StandardButton>(bit);
    return QMessageBox::NoButton;
}

}  // namespace

void MessageBox::Information(QWidget* parent, const QString& title, const QString& text,
                             const QString& details) {
    Show(parent, QMessageBox::Information, title, text, QMessageBox::Ok, details);
}

void MessageBox::Error(QWidget* parent, const QString& title, const QString& text) {
    Show(parent, QMessageBox::Critical, title, text, QMessageBox::Ok);
}

QMessageBox::StandardButton MessageBox::Show(QWidget* parent, QMessageBox::Icon icon,
                                             const QString& title, const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             const QString& details) {
    Answers& answers = TheAnswers();
    if (!answers.next.empty() || answers.all) {
        QMessageBox::StandardButton answer = FirstButton(buttons);
        if (!answers.next.empty()) {
            answer = answers.next.front();
            answers.next.pop_front();
        }
        answers.answered.push_back({icon, title, text, details, buttons});
        return answer;
    }
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDetailedText(details);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void MessageBox::SetNextAnswer(QMessageBox::StandardButton answer) {
    TheAnswers().next.push_back(answer);
}

void MessageBox::SetAnswerAll(bool answerAll) { TheAnswers().all = answerAll; }

const std::vector<MessageBox::Shown>& MessageBox::Answered() { return TheAnswers().answered; }

void MessageBox::ClearAnswered() { TheAnswers().answered.clear(); }

}  // namespace tarvelin
