#pragma once

#include <cstddef>

namespace tarvelin {

// A batch keeps many files open at once (FastBatchOptions), and the usual soft limit of 1024
// open files would cut it to a few dozen. The programs raise their soft limit once, in main,
// towards the hard one; programs they start get back the limit the user had.

// Raises the soft limit on open files, as far as the hard one lets it, and remembers the one
// the process had. Call it from main, before any other thread runs. Nothing on Windows.
void RaiseOpenFileLimit();

// Puts back the soft limit the process had before RaiseOpenFileLimit: for a child process
// between its fork and its exec (async-signal-safe).
void RestoreOpenFileLimit();

// Makes room for `count` open descriptors (at most the soft limit) in the process's table, which
// otherwise grows as they are opened, doubling each time. While other threads share the table
// each growth waits for all of them (a grace period of the kernel's: 20 to 30 ms each on a
// loaded machine, while every open in the process waits too), so a batch makes room for what it
// keeps open before its threads start. Nothing on Windows.
void ReserveDescriptors(std::size_t count);

}  // namespace tarvelin
