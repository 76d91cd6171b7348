#pragma once
// "common.ti", the small text file the terrain update run leaves in the terrain folder: a format
// version ("0"), a text value, the ids of the nodes the run rebuilt (one decimal per line) and a
// trailing text value without a line end.
#include <list>
#include <string>

// Writes the file through a temporary name and a rename, so a failed write keeps the old file;
// false (with "Error writing file: " and the path in the log) when it could not be written.
bool writeTIFile(std::string path, std::string text, std::list<int> ids, std::string tail);

// The ids of the file, and its two text values through the pointers that are not null. A missing
// file gives nothing and leaves the values empty; a version other than "0" is said on standard
// output ("Error: Wrong format.") and gives nothing, the values untouched.
std::list<int> parseTIFile(std::string path, std::string* text, std::string* tail);

// The same on the file's bytes (what parseTIFile reads); false for a wrong version.
bool parseTIText(const std::string& bytes, std::list<int>& ids, std::string& text, std::string& tail);
