#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tarvelin {

// Starts `program` (looked up in PATH unless it holds a "/") with `arguments`, in `folder`
// unless empty, without a shell and without waiting. The child is reaped in the background, so
// it never lingers as a zombie. Raises Exception when it cannot be started.
void SpawnDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& folder);

// Runs `program` with `arguments` and returns what it wrote to standard output, or nothing when
// it could not start, failed, or took longer than `timeout` (it is then killed).
std::optional<std::string> RunAndCapture(const std::string& program,
                                         const std::vector<std::string>& arguments,
                                         std::chrono::milliseconds timeout);

}  // namespace tarvelin
