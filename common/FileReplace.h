#pragma once
// Saving a file so that a reader, or the next start after a crash or power loss, finds either the
// old file or the new one, never a part of it.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace files {

// Writes every byte of text to an unused name beside path, flushes it to disk, then renames it
// over path. False on any failure; path is then untouched and no temporary file is left.
// mode: the permission bits of the new file (the umask applies). keepExistingMode: a file that
// is replaced keeps its own bits instead.
// A file that was noted whole (noteWholeFile) and is still as it was then is kept as
// previousCopyPath(path) before it is replaced (a second name for it, no copy of its bytes), and
// the new file counts as whole in its turn. Any other file is replaced without a copy, so a file
// changed or damaged since never takes the place of the copy kept before.
bool replaceFileAtomically(const std::string& path, std::string_view text, mode_t mode = 0666,
                           bool keepExistingMode = false);

// Where the file replaced last is kept for a file noted whole: path + ".previous".
std::string previousCopyPath(const std::string& path);

// Notes that the file now at path (a symbolic link followed) is whole, as its reader found it or
// its writer wrote it, so that replacing it keeps it as previousCopyPath. The note holds for
// that very file while it is unchanged (the same file, size and modification time). False when
// nothing can be found at path.
bool noteWholeFile(const std::string& path);

// Writes every byte to fd, retrying short and interrupted writes; false on an error.
bool writeAllTo(int fd, std::string_view text);

// Reads the whole file into bytes; false when it cannot be opened or read (a folder in its
// place reads as an error).
bool readWholeFile(const std::string& path, std::string& bytes);

}  // namespace files
