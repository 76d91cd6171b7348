/*
 * Checks how phrase tables fill placeholders and fall back to defaults, and how LanguageManager
 * reads a language list, picks and remembers an index, and puts labels on GUI elements. The table
 * tests build ConstantLanguagePhrases in memory, while the manager tests use a fixture that writes
 * a small language folder to a temporary directory and opens an Irrlicht null device. Data goes
 * from those files through a manager to getPhrase or to the element texts. The settings file
 * carries state from one manager to the next, so a test that builds several managers removes it
 * where it needs a fresh start.
 */
#include <IFileSystem.h>
#include <IGUIEnvironment.h>
#include <IGUIStaticText.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <list>
#include <map>
#include <memory>
#include <string>

#include "common/ConstantLanguagePhrases.h"
#include "FakeAppContext.h"
#include "common/IniFile.h"
#include "common/LanguageManager.h"
#include "TempDir.h"

namespace {

const std::wstring exportText = L"Exporting to: %s\nDo you wish to continue?";

class LanguageManagerTest : public ::testing::Test {
protected:
    // A failed assertion leaves SetUp early and skips the test body, but TearDown still runs,
    // which is why it checks the device for null.
    void SetUp() override {
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        context.reset(new FakeAppContext(device));
        // The literals are split because a hex escape takes in all hex digits that follow it:
        // without the break, the 'a' of "ais" and the 'e' of "en" would become part of the escape.
        // Line order gives the index: 0 English, 1 Deutsch, 2 French.
        dir.write("lang/languages.cfg",
                  "\xEF\xBB\xBF"
                  "en,English;\nde,Deutsch;\nfr,Fran\xC3\xA7"
                  "ais;\n");
        // This plain "en" folder is not the one entry 0 names. Reading it by mistake would give
        // the default "OK" at index 0 instead of "Okay".
        dir.write("lang/en/phrases.bla", "");
        // The doubled backslash puts a backslash and an 'n' into the file, which the loaded phrase
        // must turn into a real line break. TWICE checks that the later of two equal keys wins,
        // and EMPTY that a key without text still counts as present.
        dir.write("lang/de/phrases.bla",
                  "OK,Gut;\n"
                  "Dialog::EXPORT,Exportiere nach: %s\\nWeiter?;\n"
                  "Dialog::EMPTY,;\n"
                  "Dialog::TWICE,erste;\n"
                  "Dialog::TWICE,zweite;\n");
        // Blanks before an id and before its text are dropped, but a blank before the semicolon
        // stays: the last entry gives id "status" and text "Bereit ".
        dir.write("lang/de/main.labels", "title,Hauptmen\xC3\xBC;\nnotOnScreen,x;\n  status, Bereit ;\n");
        // A byte-order mark that an editor put before languages.cfg is not skipped: it becomes
        // part of the first directory name, so that language's folder carries it too.
        dir.write(
            "lang/\xEF\xBB\xBF"
            "en/phrases.bla",
            "OK,Okay;");
    }
    // The context was built on the device pointer, so it goes first. The drop then gives back the
    // reference obtained from createDevice.
    void TearDown() override {
        context.reset();
        if (device != nullptr) device->drop();
    }
    // SetUp does not create this file, so finding it shows that a manager has saved a choice.
    std::string settingsPath() const { return dir / "language.ini"; }
    std::string langFolder() const { return dir / "lang"; }

    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<FakeAppContext> context;
    TempDir dir;
};

}  // namespace

