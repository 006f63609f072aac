#pragma once

#include "Control.h"

namespace tarvelin {

// A framed column of radio buttons, answering with the index of the selected one (-1: none).
class TRadioGroup : public TControl {
  public:
    virtual int ItemIndex() const = 0;
    virtual int ItemCount() const = 0;
    // Any index may come from stored settings: below -1 it selects nothing, at or past the
    // number of items it selects the last one.
    void SetItemIndex(int index);

  protected:
    // `index` is -1 or an item's index.
    virtual void SelectItem(int index) = 0;
};

}  // namespace tarvelin
