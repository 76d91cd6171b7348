/*
 * Shows one AML page beside an optional bar of history and zoom buttons, and rebuilds the page
 * whole when its code, language or zoom changes. Files go through setCodeFromFile() to setCode(),
 * and each rebuild through parseAndCreateGUI(), which clears the old page, hands the registries to
 * buildAMLPage() and puts a message in place of a page that fails. Clicks come back through
 * OnEvent(), which looks up the caller in the links. As a click can replace the page that sent it,
 * the old page is then only retired and freed later.
 */
#include "gui/AMLGUIElement.h"

#include <IFileSystem.h>
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUISkin.h>
#include <IReadFile.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cstring>
#include <iostream>
#include <iterator>
#include <set>
#include <utility>

#include "gui/AggregatableGUIElementAdapter.h"
#include "gui/BeautifulGUIText.h"
#include "common/ICommonAppContext.h"
#include "gui/ScrollBar.h"
#include "gui/WordWrap.h"
#include "common/utf8.h"

using namespace irr;

const AMLGUIElement::NavButtons AMLGUIElement::defaultNavButtons = {L"<", -1, L">", -1, L"1",  -1,
                                                                    L"-", -1, L"+", -1, 0.05f, -1.0f};

namespace {

gui::IGUIEnvironment* amlEnvironmentOf(ICommonAppContext* context) {
    return context && context->getIrrlichtDevice() ? context->getIrrlichtDevice()->getGUIEnvironment() : nullptr;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Keeps the element alive across a call that may remove it from the tree.
class Hold {
public:
    explicit Hold(gui::IGUIElement* element) : element(element) { element->grab(); }
    ~Hold() { element->drop(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    gui::IGUIElement* element;
};

}  // namespace

AMLGUIElement::AMLGUIElement(ICommonAppContext* contextIn, float space, float aspectRatio, bool keepAspectRatio, s32 id,
                             s32 contentIdIn, s32 scrollBarIdIn, std::string folderIn, std::string languageIn,
                             const NavButtons* navButtons, gui::IGUIElement* parent, const core::rect<s32>& rectangle,
                             s32 linkIdIn, video::SColor* textColorIn)
    : AggregateGUIElement(amlEnvironmentOf(contextIn), space, aspectRatio, space, aspectRatio, keepAspectRatio, false,
                          false, {}, {}, false, id, nullptr, parent, rectangle),
      context(contextIn),
      drawer(contextIn ? contextIn->getDrawer() : nullptr),
      code("<empty />"),
      language(std::move(languageIn)),
      folder(std::move(folderIn)),
      zoom(1.f),
      contentId(contentIdIn),
      scrollBarId(scrollBarIdIn),
      linkId(linkIdIn),
      textColor(textColorIn ? *textColorIn : video::SColor(255, 255, 255, 255)),
      hasTextColor(textColorIn != nullptr) {
    // Relative links are appended to folder, so "." becomes "./" and the link a.aml becomes
    // ./a.aml.
    if (folder.empty() || folder.back() != '/') folder += '/';

    if (navButtons) {
        navSpace = navButtons->barSpace;
        const s32 barGUIId = navButtons->barId != -1.f ? static_cast<s32>(navButtons->barId) : id;
        navBar = new AggregateGUIElement(Environment, navSpace, 1.f, navSpace, 1.f, false, true, false, {}, {}, false,
                                         barGUIId, nullptr, nullptr, core::rect<s32>());
        const std::pair<const std::wstring*, s32> entries[] = {{&navButtons->backText, navButtons->backId},
                                                               {&navButtons->forwardText, navButtons->forwardId},
                                                               {&navButtons->zoomResetText, navButtons->zoomResetId},
                                                               {&navButtons->zoomOutText, navButtons->zoomOutId},
                                                               {&navButtons->zoomInText, navButtons->zoomInId}};
        // Runs in step with entries: the same index must name the same button in both lists.
        gui::IGUIElement** fields[] = {&backButton, &forwardButton, &zoomResetButton, &zoomOutButton, &zoomInButton};
        bool first = true;
        for (size_t i = 0; i < 5; ++i) {
            // A button with an empty text is left out, and spacers go only between shown buttons:
            // back and zoom-in alone get one spacer.
            if (entries[i].first->empty()) continue;
            if (!first)
                navBar->addSubElement(new EmptyGUIElement(Environment, 0.25f, 1.f, 0.25f, 1.f, false, false, -1,
                                                          nullptr, nullptr, core::rect<s32>()));
            first = false;
            gui::IGUIElement* button =
                Environment->addButton(RelativeRect, nullptr, entries[i].second, entries[i].first->c_str(), nullptr);
            *fields[i] = button;
            navBar->addSubElement(new AggregatableGUIElementAdapter(Environment, 1.f, 1.f, false, button, false, 0,
                                                                    nullptr, nullptr, core::rect<s32>()));
        }
        addSubElement(navBar);
        navBar->setVisible(false);
    }

    // Read before the element is added, so the count is the index it will get; clear() relies on
    // it.
    contentIndex = getSubElementCount();
    content = new EmptyGUIElement(Environment, 1.f - navSpace, 1.f, 1.f - navSpace, 1.f, false, false, -1, nullptr,
                                  nullptr, core::rect<s32>());
    addSubElement(content);
}

AMLGUIElement::~AMLGUIElement() {
    releaseRetired();
}

AMLBuildTarget AMLGUIElement::makeBuildTarget() {
    AMLBuildTarget target;
    target.view = this;
    target.environment = Environment;
    target.drawer = drawer;
    target.language = language;
    target.folder = folder;
    target.zoom = zoom;
    target.defaultTextColor = getDefaultTextColor();
    target.contentId = contentId;
    target.scrollBarId = scrollBarId;
    target.linkId = linkId;
    target.functions = &functions;
    target.ids = &ids;
    target.links = &links;
    target.scrollLinks = &scrollLinks;
    target.textures = &textures;
    target.variables = &variables;
    return target;
}

// The former content must have been cleared first, or it would stay in the aggregate with content
// no longer pointing to it.
void AMLGUIElement::setContent(IAggregatableGUIElement* element) {
    content = element;
    contentIndex = getSubElementCount();
    addSubElement(element);
}

bool AMLGUIElement::parseAndCreateGUI() {
    clear();
    AggregateGUIElement* root = new AggregateGUIElement(Environment, 1.f - navSpace, 1.f, 1.f, 1.f, false, false, false,
                                                        {}, {}, false, contentId, nullptr, nullptr, core::rect<s32>());
    // The empty root is attached and laid out first, because the page is built for its size in
    // pixels.
    setContent(root);
    updateAbsolutePosition();
    const core::rect<s32> rootRect = root->getAbsolutePosition();
    // Pictures that were cached for others before this page are not the page's to release.
    video::IVideoDriver* driver = Environment->getVideoDriver();
    // Say the driver already holds A for others and the page uses A and B. A enters cachedBefore,
    // so if the build records both in textures, only B remains there afterwards. On a rebuild B is
    // already in textures and is not mistaken for a picture of others.
    std::set<video::ITexture*> cachedBefore;
    if (driver)
        for (u32 i = 0; i < driver->getTextureCount(); ++i)
            if (textures.count(driver->getTextureByIndex(i)) == 0) cachedBefore.insert(driver->getTextureByIndex(i));
    const AMLBuildResult result = buildAMLPage(makeBuildTarget(), root, static_cast<float>(rootRect.getWidth()),
                                               static_cast<float>(rootRect.getHeight()), code);
    for (auto it = textures.begin(); it != textures.end();)
        it = cachedBefore.count(*it) ? textures.erase(it) : std::next(it);
    if (result.ok) {
        updateAbsolutePosition();
        return true;
    }
    // Drops the half-built page together with the registry entries that point into it, before the
    // message takes its place.
    clear();
    std::cerr << "Error: " << convertWStringToUtf8String(result.message) << std::endl;
    showMessage(result.message, rootRect.getWidth());
    return false;
}

void AMLGUIElement::showMessage(const std::wstring& message, s32 wrapWidth) {
    std::wstring shown = message;
    gui::IGUISkin* skin = Environment->getSkin();
    gui::IGUIFont* font = skin ? skin->getFont() : nullptr;
    if (wrapWidth >= 0 && font) shown = makeWordWrappedText(message, static_cast<u32>(wrapWidth), font, true, true);
    BeautifulGUIText* text =
        new BeautifulGUIText(shown.c_str(), getDefaultTextColor(), 0.f, nullptr, true, true, Environment,
                             1.f - navSpace, -1, 1.f, nullptr, nullptr, core::rect<s32>());
    setContent(text);
    updateAbsolutePosition();
}

void AMLGUIElement::dropFocus() {
    Environment->setFocus(nullptr);
}

bool AMLGUIElement::setCode(const std::string& codeIn, bool /*flag*/) {
    if (navBar) navBar->setVisible(true);
    dropFocus();
    code = codeIn;
    const bool built = parseAndCreateGUI();
    // Set after the build, since clear() resets it on the way; it is set after a failed build too,
    // when the message is the content.
    contentSet = true;
    return built;
}

bool AMLGUIElement::setCodeFromFile(const std::string& path, bool flag, bool adoptFolder) {
    dropFocus();
    video::IVideoDriver* driver = Environment->getVideoDriver();
    for (video::ITexture* texture : textures)
        if (driver) driver->removeTexture(texture);
    textures.clear();

    io::IFileSystem* fileSystem = Environment->getFileSystem();
    io::IReadFile* file = fileSystem ? fileSystem->createAndOpenFile(path.c_str()) : nullptr;
    if (!file) {
        clear();
        showMessage(L"File could not be opened: " + convertUtf8ToWString(path), -1);
        return false;
    }
    // Must precede setCode(), which builds the page with this folder; a file that does not open
    // leaves folder unchanged.
    if (adoptFolder) folder = getFolderPath<char>(path);
    const long size = file->getSize();
    // A size of zero or less or a failed read gives an empty text, and a short read is cut to what
    // arrived. The text then ends before its first zero byte: the five bytes a, b, 0, c, d give
    // ab.
    std::string text(size > 0 ? static_cast<size_t>(size) : 0u, '\0');
    const s32 read = text.empty() ? 0 : file->read(&text[0], static_cast<u32>(text.size()));
    file->drop();
    text.resize(read > 0 ? static_cast<size_t>(read) : 0u);
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return setCode(text, flag);
}

// From A, opening B puts A on the back list; going back makes A current and puts B on the forward
// list; opening C then puts A on the back list and forgets B. The path becomes current even if the
// file cannot be opened, so goBack() still leads to the former page.
void AMLGUIElement::gotoFile(const std::string& path) {
    if (!currentFile.empty()) backHistory.push_back(currentFile);
    currentFile = path;
    forwardHistory.clear();
    setCodeFromFile(currentFile, true, true);
}

void AMLGUIElement::goBack() {
    if (backHistory.empty()) return;
    if (!currentFile.empty()) forwardHistory.push_back(currentFile);
    currentFile = backHistory.back();
    backHistory.pop_back();
    setCodeFromFile(currentFile, true, true);
}

void AMLGUIElement::goForward() {
    if (forwardHistory.empty()) return;
    if (!currentFile.empty()) backHistory.push_back(currentFile);
    currentFile = forwardHistory.back();
    forwardHistory.pop_back();
    setCodeFromFile(currentFile, true, true);
}

// Rebuilds from the stored code without reading the file again. contentSet is restored because
// clear() resets it, so a view that was never given code still counts as unset.
bool AMLGUIElement::setLanguage(const std::string& languageIn) {
    language = languageIn;
    const bool wasSet = contentSet;
    const bool built = parseAndCreateGUI();
    contentSet = wasSet;
    return built;
}

void AMLGUIElement::changeZoom(float zoomIn) {
    zoom = zoomIn;
    // The old bars go with the page, so their positions are saved by name and given to the new
    // bars of the same names.
    std::vector<std::pair<std::string, float>> positions;
    for (const auto& entry : scrollLinks)
        if (entry.second.bar) positions.emplace_back(entry.first, entry.second.bar->getPos());
    const bool wasSet = contentSet;
    parseAndCreateGUI();
    contentSet = wasSet;
    for (const auto& position : positions) {
        ScrollLink& link = scrollLinks[position.first];
        if (link.bar) link.bar->setPos(position.second, true);
    }
}

void AMLGUIElement::clear() {
    ids.clear();
    links.clear();
    scrollLinks.clear();
    if (content) {
        // A link of this page may be the element whose event is being handled further up the
        // stack: the page leaves the tree now but is freed only after that event.
        if (eventDepth > 0) {
            content->grab();
            retired.push_back(content);
        }
        // The index is used only while it still names the content; otherwise the page is removed
        // as a plain child.
        if (getSubElement(contentIndex) == content)
            removeSubElement(contentIndex);
        else
            removeChild(content);
        content = nullptr;
    }
    contentSet = false;
}

void AMLGUIElement::releaseRetired() {
    // Swapping first empties retired, so anything reached while a page is destroyed finds no page
    // to drop a second time.
    std::vector<gui::IGUIElement*> pages;
    pages.swap(retired);
    for (gui::IGUIElement* page : pages) page->drop();
}

bool AMLGUIElement::OnEvent(const SEvent& event) {
    // Only the outermost event may free retired pages: during a nested one, a handler further up
    // the stack may still be running inside such a page.
    if (eventDepth == 0) releaseRetired();
    // Declared before depth and so destroyed after it: the counter is lowered while the view still
    // exists, even if a handler removed the view from the tree.
    Hold self(this);
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(eventDepth);

    if (event.EventType == EET_GUI_EVENT && event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED) {
        gui::IGUIElement* caller = event.GUIEvent.Caller;
        const auto link = links.find(caller);
        if (link != links.end()) {
            // A copy: the receiver or the new page replaces the registry.
            const ButtonParams params = link->second;
            if (!params.action.empty() && actionCallback) actionCallback->onAction(params.action);
            if (!params.href.empty()) {
                // A web link goes to the context and the event still travels on; a page link ends
                // the event here, since its caller has left the tree.
                if (startsWith(params.href, "http:") || startsWith(params.href, "https:")) {
                    if (context) context->gotoURL(params.href);
                } else {
                    // With folder docs/ the href a.aml opens docs/a.aml, while /x/a.aml is used as
                    // it stands.
                    gotoFile(params.href[0] == '/' ? params.href : folder + params.href);
                    return true;
                }
            }
        } else if (caller) {
            // Zoom moves by a factor of 1.1: from 1, zooming in twice gives about 1.21, and
            // zooming out once returns to about 1.1.
            if (caller == backButton)
                goBack();
            else if (caller == forwardButton)
                goForward();
            else if (caller == zoomResetButton)
                changeZoom(1.f);
            else if (caller == zoomOutButton)
                changeZoom(zoom / 1.1f);
            else if (caller == zoomInButton)
                changeZoom(zoom * 1.1f);
        }
    }
    return AggregateGUIElement::OnEvent(event);
}

video::SColor AMLGUIElement::getDefaultTextColor() const {
    if (hasTextColor) return textColor;
    gui::IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    return skin ? skin->getColor(gui::EGDC_BUTTON_TEXT) : video::SColor(255, 255, 255, 255);
}

// The pointer holds only until the next rebuild, as clear() empties ids and lets the page go; an
// unknown id gives null.
gui::IGUIElement* AMLGUIElement::getElementById(const std::string& id) const {
    const auto it = ids.find(id);
    return it == ids.end() ? nullptr : it->second;
}

const std::string& AMLGUIElement::getVariable(const std::string& name) const {
    // Static, because a reference to it is returned for unknown names. A known name gives a
    // reference into the map, so a later setVariable() changes what the caller sees.
    static const std::string none;
    const auto it = variables.find(name);
    return it == variables.end() ? none : it->second;
}

// The page on show is not rebuilt. The value outlives page changes, because clear() leaves
// variables alone.
void AMLGUIElement::setVariable(const std::string& name, const std::string& value) {
    variables[name] = value;
}

// A later function of the same name replaces the earlier one; like variables, functions survive
// clear().
void AMLGUIElement::addFunction(const std::string& name, const Function& function) {
    functions[name] = function;
}
