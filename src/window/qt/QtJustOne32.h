#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "window/components/SingleInstance.h"

namespace tarvelin {

class TJustOne32;

// The single-instance guard for a Qt window: TJustOne32, made when the start-up asks for it.
class QtJustOne32 final : public TSingleInstance {
  public:
    // `owner` is the window that a later start brings to the front.
    explicit QtJustOne32(QWidget* owner);
    ~QtJustOne32() override;
    void Start() override;
    bool PreviousInstance() const override;
    void ReleasePlace() override;

  private:
    QPointer<QWidget> owner_;
    std::unique_ptr<TJustOne32> guard_;
};

}  // namespace tarvelin
