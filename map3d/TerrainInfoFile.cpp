/*
 * Writes the text file of an update run in one piece and reads it back line by line, with the
 * splitting in parseTIText so that it works on plain bytes as well.
 */
#include "map3d/TerrainInfoFile.h"

#include <cstdio>
#include <sstream>
#include <utility>

#include "common/FileReplace.h"
#include "core/Logger.h"

bool writeTIFile(std::string path, std::string text, std::list<int> ids, std::string tail) {
    std::ostringstream out;
    out << "0\n" << text << '\n';
    for (int id : ids) out << id << '\n';
    out << tail;
    if (files::replaceFileAtomically(path, out.str())) return true;
    logLine("Error writing file: " + path + "\n");
    return false;
}

// Only a line closed by a line end counts; what follows the last one is the tail. The ids are
// appended to the list, and text must come in empty, or the first value line would be read as an
// id.
bool parseTIText(const std::string& bytes, std::list<int>& ids, std::string& text, std::string& tail) {
    bool haveVersion = false;
    std::string line;
    for (char c : bytes) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (!haveVersion) {
            if (line != "0") return false;
            haveVersion = true;
        } else if (text.empty()) {
            // An empty line leaves the value empty: the next non-empty line fills it.
            text = line;
        } else {
            // Leading blanks, then digits up to the first non-digit; no number reads as 0. A
            // number out of range reads as the nearest int.
            std::istringstream number(line);
            // Wider than int, so that the limits below can see an overflow.
            long long value = 0;
            number >> value;
            if (value > 2147483647LL) value = 2147483647LL;
            if (value < -2147483648LL) value = -2147483648LL;
            ids.push_back(static_cast<int>(value));
        }
        line.clear();
    }
    tail = std::move(line);
    return true;
}

std::list<int> parseTIFile(std::string path, std::string* text, std::string* tail) {
    std::string bytes;
    if (!files::readWholeFile(path, bytes)) {
        if (text != nullptr) text->clear();
        if (tail != nullptr) tail->clear();
        return {};
    }
    std::list<int> ids;
    std::string value, rest;
    if (!parseTIText(bytes, ids, value, rest)) {
        std::printf("Error: Wrong format.\n");
        return {};
    }
    if (text != nullptr) *text = std::move(value);
    if (tail != nullptr) *tail = std::move(rest);
    return ids;
}
