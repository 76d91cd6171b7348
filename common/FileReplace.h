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
bool replaceFileAtomically(const std::string& path, std::string_view text, mode_t mode = 0666,
                           bool keepExistingMode = false);

// Writes every byte to fd, retrying short and interrupted writes; false on an error.
bool writeAllTo(int fd, std::string_view text);

// Reads the whole file into bytes; false when it cannot be opened or read (a folder in its
// place reads as an error).
bool readWholeFile(const std::string& path, std::string& bytes);

}  // namespace files
