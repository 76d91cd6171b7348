// The package manager's windows: "Download / Manage Charts" with its lists, the login and
// account-creation windows laid over it, and the move-data window; the loop that drives them.
#include <irrlicht.h>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "chart/IChart.h"
#include "common/IniFile.h"
#include "common/RPCValues.h"
#include "common/StringHelpers.h"
#include "common/utf8.h"
#include "core/BlockingProcedureCaller.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "core/Logger.h"
#include "core/SystemManager.h"
#include "gui/CHyperTextElement.h"
#include "gui/CMBox.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "gui/InputSystem.h"
#include "gui/Skin.h"
#include "gui/SpinningGUIImage.h"
#include "gui/WordWrap.h"
#include "online/NonceChallenge.h"
#include "online/PackageFiles.h"
#include "online/UpdateManager.h"
#include "online/VantoraAppTracker.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"

using irr::gui::IGUIButton;
using irr::gui::IGUIEditBox;
using irr::gui::IGUIElement;
using irr::gui::IGUIListBox;
using irr::gui::IGUIWindow;

namespace {

// Middle dot, drawn in place of each typed character while a field is masked.
constexpr wchar_t kPasswordMask = L'\u00B7';

// Log of the user-facing name for the package manager's own toasts.
char noDataToastOwner;
// As long as the other notes of a start (the version update's).
constexpr int noDataToastMs = 30000;

// Whether the maps have data to show without a package: chart data the chart loaded (the demo
// chart comes without one) or terrain tiles in the terrain folder.
bool hasDataBesidesPackages(Context* context) {
    // The panel manager may not exist yet. A chart that exists but holds zero static elements
    // counts as no data, so the terrain folder still decides.
    IChart* chart = context->panelManager != nullptr ? context->panelManager->getChartContainer() : nullptr;
    if (chart != nullptr && chart->getStaticElementCount() > 0) return true;
    // With the error_code overloads a missing or unreadable Terrain folder ends the loop and gives
    // false, where the plain overloads would throw.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(context->getPath("Terrain/"), ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().extension() == ".terr") return true;
    return false;
}


// A null text becomes an empty string, so texts from edit boxes and lists can be passed straight
// in.
std::string narrow(const wchar_t* text) { return text != nullptr ? convertWStringToUtf8String(text) : std::string(); }

// A full-screen window filled from a screen definition, hidden by its caller.
IGUIWindow* addFullscreenGUIWindow(Context* context, const std::string& guiFile, std::unique_ptr<GUI>& gui) {
    // The size is read once, here, so a window fits only the screen it was built for;
    // OnScreenChanged therefore rebuilds instead of resizing. The environment owns the returned
    // window: callers must not drop it, and destroyWindows takes it out with remove().
    irr::IrrlichtDevice* device = context->device;
    const irr::core::dimension2du size = device->getVideoDriver()->getScreenSize();
    const int w = static_cast<int>(size.Width), h = static_cast<int>(size.Height);
    irr::gui::IGUIEnvironment* env = device->getGUIEnvironment();
    IGUIWindow* window = env->addWindow(irr::core::recti(0, 0, w, h), false, L"", nullptr, -1);
    // Irrlicht's own close button would remove the window from the environment and leave the
    // stored pointer dangling. These pages are closed by hiding them.
    window->getCloseButton()->setVisible(false);
    window->setDraggable(false);
    window->setDrawTitlebar(false);
    IniFile definition;
    readIniWithAssetSupport(device->getFileSystem(), context->getPath(guiFile), definition);
    gui = std::make_unique<GUI>(env, &definition, irr::core::recti(10, 10, w - 20, h - 20), window, false);
    return window;
}

// Looks up an element and casts it without a check, so T has to match the kind of element the
// screen definition gives that id. A missing one is logged and returned as null, which is why
// users of the stored pointers test them first.
template <typename T>
T* element(GUI* gui, const char* id) {
    IGUIElement* e = gui != nullptr ? gui->getElement(id) : nullptr;
    if (e == nullptr) logLine(std::string("Screen element missing: ") + id + "\n");
    return static_cast<T*>(e);
}

// The style is carried in the button's element id, so the id cannot identify the button as well;
// windowEvent compares pointers for that.
void setStyle(Context* context, IGUIButton* button, const char* style) {
    if (button != nullptr && context->skin != nullptr) button->setID(context->skin->getButtonStyle(style));
}

void setPasswordMode(IGUIEditBox* edit, bool on) {
    if (edit != nullptr) edit->setPasswordBox(on, kPasswordMask);
}

}  // namespace

// Returns the text to show, or an empty string when the input may be sent. The account is checked
// first, so two empty fields report the missing account.
std::wstring loginInputError(const std::string& account, const std::string& password) {
    if (account.empty()) return L"Error: No account id/name given.";
    if (password.empty()) return L"Error: Password must not be empty.";
    return std::wstring();
}

