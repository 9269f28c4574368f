#pragma once
// The session record's one writer: the main thread hands it whole lines and
// whole files, a thread of its own writes them. Every line reaches the
// kernel (write(2), no buffer of ours) as soon as the thread wakes, so a
// killed game leaves everything but the last microseconds readable; the
// frame never waits for the disk. The queue is bounded: a disk that cannot
// keep up loses lines (counted), never the frame.
//
// The first failure (a full disk, a read-only folder) stops all writing; the
// caller asks `failure()` and says it once.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvane::record {

class RecordWriter {
public:
    static constexpr std::size_t kDefaultCapacity = 16384;

    // Writes into `folder`, which exists; holds a lock on it while it lives,
    // so a later start can tell a session that is still running from one whose
    // game died.
    explicit RecordWriter(std::string folder, std::size_t capacity = kDefaultCapacity);
    ~RecordWriter();  // writes what is queued, then ends the thread
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // A file (relative to the folder) that lines are appended to; created
    // when missing. The handle is good at once.
    int open(const std::string& path);
    // False when the queue is full or writing has stopped: the line is lost.
    bool append(int file, std::string text);
    // The whole file anew, all or nothing (a temporary beside it, renamed over).
    void replace(const std::string& path, std::string content);
    // Renames within the folder; open files keep being appended to.
    void rename(const std::string& from, const std::string& to);
    // The file's data on the disk, not only in the kernel.
    void sync(int file);

    // Waits until everything queued so far is written (or writing stopped).
    void drain();

    bool failed() const { return failed_.load(std::memory_order_relaxed); }
    // "rounds.csv: No space left on device"; empty while writing goes on.
    std::string failure() const;
    std::size_t dropped() const { return dropped_.load(std::memory_order_relaxed); }
    const std::string& folder() const { return folder_; }

private:
    enum class Kind { Open, Append, Replace, Rename, Sync };
    struct Job {
        Kind kind;
        int file;
        std::string a;  // path or text
        std::string b;  // new path or content
    };

    bool push(Job job, bool mayDrop);
    void run();
    void carryOut(std::vector<Job>& jobs);
    void fail(const std::string& what, int error);
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    std::string folder_;
    std::size_t capacity_;
    int lockFd_ = -1;
    int nextHandle_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job> queue_;
    std::uint64_t pushed_ = 0;
    std::uint64_t written_ = 0;
    bool stop_ = false;
    std::string failure_;
    std::atomic<bool> failed_{false};
    std::atomic<std::size_t> dropped_{0};

    // The writer thread's own.
    std::vector<int> fds_;
    std::vector<std::string> names_;

    std::thread thread_;
};

} // namespace kelvane::record
