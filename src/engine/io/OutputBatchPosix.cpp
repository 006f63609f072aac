#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Exceptions.h"
#include "FileOps.h"
#include "OutputBatch.h"
#include "PendingFiles.h"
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

}  // namespace

struct TOutputBatch::State {
    // A batch goes through these in order; the flusher takes it from Handed and from Placed.
    enum class Stage { Handed, Flushing, Durable, Placed, NamesFlushing, Final };
    struct Batch {
        std::vector<TSafeOutput*> outputs;
        std::vector<std::exception_ptr> errors;
        Stage stage = Stage::Handed;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch> batches;  // from number `first` on
    std::size_t first = 0;
    bool ending = false;
    // A file on each file system whose folders cannot be flushed by themselves, to flush the
    // whole file system through: it stays open after it took its name, when its own descriptor
    // is closed. Filled while outputs are placed, read by the flusher.
    std::mutex filesMutex;
    std::unordered_map<dev_t, Fd> anyFileOn;
    std::thread flusher;

    Batch& At(std::size_t batch) { return batches[batch - first]; }
    TSafeOutput::Impl& Output(const Batch& batch, std::size_t i) {
        return *batch.outputs[i]->impl_;
    }
    int AnyFileOn(dev_t device) {
        const std::lock_guard lock(filesMutex);
        const auto file = anyFileOn.find(device);
        return file == anyFileOn.end() ? -1 : file->second.Get();
    }

    void RunFlusher();
    bool FlushRound(std::unique_lock<std::mutex>& lock);
    void Flush(const std::vector<Batch*>& data, const std::vector<Batch*>& names);
    void WaitFor(std::unique_lock<std::mutex>& lock, Batch& batch, Stage stage);
};

namespace {

template <typename Step>
void Attempt(std::exception_ptr& error, Step step) {
    try {
        step();
    } catch (...) {
        error = std::current_exception();
    }
}

// What one file system needs from a flush: the data of new outputs there, and the names that
// outputs took there, by folder.
struct FileSystemWork {
    std::vector<std::pair<TOutputBatch::State::Batch*, std::size_t>> outputs;
    std::vector<std::size_t> folders;  // indices into the folder groups
};

}  // namespace

// Takes every batch that waits for a flush and flushes it, without the lock meanwhile. False
// when there was none.
bool TOutputBatch::State::FlushRound(std::unique_lock<std::mutex>& lock) {
    std::vector<Batch*> data;
    std::vector<Batch*> names;
    for (Batch& batch : batches) {
        if (batch.stage == Stage::Handed) data.push_back(&batch);
        if (batch.stage == Stage::Placed) names.push_back(&batch);
    }
    if (data.empty() && names.empty()) return false;
    for (Batch* batch : data) batch->stage = Stage::Flushing;
    for (Batch* batch : names) batch->stage = Stage::NamesFlushing;
    lock.unlock();
    Flush(data, names);
    lock.lock();
    for (Batch* batch : data) batch->stage = Stage::Durable;
    for (Batch* batch : names) batch->stage = Stage::Final;
    changed.notify_all();
    return true;
}

void TOutputBatch::State::RunFlusher() {
    std::unique_lock lock(mutex);
    while (!ending)
        if (!FlushRound(lock)) changed.wait(lock);
}

// Where no thread could be had for the flushes, the caller's thread waits for them by doing
// them.
void TOutputBatch::State::WaitFor(std::unique_lock<std::mutex>& lock, Batch& batch, Stage stage) {
    while (batch.stage != stage)
        if (flusher.joinable() || !FlushRound(lock)) changed.wait(lock);
}

// One flush per file system for everything it holds. Should it fail, perhaps for another
// program's file there, each output and folder is flushed on its own, which tells whose data did
// not reach the disk. A single file or folder is flushed on its own at once: the file system's
// flush would take everything that others wrote there too.
void TOutputBatch::State::Flush(const std::vector<Batch*>& data, const std::vector<Batch*>& names) {
    const FileOps& ops = ActiveFileOps();
    for (Batch* batch : data)
        for (std::size_t i = 0; i < batch->outputs.size(); ++i)
            Attempt(batch->errors[i], [&] { batch->outputs[i]->Complete(); });

    std::vector<std::pair<Batch*, std::size_t>> placed;
    Groups<FolderId, FolderIdHash> folders;
    for (Batch* batch : names)
        for (std::size_t i = 0; i < batch->outputs.size(); ++i)
            if (!batch->errors[i]) {
                folders.Add(IdOf(*Output(*batch, i).folder), placed.size());
                placed.emplace_back(batch, i);
            }
    std::unordered_map<dev_t, std::size_t> fileSystems;
    std::vector<FileSystemWork> work;
    const auto workOn = [&](dev_t device) -> FileSystemWork& {
        const auto [at, added] = fileSystems.try_emplace(device, work.size());
        if (added) work.emplace_back();
        return work[at->second];
    };
    for (Batch* batch : data)
        for (std::size_t i = 0; i < batch->outputs.size(); ++i)
            if (!batch->errors[i])
                workOn(Output(*batch, i).folder->st.st_dev).outputs.emplace_back(batch, i);
    for (std::size_t f = 0; f < folders.All().size(); ++f) {
        const auto [batch, i] = placed[folders.All()[f].front()];
        workOn(Output(*batch, i).folder->st.st_dev).folders.push_back(f);
    }

    for (const FileSystemWork& w : work) {
        if (w.outputs.size() + w.folders.size() > 1) {
            int fd = -1;
            if (!w.outputs.empty()) {
                fd = Output(*w.outputs[0].first, w.outputs[0].second).fd.Get();
            } else {
                const auto [batch, i] = placed[folders.All()[w.folders[0]].front()];
                const OpenFolder& folder = *Output(*batch, i).folder;
                fd = folder.listable ? folder.fd.Get() : AnyFileOn(folder.st.st_dev);
            }
            if (ops.syncFileSystem(fd) == 0) continue;
        }
        for (const auto& [batch, i] : w.outputs)
            Attempt(batch->errors[i], [&, batch = batch, i = i] {
                if (ops.sync(Output(*batch, i).fd.Get()) != 0) throw EWriteError(LastSystemError());
            });
        for (const std::size_t f : w.folders) {
            const std::vector<std::size_t>& members = folders.All()[f];
            std::exception_ptr error;
            Attempt(error, [&] {
                const auto [batch, i] = placed[members.front()];
                const TSafeOutput::Impl& o = Output(*batch, i);
                o.FlushFolder(AnyFileOn(o.folder->st.st_dev));
            });
            if (!error) continue;
            for (const std::size_t m : members) placed[m].first->errors[placed[m].second] = error;
        }
    }
    for (Batch* batch : data)
        for (std::size_t i = 0; i < batch->outputs.size(); ++i)
            if (!batch->errors[i]) Step(FileStep::OutputComplete);
}

TOutputBatch::TOutputBatch() : state_(std::make_unique<State>()) {
    try {
        state_->flusher = std::thread([s = state_.get()] { s->RunFlusher(); });
    } catch (const std::system_error&) {
    }
}

TOutputBatch::~TOutputBatch() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->ending = true;
    }
    state_->changed.notify_all();
    if (state_->flusher.joinable()) state_->flusher.join();
}

