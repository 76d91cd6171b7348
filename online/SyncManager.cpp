#include "online/SyncManager.h"

#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIListBox.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "common/FileReplace.h"
#include "common/IniFile.h"
#include "common/LanguageManager.h"
#include "common/RPCValues.h"
#include "common/StringHelpers.h"
#include "common/utf8.h"
#include "core/BlockingProcedureCaller.h"
#include "core/Context.h"
#include "core/IRPC.h"
#include "core/StandardDialogs.h"
#include "gui/CHyperTextElement.h"
#include "gui/CMBox.h"
#include "gui/ChooseFromListDialog.h"
#include "gui/EditBoxDialog.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "gui/Skin.h"
#include "online/NonceChallenge.h"
#include "online/SyncPayload.h"
#include "online/UpdateManager.h"
#include "panels/PanelManager.h"

namespace {

struct KindHandlers {
    SyncManager::Producer producer;
    SyncManager::Taker taker;
};

std::array<KindHandlers, SyncManager::KIND_COUNT>& kindTable() {
    static std::array<KindHandlers, SyncManager::KIND_COUNT> table;
    return table;
}

const wchar_t* const kindLabels[SyncManager::KIND_COUNT] = {L"Aircrafts + Checklists", L"Flightplans", L"Logbook",
                                                            L"Panel Setup"};

const wchar_t* const kUnreadable = L"Error: The data could not be read.";

// Applying the panel setup rebuilds the main menu, which removes this window: whatever handles a
// pilot's answer keeps the window alive until it returns.
class KeepAlive {
public:
    explicit KeepAlive(irr::gui::IGUIElement* element) : element(element) { element->grab(); }
    ~KeepAlive() { element->drop(); }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    irr::gui::IGUIElement* element;
};

}  // namespace

void SyncManager::setKindHandlers(int kind, Producer producer, Taker taker) {
    if (kind < 0 || kind >= KIND_COUNT) return;
    kindTable()[static_cast<size_t>(kind)] = {std::move(producer), std::move(taker)};
}

void SyncManager::clearKindHandlers() {
    for (auto& k : kindTable()) k = KindHandlers{};
}

bool SyncManager::hasKindHandlers(int kind) {
    if (kind < 0 || kind >= KIND_COUNT) return false;
    const KindHandlers& k = kindTable()[static_cast<size_t>(kind)];
    return k.producer && k.taker;
}

const wchar_t* SyncManager::kindLabel(int kind) {
    return kind >= 0 && kind < KIND_COUNT ? kindLabels[kind] : kindLabels[KIND_COUNT - 1];
}

SyncManager::SyncManager(Context* ctx)
    : irr::gui::IGUIElement(irr::gui::EGUIET_ELEMENT, ctx->device->getGUIEnvironment(),
                            ctx->device->getGUIEnvironment()->getRootGUIElement(), -1,
                            irr::core::rect<irr::s32>(0, 0, static_cast<irr::s32>(ctx->screenSize.Width),
                                                      static_cast<irr::s32>(ctx->screenSize.Height))),
      context(ctx) {
    const int w = static_cast<int>(context->screenSize.Width);
    const int h = static_cast<int>(context->screenSize.Height);
    IniFile definition;
    readIniWithAssetSupport(context->device->getFileSystem(), context->getPath("media/GUI/sync.gui"), definition);
    window = static_cast<irr::gui::IGUIWindow*>(
        addWindowForRatio(Environment, &definition, irr::core::rect<int>(w / 8, h / 8, 7 * w / 8, 7 * h / 8), true,
                          this, -1));
    window->getCloseButton()->setVisible(false);
    window->setDrawTitlebar(false);
    window->setDraggable(false);
    window->setNotClipped(true);
    const irr::core::rect<irr::s32> client(0, 0, window->getRelativePosition().getWidth(),
                                           window->getRelativePosition().getHeight());
    gui = std::make_unique<GUI>(Environment, &definition, client, window, false);
    kindList = static_cast<irr::gui::IGUIListBox*>(gui->getElement("lwhat"));
    importButton = static_cast<irr::gui::IGUIButton*>(gui->getElement("bimport"));
    exportButton = static_cast<irr::gui::IGUIButton*>(gui->getElement("bexport"));
    downloadButton = static_cast<irr::gui::IGUIButton*>(gui->getElement("bdownload"));
    uploadButton = static_cast<irr::gui::IGUIButton*>(gui->getElement("bupload"));
    cancelButton = static_cast<irr::gui::IGUIButton*>(gui->getElement("bcancel"));
    helpButton = static_cast<irr::gui::IGUIButton*>(gui->getElement("bhelp"));
    titleText = gui->getElement("ttitle");
    if (cancelButton && context->skin) cancelButton->setID(context->skin->getButtonStyle("cancellation"));
    if (kindList) {
        const int rowHeight = context->recommendedButtonHeight > 0 ? context->recommendedButtonHeight : 40;
        kindList->setItemHeight(rowHeight);
        for (const wchar_t* label : kindLabels) kindList->addItem(label);
    }
    passwordCallback = std::make_unique<LambdaEditBoxCallback>(
        [this](EditBoxDialog*, const wchar_t* text, bool accepted) { onPassword(text, accepted); });
    // A modal window takes the focus when it is made, and takes it back while it is shown. The
    // element starts hidden (its owner shows it), so the focus goes at once: a hidden window must
    // not keep the keyboard from the rest of the program.
    setVisible(false);
    irr::gui::IGUIElement* focus = Environment->getFocus();
    if (focus != nullptr && (focus == this || isMyChild(focus))) Environment->removeFocus(focus);
    building = false;
}

