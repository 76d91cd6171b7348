/*
 * Keeps translatable texts cut into pieces at their placeholders and joins them again with
 * replacement strings on look-up. Both constructors fill the table through insertPhrase, which
 * does all the escape handling, so look-ups only concatenate. A key that is not found goes to the
 * optional fallback table and otherwise stands in for its own text.
 */
#include "common/ConstantLanguagePhrases.h"

#include "common/UnicodeCfgParser.h"

namespace {
const std::wstring emptyResult;
}

ConstantLanguagePhrases::ConstantLanguagePhrases(
    const std::initializer_list<std::pair<std::wstring, std::wstring>>& pairs) {
    for (const auto& pair : pairs) insertPhrase(pair.first, pair.second);
}

ConstantLanguagePhrases::ConstantLanguagePhrases(irr::io::IFileSystem* fileSystem, const char* path) {
    UnicodeCfgParser parser(2);
    if (!parser.parseFromUTF8File(fileSystem, path)) return;
    for (const UnicodeCfgParser::Record& record : parser.getResult()) insertPhrase(record[0], record[1]);
}

ConstantLanguagePhrases::~ConstantLanguagePhrases() = default;

// A text with n placeholders gives n + 1 pieces, empty ones included: "%s of %s" becomes "", " of
// ", "". After a percent sign any character but s is kept without the sign, so "%%" gives "%"; a
// lone percent sign at the end stays.
void ConstantLanguagePhrases::insertPhrase(const std::wstring& key, const std::wstring& text) {
    std::vector<std::wstring>& pieces = phrases[key];
    pieces.clear();
    std::wstring piece;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const wchar_t c = text[i];
        if (c == L'%' && i + 1 < n) {
            const wchar_t next = text[++i];
            if (next == L's') {
                pieces.push_back(piece);
                piece.clear();
            } else {
                piece += next;
            }
        } else {
            piece += c;
        }
    }
    pieces.push_back(piece);
}

std::wstring ConstantLanguagePhrases::getPhrase(const std::wstring& key, const std::list<std::wstring>& replacements,
                                                const ILanguagePhrases* fallback) const {
    const auto found = phrases.find(key);
    if (found == phrases.end()) {
        // The fallback gets no fallback of its own, so the search goes one table deep and two
        // tables naming each other cannot loop.
        if (fallback != nullptr) return fallback->getPhrase(key, replacements, nullptr);
        return key;
    }
    std::wstring out;
    auto replacement = replacements.begin();
    for (const std::wstring& piece : found->second) {
        out += piece;
        // Placeholders left without a replacement come out empty.
        if (replacement != replacements.end()) out += *replacement++;
    }
    return out;
}

// Gives only the text before the first placeholder. The reference may be to key itself, so the
// caller's key must outlive its use; a reference into the table lasts until insertPhrase changes
// that entry.
const std::wstring& ConstantLanguagePhrases::getPhrase(const std::wstring& key,
                                                       const ILanguagePhrases* fallback) const {
    const auto found = phrases.find(key);
    if (found == phrases.end()) {
        if (fallback != nullptr) return fallback->getPhrase(key, nullptr);
        return key;
    }
    if (found->second.empty()) return emptyResult;
    return found->second.front();
}
