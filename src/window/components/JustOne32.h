#pragma once

namespace tarvelin {

// The single-instance guard, the form's JustOne321: one running copy of the program per user
// session. Each toolkit holds the system's guard (SystemJustOne32) behind it.
class TJustOne32 {
  public:
    virtual ~TJustOne32() = default;
    // Done once, while the main window is created and before its creation handler runs: when
    // another copy runs, that copy's window is brought to the front (restored if minimised);
    // otherwise this copy becomes the one a later start finds.
    virtual void Start() = 0;
    // True when Start found another copy running.
    virtual bool PreviousInstance() const = 0;
    // Called as the window begins to close: from now on a new start does not ask this copy but
    // becomes the one a later start finds, also while this one still finishes a file and saves.
    virtual void ReleasePlace() = 0;
};

}  // namespace tarvelin
