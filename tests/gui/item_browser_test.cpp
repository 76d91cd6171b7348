// The file browser on a temporary tree (HOME inside it, zone and locale pinned) on the null
// device: what its owner hears for each thing the user does, the paths it hands out, the
// messages, sorting and filtering, and that it leaves the process's working directory and
// everything outside the tree alone.
#include <IGUIButton.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "BrowserTreeKit.h"
#include "GuiTreeSearch.h"
#include "WidgetTestKit.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIButton.h"
#include "gui/BeautifulGUIText.h"
#include "gui/CMBox.h"
#include "gui/EditBoxDialog.h"
#include "gui/FileSystemItemOrganizer.h"
#include "gui/IItemSelectIconSource.h"
#include "gui/ItemSelectElement.h"

namespace {

using namespace irr;
using Action = IItemSelectCallback::Action;

struct Heard {
    Action action;
    std::string path;
    std::string item;  // the item's name, empty without one
    std::string storeDirectory;
};

std::string real(const std::string& path) {
    char buffer[4096];
    return realpath(path.c_str(), buffer) ? buffer : path;
}

std::wstring flat(std::wstring text) {
    for (wchar_t& c : text)
        if (c == L'\n') c = L' ';
    return text;
}

struct BrowserFixture : widgetkit::WidgetFixture, browserkit::TreeFixture {
    BrowserFixture() {
        mkdir("docs");
        mkdir("docs/deep");
        tree.write("docs/plan.ini", "[a]\nb=1\n");
        tree.write("docs/notes.txt", "n");
        tree.write("docs/.hidden.ini", "h");
        tree.write("top.ini", "t");
        root = real(tree.path());
    }
    ItemSelectElement* open(const std::string& startPath, bool saveMode, const char* filter = ".*") {
        browser = createItemSelectElement(
            device, drawer, startPath, 11, 12, 13, -1, saveMode,
            [this](Action action, IItemOrganizer::Item* item, const std::string& path, ItemSelectElement*,
                   IItemOrganizer* store) {
                heard.push_back({action, path, item ? item->name : "", store->pwd()});
            },
            &icons, 0.9f, 0.9f, nullptr, true, std::regex(filter));
        frame();
        return browser;
    }
    bool shown() const {
        for (gui::IGUIElement* child : env->getRootGUIElement()->getChildren())
            if (child == browser) return true;
        return false;
    }
    // The row of a listed name, -1 when it has none.
    s32 rowOf(const std::string& name) const {
        for (size_t r = 0; r < browser->getRowItems().size(); ++r)
            if (browser->getListing()[browser->getRowItems()[r]]->name == name) return static_cast<s32>(r);
        return -1;
    }
    std::vector<std::string> rowNames() const {
        std::vector<std::string> out;
        for (u32 index : browser->getRowItems()) out.push_back(browser->getListing()[index]->name);
        return out;
    }
    void choose(const std::string& name) {
        const s32 r = rowOf(name);
        ASSERT_GE(r, 0) << name;
        browser->getFilesAggregation()->getSubElement(static_cast<u32>(r))->setActive(true, true);
        frame();
    }
    // A tap in the middle of an element that the last frame laid out.
    void tap(gui::IGUIElement* element) {
        const core::position2d<s32> c = element->getAbsolutePosition().getCenter();
        gesture({c, c});
        frame();
    }
    void type(const wchar_t* text) {
        browser->getNameBox()->setText(text);
        SEvent changed{};
        changed.EventType = EET_GUI_EVENT;
        changed.GUIEvent.EventType = gui::EGET_EDITBOX_CHANGED;
        changed.GUIEvent.Caller = browser->getNameBox();
        browser->getNameBox()->getParent()->OnEvent(changed);
    }
    std::vector<CMBox*> boxes(const std::wstring& text) const {
        return shownBoxesWhere(env->getRootGUIElement(),
                               [&](const std::wstring& t) { return flat(t) == flat(text); });
    }
    std::vector<Action> actions() const {
        std::vector<Action> out;
        for (const Heard& h : heard) out.push_back(h.action);
        return out;
    }

