#pragma once

#include <string>

#include "Control.h"

namespace tarvelin {

// A single-line text field. Its text is a byte string, as file names are.
class TEdit : public TControl {
  public:
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

}  // namespace tarvelin
