/*
 * Turns calls from the game into queued jobs and carries them out on one thread, in the order they
 * were queued. The public calls go through push, which adds a job under mutex_ and wakes run; run
 * takes the whole queue at once and gives it to carryOut, which makes the system calls without the
 * lock. pushed_ and written_ count jobs, so that drain can tell when its share is done. After the
 * first error, push refuses new jobs and carryOut leaves the queued ones undone. nextHandle_ has
 * no lock, so open belongs to one thread.
 */
#include "game/record/RecordWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::record {
namespace {

// The whole text, or false with errno set; a short write is retried.
bool writeAll(int fd, const char* data, std::size_t size)
{
    // write may take fewer bytes than asked: when 60 of 100 are taken, the next turn starts at
    // byte 60 with 40 to go.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A return of zero sets no errno and could loop forever, so it counts as a full disk.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

RecordWriter::RecordWriter(std::string folder, std::size_t capacity) : folder_(std::move(folder)), capacity_(capacity)
{
    lockFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The lock lasts until lockFd_ is closed; LOCK_NB keeps a lock held elsewhere from blocking
    // the constructor.
    if (lockFd_ >= 0) ::flock(lockFd_, LOCK_EX | LOCK_NB);
    // Started last, because run uses the other members from its first moment.
    thread_ = std::thread([this] { run(); });
}

RecordWriter::~RecordWriter()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so that run cannot miss it between testing its condition and going
        // to sleep.
        stop_ = true;
    }
    wake_.notify_one();
    // run ends only once the queue is empty, so the descriptors must stay open until the join.
    thread_.join();
    for (int fd : fds_)
        if (fd >= 0) ::close(fd);
    if (lockFd_ >= 0) ::close(lockFd_);
}

int RecordWriter::open(const std::string& name)
{
    // The handle is an index into fds_, not a descriptor; its Open job is in the queue ahead of
    // the lines that use it.
    const int handle = nextHandle_++;
    push({Kind::Open, handle, name, {}}, false);
    return handle;
}

bool RecordWriter::append(int file, std::string text) { return push({Kind::Append, file, std::move(text), {}}, true); }

void RecordWriter::replace(const std::string& name, std::string content)
{
    push({Kind::Replace, -1, name, std::move(content)}, false);
}

void RecordWriter::rename(const std::string& from, const std::string& to) { push({Kind::Rename, -1, from, to}, false); }

void RecordWriter::sync(int file) { push({Kind::Sync, file, {}, {}}, true); }

bool RecordWriter::push(Job job, bool mayDrop)
{
    if (failed()) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Opening, renaming and whole files are few and the rest depends on
        // them: they always get in; only lines and syncs are dropped.
        if (mayDrop && queue_.size() >= capacity_) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        queue_.push_back(std::move(job));
        ++pushed_;
    }
    wake_.notify_one();
    return true;
}

void RecordWriter::drain()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Jobs pushed later do not raise the target: with 10 pushed and 7 written, the wait ends once
    // written_ reaches 10.
    const std::uint64_t target = pushed_;
    done_.wait(lock, [&] { return written_ >= target; });
}

std::string RecordWriter::failure() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

void RecordWriter::fail(const std::string& what, int error)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failure_.empty()) return;
    failure_ = what + ": " + std::strerror(error);
    // Set while the mutex is held, so a caller who sees failed() and then asks failure() gets the
    // text.
    failed_.store(true, std::memory_order_relaxed);
}

void RecordWriter::run()
{
    std::vector<Job> jobs;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (queue_.empty() && stop_) return;
            jobs.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
            queue_.clear();
        }
        carryOut(jobs);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The whole batch counts even when carryOut gave up in the middle; otherwise drain
            // would wait forever after a failure.
            written_ += jobs.size();
        }
        jobs.clear();
        done_.notify_all();
    }
}

void RecordWriter::carryOut(std::vector<Job>& jobs)
{
    std::string batch;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (failed()) return;
        Job& job = jobs[i];
        switch (job.kind) {
        case Kind::Open: {
            if (fds_.size() <= static_cast<std::size_t>(job.file)) {
                fds_.resize(static_cast<std::size_t>(job.file) + 1, -1);
                names_.resize(fds_.size());
            }
            const int fd = ::open(path(job.a).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (fd < 0) return fail(job.a, errno);
            fds_[static_cast<std::size_t>(job.file)] = fd;
            names_[static_cast<std::size_t>(job.file)] = job.a;
            break;
        }
        case Kind::Append: {
            // Lines for one file that follow each other go out in one write.
            batch = std::move(job.a);
            // Only neighbours are joined, so a rename or sync queued between two lines keeps its
            // place.
            while (i + 1 < jobs.size() && jobs[i + 1].kind == Kind::Append && jobs[i + 1].file == job.file)
                batch += jobs[++i].a;
            const int fd = fds_.at(static_cast<std::size_t>(job.file));
            const off_t before = ::lseek(fd, 0, SEEK_END);
            if (!writeAll(fd, batch.data(), batch.size())) {
                // Kept now, because ftruncate may overwrite errno.
                const int error = errno;
                // Whole lines or none: a reader never meets half a row. A
                // truncate that fails too leaves the part; the failure below says why.
                if (before >= 0 && ::ftruncate(fd, before) != 0) {
                }
                return fail(names_.at(static_cast<std::size_t>(job.file)), error);
            }
            break;
        }
        case Kind::Replace: {
            const std::string target = path(job.a);
            const std::string temporary = target + ".new";
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0) return fail(job.a, errno);
            // The data must be on the disk before the rename, or a power cut could leave the final
            // name on an incomplete file.
            const bool ok = writeAll(fd, job.b.data(), job.b.size()) && ::fsync(fd) == 0;
            const int error = errno;
            ::close(fd);
            if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
                // When the write failed, rename was not tried and the error saved before close is
                // the right one; otherwise errno is rename's.
                const int why = ok ? errno : error;
                ::unlink(temporary.c_str());
                return fail(job.a, why);
            }
            break;
        }
        case Kind::Rename:
            if (::rename(path(job.a).c_str(), path(job.b).c_str()) != 0) return fail(job.a, errno);
            // Open descriptors follow a renamed file by themselves; only the names used in failure
            // messages need the new prefix, also for files inside a renamed folder.
            for (std::string& name : names_)
                if (name.compare(0, job.a.size(), job.a) == 0) name = job.b + name.substr(job.a.size());
            break;
        case Kind::Sync: {
            const int fd = fds_.at(static_cast<std::size_t>(job.file));
            if (::fdatasync(fd) != 0 && errno != EINVAL) return fail(names_.at(static_cast<std::size_t>(job.file)), errno);
            break;
        }
        }
    }
}

} // namespace kelvane::record