// Same convention as loginInputError: empty means acceptable. The address test is only a rough
// one, and the first problem found is the one reported.
std::wstring newAccountInputError(const std::string& email, const std::wstring& password, const std::wstring& repeat) {
    const size_t at = email.find('@');
    // At least one character is needed on each side of the '@'. For "a@b", at is 1 and 2 >= 3 is
    // false, so it passes; "@b" fails on at < 1 and "a@" on 2 >= 2. The npos test comes before the
    // addition because npos + 1 wraps round to 0.
    if (email.empty() || at == std::string::npos || at < 1 || at + 1 >= email.size() ||
        email.find('/') != std::string::npos)
        return L"Error: Invalid E-Mail";
    // Counts wide characters, not UTF-8 bytes. This check must stay ahead of front() and back()
    // below, which need a non-empty string.
    if (password.size() < 8) return L"Error: Password must have at least 8 characters.";
    const std::string bytes = convertWStringToUtf8String(password);
    // Without the casts a signed char would make bytes above 0x7F negative and refuse them: a
    // password ending in "é" has the last byte 0xA9, which is 169 unsigned but -87 signed. The
    // limit 0x20 covers the space as well as tabs and other control characters.
    if (static_cast<unsigned char>(bytes.front()) <= 0x20 || static_cast<unsigned char>(bytes.back()) <= 0x20)
        return L"Error: Password must not have leading or trailing whitespaces.";
    // Compared as UTF-8, the form createAccount sends and saves.
    if (convertWStringToUtf8String(repeat) != bytes) return L"Error: Passwords are not equal.";
    return std::wstring();
}

// The base must end in a slash, since the path is appended as it is. The id is encoded because it
// may be an e-mail address, and characters such as '+' or '&' have a meaning of their own in a
// query.
std::string accountDeletionUrl(const std::string& base, const std::string& subId) {
    return base + "account/delete?id=" + packages::percentEncode(subId);
}

// Scales by picking the nearest source pixel, with each side reduced to a power of two, so the
// texture can be smaller than asked for. Returns null when the image cannot be loaded.
irr::video::ITexture* loadTextureScaled(irr::video::IVideoDriver* driver, const std::string& path, unsigned width,
                                        unsigned height) {
    irr::video::IImage* source = driver->createImageFromFile(path.c_str());
    if (source == nullptr) {
        logLine("No image in " + path + "\n");
        return nullptr;
    }
    // Largest power of two not above v: for 48, log2 is about 5.58, floored to 5, which gives 32.
    // Zero is caught first because its logarithm is minus infinity.
    auto powerOfTwo = [](unsigned v) { return v == 0 ? 1u : 1u << static_cast<unsigned>(std::floor(std::log2(v))); };
    const unsigned tw = powerOfTwo(width), th = powerOfTwo(height);
    const irr::core::dimension2du from = source->getDimension();
    irr::video::IImage* target = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(tw, th));
    // Multiplying before dividing keeps the integer maths precise and inside the source: with 100
    // source and 32 target columns, x = 31 reads column 3100 / 32 = 96.
    for (unsigned y = 0; y < th; ++y)
        for (unsigned x = 0; x < tw; ++x)
            target->setPixel(x, y, source->getPixel(x * from.Width / tw, y * from.Height / th), false);
    irr::video::ITexture* texture = driver->addTexture(path.c_str(), target);
    // Images obtained from the driver's create functions belong to the caller and must be dropped.
    // The texture from addTexture belongs to the driver, so it is returned without being dropped.
    target->drop();
    source->drop();
    return texture;
}

// Settles what the login window offers, the button that opens account creation or the homepage
// text, and ends the wait display. The choice is kept in createAccountMode so that a rebuilt
// window can be given it again.
void UpdateManager::updateCreateAccountGUI(bool createAccountInApp) {
    std::printf("createAccountInApp: %d\n", createAccountInApp ? 1 : 0);
    createAccountMode = createAccountInApp;
    if (webpageButton != nullptr) webpageButton->setVisible(createAccountInApp);
    if (homepageText != nullptr) homepageText->setVisible(!createAccountInApp);
    if (waitText != nullptr) waitText->setVisible(false);
    if (waitSpinner != nullptr) waitSpinner->setVisible(false);
}

// Ends the wait with a message: the text line stays visible and carries the given text, and the
// spinner goes. updateCreateAccountGUI, by contrast, hides both.
void UpdateManager::endLoginWait(const std::wstring& text) {
    if (waitText != nullptr) {
        waitText->setText(text.c_str());
        waitText->setVisible(true);
    }
    if (waitSpinner != nullptr) waitSpinner->setVisible(false);
}

// Takes down the four windows so that initScreenRelated can build them afresh. Pointers to single
// elements, such as closeButton, keep their old values until then, so nothing may use them in
// between.
void UpdateManager::destroyWindows() {
    // The GUI objects were created with their window as an argument, so they are released while it
    // still exists.
    for (auto* pair : {&updateGUI, &moveGUI, &loginGUI, &createAccountGUI}) pair->reset();
    for (IGUIWindow** window : {&updateWindow, &moveWindow, &loginWindow, &createAccountWindow}) {
        if (*window != nullptr) (*window)->remove();
        *window = nullptr;
    }
    // The spinner was created with the login window as its parent, so the pointer must not outlive
    // that window. The methods that show or hide it skip a null pointer.
    waitSpinner = nullptr;
}

