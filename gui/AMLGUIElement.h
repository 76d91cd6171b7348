#pragma once
// The AML page view: a column with an optional navigation bar (back, forward, zoom reset, zoom
// out, zoom in) above the content, which is the page's root column or a message in its place.
// Pages come from code set by the owner or from AML files; links between files build a history
// that the bar walks back and forward. The page itself is built by AMLParseCallback, which fills
// the registries of this view (ids, links, scroll links, pictures, variables).
#include <SColor.h>

#include <string>
#include <vector>

#include "gui/AMLParseCallback.h"
#include "gui/AggregateGUIElement.h"

class Drawer2D;
class ICommonAppContext;

// Receives the action text of a clicked link.
class IAMLActionCallback {
public:
    virtual ~IAMLActionCallback() = default;
    virtual void onAction(const std::string& action) = 0;
};

class AMLGUIElement : public AggregateGUIElement {
public:
    // The navigation bar of a view: one button per non-empty text, left to right.
    struct NavButtons {
        std::wstring backText;  // history back
        irr::s32 backId;
        std::wstring forwardText;  // history forward
        irr::s32 forwardId;
        std::wstring zoomResetText;  // zoom back to 1
        irr::s32 zoomResetId;
        std::wstring zoomOutText;  // zoom divided by 1.1
        irr::s32 zoomOutId;
        std::wstring zoomInText;  // zoom multiplied by 1.1
        irr::s32 zoomInId;
        float barSpace;  // the bar's share of the view's height
        float barId;     // id of the bar's container, a whole number; -1 gives it the view's id
    };
    static const NavButtons defaultNavButtons;

    // Where a link button leads; the two sides of a scroll id; a function pages call by name.
    using ButtonParams = AMLButtonParams;
    using ScrollLink = AMLScrollLink;
    using Function = AMLFunction;

    // folder: base of relative links and pictures. navButtons and textColor may be null (no
    // bar; texts in the skin's button-text colour). contentId, scrollBarId and linkId are the
    // GUI ids (skin looks) of the page's containers, scroll bars and links.
    AMLGUIElement(ICommonAppContext* context, float space, float aspectRatio, bool keepAspectRatio, irr::s32 id,
                  irr::s32 contentId, irr::s32 scrollBarId, std::string folder, std::string language,
                  const NavButtons* navButtons, irr::gui::IGUIElement* parent,
                  const irr::core::rect<irr::s32>& rectangle, irr::s32 linkId = -1,
                  irr::video::SColor* textColor = nullptr);
    ~AMLGUIElement() override;

    bool OnEvent(const irr::SEvent& event) override;

    // Shows the code as the page; true when it was built without fault (a fault shows its
    // message instead). The flag is kept for callers and has no effect.
    bool setCode(const std::string& code, bool flag);
    // Loads the page from a file through the engine's file system; false when the file cannot
    // be opened or the page has a fault. With adoptFolder the file's folder becomes the view's.
    bool setCodeFromFile(const std::string& path, bool flag, bool adoptFolder);

    // History of pages loaded from files.
    void gotoFile(const std::string& path);
    void goBack();
    void goForward();

    // Each builds the page again; the state of "content set" stays.
    bool setLanguage(const std::string& language);
    void changeZoom(float zoom);

    // Removes the content; variables, functions, history, code, language and zoom stay.
    void clear();
    // Builds the page from the stored code.
    bool parseAndCreateGUI();

    bool hasContent() const { return contentSet; }
    irr::video::SColor getDefaultTextColor() const;

    void setActionCallback(IAMLActionCallback* callback) { actionCallback = callback; }

    // Null when no element has the id.
    irr::gui::IGUIElement* getElementById(const std::string& id) const;
    // Empty when the name was never set.
    const std::string& getVariable(const std::string& name) const;
    void setVariable(const std::string& name, const std::string& value);
    // Replaces a function of the same name.
    void addFunction(const std::string& name, const Function& function);

    const std::string& getCode() const { return code; }
    const std::string& getLanguage() const { return language; }
    const std::string& getFolder() const { return folder; }
    const std::string& getCurrentFile() const { return currentFile; }
    const std::vector<std::string>& getBackHistory() const { return backHistory; }
    const std::vector<std::string>& getForwardHistory() const { return forwardHistory; }
    float getZoom() const { return zoom; }
    // The root column, a message text, the placeholder before the first page, or null.
    IAggregatableGUIElement* getContent() const { return content; }
    // The bar and its buttons; null when not made.
    AggregateGUIElement* getNavBar() const { return navBar; }
    irr::gui::IGUIElement* getBackButton() const { return backButton; }
    irr::gui::IGUIElement* getForwardButton() const { return forwardButton; }
    irr::gui::IGUIElement* getZoomResetButton() const { return zoomResetButton; }
    irr::gui::IGUIElement* getZoomOutButton() const { return zoomOutButton; }
    irr::gui::IGUIElement* getZoomInButton() const { return zoomInButton; }
    const AMLLinkMap& getLinks() const { return links; }
    const AMLScrollLinkMap& getScrollLinks() const { return scrollLinks; }

private:
    // What a build reads from the view, with the view's registries to fill.
    AMLBuildTarget makeBuildTarget();
    // Puts a message text in place of the content, centred; wrapped to wrapWidth pixels unless
    // that is negative.
    void showMessage(const std::wstring& message, irr::s32 wrapWidth);
    void setContent(IAggregatableGUIElement* element);
    // Takes the focus away from any element.
    void dropFocus();
    // Frees pages taken out of the tree while one of their elements was handling an event.
    void releaseRetired();

    ICommonAppContext* context;
    Drawer2D* drawer;
    std::string code;
    std::string language;
    std::string folder;
    std::string currentFile;
    std::vector<std::string> backHistory;
    std::vector<std::string> forwardHistory;
    float zoom;
    AggregateGUIElement* navBar = nullptr;
    irr::gui::IGUIElement* backButton = nullptr;
    irr::gui::IGUIElement* forwardButton = nullptr;
    irr::gui::IGUIElement* zoomResetButton = nullptr;
    irr::gui::IGUIElement* zoomOutButton = nullptr;
    irr::gui::IGUIElement* zoomInButton = nullptr;
    float navSpace = 0.f;
    IAggregatableGUIElement* content = nullptr;
    irr::u32 contentIndex = 0;
    irr::s32 contentId;
    irr::s32 scrollBarId;
    irr::s32 linkId;
    AMLLinkMap links;
    AMLScrollLinkMap scrollLinks;
    AMLTextureSet textures;
    AMLIdMap ids;
    AMLVariableMap variables;
    AMLFunctionMap functions;
    irr::video::SColor textColor;
    bool hasTextColor;
    bool contentSet = false;
    IAMLActionCallback* actionCallback = nullptr;
    // Depth of OnEvent calls on the stack, and pages removed meanwhile (held, not yet freed).
    int eventDepth = 0;
    std::vector<irr::gui::IGUIElement*> retired;
};

// The path up to and including its last slash or backslash; "./" when it has neither.
template <typename C>
std::basic_string<C> getFolderPath(const std::basic_string<C>& path) {
    const typename std::basic_string<C>::size_type last = path.find_last_of(std::basic_string<C>{C('/'), C('\\')});
    if (last == std::basic_string<C>::npos) return std::basic_string<C>{C('.'), C('/')};
    return path.substr(0, last + 1);
}