// The expected texts follow from cutting the phrase at each %s and putting one replacement after
// each piece, the last piece included. "%%" gives one percent sign, a percent sign before another
// letter is dropped, and one at the very end is kept.
TEST(LanguagePhrases, PlaceholdersAndPercentEscapes) {
    const ConstantLanguagePhrases table{
        {L"Dialog::EXPORT", exportText},
        {L"PERCENT", L"100%% sure"},
        {L"LETTER", L"%a%b"},
        {L"TRAILING", L"50%"},
        {L"TWO", L"%s and %s"},
        {L"EMPTY", L""},
        {L"ONLY", L"%s"},
    };
    const std::wstring key = L"Dialog::EXPORT";
    EXPECT_EQ(table.getPhrase(key, {L"/tmp/x"}, nullptr), L"Exporting to: /tmp/x\nDo you wish to continue?");
    EXPECT_EQ(table.getPhrase(key, {}, nullptr), L"Exporting to: \nDo you wish to continue?");
    // One placeholder makes two pieces, so A goes between them, B lands after the last piece and C
    // is left over.
    EXPECT_EQ(table.getPhrase(key, {L"A", L"B", L"C"}, nullptr), L"Exporting to: A\nDo you wish to continue?B");
    // Without a replacement list the text ends at the first %s. This differs from an empty list,
    // which removes the placeholder but keeps the rest.
    EXPECT_EQ(table.getPhrase(key, nullptr), L"Exporting to: ");

    struct Case {
        const wchar_t* key;
        std::list<std::wstring> replacements;
        const wchar_t* expected;
    };
    // An empty phrase is still one piece, so "x" comes out even though the text has no
    // placeholder. With too few replacements, as in TWO with one, the open placeholder becomes
    // nothing.
    const Case cases[] = {
        {L"PERCENT", {}, L"100% sure"},
        {L"LETTER", {}, L"ab"},
        {L"TRAILING", {}, L"50%"},
        {L"TWO", {L"x"}, L"x and "},
        {L"TWO", {L"x", L"y"}, L"x and y"},
        {L"EMPTY", {L"x"}, L"x"},
        {L"ONLY", {L"x"}, L"x"},
        {L"EMPTY", {}, L""},
    };
    for (const Case& c : cases) EXPECT_EQ(table.getPhrase(c.key, c.replacements, nullptr), c.expected) << c.key;
    EXPECT_EQ(table.getPhrase(L"PERCENT", nullptr), L"100% sure");
    EXPECT_EQ(table.getPhrase(L"EMPTY", nullptr), L"");
}

TEST(LanguagePhrases, LookupFallsBackOneTableDeep) {
    const ConstantLanguagePhrases defaults{{L"OK", L"OK"}, {L"CANCEL", L"Cancel"}, {L"HELLO", L"Hello %s"}};
    ConstantLanguagePhrases current{{L"OK", L"Gut"}, {L"EMPTY", L""}};
    const ConstantLanguagePhrases third{{L"DEEP", L"deep"}};

    EXPECT_EQ(current.getPhrase(L"OK", &defaults), L"Gut");
    EXPECT_EQ(current.getPhrase(L"CANCEL", &defaults), L"Cancel");
    EXPECT_EQ(current.getPhrase(L"HELLO", {L"pilot"}, &defaults), L"Hello pilot");
    EXPECT_EQ(current.getPhrase(L"EMPTY", &defaults), L"");  // an empty translation wins
    // Missing everywhere: the key itself, and the replacements are not used.
    const std::wstring missing = L"Nobody::KNOWS";
    // Comparing addresses shows that a miss returns a reference to the caller's own key, not a
    // copy. Such a result is valid only as long as the key string lives.
    EXPECT_EQ(&current.getPhrase(missing, nullptr), &missing);
    EXPECT_EQ(current.getPhrase(missing, &defaults), missing);
    EXPECT_EQ(current.getPhrase(missing, {L"x"}, &defaults), missing);
    // Keys are case-sensitive, and a later insert replaces the text.
    EXPECT_EQ(current.getPhrase(L"ok", nullptr), L"ok");
    current.insertPhrase(L"OK", L"Jawohl %s!");
    EXPECT_EQ(current.getPhrase(L"OK", {L"Sir"}, nullptr), L"Jawohl Sir!");
}