// Builds the four windows hidden and looks up their elements. The window pointers are overwritten,
// so it must run either before the first build or right after destroyWindows; otherwise the old
// windows would stay in the environment with nothing pointing to them.
void UpdateManager::initScreenRelated() {
    if (context->device == nullptr) return;
    // Answers to boxes are matched by pointer in windowEvent. Once these are cleared, a Yes on a
    // box opened before the rebuild no longer starts a download or a removal there.
    powerAdviceBox = removeConfirmBox = moveConfirmBox = copyConfirmBox = nullptr;
    downloadsFinishedBox = updateOfferBox = appUpdateBox = nullptr;
    irr::video::IVideoDriver* driver = context->device->getVideoDriver();
    builtScreenWidth = driver->getScreenSize().Width;
    builtScreenHeight = driver->getScreenSize().Height;
    // List rows are as high as a button so that they can be tapped; 40 pixels stand in when no
    // positive height is recommended.
    const int rowHeight = context->getRecommendedButtonHeight() > 0 ? context->getRecommendedButtonHeight() : 40;

    updateWindow = addFullscreenGUIWindow(context, context->portrait ? "media/GUI/updates_portrait.gui" : "media/GUI/updates.gui",
                                          updateGUI);
    if (context->appTracker != nullptr) context->appTracker->addGUIElementTracker("NormalDownload", updateWindow);
    GUI* g = updateGUI.get();
    subIdText = element<IGUIElement>(g, "subId");
    changeButton = element<IGUIButton>(g, "Change");
    availUpdatesText = element<IGUIElement>(g, "AvailUpdatesText");
    installedText = element<IGUIElement>(g, "InstalledText");
    closeButton = element<IGUIButton>(g, "Close");
    checkButton = element<IGUIButton>(g, "Check");
    helpButton = element<IGUIButton>(g, "Help");
    moveDataButton = element<IGUIButton>(g, "moveData");
    deleteButton = element<IGUIButton>(g, "delete");
    availableList = element<IGUIListBox>(g, "UpAvailList");
    downloadButton = element<IGUIButton>(g, "Download");
    installedList = element<IGUIListBox>(g, "InstalledList");
    removeButton = element<IGUIButton>(g, "Remove");
    if (subIdText != nullptr) subIdText->setText((L"Device Account Id: " + convertUtf8ToWString(getSubId())).c_str());
    setStyle(context, checkButton, "confirmation");
    setStyle(context, downloadButton, "confirmation");
    setStyle(context, removeButton, "cancellation");
    if (availableList != nullptr) availableList->setItemHeight(rowHeight);
    if (installedList != nullptr) installedList->setItemHeight(rowHeight);
    if (moveDataButton != nullptr) moveDataButton->setVisible(false);

    moveWindow = addFullscreenGUIWindow(context, "media/GUI/moveUpdates.gui", moveGUI);
    // Called just for the log line that element writes when an id is missing; the results are not
    // kept.
    for (const char* id : {"TerrainC", "ImageC", "ChartC", "LocationText", "FreeText", "Move", "cLocList", "newFreeText", "Close"})
        element<IGUIElement>(moveGUI.get(), id);
    buildMoveWindow();

    loginWindow = addFullscreenGUIWindow(context, "media/GUI/login.gui", loginGUI);
    if (context->appTracker != nullptr) context->appTracker->addGUIElementTracker("Login", loginWindow);
    GUI* l = loginGUI.get();
    webpageButton = element<IGUIButton>(l, "webpageBut");
    accountEdit = element<IGUIEditBox>(l, "accountEdit");
    passEdit = element<IGUIEditBox>(l, "passEdit");
    homepageText = element<IGUIElement>(l, "thomepage");
    waitText = element<IGUIElement>(l, "twait");
    // Kept because endLoginWait and the unconfigured case in startGUI overwrite the line. It is
    // read from the freshly loaded definition, so it is the original text even after a rebuild.
    if (waitText != nullptr) waitingText = waitText->getText();
    showPassButton = element<IGUIButton>(l, "bshowpass");
    loginCancelButton = element<IGUIButton>(l, "cancelBut");
    connectButton = element<IGUIButton>(l, "connectBut");
    irr::gui::IGUIFont* font = context->device->getGUIEnvironment()->getSkin()->getFont();
    // The text is wrapped to the button's own width, which can be measured only once the button
    // exists and the skin has a font.
    if (webpageButton != nullptr && font != nullptr)
        webpageButton->setText(makeWordWrappedText(webpageButton->getText(),
                                                   static_cast<unsigned>(webpageButton->getRelativePosition().getWidth()),
                                                   font, true, true)
                                   .c_str());
    // The field starts masked, matching the "eyeNormal" style given to its button below.
    // showPasswords changes the two together, so they have to start in step.
    setPasswordMode(passEdit, true);
    if (l != nullptr) {
        irr::video::ITexture* spinner = driver->getTexture(context->getPath("media/waiting.png").c_str());
        waitSpinner = new SpinningGUIImage(-0.3, context->getDrawer(), spinner, context->device->getGUIEnvironment(), 1.0f,
                                           true, -1, irr::video::SColor(255, 255, 255, 255), nullptr, loginWindow,
                                           l->getSpecialRectangle("swait"));
    }
    setStyle(context, showPassButton, "eyeNormal");
    // Must follow the lookups and the creation of the spinner above, since it sets the visibility
    // of those elements. It also gives a rebuilt window the choice made before.
    updateCreateAccountGUI(createAccountMode);
    setStyle(context, loginCancelButton, "cancellation");
    setStyle(context, connectButton, "confirmation");

    createAccountWindow = addFullscreenGUIWindow(context, "media/GUI/createAccount.gui", createAccountGUI);
    if (context->appTracker != nullptr) context->appTracker->addGUIElementTracker("CreateAccount", createAccountWindow);
    GUI* c = createAccountGUI.get();
    for (const char* id : {"taccountid", "tpassword", "trepeat"}) element<IGUIElement>(c, id);
    accountIdEdit = element<IGUIEditBox>(c, "eaccountid");
    newPassEdit = element<IGUIEditBox>(c, "epass");
    repeatPassEdit = element<IGUIEditBox>(c, "erepeatpass");
    showNewPassButton = element<IGUIButton>(c, "bshow");
    createCancelButton = element<IGUIButton>(c, "bcancel");
    createButton = element<IGUIButton>(c, "bcreate");
    setStyle(context, createCancelButton, "cancellation");
    setStyle(context, createButton, "confirmation");
    setStyle(context, showNewPassButton, "eyeNormal");
    setPasswordMode(newPassEdit, true);
    setPasswordMode(repeatPassEdit, true);

    // Each window starts hidden; startGUI and OnScreenChanged decide which ones to show.
    for (IGUIWindow* window : {createAccountWindow, loginWindow, moveWindow, updateWindow})
        if (window != nullptr) window->setVisible(false);
    // The icon indices used by fillAvailableList were handed out by the skin's sprite bank, so the
    // list has to draw from that same bank.
    if (availableList != nullptr)
        availableList->setSpriteBank(context->device->getGUIEnvironment()->getSkin()->getSpriteBank());
    subscriptionDataPending = false;
}

