#pragma once
// The user-data sync window: copies one of four data kinds (aircraft with checklists, flight
// plans, the logbook, the panel setup) to a file in "Logs/" or to the pilot's server account,
// and back. The main menu creates it once, hidden, and shows it. Which kinds can be synced is a
// table the program fills (setKindHandlers): a kind whose manager has no pair yet says so and
// changes nothing. GUI thread only.
#include <IGUIElement.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/ItemSelectElement.h"

class Context;
class EditBoxDialog;
class GUI;
class IRPCValue;
class LambdaEditBoxCallback;
namespace irr {
namespace gui {
class IGUIButton;
class IGUIListBox;
class IGUIWindow;
}  // namespace gui
}  // namespace irr

class SyncManager : public irr::gui::IGUIElement {
public:
    static constexpr int KIND_COUNT = 4;
    // The text of a kind (INI or CSV), and the taker that applies a text (merge: keep local data
    // beside the received one; the panel setup has no merge).
    using Producer = std::function<std::string(Context*)>;
    using Taker = std::function<void(Context*, const std::string& text, bool merge)>;
    static void setKindHandlers(int kind, Producer producer, Taker taker);
    static void clearKindHandlers();
    static bool hasKindHandlers(int kind);
    static const wchar_t* kindLabel(int kind);

    // Call ids of the server steps.
    static constexpr unsigned NONCE_CALL_ID = 5;
    static constexpr unsigned DOWNLOAD_CALL_ID = 7;
    static constexpr unsigned UPLOAD_CALL_ID = 8;

    explicit SyncManager(Context* context);
    ~SyncManager() override;
    SyncManager(const SyncManager&) = delete;
    SyncManager& operator=(const SyncManager&) = delete;

    bool OnEvent(const irr::SEvent& event) override;
    // Removes the merge questions answered since the last frame.
    void OnPostRender(irr::u32 timeMs) override;
    // The element covers nothing itself; only its window and dialogs take the pointer.
    bool isPointInside(const irr::core::position2d<irr::s32>& point) const override;

    // Does what the current state asks.
    void updateState();
    void askForPassword();
    // The file name of the selected kind.
    void calcFileName();

    int getState() const { return state; }
    irr::gui::IGUIListBox* getKindList() const { return kindList; }
    irr::gui::IGUIButton* getImportButton() const { return importButton; }
    irr::gui::IGUIButton* getExportButton() const { return exportButton; }
    irr::gui::IGUIButton* getDownloadButton() const { return downloadButton; }
    irr::gui::IGUIButton* getUploadButton() const { return uploadButton; }
    irr::gui::IGUIButton* getCancelButton() const { return cancelButton; }
    irr::gui::IGUIButton* getHelpButton() const { return helpButton; }
    const std::vector<irr::gui::IGUIButton*>& getChoiceButtons() const { return choiceButtons; }
    EditBoxDialog* getPasswordDialog() const { return passwordDialog; }
    ItemSelectElement* getBrowser() const { return browser; }

private:
    void showMessage(const std::wstring& text);
    void startAction(int newState);
    void preparePayload();
    void openBrowser(bool saveMode);
    void onExport(IItemSelectCallback::Action action, const std::string& path);
    void onImport(IItemSelectCallback::Action action, const std::string& path);
    void askMergeQuestion();
    void apply();
    // The server steps; false when the transfer cannot start (a message says why).
    bool serverConfigured();
    bool fetchNonce(std::string& nonce);
    void upload();
    void download();
    bool onUploadResult(IRPCValue* result);
    bool onDownloadResult(IRPCValue* result);
    void onPassword(const wchar_t* text, bool accepted);
    std::string accountId() const;
    std::string storedPassword() const;

    Context* context;
    std::unique_ptr<GUI> gui;
    irr::gui::IGUIWindow* window = nullptr;
    irr::gui::IGUIListBox* kindList = nullptr;
    irr::gui::IGUIButton* importButton = nullptr;
    irr::gui::IGUIButton* exportButton = nullptr;
    irr::gui::IGUIButton* downloadButton = nullptr;
    irr::gui::IGUIButton* uploadButton = nullptr;
    irr::gui::IGUIButton* cancelButton = nullptr;
    irr::gui::IGUIButton* helpButton = nullptr;
    irr::gui::IGUIElement* titleText = nullptr;
    int state = 0;
    int selectedKind = -1;
    std::string fileName;
    std::string payload;
    std::string password;
    bool merge = false;
    EditBoxDialog* passwordDialog = nullptr;
    std::unique_ptr<LambdaEditBoxCallback> passwordCallback;
    irr::gui::IGUIWindow* choiceWindow = nullptr;
    std::vector<irr::gui::IGUIButton*> choiceButtons;
    // Answered questions: hidden at once, removed after the frame (their button is still busy).
    std::vector<irr::gui::IGUIElement*> retired;
    ItemSelectElement* browser = nullptr;
    bool building = true;
};
