#include "QtJustOne32.h"

#include "JustOne32.h"

namespace tarvelin {

QtJustOne32::QtJustOne32(QWidget* owner) : owner_(owner) {}

QtJustOne32::~QtJustOne32() = default;

void QtJustOne32::Start() {
    if (!guard_) guard_ = std::make_unique<TJustOne32>(owner_);
}

bool QtJustOne32::PreviousInstance() const { return guard_ && guard_->PreviousInstance(); }

}  // namespace tarvelin
