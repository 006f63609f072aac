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

FolderId IdOf(const OpenFolder& folder) { return {folder.st.st_dev, folder.st.st_ino}; }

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

// What one file system needs from a Commit's flush: the data of new outputs there, and the
// names put in place there by the last Commit, by folder.
struct FileSystemWork {
    std::vector<std::size_t> outputs;
    std::vector<std::size_t> folders;  // indices into the last placement's folder groups
};

}  // namespace

struct TOutputBatch::State {
    std::vector<TSafeOutput*> added;
    // What the last Commit handled, and the error of each so far.
    std::vector<TSafeOutput*> last;
    std::vector<std::exception_ptr> lastErrors;
    // A file on each file system whose folders cannot be flushed by themselves, to flush the
    // whole file system through: it stays open after it took its name, when its own descriptor
    // is closed.
    std::unordered_map<dev_t, Fd> anyFileOn;

    int AnyFileOn(dev_t device) const {
        const auto file = anyFileOn.find(device);
        return file == anyFileOn.end() ? -1 : file->second.Get();
    }
};

TOutputBatch::TOutputBatch() : state_(std::make_unique<State>()) {}
TOutputBatch::~TOutputBatch() = default;

void TOutputBatch::Add(TSafeOutput& output) { state_->added.push_back(&output); }

std::vector<std::exception_ptr> TOutputBatch::Commit() {
    State& s = *state_;
    const std::vector<TSafeOutput*> added = std::exchange(s.added, {});
    std::vector<std::exception_ptr> errors(added.size());
    const FileOps& ops = ActiveFileOps();
    const auto impl = [&](std::size_t i) -> TSafeOutput::Impl& { return *added[i]->impl_; };
    const auto lastImpl = [&](std::size_t i) -> TSafeOutput::Impl& { return *s.last[i]->impl_; };
    const auto attempt = [](std::exception_ptr& error, auto step) {
        try {
            step();
        } catch (...) {
            error = std::current_exception();
        }
    };
    for (std::size_t i = 0; i < added.size(); ++i)
        attempt(errors[i], [&] { added[i]->Complete(); });

    Groups<FolderId, FolderIdHash> lastFolders;
    for (std::size_t i = 0; i < s.last.size(); ++i)
        if (!s.lastErrors[i]) lastFolders.Add(IdOf(*lastImpl(i).folder), i);
    std::unordered_map<dev_t, std::size_t> fileSystems;
    std::vector<FileSystemWork> work;
    const auto workOn = [&](dev_t device) -> FileSystemWork& {
        const auto [at, added] = fileSystems.try_emplace(device, work.size());
        if (added) work.emplace_back();
        return work[at->second];
    };
    for (std::size_t i = 0; i < added.size(); ++i)
        if (!errors[i]) workOn(impl(i).folder->st.st_dev).outputs.push_back(i);
    for (std::size_t f = 0; f < lastFolders.All().size(); ++f)
        workOn(lastImpl(lastFolders.All()[f].front()).folder->st.st_dev).folders.push_back(f);

    // One flush per file system for everything it holds. Should it fail, perhaps for another
    // program's file there, each output and folder is flushed on its own, which tells whose
    // data did not reach the disk. A single file or folder is flushed on its own at once: the
    // file system's flush would take everything that others wrote there too.
    for (const FileSystemWork& w : work) {
        const bool together = w.outputs.size() + w.folders.size() > 1;
        if (together) {
            const TSafeOutput::Impl& any = w.outputs.empty()
                                               ? lastImpl(lastFolders.All()[w.folders[0]].front())
                                               : impl(w.outputs.front());
            const int fd = !w.outputs.empty()     ? any.fd.Get()
                           : any.folder->listable ? any.folder->fd.Get()
                                                  : s.AnyFileOn(any.folder->st.st_dev);
            if (ops.syncFileSystem(fd) == 0) continue;
        }
        for (const std::size_t i : w.outputs)
            attempt(errors[i], [&] {
                if (ops.sync(impl(i).fd.Get()) != 0) throw EWriteError(LastSystemError());
            });
        for (const std::size_t f : w.folders) {
            const std::vector<std::size_t>& members = lastFolders.All()[f];
            std::exception_ptr error;
            attempt(error, [&] {
                const TSafeOutput::Impl& o = lastImpl(members.front());
                o.FlushFolder(s.AnyFileOn(o.folder->st.st_dev));
            });
            if (error)
                for (const std::size_t i : members) s.lastErrors[i] = error;
        }
    }
    for (std::size_t i = 0; i < added.size(); ++i)
        if (!errors[i]) Step(FileStep::OutputComplete);

    {
        const HeldInterrupts held;
        for (std::size_t i = 0; i < added.size(); ++i) {
            if (errors[i]) continue;
            TSafeOutput::Impl& o = impl(i);
            const dev_t device = o.folder->st.st_dev;
            if (!o.folder->listable && !s.anyFileOn.contains(device))
                s.anyFileOn.emplace(device, Fd(::dup(o.fd.Get())));
            attempt(errors[i], [&] { o.Place(); });
        }
    }
    s.last = added;
    return std::exchange(s.lastErrors, std::move(errors));
}

}  // namespace tarvelin
