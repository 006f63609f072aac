#include <sys/stat.h>

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Exceptions.h"
#include "FileOps.h"
#include "OutputBatch.h"
#include "PendingFiles.h"
#include "SafeFilePosix.h"
#include "ThreadPool.h"

namespace tarvelin {

namespace {

// Flushes that wait for the disk at the same time: each waits for a journal commit, and every
// flush waiting when one begins shares it. 16, 64 and 200 took the same time for 10,000 files on
// a journaled ext4 image (docs/benchmarks.md); the outputs' placement, one at a time, is slower.
constexpr unsigned kFlushesAtOnce = 64;

template <typename Step>
void Attempt(std::exception_ptr& error, Step step) {
    try {
        step();
    } catch (...) {
        error = std::current_exception();
    }
}

struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId&) const = default;
};

struct FolderIdHash {
    std::size_t operator()(const FolderId& id) const {
        return std::hash<ino_t>()(id.inode) ^ (std::hash<dev_t>()(id.device) << 1);
    }
};

}  // namespace

struct OutputStage {
    static TSafeOutput::Impl& Of(TSafeOutput* output) { return *output->impl_; }
};

void FlushData(OutputList& list) {
    const FileOps& ops = ActiveFileOps();
    ForEachAtOnce(list.outputs.size(), kFlushesAtOnce, [&](std::size_t i) {
        if (list.errors[i]) return;
        Attempt(list.errors[i], [&] {
            list.outputs[i]->Complete();
            if (ops.sync(OutputStage::Of(list.outputs[i]).fd.Get()) != 0)
                throw EWriteError(LastSystemError());
        });
    });
    for (std::size_t i = 0; i < list.outputs.size(); ++i)
        if (!list.errors[i]) Step(FileStep::OutputComplete);
}

void PutInPlace(OutputList& list) {
    const HeldInterrupts held;
    for (std::size_t i = 0; i < list.outputs.size(); ++i)
        if (!list.errors[i])
            Attempt(list.errors[i], [&] { OutputStage::Of(list.outputs[i]).Place(); });
}

// Each folder once, for all the outputs that took a name in it, and each output on its own whose
// folder's flush does not reach the disk.
void FlushNames(OutputList& list) {
    std::vector<std::vector<std::size_t>> flushes;  // the outputs each flush makes durable
    std::unordered_map<FolderId, std::size_t, FolderIdHash> folders;
    for (std::size_t i = 0; i < list.outputs.size(); ++i) {
        if (list.errors[i]) continue;
        const OpenFolder& folder = *OutputStage::Of(list.outputs[i]).folder;
        if (folder.NamesByFiles()) {
            flushes.push_back({i});
            continue;
        }
        const auto [at, added] =
            folders.try_emplace(FolderId{folder.st.st_dev, folder.st.st_ino}, flushes.size());
        if (added) flushes.emplace_back();
        flushes[at->second].push_back(i);
    }
    ForEachAtOnce(flushes.size(), kFlushesAtOnce, [&](std::size_t f) {
        const std::vector<std::size_t>& members = flushes[f];
        std::exception_ptr error;
        Attempt(error, [&] { OutputStage::Of(list.outputs[members.front()]).FlushName(); });
        if (error)
            for (const std::size_t m : members) list.errors[m] = error;
    });
}

}  // namespace tarvelin
