/*
 * Supplies the default batch write, which passes the store itself to WriteOneByOne.
 */
#include "SettingsRegistry.h"

namespace tarvelin {

void SettingsRegistry::WriteValues(const std::vector<TRegistryValue>& values) {
    WriteOneByOne(*this, values);
}

}  // namespace tarvelin