void UpdateManager::fillInstalledListGUI() {
    if (installedList == nullptr) return;
    installedList->clear();
    for (const SubscriptionDataElement& e : installedPackages) installedList->addItem(convertUtf8ToWString(e.name).c_str());
}

// Adds exactly one list item for each catalogue row, headings and underlines included. windowEvent
// uses the selected list index directly as an index into catalogue.rows, so skipping or adding an
// item here would make taps toggle the wrong package.
void UpdateManager::fillAvailableList() {
    if (availableList == nullptr) return;
    availableList->clear();
    irr::gui::IGUIFont* font = context->device->getGUIEnvironment()->getSkin()->getFont();
    std::wstring lastHeading;
    for (const CatalogueRow& row : catalogue.rows) {
        switch (row.kind) {
            case CatalogueRow::Heading:
                // Remembered for the underline row that follows, whose dashes are measured against
                // this text in the skin's font.
                lastHeading = row.text;
                availableList->addItem(row.text.c_str());
                break;
            case CatalogueRow::Underline:
                availableList->addItem(font != nullptr ? calculateUnderlineDashes(font, lastHeading).c_str() : L"----");
                break;
            case CatalogueRow::Package:
                // If an icon could not be loaded its index is still below zero, and the row shows
                // no icon.
                availableList->addItem(row.text.c_str(), row.checked ? checkedIconIndex : uncheckedIconIndex);
                break;
        }
    }
}

// Rebuilds the windows for the new screen size and restores what was visible. This also happens
// while they are hidden, so the next startGUI finds windows that fit.
void UpdateManager::OnScreenChanged() {
    // Done before the early return, so it applies even when the windows were never built. In state
    // 3 the value is left alone.
    if (updateState != 3) downloadIndicationY = static_cast<int32_t>(context->screenSize.Height);
    if (context->device == nullptr || updateWindow == nullptr) return;
    // Visibility has to be read before destroyWindows, because the new windows all start hidden.
    const bool updateShown = updateWindow->isVisible();
    const bool moveShown = moveWindow != nullptr && moveWindow->isVisible();
    const bool loginShown = loginWindow != nullptr && loginWindow->isVisible();
    const bool createShown = createAccountWindow != nullptr && createAccountWindow->isVisible();
    destroyWindows();
    initScreenRelated();
    irr::gui::IGUIEnvironment* env = context->device->getGUIEnvironment();
    auto show = [env](IGUIWindow* window) {
        if (window == nullptr) return;
        window->setVisible(true);
        env->setFocus(window);
        bringToFrontRecursive(window);
    };
    // The rebuilt lists are empty. They are filled here only if the window is on show; otherwise
    // startGUI fills them when it opens.
    if (updateShown) {
        show(updateWindow);
        fillAvailableList();
        fillInstalledListGUI();
    }
    // The order sets the stacking: each call brings its window to the front, so login ends up
    // above the package lists and account creation above login.
    if (moveShown) show(moveWindow);
    if (loginShown) show(loginWindow);
    if (createShown) show(createAccountWindow);
}

// Switches between hidden and readable text. The first field alone decides the new state, so two
// fields cannot drift apart; second may be null, as it is for the login window.
void UpdateManager::showPasswords(IGUIEditBox* first, IGUIEditBox* second, IGUIButton* button) {
    if (first == nullptr) return;
    const bool masked = !first->isPasswordBox();
    setPasswordMode(first, masked);
    setPasswordMode(second, masked);
    setStyle(context, button, masked ? "eyeNormal" : "eyeCrossedNormal");
}

