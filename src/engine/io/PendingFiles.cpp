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

// A slot is held only while its name exists, so a batch of outputs without names needs one or
// two; one whose temporary files have names (where the file system cannot make files without
// one) needs one per output, and its batches stay below this.
constexpr int kSlots = 4096;
Slot slots[kSlots];
std::atomic<bool> ending{false};
// Where the search for a free slot starts: past the slots taken last.
std::atomic<int> nextFree{0};

int TakeFreeSlot() {
    const int start = nextFree.load(std::memory_order_relaxed);
    for (int n = 0; n < kSlots; ++n) {
        const int i = (start + n) % kSlots;
        int free = kFree;
        if (slots[i].state.compare_exchange_strong(free, kEmpty)) {
            nextFree.store((i + 1) % kSlots, std::memory_order_relaxed);
            return i;
        }
    }
    return -1;
}

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

}  // namespace

void RemovePendingTemporaryFiles() {
    ending.store(true);
    for (Slot& slot : slots) {
        int state = slot.state.load();
        // A name another remover (or its owner) is removing is waited for too, so that once
        // this returns no temporary name is left, whichever thread took it.
        while (state == kChanging || state == kRemoving) {
            PauseBriefly();
            state = slot.state.load();
        }
        if (state == kNamed && slot.state.compare_exchange_strong(state, kRemoving)) {
            RemoveTemporaryName(slot.folder, slot.name);
            slot.state.store(kGone);
        }
    }
}

HeldInterrupts::HeldInterrupts() { HoldInterrupts(true); }

HeldInterrupts::~HeldInterrupts() { HoldInterrupts(false); }

PendingFile::PendingFile() : slot_(-1) {}

PendingFile::~PendingFile() {
    if (slot_ < 0) return;
    // The owner's name and folder go with it. A name still there (its owner gave up without
    // removing it, as it does once the program is ending) is removed now, and a remover that
    // took it is waited for: a remover that has not come to this slot yet would find it free.
    Slot& slot = slots[slot_];
    // A handler on this thread would wait for the removal it interrupted.
    HoldInterrupts(true);
    int state = slot.state.load();
    if (state == kNamed && slot.state.compare_exchange_strong(state, kRemoving)) {
        RemoveTemporaryName(slot.folder, slot.name);
        state = kGone;
    }
    HoldInterrupts(false);
    while (state == kRemoving) {
        PauseBriefly();
        state = slot.state.load();
    }
    slot.state.store(kFree);
}

bool PendingFile::BeginChange(int folder, const void* name) {
    HoldInterrupts(true);
    if (slot_ < 0) slot_ = TakeFreeSlot();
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
    if (slot_ >= 0) {
        // Without a name there is nothing to remove: the slot is free for another output.
        slots[slot_].state.store(nameExists ? kNamed : kFree);
        if (!nameExists) slot_ = -1;
    }
    HoldInterrupts(false);
}

}  // namespace tarvelin
