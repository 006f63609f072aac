/*
 * Bounds any index before SelectItem sees it; without items, always -1.
 */
#include "RadioGroup.h"

#include <algorithm>

namespace tarvelin {

void TRadioGroup::SetItemIndex(int index) { SelectItem(std::clamp(index, -1, ItemCount() - 1)); }

}  // namespace tarvelin
