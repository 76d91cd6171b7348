#pragma once
// Small helpers for files and folder trees: existence tests, a bounded file search, a visitor
// walk over a folder tree with a size counter and a tree copier, folder path creation, and text
// helpers for substrings and byte counts.
//
// The walks list folders through the engine's file-list type, so visitors see the same entries,
// names and order as the engine's own listing, but they work with absolute paths and never
// change the process's working directory: other threads resolve relative paths against it.
#include <path.h>

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <utility>

namespace irr {
namespace io {
class IFileSystem;
}
}  // namespace irr
class ICommonAppContext;

// True when the file can be opened for reading.
bool fileExist(const std::string& path);
bool fexists(const char* path);

// Looks for fileName in folder and, down to depth levels, in the sub-folders of each visited
// folder (the parent entry included, as the engine lists it). On success result receives the
// absolute folder that holds the file. A depth of 0 or less finds nothing. The flag is handed on
// unchanged.
bool FileSearch(irr::io::IFileSystem* fileSystem, std::string& result, const std::string& fileName,
                const std::string& folder, int depth, bool flag);

// Visitor of visitFiles.
class IFileOperator {
public:
    // Every entry of a folder, the folders and the parent entry included.
    virtual void OnFileRead(const irr::io::path& fullPath, const irr::io::path& name, uint32_t size,
                            bool isDirectory) = 0;
    // The walk enters the named sub-folder, or leaves one with "..".
    virtual void OnDirChange(std::string name) {}

protected:
    ~IFileOperator() = default;
};

// Walks the tree below path depth first: every entry is reported before the content of a folder
// entry is walked; each descent is announced with the folder's name and matched by one "..",
// and the walk itself ends with "..". A folder that cannot be entered reports nothing. A folder
// that is already being walked further up (a symbolic link loop) is reported but not entered
// again.
void visitFiles(irr::io::IFileSystem* fileSystem, IFileOperator* visitor, const std::string& path);

class FileSizeCounter final : public IFileOperator {
public:
    void OnFileRead(const irr::io::path& fullPath, const irr::io::path& name, uint32_t size, bool isDirectory) override;

    uint64_t byteCount = 0;
    uint64_t entryCount = 0;
};

// Number of entries of the tree (folder and parent entries included); bytes receives the sum of
// their sizes. 0 and 0 for a folder that cannot be entered.
uint64_t countFileSize(irr::io::IFileSystem* fileSystem, const std::string& path, uint64_t& bytes);

using FileCopyList = std::list<std::pair<std::string, std::string>>;

// Collects (source file, target file) pairs and creates the target folders as the walk enters
// the source folders.
class FileCopier final : public IFileOperator {
public:
    void OnFileRead(const irr::io::path& fullPath, const irr::io::path& name, uint32_t size, bool isDirectory) override;
    void OnDirChange(std::string name) override;

    std::string targetDir;  // the target folder of the source folder being walked
    FileCopyList toCopy;
};

// Draws one progress frame with the given text.
using StatusFrameFunction = std::function<void(const std::wstring& text)>;

// Copies the tree below source into target (created when missing), drawing "Copying files: N%"
// frames. The result lists every (source, target) file pair, or is empty when anything failed
// or there was nothing to copy; files copied before a failure stay. Frames go to showStatus
// when it is given, otherwise to the context's device.
FileCopyList copyFiles(ICommonAppContext* context, const std::string& source, const std::string& target,
                       const StatusFrameFunction& showStatus = StatusFrameFunction());

// Creates every folder along path (mode 0770); prefixes of up to three characters are never
// created. True when a folder was created or the last failure was that the folder existed;
// false for an empty path.
bool makePath(const std::string& path);

// Replaces the file's content with text. Nothing is reported.
void writeStringToFile(const std::string& path, const std::string& text);

// The substring from position of at most length characters; empty when position is not inside
// the text.
std::string safeSubstr(const std::string& text, size_t position, size_t length);
std::wstring safeSubstr(const std::wstring& text, size_t position, size_t length);

// The byte count with two decimals and a unit: KB below 100 KiB, MB below 100 MiB, GB above
// (the thresholds are fixed byte counts, the divisor is base, base squared or base cubed).
std::string getHumanReadableSpace(double bytes, double base);
