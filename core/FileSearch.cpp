#include "core/FileSearch.h"

#include <dirent.h>
#include <irrlicht.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <locale>
#include <sstream>
#include <vector>

#include "gui/GUIUtils.h"
#include "common/ICommonAppContext.h"

namespace {

// The resolved absolute path of a folder that could be made the working directory (it exists,
// is a folder and may be searched), or empty. Resolving matches what the engine reports as its
// working directory after changing into the folder.
std::string enterableFolder(const std::string& path) {
    if (path.empty()) return std::string();
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::string();
    struct stat st;
    if (::stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode) || ::access(resolved, X_OK) != 0) return std::string();
    return resolved;
}

std::string withTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The engine's listing of a folder, built without changing the working directory: the parent
// entry first, then every entry but "." and "..", with the size and folder flag of the entry
// (or of what a symbolic link points to), sorted by the engine's own list order.
irr::io::IFileList* createFolderList(irr::io::IFileSystem* fileSystem, const std::string& folder) {
    const std::string base = withTrailingSlash(folder);
    irr::io::IFileList* list = fileSystem->createEmptyFileList(base.c_str(), false, false);
    if (!list) return nullptr;
    list->addItem((base + "..").c_str(), 0, 0, true);
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            const std::string full = base + entry->d_name;
            uint32_t size = 0;
            bool isDirectory = false;
            struct stat st;
            if (::stat(full.c_str(), &st) == 0) {
                size = static_cast<uint32_t>(st.st_size);
                isDirectory = S_ISDIR(st.st_mode);
            } else {
                isDirectory = entry->d_type == DT_DIR;
            }
            list->addItem(full.c_str(), 0, size, isDirectory);
        }
        ::closedir(dir);
    }
    list->sort();
    return list;
}

void walkFolder(irr::io::IFileSystem* fileSystem, IFileOperator* visitor, const std::string& folder,
                std::vector<std::string>& walking) {
    irr::io::IFileList* list = createFolderList(fileSystem, folder);
    if (!list) return;
    walking.push_back(folder);
    for (irr::u32 i = 0; i < list->getFileCount(); ++i) {
        const irr::io::path& fullPath = list->getFullFileName(i);
        const irr::io::path& name = list->getFileName(i);
        const bool isDirectory = list->isDirectory(i);
        visitor->OnFileRead(fullPath, name, list->getFileSize(i), isDirectory);
        if (!isDirectory || name == "." || name == "..") continue;
        // A sub-folder is announced only when it will be walked, so every announcement is matched
        // by a "..": a visitor that tracks the current folder never stays inside one it could not
        // enter. A folder already being walked (a link back up the tree) would never end.
        const std::string child = enterableFolder(fullPath.c_str());
        if (child.empty()) continue;
        bool isLoop = false;
        for (const std::string& active : walking) isLoop = isLoop || active == child;
        if (isLoop) continue;
        visitor->OnDirChange(name.c_str());
        walkFolder(fileSystem, visitor, child, walking);
        visitor->OnDirChange("..");
    }
    walking.pop_back();
    list->drop();
}

// Copies one file in blocks; false when either file cannot be opened, reading stops before the
// end, or the target is not written completely. A target that is the source file itself is
// refused: opening it for writing would truncate the only copy.
bool copyOneFile(const std::string& from, const std::string& to) {
    struct stat source;
    struct stat target;
    if (::stat(from.c_str(), &source) == 0 && ::stat(to.c_str(), &target) == 0 && source.st_dev == target.st_dev &&
        source.st_ino == target.st_ino)
        return false;
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    std::FILE* out = std::fopen(to.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    bool ok = true;
    char block[512];
    for (;;) {
        const size_t got = std::fread(block, 1, sizeof(block), in);
        if (got > 0 && std::fwrite(block, 1, got, out) != got) {
            ok = false;
            break;
        }
        if (got < sizeof(block)) {
            if (std::ferror(in)) ok = false;
            break;
        }
    }
    std::fclose(in);
    if (std::fclose(out) != 0) ok = false;
    return ok;
}

template <typename Text>
Text clippedSubstr(const Text& text, size_t position, size_t length) {
    if (text.empty() || position >= text.size()) return Text();
    return text.substr(position, length);
}

}  // namespace

bool fileExist(const std::string& path) {
    std::ifstream in(path);
    return in.good();
}

bool fexists(const char* path) {
    if (!path) return false;
    std::FILE* file = std::fopen(path, "r");
    if (!file) return false;
    std::fclose(file);
    return true;
}

