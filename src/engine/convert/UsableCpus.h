#pragma once

namespace tarvelin {

// How many processors this process may run on: its CPU affinity, not the machine's processor
// count, so that a process bound to one core (taskset, a container's cpuset, a job object) does
// not cut its work into more pieces than it can run at once. At least 1.
unsigned UsableCpus();

}  // namespace tarvelin
