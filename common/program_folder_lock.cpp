#include "common/program_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace common {

namespace {

// What stands at `file` when it is not a regular file, for the user; empty for a regular file
// or nothing at all.
std::string notAFile(const std::filesystem::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    const char* what = S_ISDIR(st.st_mode)    ? "a folder"
                       : S_ISLNK(st.st_mode)  ? "a symbolic link"
                       : S_ISFIFO(st.st_mode) ? "a named pipe"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                                              : "a device";
    return file.string() + " is " + what + ", not a file: the folder cannot be locked";
}

}  // namespace

ProgramFolderLock::~ProgramFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

ProgramFolderLock::Result ProgramFolderLock::Take(const std::filesystem::path& folder, std::string& error) {
    if (fd_ >= 0) return Result::Held;
    const std::filesystem::path file = folder / kLockFileName;
    // Read-only: a file that is there is never changed; a link is not followed out of the folder.
    // flock, not fcntl: its lock belongs to this open file, so that no other open or close of the
    // file in the process can drop it.
    int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0644);
    if (fd < 0) {
        const int why = errno;
        // Anything but a regular file there keeps every start from locking the folder, the one
        // that runs now included: no start may then take the folder unseen.
        error = notAFile(file);
        if (!error.empty()) return Result::Blocked;
        error = "cannot open " + file.string() + ": " + std::strerror(why);
        return Result::Unlockable;
    }
    // A named pipe or a device opens (without waiting, as asked) and may even take a lock, but
    // only a lock on a file in the folder says the folder is in use.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = notAFile(file);
        if (error.empty()) error = file.string() + " is not a file: the folder cannot be locked";
        return Result::Blocked;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK) return Result::InUse;
        error = "cannot lock " + file.string() + ": " + std::strerror(why);
        return Result::Unlockable;
    }
    fd_ = fd;
    return Result::Held;
}

}  // namespace common
