#pragma once

#include <QMessageBox>
#include <QString>
#include <vector>

class QWidget;

namespace tarvelin {

// The program's message boxes, each with one button "OK" and modal until answered. Tests can
// have every box answered at once instead of shown; the boxes answered so are kept for them.
class MessageBox {
  public:
    struct Shown {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QString details;
    };

    // `details`, unless empty, is shown in a part of the box that scrolls.
    static void Information(QWidget* parent, const QString& title, const QString& text,
                            const QString& details = {});
    static void Warning(QWidget* parent, const QString& title, const QString& text,
                        const QString& details = {});
    static void Error(QWidget* parent, const QString& title, const QString& text);
    static void Show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                     const QString& text, const QString& details = {});

    // Test seams.
    static void SetAnswerAll(bool answerAll);
    static const std::vector<Shown>& Answered();
    static void ClearAnswered();
};

}  // namespace tarvelin