// Checks the input, asks the server and waits for the answer. The account is saved only after the
// server has accepted it, so a failed attempt leaves the stored one as it was.
void UpdateManager::logIn() {
    // Ignored unless the update state is 0, the idle state.
    if (updateState != 0 || accountEdit == nullptr || passEdit == nullptr) return;
    const std::string account = narrow(accountEdit->getText());
    const std::string password = narrow(passEdit->getText());
    const std::wstring problem = loginInputError(account, password);
    if (!problem.empty()) {
        openBox(problem, 0.75f, 0.75f, L"OK", nullptr, true);
        return;
    }
    if (!isServerConfigured() || context->blockingCaller == nullptr) {
        openBox(notConfiguredText("serverRpcAddress"), 0.75f, 0.75f, L"OK", nullptr, true);
        return;
    }
    // The 0 after the caller is the same number that blockForResult waits for below. createAccount
    // pairs its calls in the same way with 5 and 6, so both places must change together.
    context->rpc->callRemoteProcedure("authenticate", {createRPCValue(account), createRPCValue(password)},
                                      context->blockingCaller, 0, true);
    const bool ok = context->blockingCaller->blockForResult(
        0,
        [this](IRPCValue* value, unsigned) {
            // The callback owns the answer; the unique_ptr frees it on every path.
            std::unique_ptr<IRPCValue> owned(value);
            // A null answer or one of another type becomes -1. That matches neither message and is
            // not 0, so the login counts as failed.
            const long code = value != nullptr && value->getType() == IRPCValue::TYPE_LONG
                                  ? static_cast<LongValue*>(value)->value
                                  : -1;
            if (code == 1) openBox(L"Incorrect password. Please try again...", 0.75f, 0.75f, L"OK", nullptr, true);
            if (code == 2) openBox(L"Incorrect account id. Please try again...", 0.75f, 0.75f, L"OK", nullptr, true);
            return code == 0;
        },
        [this](int code, const std::string& message, IRPCValue* data, unsigned) {
            delete data;
            // The pilot who cancelled needs nothing saying so.
            if (code == BlockingProcedureCaller::CANCELLED_CODE) return false;
            const std::wstring reason = convertUtf8ToWString(message);
            // While the window's own line tells how the server is, the failure goes there: a box
            // over it would say the same a second time.
            if (waitText != nullptr && waitText->isVisible())
                endLoginWait(loginServerFailureText(code, reason));
            else
                openBox(reason, 0.75f, 0.75f, L"OK", nullptr, true);
            return false;
        });
    // Whatever had to be said was said in the callbacks above.
    if (!ok) return;
    saveSubId(account, password);
    if (subIdText != nullptr) subIdText->setText((L"Device Account Id: " + convertUtf8ToWString(account)).c_str());
    if (loginWindow != nullptr) loginWindow->setVisible(false);
    if (createAccountWindow != nullptr) createAccountWindow->setVisible(false);
}

// Creates an account in two round trips: the server hands out a nonce, and the request returns it
// together with the solved challenge. On success the new account is stored and both windows close,
// as after a login.
void UpdateManager::createAccount() {
    if (accountIdEdit == nullptr || newPassEdit == nullptr || repeatPassEdit == nullptr) return;
    // Blanks around a typed address are no part of it (the touch keyboard leaves one after a
    // word); the account would otherwise be made under a name the pilot cannot log in with.
    const std::string email = stripSpaces(trimString(narrow(accountIdEdit->getText())));
    // Unlike the address, the password is not trimmed: newAccountInputError refuses blanks at its
    // ends, so what is stored is what was typed.
    const std::wstring password = newPassEdit->getText();
    const std::wstring repeat = repeatPassEdit->getText();
    const std::wstring problem = newAccountInputError(email, password, repeat);
    if (!problem.empty()) {
        openBox(problem, 0.75f, 0.75f, L"OK", nullptr, true);
        return;
    }
    if (!isServerConfigured() || context->blockingCaller == nullptr) {
        openBox(notConfiguredText("serverRpcAddress"), 0.75f, 0.75f, L"OK", nullptr, true);
        return;
    }
    // Without the shared suffix every answer to the server's challenge is wrong: say what is
    // missing instead of sending a request the server can only refuse.
    if (!isChallengeConfigured()) {
        openBox(notConfiguredText("challengeSuffix"), 0.75f, 0.75f, L"OK", nullptr, true);
        return;
    }
    std::string nonce;
    // Must finish before the second call, whose last two arguments are built from this answer. If
    // it fails, the method returns and no account is requested.
    context->rpc->callRemoteProcedure("getNonce", {}, context->blockingCaller, 5, true);
    if (!context->blockingCaller->blockForResult(
            5,
            [&nonce](IRPCValue* value, unsigned) {
                std::unique_ptr<IRPCValue> owned(value);
                if (value != nullptr && value->getType() == IRPCValue::TYPE_STRING)
                    nonce = static_cast<StringValue*>(value)->value;
                return true;
            },
            [] {}))
        return;
    // The same bytes are sent to the server and later saved, so subsequent logins use the password
    // the account was made with.
    const std::string passwordUtf8 = convertWStringToUtf8String(password);
    context->rpc->callRemoteProcedure(
        "createAccount",
        {createRPCValue(email), createRPCValue(passwordUtf8), createRPCValue(nonce), createRPCValue(solveNonceChallenge(nonce))},
        context->blockingCaller, 6, true);
    const std::string loginPage = setting("loginPageAddress");
    const std::string support = setting("supportEmailAddress");
    const bool ok = context->blockingCaller->blockForResult(
        6,
        [&](IRPCValue* value, unsigned) {
            std::unique_ptr<IRPCValue> owned(value);
            const long code = value != nullptr && value->getType() == IRPCValue::TYPE_LONG
                                  ? static_cast<LongValue*>(value)->value
                                  : -1;
            // The codes differ from those of "authenticate": here 2 is success and 0 a refused
            // nonce, whereas logIn treats 0 as success.
            if (code == 0) openBox(L"Error: Bad nonce, please try again.", 0.75f, 0.75f, L"OK", nullptr, true);
            if (code == 1)
                openBox(L"Error: Account already exists. Please try to log in instead creating a new account.\nIn case "
                        L"you forgot your password please reset it via " +
                            convertUtf8ToWString(loginPage) + L" or contact " + convertUtf8ToWString(support) + L" .",
                        0.75f, 0.75f, L"OK", nullptr, true);
            return code == 2;
        },
        [] {});
    if (!ok) return;
    saveSubId(email, passwordUtf8);
    if (subIdText != nullptr) subIdText->setText((L"Device Account Id: " + convertUtf8ToWString(email)).c_str());
    if (loginWindow != nullptr) loginWindow->setVisible(false);
    if (createAccountWindow != nullptr) createAccountWindow->setVisible(false);
}

