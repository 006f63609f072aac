#include "Registry.h"

namespace tarvelin {

// The parts that are the same on every backend.

void TRegistry::SetRootKey(TRootKey root) {
    CloseKey();
    root_ = root;
}

bool TRegistry::ReadBool(const std::string& name) const { return ReadInteger(name) != 0; }

void TRegistry::WriteBool(const std::string& name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}

}  // namespace tarvelin
