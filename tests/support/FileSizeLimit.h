#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace tarvelin::test {

// Writes that would make any file of this process larger than `bytes` fail (EFBIG) while this
// lives, as a full disk makes them fail, and for root too.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::uint64_t bytes) : oldSignal_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    void (*oldSignal_)(int);
};

}  // namespace tarvelin::test
