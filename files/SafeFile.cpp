#include "files/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// ---------------------------------------------------------------------------
// Names to remove when a signal ends the process. A signal handler may only
// read plain memory, so each name lives in a fixed slot; a slot is usable
// by the handler once its state is kReady.

constexpr int kSlots = 8;
enum SlotState { kFree, kFilling, kReady };
struct Slot {
    std::atomic<int> state{kFree};
    char name[PATH_MAX];
};
Slot slots[kSlots];
std::atomic<int> openWriters{0};
std::atomic<bool> unnamedFiles{true};

const int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGXFSZ};
struct sigaction previous[NSIG];

void OnSignal(int sig, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const struct sigaction& old = previous[sig];
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) return;
    // Over a file-size limit the write fails instead, and the save cleans up.
    if (sig == SIGXFSZ && openWriters.load() > 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL) {
        errno = savedErrno;
        return;
    }
    for (Slot& slot : slots)
        if (slot.state.load() == kReady) unlink(slot.name);
    if (old.sa_flags & SA_SIGINFO) {
        old.sa_sigaction(sig, info, context);
    } else if (old.sa_handler != SIG_DFL) {
        old.sa_handler(sig);
    } else {
        // Die by the signal as the process would have without us.
        signal(sig, SIG_DFL);
        raise(sig);
    }
    errno = savedErrno;
}

void InstallHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int sig : kSignals) {
            struct sigaction action;
            std::memset(&action, 0, sizeof action);
            action.sa_sigaction = OnSignal;
            action.sa_flags = SA_SIGINFO | SA_RESTART;
            sigemptyset(&action.sa_mask);
            sigaction(sig, &action, &previous[sig]);
        }
    });
}

int TakeSlot(const std::string& name) {
    if (name.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (slots[i].state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
            slots[i].state.store(kReady);
            return i;
        }
    }
    return -1;  // more saves at once than slots: only the signal cleanup is lost
}

void ReleaseSlot(int* slot) {
    if (*slot >= 0) slots[*slot].state.store(kFree);
    *slot = -1;
}

// ---------------------------------------------------------------------------

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string RandomSuffix() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        static std::atomic<unsigned> counter{0};
        unsigned v = static_cast<unsigned>(getpid()) * 2654435761u + counter.fetch_add(1) * 40503u;
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(v >>= 5);
    }
    std::string out;
    for (unsigned char b : bytes) out += kLetters[b % 62];
    return out;
}

bool IsSuffixLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Removes the named temporary files of earlier writers of the same target
// that are no longer running: a live writer holds a lock on its file.
void RemoveDebris(const std::string& folder, const std::string& prefix) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    while (struct dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        size_t length = std::strlen(name);
        if (length != prefix.size() + 6 || std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
        bool pattern = true;
        for (size_t i = prefix.size(); i < length; ++i) pattern = pattern && IsSuffixLetter(name[i]);
        if (!pattern) continue;
        std::string path = folder + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
        close(fd);
    }
    closedir(dir);
}

void SyncFolder(const std::string& folder) {
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

std::string FollowLinks(const std::string& path) {
    std::string current = path;
    // The kernel's own limit on a chain of links.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        char link[PATH_MAX];
        ssize_t n = readlink(current.c_str(), link, sizeof link - 1);
        if (n <= 0) return current;
        link[n] = '\0';
        current = link[0] == '/' ? std::string(link) : FolderOf(current) + link;
    }
    return current;
}

void UseUnnamedFiles(bool use) { unnamedFiles.store(use); }

bool SameExistingFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

CSafeFile::~CSafeFile() { Abandon(); }

CSafeFile::OpenResult CSafeFile::Open(const std::string& path) {
    Abandon();
    if (path.empty()) return kCannotCreate;
    target_ = FollowLinks(path);
    folder_ = FolderOf(target_);
    const std::string base = target_.substr(folder_.size());
    if (base.empty()) return kCannotCreate;

    struct stat old;
    const bool exists = stat(target_.c_str(), &old) == 0;
    if (exists && (access(target_.c_str(), W_OK) != 0 || (old.st_mode & 0222) == 0)) return kReadOnly;
    if (exists && S_ISDIR(old.st_mode)) return kCannotCreate;
    if (exists && !S_ISREG(old.st_mode)) {
        // A device or a pipe is written to, never replaced by a file.
        fd_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) return kCannotCreate;
        direct_ = true;
        openWriters.fetch_add(1);
        return kOpened;
    }

    // ".NAME.XXXXXX" must fit the folder's limit on names, or a map with a
    // long name could never be saved.
    long nameMax = pathconf(folder_.empty() ? "." : folder_.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = NAME_MAX;
    tempPrefix_ = "." + base + ".";
    if (static_cast<long>(tempPrefix_.size()) + 6 > nameMax)
        tempPrefix_ = "." + base.substr(0, static_cast<size_t>(nameMax > 8 ? nameMax - 8 : 0)) + ".";

    InstallHandlers();
    RemoveDebris(folder_, tempPrefix_);

    // The unnamed file needs /proc to be given its name at the end.
    if (unnamedFiles.load() && access("/proc/self/fd", X_OK) == 0) {
        fd_ = open(folder_.empty() ? "." : folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        unnamed_ = fd_ >= 0;
    }
    if (fd_ < 0) {
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            tempName_ = folder_ + tempPrefix_ + RandomSuffix();
            slot_ = TakeSlot(tempName_);
            fd_ = open(tempName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0) {
                ReleaseSlot(&slot_);
                if (errno != EEXIST) break;
            }
        }
        if (fd_ < 0) {
            tempName_.clear();
            return kCannotCreate;
        }
    }
    // Marks the file as being written, so that no other save takes it for debris.
    flock(fd_, LOCK_EX | LOCK_NB);
    if (exists) {
        // The replacement keeps the old file's permissions and, where allowed, its owner.
        if (fchown(fd_, old.st_uid, old.st_gid) != 0) { /* another user's file: ours then */ }
        fchmod(fd_, old.st_mode & 07777);
    }
    openWriters.fetch_add(1);
    return kOpened;
}

int CSafeFile::Commit() {
    if (fd_ < 0) return 0;
    if (direct_) {
        const int closed = close(fd_);
        fd_ = -1;
        direct_ = false;
        openWriters.fetch_sub(1);
        return closed == 0 ? 1 : 0;
    }
    if (fsync(fd_) != 0) {
        Abandon();
        return 0;
    }
    if (unnamed_) {
        char proc[64];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd_);
        bool linked = false;
        for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
            tempName_ = folder_ + tempPrefix_ + RandomSuffix();
            // Registered before the name exists, so that no signal can leave it.
            slot_ = TakeSlot(tempName_);
            linked = linkat(AT_FDCWD, proc, AT_FDCWD, tempName_.c_str(), AT_SYMLINK_FOLLOW) == 0;
            if (!linked) {
                ReleaseSlot(&slot_);
                if (errno != EEXIST) break;
            }
        }
        if (!linked) {
            tempName_.clear();
            Abandon();
            return 0;
        }
    }
    if (rename(tempName_.c_str(), target_.c_str()) != 0) {
        Abandon();
        return 0;
    }
    ReleaseSlot(&slot_);
    tempName_.clear();
    close(fd_);
    fd_ = -1;
    openWriters.fetch_sub(1);
    SyncFolder(folder_);
    return 1;
}

void CSafeFile::Abandon() {
    if (!tempName_.empty()) unlink(tempName_.c_str());
    tempName_.clear();
    ReleaseSlot(&slot_);
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
        openWriters.fetch_sub(1);
    }
    unnamed_ = false;
    direct_ = false;
}
