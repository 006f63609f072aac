#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Exceptions.h"
#include "FileOps.h"
#include "OutputBatch.h"
#include "SafeFilePosix.h"

namespace tarvelin {

namespace {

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

// The outputs of each folder (or file system), in the order the first of each came.
template <typename Key, typename Hash = std::hash<Key>>
class Groups {
  public:
    void Add(const Key& key, std::size_t output) {
        const auto [at, added] = index_.try_emplace(key, groups_.size());
        if (added) groups_.emplace_back();
        groups_[at->second].push_back(output);
    }
    const std::vector<std::vector<std::size_t>>& All() const { return groups_; }

  private:
    std::unordered_map<Key, std::size_t, Hash> index_;
    std::vector<std::vector<std::size_t>> groups_;
};

}  // namespace

void TOutputBatch::Add(TSafeOutput& output) { outputs_.push_back(&output); }

std::vector<std::exception_ptr> TOutputBatch::Commit() {
    const std::vector<TSafeOutput*> outputs = std::exchange(outputs_, {});
    std::vector<std::exception_ptr> errors(outputs.size());
    const FileOps& ops = ActiveFileOps();
    const auto impl = [&](std::size_t i) -> TSafeOutput::Impl& { return *outputs[i]->impl_; };
    const auto live = [&](std::size_t i) { return errors[i] == nullptr; };
    const auto attempt = [&](std::size_t i, auto step) {
        try {
            step();
        } catch (...) {
            errors[i] = std::current_exception();
        }
    };
    for (std::size_t i = 0; i < outputs.size(); ++i) attempt(i, [&] { outputs[i]->Complete(); });

    // One flush per file system. Should it fail, perhaps for another program's file there, each
    // output is flushed on its own, which tells whose data did not reach the disk.
    Groups<dev_t> fileSystems;
    for (std::size_t i = 0; i < outputs.size(); ++i)
        if (live(i)) fileSystems.Add(impl(i).folder->st.st_dev, i);
    for (const auto& members : fileSystems.All()) {
        // A single output is flushed on its own: the file system's flush would take everything
        // that others wrote there too.
        if (members.size() > 1 && ops.syncFileSystem(impl(members.front()).fd.Get()) == 0) continue;
        for (const std::size_t i : members)
            attempt(i, [&] {
                if (ops.sync(impl(i).fd.Get()) != 0) throw EWriteError(LastSystemError());
            });
    }
    for (std::size_t i = 0; i < outputs.size(); ++i)
        if (live(i)) Step(FileStep::OutputComplete);

    // A folder that cannot be flushed by itself is flushed with its file system, through a file
    // in it whose own descriptor is closed before it takes its name.
    std::unordered_map<dev_t, Fd> anyFileOn;
    Groups<FolderId, FolderIdHash> folders;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (!live(i)) continue;
        TSafeOutput::Impl& o = impl(i);
        const dev_t device = o.folder->st.st_dev;
        if (!o.folder->listable && !anyFileOn.contains(device))
            anyFileOn.emplace(device, Fd(::dup(o.fd.Get())));
        attempt(i, [&] { o.Place(); });
        if (live(i)) folders.Add({device, o.folder->st.st_ino}, i);
    }

    for (const auto& members : folders.All()) {
        try {
            const TSafeOutput::Impl& o = impl(members.front());
            const auto file = anyFileOn.find(o.folder->st.st_dev);
            o.FlushFolder(file == anyFileOn.end() ? -1 : file->second.Get());
        } catch (...) {
            for (const std::size_t i : members) errors[i] = std::current_exception();
        }
    }
    return errors;
}

}  // namespace tarvelin