SyncManager::~SyncManager() {
    if (browser) browser->remove();
    for (irr::gui::IGUIElement* element : retired) element->drop();
    gui.reset();
}

void SyncManager::OnPostRender(irr::u32 timeMs) {
    for (irr::gui::IGUIElement* element : retired) {
        element->remove();
        element->drop();
    }
    retired.clear();
    irr::gui::IGUIElement::OnPostRender(timeMs);
}

bool SyncManager::isPointInside(const irr::core::position2d<irr::s32>& /*point*/) const {
    return false;
}

void SyncManager::showMessage(const std::wstring& text) {
    new CMBox(context->device, text, 0.75f, 0.75f, L"OK", nullptr, -1, -1, true);
}

std::string SyncManager::accountId() const {
    return context->updateManager ? context->updateManager->getSubId() : std::string();
}

std::string SyncManager::storedPassword() const {
    return context->updateManager ? context->updateManager->getPassword() : std::string();
}

bool SyncManager::OnEvent(const irr::SEvent& event) {
    // The focus moves made while the window is built concern nobody else.
    if (building) return false;
    const KeepAlive alive(this);
    if (Parent && Parent->OnEvent(event)) return true;
    if (event.EventType != irr::EET_GUI_EVENT || event.GUIEvent.EventType != irr::gui::EGET_BUTTON_CLICKED)
        return false;
    irr::gui::IGUIElement* caller = event.GUIEvent.Caller;
    if (caller == nullptr) return false;
    if (caller == cancelButton) {
        setVisible(false);
    } else if (caller == exportButton) {
        startAction(2);
    } else if (caller == importButton) {
        startAction(1);
    } else if (caller == downloadButton) {
        startAction(3);
    } else if (caller == uploadButton) {
        startAction(4);
    } else if (caller == helpButton) {
        setVisible(false);
        PanelManager* panels = context->panelManager;
        if (panels && panels->getManualText()) {
            panels->getManualText()->gotoFile("Sync.hti", nullptr);
            panels->setManualVisible();
        }
    } else {
        for (size_t i = 0; i < choiceButtons.size(); ++i) {
            if (caller != choiceButtons[i]) continue;
            if (choiceWindow) {
                choiceWindow->setVisible(false);
                choiceWindow->grab();
                retired.push_back(choiceWindow);
            }
            choiceWindow = nullptr;
            choiceButtons.clear();
            if (i == 2) {
                state = 0;
            } else {
                merge = i == 1;
                state = state == 1 ? 8 : 9;
                updateState();
            }
            break;
        }
    }
    return false;
}

void SyncManager::startAction(int newState) {
    const int row = kindList ? kindList->getSelected() : -1;
    if (row < 0) {
        showMessage(L"Error: Nothing selected.");
        return;
    }
    if (accountId().empty()) {
        showMessage(L"Error: Missing account.");
        return;
    }
    if (!hasKindHandlers(row)) {
        showNotAvailableYet(context->device, std::wstring(L"Sync of ") + kindLabel(row));
        return;
    }
    if ((newState == 3 || newState == 4) && !serverConfigured()) return;
    selectedKind = row;
    state = newState;
    updateState();
}

bool SyncManager::serverConfigured() {
    if (context->serverRpcAddress.empty() || context->rpc == nullptr || context->blockingCaller == nullptr) {
        showMessage(L"The server is not configured: set \"serverRpcAddress\" in data/config.ini.");
        return false;
    }
    if (!isChallengeConfigured()) {
        showMessage(L"The server account challenge is not configured: set \"challengeSuffix\" in data/config.ini.");
        return false;
    }
    return true;
}

