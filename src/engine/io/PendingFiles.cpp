#include "PendingFiles.h"

#include <atomic>

namespace tarvelin {

// What each system does for the registry below.
void RemoveTemporaryName(int folder, const void* name);
void HoldInterrupts(bool hold);
void PauseBriefly();

namespace {

// A slot's life: Free until a writer takes it (Empty); Changing while the writer creates,
// renames or removes the name; Named while the name exists; Removing and Gone once the program
// ends and a remover took it. Only atomics are touched, so a signal handler may run all this.
enum State : int { kFree, kEmpty, kChanging, kNamed, kRemoving, kGone };

struct Slot {
    std::atomic<int> state{kFree};
    int folder = -1;
    const void* name = nullptr;
};

// One writer at a time is the rule today; room for a batch of them in flight.
constexpr int kSlots = 64;
Slot slots[kSlots];
std::atomic<bool> ending{false};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

}  // namespace

void RemovePendingTemporaryFiles() {
    ending.store(true);
    for (Slot& slot : slots) {
        int state = slot.state.load();
        while (state == kChanging) {
            PauseBriefly();
            state = slot.state.load();
        }
        if (state == kNamed && slot.state.compare_exchange_strong(state, kRemoving)) {
            RemoveTemporaryName(slot.folder, slot.name);
            slot.state.store(kGone);
        }
    }
}

PendingFile::PendingFile() : slot_(-1) {
    for (int i = 0; i < kSlots && slot_ < 0; ++i) {
        int free = kFree;
        if (slots[i].state.compare_exchange_strong(free, kEmpty)) slot_ = i;
    }
}

PendingFile::~PendingFile() {
    if (slot_ >= 0) slots[slot_].state.store(kFree);
}

bool PendingFile::BeginChange(int folder, const void* name) {
    HoldInterrupts(true);
    if (slot_ >= 0) {
        Slot& slot = slots[slot_];
        int state = slot.state.load();
        if (state == kEmpty) {
            slot.folder = folder;
            slot.name = name;
            slot.state.store(kChanging);
        } else if (state != kNamed || !slot.state.compare_exchange_strong(state, kChanging)) {
            HoldInterrupts(false);
            return false;  // a remover has taken the name
        }
        // Either a remover that set `ending` waits for this change to end, or this sees it.
        if (ending.load()) {
            slot.state.store(state);
            HoldInterrupts(false);
            return false;
        }
        return true;
    }
    if (ending.load()) {
        HoldInterrupts(false);
        return false;
    }
    return true;
}

void PendingFile::EndChange(bool nameExists) {
    if (slot_ >= 0) slots[slot_].state.store(nameExists ? kNamed : kEmpty);
    HoldInterrupts(false);
}

}  // namespace tarvelin