// Handles one GUI event, with the move window given first refusal. Clicks are told apart by the
// element's pointer, taps on the available list toggle check marks, and a Yes from a box carries
// out the action that opened it.
void UpdateManager::windowEvent(const irr::SEvent& event) {
    if (moveWindowEvent(event)) return;
    const irr::SEvent::SGUIEvent& gui = event.GUIEvent;
    IGUIElement* caller = gui.Caller;
    if (gui.EventType == irr::gui::EGET_BUTTON_CLICKED && caller != nullptr) {
        if (caller == closeButton) {
            // Only sets a flag. Events still queued are handled and the frame is drawn before
            // startGUI tests it.
            windowLoopEnd = true;
        } else if (caller == helpButton) {
            PanelManager* panels = context->panelManager;
            if (panels != nullptr && panels->getManualText() != nullptr) {
                panels->getManualText()->gotoFile("UpdateManager.hti", nullptr);
                panels->setManualVisible();
                panels->blockForManualExit();
            }
        } else if (caller == moveDataButton) {
            if (moveWindow != nullptr) {
                moveWindow->setVisible(true);
                context->device->getGUIEnvironment()->setFocus(moveWindow);
            }
        } else if (caller == changeButton) {
            // Changing the account shows the plain login, without the homepage text or the button
            // for a new account.
            if (homepageText != nullptr) homepageText->setVisible(false);
            if (webpageButton != nullptr) webpageButton->setVisible(false);
            if (loginWindow != nullptr) {
                loginWindow->setVisible(true);
                context->device->getGUIEnvironment()->setFocus(loginWindow);
            }
        } else if (caller == deleteButton) {
            const std::string base = setting("accountDeletionAddress");
            if (base.empty()) {
                openBox(L"Account deletion is not configured: set \"accountDeletionAddress\" in data/config.ini.", 0.75f,
                        0.75f, L"OK", nullptr, true);
            } else {
                context->gotoURL(accountDeletionUrl(base, getSubId()));
            }
        } else if (caller == checkButton) {
            // The catalogue is requested only from the idle state, so a second tap cannot start
            // another check over a running one.
            if (updateState != 0) {
                openBox(L"Another update process is running already.\nPlease try again in a few seconds.", 0.75f,
                        0.75f, L"OK", nullptr, true);
            } else {
                requestCatalogue();
            }
        } else if (caller == downloadButton) {
            if (!availablePackages.empty()) {
                // In battery state 1 the pilot is asked first. The download then starts from the
                // Yes event further down, not from this click.
                if (context->sensorManager != nullptr && context->sensorManager->getBatteryState() == 1) {
                    powerAdviceBox = openBox(L"It is safer to connect your tablet to an external power source before "
                                             L"updating.\nDo you wish to continue?",
                                             0.75f, 0.5f, L"Yes", L"No", true);
                } else {
                    requestDownload();
                }
            }
        } else if (caller == removeButton) {
            // getSelected gives -1 when no row is selected, which must not reach the cast to
            // unsigned.
            if (installedList != nullptr && installedList->getSelected() >= 0) {
                removeConfirmBox = openBox(L"Do you really want to delete " +
                                               std::wstring(installedList->getListItem(static_cast<unsigned>(
                                                   installedList->getSelected()))) +
                                               L" ?",
                                           0.5f, 0.5f, L"Yes", L"No", true);
            } else {
                openBox(L"No package selected.", 0.75f, 0.75f, L"OK", nullptr, true);
            }
        } else if (caller == connectButton) {
            logIn();
        } else if (caller == loginCancelButton) {
            if (loginWindow != nullptr) loginWindow->setVisible(false);
            // Cancelling the login leaves the whole package manager, not just the login window.
            windowLoopEnd = true;
        } else if (caller == webpageButton) {
            if (createAccountWindow != nullptr) {
                // The login window stays visible underneath, so cancelling account creation
                // returns to it.
                createAccountWindow->setVisible(true);
                context->device->getGUIEnvironment()->setFocus(createAccountWindow);
                bringToFrontRecursive(createAccountWindow);
            }
        } else if (caller == showPassButton) {
            showPasswords(passEdit, nullptr, showPassButton);
        } else if (caller == createCancelButton) {
            if (createAccountWindow != nullptr) createAccountWindow->setVisible(false);
        } else if (caller == showNewPassButton) {
            showPasswords(newPassEdit, repeatPassEdit, showNewPassButton);
        } else if (caller == createButton) {
            createAccount();
        }
        return;
    }
    // Irrlicht reports a tap on the row already selected as a separate event. Without it, a
    // package just checked could not be unchecked by tapping it again.
    if ((gui.EventType == irr::gui::EGET_LISTBOX_CHANGED || gui.EventType == irr::gui::EGET_LISTBOX_SELECTED_AGAIN) &&
        caller != nullptr && caller == availableList) {
        const int selected = availableList->getSelected();
        if (selected < 0) return;
        const size_t row = static_cast<size_t>(selected);
        // Headings and underlines are list items too but carry no check mark. With a heading in
        // row 0, its underline in row 1 and a package in row 2, only a tap on row 2 changes
        // anything.
        if (row >= catalogue.rows.size() || catalogue.rows[row].kind != CatalogueRow::Package) return;
        catalogue.rows[row].checked = !catalogue.rows[row].checked;
        // Sets the same text with the other icon, which updates one row without refilling the list
        // and losing the scroll position.
        availableList->setItem(static_cast<unsigned>(selected), availableList->getListItem(static_cast<unsigned>(selected)),
                               catalogue.rows[row].checked ? checkedIconIndex : uncheckedIconIndex);
        return;
    }
    if (gui.EventType == irr::gui::EGET_MESSAGEBOX_YES && caller != nullptr) {
        if (caller == powerAdviceBox) {
            requestDownload();
        } else if (caller == removeConfirmBox) {
            removeConfirmBox = nullptr;
            // The selection is read again because the box kept no row and the list may have been
            // refilled since the question was asked.
            if (installedList != nullptr && installedList->getSelected() >= 0) {
                const int selected = installedList->getSelected();
                // Copied before removeItem, since the list owns the text returned by getListItem.
                const std::string name = narrow(installedList->getListItem(static_cast<unsigned>(selected)));
                markForDelete(name);
                // Cleared before the row goes, so the next package does not slip into the
                // selection: after row 2 is removed, the former row 3 is the new row 2.
                installedList->setSelected(-1);
                installedList->removeItem(static_cast<unsigned>(selected));
                openBox(L"Data will be deleted on next start.", 0.75f, 0.75f, L"OK", nullptr, true);
            }
        }
    }
}