void SyncManager::calcFileName() {
    fileName = syncFileName(selectedKind);
}

void SyncManager::preparePayload() {
    calcFileName();
    const KindHandlers& k = kindTable()[static_cast<size_t>(selectedKind)];
    const std::string text = k.producer ? k.producer(context) : std::string();
    payload = compressString(text);
    std::printf("fileContent.size(): %zu compressedFileContent.size(): %zu\n", text.size(), payload.size());
}

void SyncManager::updateState() {
    switch (state) {
        case 1:
        case 3:
            if (selectedKind == 3) {
                state = state == 1 ? 8 : 9;
                updateState();
            } else {
                askMergeQuestion();
            }
            break;
        case 2:
            preparePayload();
            openBrowser(true);
            break;
        case 4:
            preparePayload();
            password = storedPassword();
            if (!password.empty()) {
                state = 5;
                updateState();
            } else {
                state = 6;
                askForPassword();
            }
            break;
        case 5:
            upload();
            break;
        case 7:
            apply();
            break;
        case 8:
            calcFileName();
            openBrowser(false);
            break;
        case 9:
            password = storedPassword();
            if (!password.empty()) {
                state = 11;
                updateState();
            } else {
                state = 10;
                askForPassword();
            }
            break;
        case 11:
            download();
            break;
        default:
            break;
    }
}

void SyncManager::openBrowser(bool saveMode) {
    if (browser) browser->remove();
    browser = nullptr;
    IItemSelectIconSource* icons = context->skin ? context->skin->itemSelectIconSource : nullptr;
    const ILanguagePhrases* phrases = context->languageManager ? context->languageManager->getPhrases() : nullptr;
    auto handler = [this, saveMode](IItemSelectCallback::Action action, IItemOrganizer::Item*, const std::string& path,
                                    ItemSelectElement*, IItemOrganizer*) {
        const KeepAlive alive(this);
        if (action == IItemSelectCallback::SAVE || action == IItemSelectCallback::OPEN ||
            action == IItemSelectCallback::CANCEL)
            browser = nullptr;  // gone once this call returns
        if (saveMode)
            onExport(action, path);
        else
            onImport(action, path);
    };
    browser = createItemSelectElement(context->device, context->drawer, context->getPath("Logs/") + fileName, 8, 5, 4,
                                      -1, saveMode, handler, icons, 0.95f, 0.95f, phrases, true,
                                      calcRegexFromSelected(selectedKind));
}

void SyncManager::onExport(IItemSelectCallback::Action action, const std::string& chosen) {
    if (action == IItemSelectCallback::CANCEL) {
        state = 0;
        return;
    }
    if (action != IItemSelectCallback::SAVE) return;
    std::string path = chosen;
    if (getExt(path) != getExt(fileName) || path.find('.') == std::string::npos) path += "." + getExt(fileName);
    // Through a temporary file beside it: an interrupted export never leaves half a file.
    if (files::replaceFileAtomically(path, payload)) {
        payload.clear();
        state = 0;
        showMessage(L"Successfully saved to:\n\n" + convertUtf8ToWString(path));
    } else {
        showMessage(L"Error while writing to:\n\n" + convertUtf8ToWString(path));
    }
}

void SyncManager::onImport(IItemSelectCallback::Action action, const std::string& path) {
    if (action == IItemSelectCallback::CANCEL) {
        state = 0;
        return;
    }
    if (action != IItemSelectCallback::OPEN) return;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        showMessage(L"Error opening:\n\n" + convertUtf8ToWString(path));
        return;
    }
    payload.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    state = 7;
    updateState();
}

void SyncManager::askMergeQuestion() {
    choiceButtons.clear();
    const int cancelStyle = context->skin ? context->skin->getButtonStyle("cancellation") : -1;
    choiceWindow = createChooseFromListDialog(
        context->device, choiceButtons, {-1, -1, cancelStyle}, {L"Delete all", L"Merge with remote data", L"Cancel"},
        L"Please select how to deal with locally existing data.\nWarning: This can not be undone.", 4, 0, true,
        false);
    if (choiceWindow) addChild(choiceWindow);
}

void SyncManager::apply() {
    bool readable = false;
    const std::string text = decompressString(payload, &readable);
    payload.clear();
    state = 0;
    if (!readable) {
        // Nothing is applied: the local data stays as it is.
        showMessage(kUnreadable);
        return;
    }
    showMessage(L"Data has been applied.");
    setVisible(false);
    if (text.empty()) return;
    const KindHandlers& k = kindTable()[static_cast<size_t>(selectedKind)];
    if (k.taker) k.taker(context, text, selectedKind == 3 ? false : merge);
}

