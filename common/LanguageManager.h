#pragma once
// The list of installed languages, the chosen one (remembered in a small settings file) and its
// phrase table; also sets the texts of screen elements from a per-screen label file.
#include <functional>
#include <string>
#include <vector>

#include "common/IniFile.h"

namespace irr {
namespace io {
class IFileSystem;
}
namespace gui {
class IGUIElement;
}
}  // namespace irr

class ICommonAppContext;
class ILanguagePhrases;
class ConstantLanguagePhrases;

class LanguageManager {
public:
    struct LanguageDef {
        std::string directoryName;  // UTF-8 name of the language's subfolder
        std::wstring displayName;
    };

    // Finds the element of the current screen with a string id; null when there is none.
    using ElementFinder = std::function<irr::gui::IGUIElement*(const std::string& id)>;

    LanguageManager(ICommonAppContext* context, const std::string& languageFolder, const std::string& settingsPath,
                    unsigned int defaultIndex);
    ~LanguageManager();
    LanguageManager(const LanguageManager&) = delete;
    LanguageManager& operator=(const LanguageManager&) = delete;

    unsigned int getLanguageCount() const;
    // An index that names no entry gives an empty text.
    const std::wstring& getLanguageName(unsigned int index) const;
    const std::string& getLanguageDirectoryName(unsigned int index) const;
    unsigned int getCurrentLanguageIndex() const { return currentIndex; }

    // Never null. Valid until the next successful changeLanguage or the manager's destruction.
    const ILanguagePhrases* getPhrases() const;

    // Switches to the language at index and remembers it at once. False when index is the current
    // one or names no entry.
    bool changeLanguage(unsigned int index);

    // Sets the texts of the elements listed in the current language's "<screenName>.labels".
    void applyLabels(const ElementFinder& findElement, const std::string& screenName);

private:
    bool isValidIndex(unsigned int index) const { return index < languages.size(); }
    // The phrase table of the current language; empty (every lookup falls back to the English
    // defaults) when the current index names no entry.
    ConstantLanguagePhrases* loadPhrases() const;

    irr::io::IFileSystem* fileSystem;
    ICommonAppContext* context;
    std::string languageFolder;
    std::string settingsPath;
    ConstantLanguagePhrases* phrases;
    IniFile settings;
    unsigned int currentIndex;
    std::vector<LanguageDef> languages;
};
