#pragma once
// Read-only lookup of translated texts by wide-string key.
#include <list>
#include <string>

class ILanguagePhrases {
public:
    virtual ~ILanguagePhrases() = default;

    // The phrase with its "%s" placeholders filled from replacements, in order. A key missing here
    // is asked of fallback (which gets no fallback of its own); missing in both gives the key.
    virtual std::wstring getPhrase(const std::wstring& key, const std::list<std::wstring>& replacements,
                                   const ILanguagePhrases* fallback) const = 0;

    // The phrase up to its first placeholder. A key missing here and in fallback gives a reference
    // to the key argument itself.
    virtual const std::wstring& getPhrase(const std::wstring& key, const ILanguagePhrases* fallback) const = 0;
};
