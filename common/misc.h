#pragma once
// Folder walking and hexadecimal dumps.
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

// Calls `function` with the full path ("folder/name") of every entry of `folder` that is not a
// folder: regular files, symbolic links (never followed) and devices alike. With `recursive`,
// sub-folders are walked too. A folder that cannot be opened calls nothing. No order is given.
void runForAllFiles(const std::string& folder, const std::function<void(const std::string&)>& function, bool recursive);

// Writes `length` bytes as lines of 8 two-digit lowercase hex groups, with a column of the
// printable characters when `withText` is set. The stream's fill and flags are left as found.
std::ostream& hex_dump(std::ostream& stream, const void* data, std::size_t length, bool withText);
