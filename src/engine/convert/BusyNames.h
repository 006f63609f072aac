#pragma once

#include <cstddef>
#include <mutex>
#include <unordered_map>

#include "engine/io/SafeFile.h"

namespace tarvelin {

// The names that outputs of a batch will take once they are in place. A file whose way passes
// one of them must wait until that output is in place, and then be opened as it is then: a file
// listed twice, or a result listed as a later file, is read as the earlier output left it.
// Safe from any thread.
class BusyNames {
  public:
    // A name is taken as often as outputs will take it, and busy until each has freed it.
    void Take(const NameInFolder& name);
    void Free(const NameInFolder& name);
    bool Busy(const NameInFolder& name) const;

  private:
    mutable std::mutex mutex_;
    std::unordered_map<NameInFolder, std::size_t, NameInFolderHash> taken_;
};

}  // namespace tarvelin
