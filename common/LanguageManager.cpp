/*
 * Builds the language list once, in the constructor, and from then on works from a single index
 * into it. That index decides which subfolder the phrase table and the label files are read from,
 * and it may name no entry, so what uses it checks it first. Switching replaces the phrase table
 * but leaves screen elements alone: the caller runs applyLabels again for texts already on screen.
 */
#include "common/LanguageManager.h"

#include <IFileSystem.h>
#include <IGUIElement.h>
#include <IrrlichtDevice.h>

#include "common/ConstantLanguagePhrases.h"
#include "common/ICommonAppContext.h"
#include "common/StringHelpers.h"
#include "common/UnicodeCfgParser.h"
#include "common/utf8.h"

namespace {
// The name getters return references, so their fallback must outlive the call; a temporary would
// leave the caller with a dangling reference.
const std::string emptyName;
const std::wstring emptyDisplayName;
}  // namespace

LanguageManager::LanguageManager(ICommonAppContext* context_, const std::string& languageFolder_,
                                 const std::string& settingsPath_, unsigned int defaultIndex)
    : fileSystem(nullptr),
      context(context_),
      languageFolder(languageFolder_),
      settingsPath(settingsPath_),
      phrases(nullptr),
      settings(settingsPath_),
      currentIndex(0) {
    // Paths are built below by plain joining, so "lang" must become "lang/" first. Testing for
    // empty first keeps back() from being called on an empty string.
    if (languageFolder.empty() || languageFolder.back() != '/') languageFolder += '/';

    irr::IrrlichtDevice* device = context != nullptr ? context->getIrrlichtDevice() : nullptr;
    if (device != nullptr) fileSystem = device->getFileSystem();

    UnicodeCfgParser parser(2);
    parser.parseFromUTF8File(fileSystem, (languageFolder + "languages.cfg").c_str());
    for (const UnicodeCfgParser::Record& record : parser.getResult()) {
        languages.push_back(LanguageDef{convertWStringToUtf8String(record[0]), record[1]});
    }

    // Kept even when it is out of range: with 3 languages a stored 7 stays 7, and the table is
    // then the empty one. It must be set before loadPhrases, which reads it.
    currentIndex = convertStringTo<unsigned int>(settings.get("", "langIndex", convertToString(defaultIndex)));
    phrases = loadPhrases();
}

LanguageManager::~LanguageManager() {
    delete phrases;
}

// The caller owns the result. Both callers store it in phrases, which the destructor deletes.
ConstantLanguagePhrases* LanguageManager::loadPhrases() const {
    if (!isValidIndex(currentIndex)) return new ConstantLanguagePhrases({});
    const std::string path = languageFolder + languages[currentIndex].directoryName + "/phrases.bla";
    return new ConstantLanguagePhrases(fileSystem, path.c_str());
}

unsigned int LanguageManager::getLanguageCount() const {
    return static_cast<unsigned int>(languages.size());
}

const std::wstring& LanguageManager::getLanguageName(unsigned int index) const {
    return isValidIndex(index) ? languages[index].displayName : emptyDisplayName;
}

const std::string& LanguageManager::getLanguageDirectoryName(unsigned int index) const {
    return isValidIndex(index) ? languages[index].directoryName : emptyName;
}

const ILanguagePhrases* LanguageManager::getPhrases() const {
    return phrases;
}

bool LanguageManager::changeLanguage(unsigned int index) {
    // Refusing the current index also avoids a reload, so pointers from getPhrases stay valid.
    if (index == currentIndex || !isValidIndex(index)) return false;
    currentIndex = index;
    settings.set("", "langIndex", convertToString(index));
    // A failed save only costs the choice at the next start; the switch holds for this run.
    settings.save(settingsPath);
    delete phrases;
    // Needs the new currentIndex set above; phrases dangles between the delete and this
    // assignment.
    phrases = loadPhrases();
    return true;
}

void LanguageManager::applyLabels(const ElementFinder& findElement, const std::string& screenName) {
    // Calling an empty std::function would throw, so it is refused here.
    if (!findElement || !isValidIndex(currentIndex)) return;
    const std::string path = languageFolder + languages[currentIndex].directoryName + "/" + screenName + ".labels";
    UnicodeCfgParser parser(2);
    if (!parser.parseFromUTF8File(fileSystem, path.c_str())) return;
    for (const UnicodeCfgParser::Record& record : parser.getResult()) {
        irr::gui::IGUIElement* element = findElement(convertWStringToUtf8String(record[0]));
        // Ids the current screen does not have are skipped, and elements the file does not list
        // keep their text.
        if (element != nullptr) element->setText(record[1].c_str());
    }
}
