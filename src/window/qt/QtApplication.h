#pragma once

#include <QObject>

#include "window/components/Application.h"

namespace tarvelin {

// The running QApplication as the form's application object. Its message hook is offered every
// drop of local files on any window of the program; a drop that carries no file goes on to the
// control it was meant for.
class QtApplication final : public QObject, public TApplication {
  public:
    QtApplication();
    ~QtApplication() override;

    std::string Title() const override;
    int DoubleClickTime() const override;
    int Run() override;
    void Terminate() override;
    void Post(std::function<void()> task) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tarvelin
