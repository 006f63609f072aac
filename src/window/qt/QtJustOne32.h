#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "window/components/JustOne32.h"

namespace tarvelin {

class SystemJustOne32;

// The single-instance guard for a Qt window: SystemJustOne32, made when the start-up asks for it.
class QtJustOne32 final : public TJustOne32 {
  public:
    // `owner` is the window that a later start brings to the front.
    explicit QtJustOne32(QWidget* owner);
    ~QtJustOne32() override;
    void Start() override;
    bool PreviousInstance() const override;
    void ReleasePlace() override;

  private:
    QPointer<QWidget> owner_;
    std::unique_ptr<SystemJustOne32> guard_;
};

}  // namespace tarvelin