TEST_F(LanguageManagerTest, ReadsTheListAndStartsWithTheDefaultIndex) {
    LanguageManager manager(context.get(), langFolder(), settingsPath(), 1);
    ASSERT_EQ(manager.getLanguageCount(), 3u);
    EXPECT_EQ(manager.getLanguageName(1), L"Deutsch");
    EXPECT_EQ(manager.getLanguageName(2), L"Fran\u00E7ais");
    EXPECT_EQ(manager.getLanguageDirectoryName(1), "de");
    EXPECT_EQ(manager.getLanguageDirectoryName(0),
              "\xEF\xBB\xBF"
              "en");
    EXPECT_EQ(manager.getCurrentLanguageIndex(), 1u);

    const ConstantLanguagePhrases defaults{{L"OK", L"OK"}, {L"CANCEL", L"Cancel"}};
    // CANCEL is not in the German file, so its text comes from the defaults passed with the call.
    // EMPTY is in the file, so its empty text is used.
    const ILanguagePhrases* phrases = manager.getPhrases();
    ASSERT_NE(phrases, nullptr);
    EXPECT_EQ(phrases->getPhrase(L"OK", &defaults), L"Gut");
    EXPECT_EQ(phrases->getPhrase(L"CANCEL", &defaults), L"Cancel");
    EXPECT_EQ(phrases->getPhrase(L"Dialog::EXPORT", {L"a.gpx"}, &defaults), L"Exportiere nach: a.gpx\nWeiter?");
    EXPECT_EQ(phrases->getPhrase(L"Dialog::EMPTY", &defaults), L"");
    EXPECT_EQ(phrases->getPhrase(L"Dialog::TWICE", &defaults), L"zweite");
    // Nothing is written until the pilot changes the language.
    EXPECT_FALSE(std::filesystem::exists(settingsPath()));
}

// The trailing slash on the folder checks that both spellings of the path work. Choosing the index
// already in use returns false and writes nothing.
TEST_F(LanguageManagerTest, ChangeLanguageSavesAtOnce) {
    LanguageManager manager(context.get(), langFolder() + "/", settingsPath(), 1);
    EXPECT_FALSE(manager.changeLanguage(1));
    EXPECT_FALSE(std::filesystem::exists(settingsPath()));

    // True means the index changed, not that phrases were found: French has a list entry but no
    // phrase file, and the change still succeeds.
    EXPECT_TRUE(manager.changeLanguage(2));
    EXPECT_EQ(manager.getCurrentLanguageIndex(), 2u);
    // The key is stored under the empty section name, which matches the bare "langIndex = ..."
    // line that LangIndexValues writes.
    EXPECT_EQ(IniFile(settingsPath()).get("", "langIndex", "none"), "2");
    EXPECT_EQ(manager.getPhrases()->getPhrase(L"OK", nullptr), L"OK");  // fr has no phrase file

    // The next start picks the remembered language over the default index.
    LanguageManager again(context.get(), langFolder(), settingsPath(), 1);
    EXPECT_EQ(again.getCurrentLanguageIndex(), 2u);
    // The first manager is still alive here, so the index found by the second was written during
    // changeLanguage and not on destruction.
    EXPECT_TRUE(again.changeLanguage(1));
    EXPECT_EQ(again.getPhrases()->getPhrase(L"OK", nullptr), L"Gut");
}

TEST_F(LanguageManagerTest, LangIndexValues) {
    struct Case {
        const char* stored;  // nullptr: no settings file
        unsigned int expectedIndex;
        const wchar_t* expectedOk;  // what "OK" gives with the English default "OK"
    };
    // A stored number is taken without a range check: 7 stays 7 although the list has three
    // entries, and -1 wraps to the largest unsigned value. Phrases then come from the defaults.
    // "Okay" for "abc" shows that index 0 was loaded, not the default index 1.
    const Case cases[] = {
        {nullptr, 1, L"Gut"},  // default index
        {"1", 1, L"Gut"},
        {" 1x", 1, L"Gut"},   // stream extraction: leading blanks, stops at the 'x'
        {"abc", 0, L"Okay"},  // not a number: 0
        {"7", 7, L"OK"},      // names no entry: English defaults
        {"-1", 4294967295u, L"OK"},
    };
    for (const Case& c : cases) {
        // The directory lasts for the whole test, so the previous round's file has to go. Removing
        // a file that does not exist is no error.
        std::filesystem::remove(settingsPath());
        if (c.stored != nullptr) dir.write("language.ini", std::string("langIndex = ") + c.stored + "\n");
        LanguageManager manager(context.get(), langFolder(), settingsPath(), 1);
        EXPECT_EQ(manager.getCurrentLanguageIndex(), c.expectedIndex) << (c.stored ? c.stored : "(none)");
        const ConstantLanguagePhrases defaults{{L"OK", L"OK"}};
        ASSERT_NE(manager.getPhrases(), nullptr);
        EXPECT_EQ(manager.getPhrases()->getPhrase(L"OK", &defaults), c.expectedOk) << (c.stored ? c.stored : "(none)");
    }
}