bool FileSearch(irr::io::IFileSystem* fileSystem, std::string& result, const std::string& fileName,
                const std::string& folder, int depth, bool flag) {
    // The parent entry is searched too, so a negative depth would climb and descend forever.
    if (depth <= 0 || !fileSystem) return false;
    // A folder that cannot be entered holds nothing to find (and must not be mistaken for the
    // folder the search came from).
    const std::string real = enterableFolder(folder);
    if (real.empty()) return false;
    if (fileExist(withTrailingSlash(real) + fileName)) {
        result = real;
        return true;
    }
    irr::io::IFileList* list = createFolderList(fileSystem, real);
    if (!list) return false;
    bool found = false;
    for (irr::u32 i = 0; i < list->getFileCount() && !found; ++i) {
        if (list->isDirectory(i))
            found = FileSearch(fileSystem, result, fileName, list->getFullFileName(i).c_str(), depth - 1, flag);
    }
    list->drop();
    return found;
}

void visitFiles(irr::io::IFileSystem* fileSystem, IFileOperator* visitor, const std::string& path) {
    if (!fileSystem || !visitor) return;
    std::string folder = path;
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    const std::string real = enterableFolder(folder);
    if (real.empty()) return;
    std::vector<std::string> walking;
    walkFolder(fileSystem, visitor, real, walking);
    visitor->OnDirChange("..");
}

void FileSizeCounter::OnFileRead(const irr::io::path& fullPath, const irr::io::path& name, uint32_t size,
                                 bool isDirectory) {
    ++entryCount;
    byteCount += size;
}

uint64_t countFileSize(irr::io::IFileSystem* fileSystem, const std::string& path, uint64_t& bytes) {
    FileSizeCounter counter;
    visitFiles(fileSystem, &counter, path);
    bytes = counter.byteCount;
    return counter.entryCount;
}

void FileCopier::OnFileRead(const irr::io::path& fullPath, const irr::io::path& name, uint32_t size, bool isDirectory) {
    if (isDirectory) return;
    toCopy.emplace_back(fullPath.c_str(), targetDir + "/" + name.c_str());
    std::printf("toCopy: %s -> %s\n", toCopy.back().first.c_str(), toCopy.back().second.c_str());
}

void FileCopier::OnDirChange(std::string name) {
    if (name == "..") {
        const size_t cut = targetDir.find_last_of("/\\");
        targetDir = cut == std::string::npos ? std::string() : targetDir.substr(0, cut);
        std::printf("prev path: %s\n", targetDir.c_str());
    } else if (name != ".") {
        targetDir += "/" + name;
        makePath(targetDir);
        std::printf("makepath: %s\n", targetDir.c_str());
    }
}

FileCopyList copyFiles(ICommonAppContext* context, const std::string& source, const std::string& target,
                       const StatusFrameFunction& showStatus) {
    irr::IrrlichtDevice* device = context ? context->getIrrlichtDevice() : nullptr;
    irr::io::IFileSystem* fileSystem = device ? device->getFileSystem() : nullptr;
    if (!fileSystem) return FileCopyList();
    if (!makePath(target)) return FileCopyList();

    FileCopier copier;
    copier.targetDir = target;
    if (!copier.targetDir.empty() && (copier.targetDir.back() == '/' || copier.targetDir.back() == '\\'))
        copier.targetDir.pop_back();
    std::printf("initpath: %s\n", copier.targetDir.c_str());
    visitFiles(fileSystem, &copier, source);
    if (copier.toCopy.empty()) return FileCopyList();

    const size_t count = copier.toCopy.size();
    size_t number = 0;
    for (const auto& pair : copier.toCopy) {
        if (static_cast<double>(number) / static_cast<double>(count) > 0.01) {
            // Per cent from the exact ratio, so 3 of 200 (1.5 %) rounds up to 2.
            const long percent = std::lround(static_cast<double>(number) * 100.0 / static_cast<double>(count));
            const std::wstring text = L"Copying files: " + std::to_wstring(percent) + L"%";
            if (showStatus)
                showStatus(text);
            else
                showState(device, text.c_str());
        }
        if (!copyOneFile(pair.first, pair.second)) return FileCopyList();
        ++number;
    }
    return copier.toCopy;
}

bool makePath(const std::string& path) {
    bool created = false;
    int lastError = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const bool separator = path[i] == '/' || path[i] == '\\';
        if (!separator && i + 1 != path.size()) continue;
        // The root, a drive or a one-letter folder with its slash.
        if (i + 1 <= 3) continue;
        if (::mkdir(path.substr(0, i + 1).c_str(), 0770) == 0)
            created = true;
        else
            lastError = errno;
    }
    return created || lastError == EEXIST;
}

void writeStringToFile(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

std::string safeSubstr(const std::string& text, size_t position, size_t length) {
    return clippedSubstr(text, position, length);
}

std::wstring safeSubstr(const std::wstring& text, size_t position, size_t length) {
    return clippedSubstr(text, position, length);
}

std::string getHumanReadableSpace(double bytes, double base) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(2);
    if (bytes < 102400.0)
        text << bytes / base << "KB";
    else if (bytes < 104857600.0)
        text << bytes / (base * base) << "MB";
    else
        text << bytes / (base * base * base) << "GB";
    return text.str();
}
