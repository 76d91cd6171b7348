#include "common/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <vector>

namespace files {

bool writeAllTo(int fd, std::string_view text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

namespace {

// A file as it was when it was noted whole.
struct WholeFile {
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec modified;
};

bool isSameFile(const struct stat& st, const WholeFile& whole) {
    return st.st_dev == whole.device && st.st_ino == whole.inode;
}

bool isUnchanged(const struct stat& st, const WholeFile& whole) {
    return isSameFile(st, whole) && st.st_size == whole.size && st.st_mtim.tv_sec == whole.modified.tv_sec &&
           st.st_mtim.tv_nsec == whole.modified.tv_nsec;
}

// The files noted whole: the program's few settings files, one entry each (a file replaced
// hands its entry on to the file that replaces it).
std::mutex wholeFilesLock;
std::vector<WholeFile> wholeFiles;

void noteWhole(const struct stat& st) {
    const std::lock_guard<std::mutex> lock(wholeFilesLock);
    for (WholeFile& whole : wholeFiles)
        if (isSameFile(st, whole)) {
            whole = {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
            return;
        }
    wholeFiles.push_back({st.st_dev, st.st_ino, st.st_size, st.st_mtim});
}

// Takes the note of the file st describes: true when it was noted whole and is unchanged since.
bool takeWholeNote(const struct stat& st) {
    const std::lock_guard<std::mutex> lock(wholeFilesLock);
    for (auto it = wholeFiles.begin(); it != wholeFiles.end(); ++it)
        if (isSameFile(st, *it)) {
            const bool unchanged = isUnchanged(st, *it);
            wholeFiles.erase(it);
            return unchanged;
        }
    return false;
}

// A fresh name beside path for a file about to take its place: in the same folder, so the rename
// cannot cross file systems, and new each time, so two writers never share one.
std::string temporaryNameBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

// Opens a new file under a fresh name beside path for writing; -1 on failure.
int openTemporaryBeside(const std::string& path, mode_t mode, std::string& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = temporaryNameBeside(path);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Keeps the file at path (a whole one, about to be replaced) as its previous copy: a second name
// for the same file, or, on a file system without them, a copy of its bytes.
void keepAsPreviousCopy(const std::string& path, mode_t mode) {
    const std::string previous = previousCopyPath(path);
    std::string temp;
    bool kept = false;
    for (int attempt = 0; attempt < 100 && !kept; ++attempt) {
        temp = temporaryNameBeside(previous);
        kept = ::link(path.c_str(), temp.c_str()) == 0;
        if (!kept && errno != EEXIST) break;
    }
    if (!kept) {
        std::string bytes;
        const int copy = readWholeFile(path, bytes) ? openTemporaryBeside(previous, mode, temp) : -1;
        if (copy < 0) return;
        kept = writeAllTo(copy, bytes) && ::fsync(copy) == 0;
        if (::close(copy) != 0) kept = false;
    }
    if (!kept || ::rename(temp.c_str(), previous.c_str()) != 0) ::unlink(temp.c_str());
}

}  // namespace

std::string previousCopyPath(const std::string& path) {
    return path + ".previous";
}

bool noteWholeFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    noteWhole(st);
    return true;
}

bool replaceFileAtomically(const std::string& path, std::string_view text, mode_t mode, bool keepExistingMode) {
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;

    std::string temp;
    const int fd = openTemporaryBeside(path, mode, temp);
    if (fd < 0) return false;
    if (keepExistingMode && exists) (void)::fchmod(fd, old.st_mode & 07777);

    bool ok = writeAllTo(fd, text) && ::fsync(fd) == 0;
    struct stat written {};
    if (ok) ok = ::fstat(fd, &written) == 0;
    if (::close(fd) != 0) ok = false;
    // Only the file itself is kept, never a symbolic link to it (which the rename replaces).
    struct stat here {};
    const bool whole = ok && exists && ::lstat(path.c_str(), &here) == 0 && S_ISREG(here.st_mode) && takeWholeNote(old);
    if (whole) keepAsPreviousCopy(path, old.st_mode & 07777);
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        if (whole) noteWhole(old);  // still in place
        return false;
    }
    if (whole) noteWhole(written);
    return true;
}

bool readWholeFile(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bytes.clear();
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
}

}  // namespace files
