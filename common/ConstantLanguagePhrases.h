#pragma once
// A phrase table: every text is stored cut at its "%s" placeholders, with "%%"-style escapes
// already resolved. Source files with translatable texts keep one as their English defaults.
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/ILanguagePhrases.h"

namespace irr {
namespace io {
class IFileSystem;
}
}  // namespace irr

class ConstantLanguagePhrases : public ILanguagePhrases {
public:
    ConstantLanguagePhrases(const std::initializer_list<std::pair<std::wstring, std::wstring>>& pairs);
    // Reads a two-field record file of keys and texts; a missing file gives an empty table.
    ConstantLanguagePhrases(irr::io::IFileSystem* fileSystem, const char* path);
    ~ConstantLanguagePhrases() override;

    // Stores text under key, replacing what the key held.
    void insertPhrase(const std::wstring& key, const std::wstring& text);

    std::wstring getPhrase(const std::wstring& key, const std::list<std::wstring>& replacements,
                           const ILanguagePhrases* fallback) const override;
    const std::wstring& getPhrase(const std::wstring& key, const ILanguagePhrases* fallback) const override;

private:
    std::unordered_map<std::wstring, std::vector<std::wstring>> phrases;
};