void SyncManager::askForPassword() {
    const std::wstring title =
        L"Please provide the password for your account:\n" + convertUtf8ToWString(accountId());
    passwordDialog = new EditBoxDialog(passwordCallback.get(), context->device, title.c_str(), L"OK", L"Cancel", L"",
                                       true, true, L'\u00B7', nullptr);
}

void SyncManager::onPassword(const wchar_t* text, bool accepted) {
    const KeepAlive alive(this);
    passwordDialog = nullptr;
    if (!accepted) {
        state = 0;
        return;
    }
    if (state != 6 && state != 10) return;
    password = convertWStringToUtf8String(text ? text : L"");
    if (context->updateManager) context->updateManager->setPassword(password, true);
    state = state == 6 ? 5 : 11;
    updateState();
}

bool SyncManager::fetchNonce(std::string& nonce) {
    getNonce(context->rpc, context->blockingCaller, NONCE_CALL_ID);
    return context->blockingCaller->blockForResult(
        NONCE_CALL_ID,
        [&nonce](IRPCValue* result, unsigned) {
            const bool isText = result && result->getType() == IRPCValue::TYPE_STRING;
            if (isText) nonce = static_cast<StringValue*>(result)->value;
            delete result;
            return isText;
        },
        [] {});
}

void SyncManager::upload() {
    std::string nonce;
    if (!fetchNonce(nonce)) return;
    // The payload's bytes are binary: they travel base64-encoded inside the JSON string.
    std::vector<IRPCValue*> params = {createRPCValue(accountId()),      createRPCValue(password),
                                      createRPCValue(fileName),         createRPCValue(encodeBase64(payload)),
                                      createRPCValue(nonce),            createRPCValue(solveNonceChallenge(nonce))};
    context->rpc->callRemoteProcedure("uploadUserData", params, context->blockingCaller, UPLOAD_CALL_ID, true);
    context->blockingCaller->blockForResult(
        UPLOAD_CALL_ID, [this](IRPCValue* result, unsigned) { return onUploadResult(result); }, [] {});
}

void SyncManager::download() {
    calcFileName();
    std::string nonce;
    if (!fetchNonce(nonce)) return;
    std::vector<IRPCValue*> params = {createRPCValue(accountId()), createRPCValue(password), createRPCValue(fileName),
                                      createRPCValue(nonce), createRPCValue(solveNonceChallenge(nonce))};
    context->rpc->callRemoteProcedure("downloadUserData", params, context->blockingCaller, DOWNLOAD_CALL_ID, true);
    context->blockingCaller->blockForResult(
        DOWNLOAD_CALL_ID, [this](IRPCValue* result, unsigned) { return onDownloadResult(result); }, [] {});
}

bool SyncManager::onUploadResult(IRPCValue* result) {
    const long code =
        result && result->getType() == IRPCValue::TYPE_LONG ? static_cast<LongValue*>(result)->value : -1;
    delete result;
    if (code == 0) {
        showMessage(L"Upload successful.");
        state = 0;
        payload.clear();
    } else if (code == 3) {
        state = 6;
        askForPassword();
        showMessage(L"Wrong account id or password.");
    } else {
        showMessage(L"Upload not successful.");
        state = 0;
    }
    return true;
}

bool SyncManager::onDownloadResult(IRPCValue* result) {
    long code = -1;
    std::string content;
    bool haveContent = false;
    if (result && result->getType() == IRPCValue::TYPE_OBJECT) {
        const auto& fields = static_cast<ObjectValue*>(result)->fields;
        const auto rc = fields.find("resultCode");
        const auto ct = fields.find("content");
        if (rc != fields.end() && rc->second && rc->second->getType() == IRPCValue::TYPE_LONG)
            code = static_cast<LongValue*>(rc->second)->value;
        if (ct != fields.end() && ct->second && ct->second->getType() == IRPCValue::TYPE_STRING) {
            content = static_cast<StringValue*>(ct->second)->value;
            haveContent = true;
        }
        if (code == 0 && !haveContent) code = -1;
    }
    delete result;
    if (code == 0) {
        std::string bytes;
        if (!decodeBase64(content, bytes)) {
            state = 0;
            showMessage(kUnreadable);
            return true;
        }
        payload = std::move(bytes);
        state = 7;
        updateState();
    } else if (code == 3) {
        state = 10;
        askForPassword();
        showMessage(L"Wrong account id or password.");
    } else if (code == 1) {
        showMessage(L"Requested data does not exist on remote server.");
        state = 0;
    } else {
        showMessage(L"Download not successful.");
        state = 0;
    }
    return true;
}