    IItemSelectIconSource icons{nullptr, nullptr, nullptr, nullptr, nullptr};
    ItemSelectElement* browser = nullptr;
    std::vector<Heard> heard;
    std::string root;
};

using A = std::vector<Action>;
constexpr Action SELECT = IItemSelectCallback::SELECT;
constexpr Action DESELECT = IItemSelectCallback::DESELECT;
constexpr Action SAVE = IItemSelectCallback::SAVE;
constexpr Action OPEN = IItemSelectCallback::OPEN;
constexpr Action CANCEL = IItemSelectCallback::CANCEL;

TEST(ItemBrowser, SaveModeStartsInTheStartFolderWithTheNameAndPath) {
    BrowserFixture f;
    ASSERT_NE(f.device, nullptr);
    f.open(f.tree / "docs/flight.ini", true);
    EXPECT_EQ(f.browser->getOrganizer()->pwd(), f.root + "/docs");
    EXPECT_EQ(f.browser->getStartDirectory(), browserkit::currentDirectory());
    ASSERT_NE(f.browser->getNameBox(), nullptr);
    EXPECT_STREQ(f.browser->getNameBox()->getText(), L"flight.ini");
    ASSERT_NE(f.browser->getMkdirButton(), nullptr);
    // One segment button per folder, the first the root; each leads to its folder.
    std::vector<std::string> paths;
    for (u32 i = 0; i < f.browser->getNavigationBar()->getSubElementCount(); ++i)
        paths.push_back(f.browser->getPathButtons().at(f.browser->getNavigationBar()->getSubElement(i)));
    ASSERT_GE(paths.size(), 3u);
    EXPECT_EQ(paths.front(), "/");
    EXPECT_EQ(real(paths.back()), f.root + "/docs");
    EXPECT_EQ(paths.back().substr(0, 2), "//");
    // Folders first, then files by name; hidden names are listed.
    EXPECT_EQ(f.rowNames(), (std::vector<std::string>{"deep", ".hidden.ini", "notes.txt", "plan.ini"}));
    EXPECT_EQ(f.browser->getHeaderButtons().size(), 3u);

    // Without a separator the whole start path is the name; the folder stays.
    BrowserFixture g;
    g.open("plain.ini", true);
    EXPECT_EQ(g.browser->getOrganizer()->pwd(), browserkit::currentDirectory());
    EXPECT_STREQ(g.browser->getNameBox()->getText(), L"plain.ini");
}

TEST(ItemBrowser, OpenThroughAFolderAndAFile) {
    BrowserFixture f;
    ASSERT_NE(f.device, nullptr);
    f.open(f.tree.path() + "/", false);
    EXPECT_EQ(f.browser->getNameBox(), nullptr);
    EXPECT_EQ(f.browser->getMkdirButton(), nullptr);
    f.choose("docs");
    EXPECT_EQ(f.actions(), (A{DESELECT, DESELECT})) << "a folder is entered, never selected";
    EXPECT_EQ(f.browser->getOrganizer()->pwd(), f.root + "/docs");
    f.choose("plan.ini");
    ASSERT_EQ(f.heard.size(), 3u);
    EXPECT_EQ(f.heard[2].action, SELECT);
    EXPECT_EQ(f.heard[2].path, f.root + "/docs/plan.ini");
    f.tap(f.browser->getOkButton());
    ASSERT_EQ(f.actions(), (A{DESELECT, DESELECT, SELECT, OPEN}));
    EXPECT_EQ(f.heard[3].path, f.root + "/docs/plan.ini");
    EXPECT_EQ(f.heard[3].item, "plan.ini");
    EXPECT_EQ(f.heard[3].storeDirectory, browserkit::currentDirectory()) << "the store went back before the report";
    EXPECT_FALSE(f.shown());
    EXPECT_EQ(browserkit::currentDirectory(), f.startCwd);
}

// The question before a file is written over stands inside the browser, over its buttons and
// clear of the row of the file it asks about, with a frame around it: the browser behind it has
// the same colour, and the question used to float unframed over the middle of the list.
TEST(ItemBrowser, OverwriteQuestionIsFramedAndLeavesTheFilesRowInSight) {
    BrowserFixture f;
    ASSERT_NE(f.device, nullptr);
    f.open(f.tree / "docs/", true);
    f.type(L"plan.ini");
    f.tap(f.browser->getOkButton());
    CMBox* question = f.browser->getOverwriteBox();
    ASSERT_NE(question, nullptr);
    ASSERT_NE(question->getWindow(), nullptr);
    f.recording->calls.clear();
    f.frame();
    const core::rect<s32> window = question->getWindow()->getAbsolutePosition();
    const core::rect<s32> browser = f.browser->getAbsolutePosition();
    EXPECT_TRUE(browser.isRectCollided(window) && window.UpperLeftCorner.X >= browser.UpperLeftCorner.X &&
                window.LowerRightCorner.X <= browser.LowerRightCorner.X &&
                window.UpperLeftCorner.Y >= browser.UpperLeftCorner.Y &&
                window.LowerRightCorner.Y <= browser.LowerRightCorner.Y)
        << "outside the browser";
    bool rowFound = false;
    for (size_t i = 0; i < f.browser->getRowItems().size(); ++i) {
        if (f.browser->getListing()[f.browser->getRowItems()[i]]->name != "plan.ini") continue;
        rowFound = true;
        EXPECT_FALSE(f.browser->getFilesAggregation()->getSubElement(static_cast<u32>(i))->getAbsolutePosition().isRectCollided(
            window))
            << "over the file's row";
    }
    EXPECT_TRUE(rowFound);
    bool framed = false;
    for (const auto& call : f.recording->of('R'))
        framed = framed || (call.element == question && call.rect.isRectCollided(window) &&
                            call.rect.UpperLeftCorner.X < window.UpperLeftCorner.X &&
                            call.rect.LowerRightCorner.Y > window.LowerRightCorner.Y);
    EXPECT_TRUE(framed) << "no frame around the question";
    // A message over the whole screen keeps its plain look.
    f.recording->calls.clear();
    question->OnNegative();
    new CMBox(f.device, L"Plain", 0.5f, 0.5f, L"OK", nullptr);
    f.frame();
    for (const auto& call : f.recording->of('R')) EXPECT_EQ(dynamic_cast<CMBox*>(call.element), nullptr);
}

TEST(ItemBrowser, SaveNewAndExistingNames) {
    BrowserFixture f;
    ASSERT_NE(f.device, nullptr);
    f.open(f.tree / "docs/", true);
    f.choose("plan.ini");
    EXPECT_STREQ(f.browser->getNameBox()->getText(), L"plan.ini");
    f.type(L"plan.ini2");
    EXPECT_EQ(f.actions(), (A{SELECT, DESELECT})) << "typing takes the selection back";
    EXPECT_STREQ(f.browser->getNameBox()->getText(), L"plan.ini2");
    EXPECT_EQ(f.browser->getSelectedItem(), -1);

    // An existing name asks first; No keeps the browser and the name.
    f.type(L"plan.ini");
    f.tap(f.browser->getOkButton());
    CMBox* question = f.browser->getOverwriteBox();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(f.boxes(L"Do you want to overwrite the existing file?").size(), 1u);
    question->OnNegative();
    EXPECT_TRUE(f.shown());
    EXPECT_EQ(f.browser->getOverwriteBox(), nullptr);
    f.tap(f.browser->getOkButton());
    ASSERT_NE(f.browser->getOverwriteBox(), nullptr);
    f.browser->getOverwriteBox()->OnPositive();
    ASSERT_EQ(f.heard.back().action, SAVE);
    EXPECT_EQ(f.heard.back().path, f.root + "/docs/plan.ini");
    EXPECT_FALSE(f.shown());

    // A new name (with a sub-path, joined unchanged) is confirmed at once.
    BrowserFixture g;
    g.open(g.tree / "docs/", true);
    g.type(L"deep/new.ini");
    g.tap(g.browser->getOkButton());
    ASSERT_EQ(g.heard.back().action, SAVE);
    EXPECT_EQ(g.heard.back().path, g.root + "/docs/deep/new.ini");
    EXPECT_FALSE(g.shown());
}

TEST(ItemBrowser, MessagesForMissingNamesSelectionsAndFolders) {
    BrowserFixture f;
    ASSERT_NE(f.device, nullptr);
    f.open(f.tree / "docs/", true);
    f.type(L"");
    f.tap(f.browser->getOkButton());
    EXPECT_EQ(f.boxes(L"Error: No filename specified.").size(), 1u);
    EXPECT_TRUE(f.shown());

    BrowserFixture g;
    g.open(g.tree / "docs/", false);
    g.tap(g.browser->getOkButton());
    EXPECT_EQ(g.boxes(L"Error: No file selected.").size(), 1u);
    g.choose("plan.ini");
    g.heard.clear();
    // A folder that cannot be entered: the owner hears DESELECT, the listing stays.
    EXPECT_FALSE(g.browser->cd(g.tree / "docs/missing", true));
    EXPECT_EQ(g.actions(), (A{DESELECT, DESELECT}));
    EXPECT_EQ(g.boxes(L"Error: Unable to change directory.\nPlease check your permissions.").size(), 1u);
    EXPECT_EQ(g.browser->getOrganizer()->pwd(), g.root + "/docs");
    EXPECT_EQ(g.browser->getFilesAggregation()->getSingleSelected(), -1);
    EXPECT_EQ(g.rowNames().size(), 4u);
}

TEST(ItemBrowser, NewFolderIsMadeAndEnteredOrRefused) {
    BrowserFixture f;
    ASSERT_NE(f.device, nullptr);
    f.open(f.tree / "docs/", true);
    const auto answer = [&](const wchar_t* name) {
        f.tap(f.browser->getMkdirButton());
        EditBoxDialog* dialog = nullptr;
        for (gui::IGUIElement* child : f.env->getRootGUIElement()->getChildren())
            if (auto* d = dynamic_cast<EditBoxDialog*>(child)) dialog = d;
        ASSERT_NE(dialog, nullptr);
        dialog->getEditBox()->setText(name);
        SEvent ok{};
        ok.EventType = EET_GUI_EVENT;
        ok.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
        ok.GUIEvent.Caller = dialog->getOkButton();
        dialog->OnEvent(ok);
        f.frame();
    };
    answer(L"fresh");
    struct stat st;
    EXPECT_EQ(stat((f.tree / "docs/fresh").c_str(), &st), 0);
    EXPECT_EQ(f.browser->getOrganizer()->pwd(), f.root + "/docs/fresh");
    EXPECT_TRUE(f.rowNames().empty());
    EXPECT_NE(f.browser->getMkdirButton(), nullptr);
    EXPECT_EQ(f.actions(), (A{DESELECT, DESELECT}));

    ASSERT_TRUE(f.browser->cd("..", true));
    f.frame();
    answer(L"plan.ini");
    EXPECT_EQ(f.boxes(L"Error while creating new directory.").size(), 1u);
    EXPECT_EQ(f.browser->getOrganizer()->pwd(), f.root + "/docs");
    EXPECT_EQ(browserkit::currentDirectory(), f.startCwd);
}

TEST(ItemBrowser, HeadersSortAndTheFilterHidesOnlyFiles) {
    BrowserFixture f;
    ASSERT_NE(f.device, nullptr);
    browserkit::sparseFile(f.tree / "docs/notes.txt", 5000);
    f.open(f.tree / "docs/", false, ".*\\.ini");
    EXPECT_EQ(f.rowNames(), (std::vector<std::string>{"deep", ".hidden.ini", "plan.ini"}));
    EXPECT_EQ(f.browser->getListing().size(), 4u) << "hidden by the filter, still listed";

    f.tap(f.browser->getHeaderButtons()[0]);
    EXPECT_FALSE(f.browser->isSortAscending());
    EXPECT_EQ(f.rowNames(), (std::vector<std::string>{"deep", "plan.ini", ".hidden.ini"}));
    f.tap(f.browser->getHeaderButtons()[0]);
    EXPECT_TRUE(f.browser->isSortAscending());
    f.tap(f.browser->getHeaderButtons()[1]);
    EXPECT_EQ(f.browser->getSortField(), 1u);
    EXPECT_TRUE(f.browser->isSortAscending());
    f.tap(f.browser->getHeaderButtons()[1]);
    EXPECT_EQ(f.browser->getListing().front()->name, "deep");
    EXPECT_EQ(f.browser->getListing()[1]->name, "notes.txt");

    // A re-sort drops the selection (its index would name another file) and says so.
    f.choose("plan.ini");
    f.heard.clear();
    f.tap(f.browser->getHeaderButtons()[0]);
    EXPECT_EQ(f.actions(), (A{DESELECT}));
    f.tap(f.browser->getOkButton());
    EXPECT_EQ(f.boxes(L"Error: No file selected.").size(), 1u);
}

TEST(ItemBrowser, ReplacedPartsGoAtTheNextFrame) {
    BrowserFixture f;
    ASSERT_NE(f.device, nullptr);
    f.open(f.tree.path() + "/", false);
    AggregateGUIElement* oldFiles = f.browser->getFilesAggregation();
    gui::IGUIElement* oldList = oldFiles->getParent();
    gui::IGUIElement* window = f.browser->getWindow();
    f.browser->getFilesAggregation()->getSubElement(static_cast<u32>(f.rowOf("docs")))->setActive(true, true);
    EXPECT_FALSE(oldList->isVisible());
    EXPECT_EQ(oldList->getParent(), window) << "still in the tree while the event is handled";
    f.frame();
    for (gui::IGUIElement* child : window->getChildren()) EXPECT_NE(child, oldList);
}

TEST(ItemBrowser, CancelGoesBackAndABrowserRemovedUnfinishedFreesItsCallback) {
    BrowserFixture f;
    ASSERT_NE(f.device, nullptr);
    f.open(f.tree / "docs/", false);
    // From a place: Home is the tree.
    f.browser->getPlacesList()->getSubElement(0)->setActive(true, true);
    EXPECT_EQ(f.browser->getOrganizer()->pwd(), f.root);
    EXPECT_TRUE(f.browser->getPlacesList()->getSubElement(0)->isActive());
    f.choose("docs");
    EXPECT_FALSE(f.browser->getPlacesList()->getSubElement(0)->isActive());
    f.tap(f.browser->getCancelButton());
    EXPECT_EQ(f.heard.back().action, CANCEL);
    EXPECT_EQ(f.heard.back().path, "");
    EXPECT_EQ(f.heard.back().storeDirectory, browserkit::currentDirectory());
    EXPECT_FALSE(f.shown());
    EXPECT_EQ(f.env->getFocus(), nullptr) << "the focus does not stay with the closed browser";
    // The next browser takes clicks at once.
    f.open(f.tree / "docs/", false);
    f.tap(f.browser->getCancelButton());
    EXPECT_FALSE(f.shown());

    auto token = std::make_shared<int>(0);
    ItemSelectElement* unfinished = createItemSelectElement(
        f.device, f.drawer, f.tree / "docs/", 1, 2, 3, -1, true,
        [token](Action, IItemOrganizer::Item*, const std::string&, ItemSelectElement*, IItemOrganizer*) {}, &f.icons,
        0.9f, 0.9f, nullptr, true, std::regex(".*"));
    EXPECT_EQ(token.use_count(), 2);
    f.env->setFocus(nullptr);
    unfinished->remove();
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(browserkit::currentDirectory(), f.startCwd);
}

TEST(ItemBrowser, ColumnSharesFillTheRowAndTheRootHasOneSegment) {
    BrowserFixture f;
    ASSERT_NE(f.device, nullptr);
    f.open(f.tree / "docs/", false);
    const auto sum = [](gui::IGUIElement* container) {
        float total = 0.f;
        auto* aggregate = static_cast<AggregateGUIElement*>(container);
        for (u32 i = 0; i < aggregate->getSubElementCount(); ++i)
            total += aggregate->getSubElement(i)->getRecommendedSpace();
        return total;
    };
    EXPECT_NEAR(sum(f.browser->getFilesAggregation()->getSubElement(0)), 1.f, 1e-5f);
    EXPECT_NEAR(sum(f.browser->getHeaderButtons()[0]->getParent()), 1.f, 1e-5f);
    // Short texts: the size and date columns keep to their measure, the name takes the rest.
    const float name = f.browser->getHeaderButtons()[0]->getRecommendedSpace();
    for (size_t c = 1; c < 3; ++c) {
        EXPECT_LE(f.browser->getHeaderButtons()[c]->getRecommendedSpace(), (1.f - 0.f) / 3.f + 1e-5f);
        EXPECT_LT(f.browser->getHeaderButtons()[c]->getRecommendedSpace(), name);
    }

    BrowserFixture g;
    g.open("/", false);
    ASSERT_EQ(g.browser->getPathButtons().size(), 1u);
    EXPECT_EQ(g.browser->getPathButtons().begin()->second, "/");
    EXPECT_EQ(g.browser->getOrganizer()->pwd(), "/");
}

TEST(ItemBrowser, ClearSelectionTellsTheOwner) {
    BrowserFixture f;
    ASSERT_NE(f.device, nullptr);
    f.open(f.tree / "docs/", false);
    f.choose("notes.txt");
    f.browser->clearSelection();
    EXPECT_EQ(f.actions(), (A{SELECT, DESELECT, DESELECT}));
    EXPECT_EQ(f.browser->getFilesAggregation()->getSingleSelected(), -1);
    f.tap(f.browser->getOkButton());
    EXPECT_EQ(f.boxes(L"Error: No file selected.").size(), 1u);
}

}  // namespace