// Opens the package manager and runs its own event and drawing loop, returning when the pilot
// leaves, the device closes or the update state reaches 3. The windows are only hidden at the end,
// so a later call reuses them.
void UpdateManager::startGUI() {
    if (context == nullptr || context->device == nullptr) return;
    if (updateWindow == nullptr) {
        // The icons go into the skin's sprite bank, which outlives the windows, so they are added
        // once. They must exist before fillAvailableList runs, as it passes their indices on.
        if (checkedIconIndex < 0) {
            irr::video::IVideoDriver* driver = context->device->getVideoDriver();
            irr::gui::IGUISpriteBank* bank = context->device->getGUIEnvironment()->getSkin()->getSpriteBank();
            const unsigned size = static_cast<unsigned>(std::max(1, context->getRecommendedButtonHeight()));
            irr::video::ITexture* checked = loadTextureScaled(driver, context->getPath("media/lbox_checked.png"), size, size);
            irr::video::ITexture* unchecked =
                loadTextureScaled(driver, context->getPath("media/lbox_unchecked.png"), size, size);
            if (bank != nullptr && checked != nullptr) checkedIconIndex = bank->addTextureAsSprite(checked);
            if (bank != nullptr && unchecked != nullptr) uncheckedIconIndex = bank->addTextureAsSprite(unchecked);
        }
        initScreenRelated();
    }
    PanelManager* panels = context->panelManager;
    // Shown only when neither a package, nor chart elements, nor terrain files are present. It
    // comes before the state check, so the note appears even if an update is running and the
    // window does not open.
    if (installedPackages.empty() && panels != nullptr && !hasDataBesidesPackages(context))
        panels->setMessage(&noDataToastOwner, L"No data installed.\nUse an account to download chart/terrain data.",
                           IScreenServices::GREY, noDataToastMs);
    if (updateState != 0) {
        openBox(L"Update process already running...", 0.75f, 0.75f, L"OK", nullptr, true);
        return;
    }
    // Reports the strip between the installed list and the bottom of the screen as a non-message
    // area in landscape; clearNonMessageYArea withdraws it after the loop.
    if (!context->portrait && panels != nullptr && installedList != nullptr)
        panels->updateNonMessageYArea(installedList->getAbsolutePosition().LowerRightCorner.Y,
                                      static_cast<int>(builtScreenHeight));
    size_t queued;
    {
        // Held just long enough to read the count. It is released before continueUpgrades because
        // a std::mutex must not be locked twice by one thread.
        std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
        queued = shared.toUpgrade.size();
    }
    // Queued upgrades come first. Otherwise a catalogue is asked for only if there is an account,
    // none is loaded and a server is configured, so reopening the window keeps the loaded rows and
    // their check marks.
    if (queued != 0) {
        continueUpgrades(true);
    } else if (!getSubId().empty() && catalogue.rows.empty() && isServerConfigured()) {
        catalogueRefreshRequested = true;
        subscriptionDataPending = true;
    }
    updateLocationTexts();
    fillInstalledListGUI();
    fillAvailableList();
    irr::gui::IGUIEnvironment* env = context->device->getGUIEnvironment();
    updateWindow->setVisible(true);
    env->setFocus(updateWindow);
    bringToFrontRecursive(updateWindow);
    // Without an account the login window is laid over the lists straight away.
    if (getSubId().empty()) {
        if (isServerConfigured()) {
            sendRequest("getGlobalFeatures", {}, 4);
            if (waitText != nullptr) {
                // An earlier answer may have replaced it with its failure.
                waitText->setText(waitingText.c_str());
                waitText->setVisible(true);
            }
            if (waitSpinner != nullptr) waitSpinner->setVisible(true);
        } else if (waitText != nullptr) {
            // No request went out, so there is nothing to wait for: the line names the missing
            // setting and the spinner stays off.
            waitText->setText(notConfiguredText("serverRpcAddress").c_str());
            waitText->setVisible(true);
        }
        // Both stay hidden until updateCreateAccountGUI has chosen which of the two applies.
        if (homepageText != nullptr) homepageText->setVisible(false);
        if (webpageButton != nullptr) webpageButton->setVisible(false);
        loginWindow->setVisible(true);
        env->setFocus(loginWindow);
        bringToFrontRecursive(loginWindow);
    }
    // Remembered so that the pilot's own setting can be restored after the loop.
    const bool acceptMessages = panels != nullptr && panels->isAcceptMessagesEnabled();
    if (panels != nullptr) {
        panels->setAcceptMessagesEnabled(false);
        panels->setMessagesHidden(true);
    }
    // Still true from the last visit if that was ended by a button; the loop would then stop at
    // once.
    windowLoopEnd = false;
    while (context->device->run() && !windowLoopEnd && updateState != 3 && updateWindow != nullptr) {
        // Checked on every round, as the set of available packages can change while the window is
        // open.
        if (downloadButton != nullptr) downloadButton->setVisible(!availablePackages.empty());
        while (context->eventReceiver != nullptr && context->eventReceiver->isEventAvailable()) {
            // Chosen anew for each event, because the previous one may have opened or closed a
            // window. The topmost window is tested first, so the back button cancels account
            // creation before login, and login before the package lists.
            if (createAccountWindow != nullptr && createAccountWindow->isVisible()) {
                context->eventReceiver->setBackButton(createCancelButton);
            } else if (loginWindow != nullptr && loginWindow->isVisible()) {
                context->eventReceiver->setBackButton(loginCancelButton);
            } else {
                context->eventReceiver->setBackButton(closeButton);
            }
            const irr::SEvent event = context->eventReceiver->popEvent();
            if (context->panelManager != nullptr) context->panelManager->processEvent(event);
            processEvent(event);
            if (event.EventType == irr::EET_GUI_EVENT) {
                for (GUI* g : {updateGUI.get(), moveGUI.get(), loginGUI.get()})
                    if (g != nullptr) g->Update(event.GUIEvent);
                windowEvent(event);
            }
        }
        if (context->sensorManager != nullptr) context->sensorManager->Update();
        context->yieldAndUpdate();
        irr::video::IVideoDriver* driver = context->device->getVideoDriver();
        driver->beginScene(true, true, irr::video::SColor(255, 128, 128, 128));
        // In states 1 and 2 a message replaces the windows, although events are still handled
        // above.
        if (updateState == 1) {
            showState(context->device, L"Checking for updates. Please wait...");
        } else if (updateState == 2) {
            showState(context->device, L"Downloading meta data of packages. Please wait...");
        } else {
            context->device->getGUIEnvironment()->drawAll();
            const bool loginShown = (loginWindow != nullptr && loginWindow->isVisible()) ||
                                    (createAccountWindow != nullptr && createAccountWindow->isVisible());
            // The panels draw after the GUI and would lie over the login fields, so they are left
            // out while either account window is up.
            if (!loginShown && context->panelManager != nullptr) context->panelManager->RenderAfterGUI();
            if (context->inputSystem != nullptr) context->inputSystem->render();
        }
        // Taken once the frame is completely drawn but before endScene presents it.
        if (context->eventReceiver != nullptr) context->eventReceiver->takePendingScreenshot();
        driver->endScene();
        // Runs after the frame, so a change of the update state is seen by the next loop test.
        Update();
        if (windowLoopHook) windowLoopHook();
    }
    // The panel manager may have been replaced during the loop, for which reason the loop reads it
    // from the context each time. The remembered pointer is used only if it is still the current
    // one.
    if (panels != nullptr && context->panelManager == panels) {
        panels->setAcceptMessagesEnabled(acceptMessages);
        panels->setMessagesHidden(false);
        panels->clearNonMessageYArea();
    }
    if (updateWindow != nullptr) updateWindow->setVisible(false);
    if (loginWindow != nullptr) loginWindow->setVisible(false);
}
