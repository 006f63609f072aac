#pragma once

namespace tarvelin {

// Temporary files that exist under a name while an output is written, kept where a signal
// handler can find and remove them when the program is ended from outside.

// Removes every temporary file still waiting to take its place, and refuses every one still to
// come: call it only when the process is about to end. Async-signal-safe (it waits, without a
// lock, for a replacement in progress to finish) and safe from any thread, also from a Windows
// console control handler.
void RemovePendingTemporaryFiles();

// One writer's entry. The writer fills `folder` and `name` (a name inside that folder on POSIX,
// a full wide path on Windows) and keeps both alive and unchanged while the entry is not Empty.
class PendingFile {
  public:
    PendingFile();
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Before creating or renaming anything under `name`: false when the program is ending and
    // nothing new may be created. Until EndChange, a remover waits instead of touching the name.
    bool BeginChange(int folder, const void* name);
    // After the change: whether the temporary name now exists (and should be removed if the
    // program ends).
    void EndChange(bool nameExists);

  private:
    int slot_;
};

}  // namespace tarvelin