TEST_F(LanguageManagerTest, OutOfRangeIndexAndMissingListAreSafe) {
    LanguageManager outOfRange(context.get(), langFolder(), settingsPath(), 99);
    EXPECT_EQ(outOfRange.getLanguageName(outOfRange.getCurrentLanguageIndex()), L"");
    EXPECT_EQ(outOfRange.getLanguageDirectoryName(outOfRange.getCurrentLanguageIndex()), "");
    // With three entries the valid indexes are 0 to 2, so 3 is the first one refused. A refused
    // change leaves no settings file.
    EXPECT_FALSE(outOfRange.changeLanguage(3));
    EXPECT_FALSE(std::filesystem::exists(settingsPath()));
    EXPECT_TRUE(outOfRange.changeLanguage(1));
    EXPECT_EQ(outOfRange.getPhrases()->getPhrase(L"OK", nullptr), L"Gut");

    // The successful change above saved index 1, which the next manager would otherwise read
    // instead of its default 0.
    std::filesystem::remove(settingsPath());
    LanguageManager noList(context.get(), dir / "nowhere", settingsPath(), 0);
    EXPECT_EQ(noList.getLanguageCount(), 0u);
    EXPECT_EQ(noList.getLanguageName(0), L"");
    const ConstantLanguagePhrases defaults{{L"OK", L"OK"}};
    ASSERT_NE(noList.getPhrases(), nullptr);
    EXPECT_EQ(noList.getPhrases()->getPhrase(L"OK", &defaults), L"OK");
    EXPECT_FALSE(noList.changeLanguage(1));
    // There is no expectation here: the call passes by returning, with no label file to read and a
    // finder that yields null.
    noList.applyLabels([](const std::string&) -> irr::gui::IGUIElement* { return nullptr; }, "main");

    // The folder holds a valid list, yet a null context gives no languages. getPhrases still
    // returns a table, so callers need no null check in this case.
    LanguageManager noDevice(nullptr, langFolder(), settingsPath(), 0);
    EXPECT_EQ(noDevice.getLanguageCount(), 0u);
    EXPECT_NE(noDevice.getPhrases(), nullptr);
}

TEST_F(LanguageManagerTest, ApplyLabelsSetsTextsOfElementsOnScreen) {
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    // The GUI environment owns these elements and frees them with the device, so the map holds
    // plain pointers and nothing is dropped here.
    std::map<std::string, irr::gui::IGUIElement*> screen{
        {"title", gui->addStaticText(L"Main menu", irr::core::rect<irr::s32>(0, 0, 10, 10))},
        {"status", gui->addStaticText(L"Ready", irr::core::rect<irr::s32>(0, 10, 10, 20))},
        {"other", gui->addStaticText(L"Other", irr::core::rect<irr::s32>(0, 20, 10, 30))},
    };
    std::list<std::string> asked;
    // Recording the ids shows which labels were looked up and in what order, including those for
    // which null is returned.
    const auto find = [&](const std::string& id) -> irr::gui::IGUIElement* {
        asked.push_back(id);
        const auto found = screen.find(id);
        return found == screen.end() ? nullptr : found->second;
    };

    LanguageManager manager(context.get(), langFolder(), settingsPath(), 1);
    manager.applyLabels(find, "main");
    // Each label is looked up once, in file order. A null answer for notOnScreen skips that label
    // and does not stop the ones after it.
    EXPECT_EQ(asked, (std::list<std::string>{"title", "notOnScreen", "status"}));
    EXPECT_EQ(std::wstring(screen["title"]->getText()), L"Hauptmen\u00FC");
    EXPECT_EQ(std::wstring(screen["status"]->getText()), L"Bereit ");
    EXPECT_EQ(std::wstring(screen["other"]->getText()), L"Other");

    asked.clear();
    // Without a label file for the screen the finder is not called at all.
    manager.applyLabels(find, "missingScreen");
    EXPECT_TRUE(asked.empty());
}
