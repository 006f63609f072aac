#pragma once

#include <QMessageBox>
#include <QString>
#include <vector>

class QWidget;

namespace tarvelin {

// The program's message boxes. Tests answer them instead of a user: a primed answer is
// taken by the next box, which is then recorded and never shown.
class MessageBox {
  public:
    struct Shown {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QString details;
        QMessageBox::StandardButtons buttons;
    };

    // An information box with one button "OK"; `details`, unless empty, in a part that scrolls.
    static void Information(QWidget* parent, const QString& title, const QString& text,
                            const QString& details = {});
    // An error box with one button "OK".
    static void Error(QWidget* parent, const QString& title, const QString& text);
    static QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon,
                                            const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            const QString& details = {});

    // Test seams: the next box returns `answer` at once; with answerAll, every box returns its
    // first button until switched off. Answered boxes are kept for the test to look at.
    static void SetNextAnswer(QMessageBox::StandardButton answer);
    static void SetAnswerAll(bool answerAll);
    static const std::vector<Shown>& Answered();
    static void ClearAnswered();
};

}  // namespace tarvelin
