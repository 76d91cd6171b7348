/*
 * Turns text into records of a fixed number of wide-string fields, where a comma ends a field, a
 * semicolon ends a record and a backslash escapes the next character. The file entry point decodes
 * UTF-8 and hands the text to the same character loop, which gathers a field in a buffer and
 * stores it at each separator. Each parse replaces the earlier result. The escaping function at
 * the end prepares text for embedding in a field.
 */
#include "common/UnicodeCfgParser.h"

#include <IFileSystem.h>
#include <IReadFile.h>

#include <iostream>

#include "common/utf8.h"

// A count of 0 becomes 1, so the first field of a record has a slot to go to.
UnicodeCfgParser::UnicodeCfgParser(unsigned int fieldCount_) : fieldCount(fieldCount_ == 0 ? 1 : fieldCount_) {}

// A surplus field is dropped and reported with the fields already stored; the buffer is emptied
// either way, so the next field starts clean.
void UnicodeCfgParser::endField(Record& record, unsigned int fieldIndex, std::wstring& buffer) const {
    if (fieldIndex < fieldCount) {
        record[fieldIndex] = buffer;
    } else {
        std::string line = "Parser Error: Too many tokens in line: ";
        for (unsigned int i = 0; i < fieldCount; ++i) {
            if (i > 0) line += ',';
            line += convertWStringToUtf8String(record[i]);
        }
        std::cerr << line << std::endl;
    }
    buffer.clear();
}

// With two fields, "a, b\;c;d" gives one record, "a" and "b;c": the blank before b is skipped, the
// escaped semicolon is text, and d has no separator after it.
void UnicodeCfgParser::parse(const std::wstring& text) {
    result.clear();
    if (text.empty()) return;

    result.emplace_back(fieldCount);
    unsigned int fieldIndex = 0;
    bool anyFieldEnded = false;  // of the current record
    bool escaped = false;
    bool leadingBlank = true;
    std::wstring buffer;

    for (wchar_t c : text) {
        if (escaped) {
            buffer += (c == L'n') ? L'\n' : c;
            escaped = false;
            continue;
        }
        switch (c) {
            case L'\\':
                escaped = true;
                // An escaped character counts as content, so a backslash keeps a blank at the
                // start of a field.
                leadingBlank = false;
                break;
            case L',':
                endField(result.back(), fieldIndex, buffer);
                anyFieldEnded = true;
                // Saturate rather than wrap, so a huge record keeps reporting its surplus.
                if (fieldIndex <= fieldCount) ++fieldIndex;
                leadingBlank = true;
                break;
            case L';':
                endField(result.back(), fieldIndex, buffer);
                result.emplace_back(fieldCount);
                anyFieldEnded = false;
                fieldIndex = 0;
                leadingBlank = true;
                break;
            case L'\n':
            case L'\r':
                break;
            case L' ':
            case L'\t':
                if (leadingBlank) break;
                buffer += c;
                break;
            default:
                buffer += c;
                leadingBlank = false;
                break;
        }
    }
    // Text after the last separator is not a field; a record without any ended field is none.
    if (!anyFieldEnded) result.pop_back();
}

bool UnicodeCfgParser::parseFromUTF8File(irr::io::IFileSystem* fileSystem, const char* path) {
    if (fileSystem == nullptr || path == nullptr) return false;
    irr::io::IReadFile* file = fileSystem->createAndOpenFile(path);
    if (file == nullptr) return false;
    const long size = file->getSize();
    std::string bytes;
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        const irr::s32 got = file->read(&bytes[0], static_cast<irr::u32>(size));
        // A short read keeps just the bytes that arrived, and a failed one parses as empty text.
        bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    file->drop();
    // The decoder stops at the first zero byte; a byte-order mark is kept as U+FEFF.
    parse(convertUtf8ToWString(bytes));
    return true;
}

std::wstring escapeForUnicodeCfgParser(const std::wstring& text) {
    // The two strings correspond by position: a newline pairs with n, which the parser turns back
    // into a newline.
    static const std::wstring charsToEscape = L";,\\\n";
    static const std::wstring charReplacements = L";,\\n";
    return escapeString(text, charsToEscape, charReplacements, L'\\');
}
