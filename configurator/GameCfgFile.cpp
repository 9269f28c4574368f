#include "configurator/GameCfgFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kelvane {
namespace {

FileWriteResult failed(const std::string& path, int error)
{
    return {false, path + ": " + std::strerror(error)};
}

// Writes all of `size` bytes at `offset`; false with errno set when it cannot.
bool writeAll(int fd, const char* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool readAll(int fd, std::size_t size, std::vector<char>& bytes)
{
    bytes.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, bytes.data() + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode a new file gets from the user's umask.
mode_t newFileMode()
{
    const mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~mask;
}

void syncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd); // a folder that cannot be synced still holds the renamed file
    close(fd);
}

bool truncateTo(int fd, std::size_t size) { return ftruncate(fd, static_cast<off_t>(size)) == 0; }

enum class Outcome { Done, Failed, InPlace };

// A new file beside the old one, flushed, then renamed over it. InPlace when
// that cannot be done without changing the file's owner; `error` is then why
// no file could be made beside it, or 0.
Outcome writeBeside(const std::string& path, const std::string& text, const struct stat* old, int& error)
{
    std::string temp = folderOf(path) + "/." + nameOf(path) + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = errno; // typically a folder the user may not write
        return Outcome::InPlace;
    }
    temp = name.data();
    auto fail = [&](Outcome outcome) {
        error = outcome == Outcome::Failed ? errno : 0;
        close(fd);
        unlink(temp.c_str());
        return outcome;
    };

    struct stat mine {};
    if (fstat(fd, &mine) != 0) return fail(Outcome::Failed);
    if (old && (mine.st_uid != old->st_uid || mine.st_gid != old->st_gid) &&
        fchown(fd, old->st_uid, old->st_gid) != 0)
        return fail(Outcome::InPlace);
    // After the owner: a change of owner clears the set-id bits.
    if (fchmod(fd, old ? old->st_mode & 07777 : newFileMode()) != 0) return fail(Outcome::InPlace);
    if (!writeAll(fd, text.data(), text.size(), 0) || fsync(fd) != 0) return fail(Outcome::Failed);
    if (close(fd) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
        error = errno;
        unlink(temp.c_str());
        return Outcome::Failed;
    }
    syncFolder(folderOf(path));
    return Outcome::Done;
}

// Rewrites the file itself. Room for the new text is taken before the old
// text is touched; if writing fails after all, the old text is put back.
// Returns 0 or the reason it failed.
int writeInPlace(const std::string& path, const std::string& text)
{
    bool canRestore = true;
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        canRestore = false;
        fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    }
    if (fd < 0) return errno;
    auto fail = [fd](int error) {
        close(fd);
        return error;
    };

    struct stat st {};
    if (fstat(fd, &st) != 0) return fail(errno);
    const std::size_t oldSize = static_cast<std::size_t>(st.st_size);
    std::vector<char> oldText;
    if (canRestore) canRestore = readAll(fd, oldSize, oldText);

    if (text.size() > oldSize) {
        int error = posix_fallocate(fd, 0, static_cast<off_t>(text.size()));
        if (error == EOPNOTSUPP || error == EINVAL) {
            // No reservation on this filesystem: write the part past the old end first.
            error = writeAll(fd, text.data() + oldSize, text.size() - oldSize, static_cast<off_t>(oldSize)) ? 0 : errno;
        }
        if (error != 0) {
            truncateTo(fd, oldSize); // the old text is whole either way
            return fail(error);
        }
    }
    if (!writeAll(fd, text.data(), text.size(), 0) || !truncateTo(fd, text.size()) || fsync(fd) != 0) {
        const int error = errno;
        if (canRestore && writeAll(fd, oldText.data(), oldText.size(), 0) && truncateTo(fd, oldSize)) fsync(fd);
        return fail(error);
    }
    return close(fd) == 0 ? 0 : errno;
}

} // namespace

FileWriteResult replaceFileText(const std::string& given, const std::string& text)
{
    // Through a link, the file it points at is written and the link stays.
    std::string path = given;
    char real[PATH_MAX];
    struct stat link {};
    if (lstat(given.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && realpath(given.c_str(), real)) path = real;

    struct stat old {};
    const bool exists = stat(path.c_str(), &old) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode)) return failed(given, EISDIR);
        if (!S_ISREG(old.st_mode)) return {false, given + ": not a plain file"};
        // A file the user may not write is not taken over, even where the folder would allow it.
        if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return failed(given, errno);
        // Root may write anything; a file without a write bit was made
        // read-only by its owner, and is refused to root as to the owner.
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return failed(given, EACCES);
    }

    int error = 0;
    // A renamed file would leave the other names of a hard-linked file behind.
    if (!exists || old.st_nlink <= 1) {
        switch (writeBeside(path, text, exists ? &old : nullptr, error)) {
        case Outcome::Done: return {true, {}};
        case Outcome::Failed: return failed(given, error);
        case Outcome::InPlace: break;
        }
        // Nothing to rewrite: the reason no file could be made beside it is the answer.
        if (!exists) return failed(given, error ? error : EACCES);
    }
    error = writeInPlace(path, text);
    return error == 0 ? FileWriteResult{true, {}} : failed(given, error);
}

} // namespace kelvane