std::size_t TOutputBatch::Hand(std::vector<TSafeOutput*> outputs) {
    State& s = *state_;
    std::size_t number;
    {
        const std::lock_guard lock(s.mutex);
        State::Batch& batch = s.batches.emplace_back();
        batch.errors.resize(outputs.size());
        batch.outputs = std::move(outputs);
        number = s.first + s.batches.size() - 1;
    }
    s.changed.notify_all();
    return number;
}

void TOutputBatch::Place(std::size_t number) {
    State& s = *state_;
    State::Batch* batch;
    {
        std::unique_lock lock(s.mutex);
        batch = &s.At(number);
        s.WaitFor(lock, *batch, State::Stage::Durable);
    }
    {
        const HeldInterrupts held;
        for (std::size_t i = 0; i < batch->outputs.size(); ++i) {
            if (batch->errors[i]) continue;
            TSafeOutput::Impl& o = s.Output(*batch, i);
            const dev_t device = o.folder->st.st_dev;
            if (!o.folder->listable) {
                const std::lock_guard lock(s.filesMutex);
                if (!s.anyFileOn.contains(device))
                    s.anyFileOn.emplace(device, Fd(::dup(o.fd.Get())));
            }
            Attempt(batch->errors[i], [&] { o.Place(); });
        }
    }
    {
        const std::lock_guard lock(s.mutex);
        batch->stage = State::Stage::Placed;
    }
    s.changed.notify_all();
}

std::vector<std::exception_ptr> TOutputBatch::Finish(std::size_t number) {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    State::Batch& batch = s.At(number);
    s.WaitFor(lock, batch, State::Stage::Final);
    std::vector<std::exception_ptr> errors = std::move(batch.errors);
    s.batches.pop_front();
    ++s.first;
    return errors;
}

}  // namespace tarvelin
