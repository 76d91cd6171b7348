#pragma once
// The package manager: which chart, terrain, background and map-tile packages are installed,
// which wait for their download, what the server offers and under which account. It owns the
// download thread (PackageDownloader) and drives, once per frame on the GUI thread, the server
// requests, the hand-over of finished packages and their installation (PackageInstaller).
// Sources by concern: UpdateManager.cpp (store, files on disk), UpdateManagerCycle.cpp (frame
// cycle, boxes, toast), UpdateManagerReplies.cpp (server replies, catalogue).
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/IDownloadIndicator.h"
#include "core/IRPC.h"
#include "online/AccountStorage.h"
#include "online/PackageInstaller.h"
#include "online/PackageDownloader.h"
#include "online/ReplyRecords.h"

class CMBox;
class Context;
class GUI;
class IPv4UDPSocket;
class OSMTileUpdateUI;
class SpinningGUIImage;
namespace irr {
struct SEvent;
namespace gui {
class IGUIButton;
class IGUIEditBox;
class IGUIElement;
class IGUIListBox;
class IGUIWindow;
}  // namespace gui
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

// Appends path and a line feed to the deletion list at listPath (created when missing). False when
// path is empty or holds a line feed (it would become more than one entry) or the list cannot be
// written.
bool appendToRemovalList(const std::string& listPath, const std::string& path);

// One row of the available-packages list: a heading, its underline, or a package (icon: checked
// or not).
struct CatalogueRow {
    enum Kind { Heading, Underline, Package } kind = Heading;
    std::wstring text;
    bool checked = false;
};
// The catalogue against the installed packages: the entries worth offering (sorted), how many of
// them update an installed package, and the list rows with, for each offered entry, its row.
struct CatalogueView {
    std::vector<SubscriptionDataElement> available;
    unsigned updates = 0;
    std::vector<CatalogueRow> rows;
    std::vector<int32_t> availableListRows;
};
// Filters and sorts; the rows' underline texts are filled by the caller (they need a font).
CatalogueView buildCatalogue(const std::vector<SubscriptionDataElement>& catalogue,
                             const std::vector<SubscriptionDataElement>& installed);
// "<name> ~<size>", the size in GB above 99999999 bytes, else in MB, two decimals.
std::wstring catalogueRowText(const SubscriptionDataElement& entry);

// The progress toast's text.
std::wstring downloadToastText(const std::string& packageName, double progress, double bytesPerSecond,
                               size_t queued, bool terrainPaused);

// The login window's line when a question to the server failed: unreachable (no reply) or
// unanswered, with the reason.
std::wstring loginServerFailureText(int code, const std::wstring& reason);
// What is wrong with a login or a new account before anything is sent; empty when nothing is.
std::wstring loginInputError(const std::string& account, const std::string& password);
std::wstring newAccountInputError(const std::string& email, const std::wstring& password, const std::wstring& repeat);
// The account-deletion page: base + "account/delete?id=" + the id percent-encoded.
std::string accountDeletionUrl(const std::string& base, const std::string& subId);

// The move-data window's choices: the kind moved (0 terrain, 1 images, 2 chart data) from its
// check boxes, read in that fixed order; whether the data already lies on the location (a plain
// text-prefix test); and whether a copy fits (one file-system block per file plus the bytes, strictly
// less than the free bytes).
int moveKindOf(bool terrainChecked, bool imageChecked);
bool isAlreadyOnLocation(const std::string& sourcePath, const std::string& locationPath);
bool copyFits(uint64_t files, uint64_t blockSize, uint64_t bytes, uint64_t freeBytes);

// The texture of an image file, scaled to the largest powers of two not above width and height;
// null (and logged) when the file holds no image.
irr::video::ITexture* loadTextureScaled(irr::video::IVideoDriver* driver, const std::string& path, unsigned width,
                                        unsigned height);

class UpdateManager : public IRemoteProcedureCaller, public IDownloadIndicator {
public:
    // What tests replace: the thread's poll, free space, and the mirror seed.
    struct Seams {
        std::chrono::milliseconds poll{1000};
        std::function<int64_t(const std::string& folder)> freeSpace;  // null: the system's
        // Shortens the transfers' limits (tests); applied to the policy from the settings.
        std::function<void(TransferPolicy&)> adjustPolicy;
        // Stored files moved into place per frame pass (a rename costs up to a few tenths of a
        // millisecond on a slow card; 50 keep a pass well inside the 36 ms frame).
        size_t installFilesPerPass = 50;
    };
    // The seams the next managers are built with (tests set them before the context is made).
    static Seams& testSeams();

    explicit UpdateManager(Context* context);
    ~UpdateManager() override;
    UpdateManager(const UpdateManager&) = delete;
    UpdateManager& operator=(const UpdateManager&) = delete;

    // At start-up: opens the package window when no package is installed and a server is set.
    void checkInstalled();
    // Continues unfinished package downloads; with ask true the pilot is asked first.
    void continueUpgrades(bool ask);

    // One pass of the frame cycle; event handling for the manager's boxes; the progress toast.
    void Update();
    bool processEvent(const irr::SEvent& event);
    void Render();
    void OnScreenChanged();
    // Runs frames until *box is answered (null).
    void blockForCMBox(CMBox** box);
    // The download and manage window.
    void startGUI();
    // The top row of the download progress toast; the screen height while none is shown.
    int getDownloadIndicationY() const override;

    // Server replies (GUI thread, inside the client's update()).
    void OnProcedureResult(IRPCValue* result, unsigned callId) override;
    void OnProcedureError(int code, const std::string& message, IRPCValue* data, unsigned callId) override;

    // Rebuilds the installed list and queues every pending descriptor of "data/Packages" (those
    // waiting in its "pending" folder, and those an older version left without "Downloaded").
    void readPackageLists();
    // Queues the removal of an installed package (lines of "data/remList.txt", a flag file) and
    // drops it from the installed list. False when the list could not be written.
    bool markForDelete(const std::string& packageName);
    // Carries out "data/datRenames"; lines that fail while their file exists stay for next time.
    void renameOnStart();

    // The server account id (UTF-8), empty while nobody is logged in, and its password, empty
    // when none is kept.
    const std::string& getSubId() const { return account.getSubId(); }
    const std::string& getPassword() const { return account.getPassword(); }
    // A new login: the id into "data/data.ini", the password into the secret store.
    bool saveSubId(const std::string& subId, const std::string& password);
    // Replaces the password; with store true it is kept for later runs.
    void setPassword(const std::string& password, bool store);

    // The map-tile update dialog (never null while the manager lives).
    OSMTileUpdateUI* getTileUpdateUI() const { return tileUpdateUI.get(); }

    // State for the windows and tests.
    int32_t getUpdateState() const { return updateState; }
    const std::vector<SubscriptionDataElement>& getInstalledPackages() const { return installedPackages; }
    const std::vector<SubscriptionDataElement>& getAvailablePackages() const { return availablePackages; }
    const CatalogueView& getCatalogue() const { return catalogue; }
    // Ticks or unticks the offered package (a row of the available list).
    void setPackageChecked(const std::string& name, bool checked);
    // The Check button: fetch the catalogue at the next idle pass.
    void requestCatalogue();
    // The Download button: fetch the descriptors of the ticked packages at the next idle pass.
    void requestDownload();
    // The shared state with the download thread (tests look at it under its mutex).
    UpgradeShared& getShared() { return shared; }
    // Whether a server address is set ("serverRpcAddress").
    bool isServerConfigured() const;
    // Whether the package needs the named setting; texts for the pilot when it is missing.
    static std::wstring notConfiguredText(const char* key);
    CMBox* getDownloadsFinishedBox() const { return downloadsFinishedBox; }
    bool isCreateAccountOffered() const { return createAccountMode; }

    // The windows (built hidden for the current screen, rebuilt after a screen change).
    void initScreenRelated();
    void fillInstalledListGUI();
    void updateCreateAccountGUI(bool createAccountInApp);
    // The login window stops waiting for the server's features and shows text instead.
    void endLoginWait(const std::wstring& text);
    irr::gui::IGUIWindow* getUpdateWindow() const { return updateWindow; }
    irr::gui::IGUIWindow* getLoginWindow() const { return loginWindow; }
    irr::gui::IGUIWindow* getCreateAccountWindow() const { return createAccountWindow; }
    irr::gui::IGUIWindow* getMoveWindow() const { return moveWindow; }
    GUI* getUpdateGUI() const { return updateGUI.get(); }
    GUI* getLoginGUI() const { return loginGUI.get(); }
    GUI* getCreateAccountGUI() const { return createAccountGUI.get(); }
    GUI* getMoveGUI() const { return moveGUI.get(); }
    int getCheckedIconIndex() const { return checkedIconIndex; }
    int getUncheckedIconIndex() const { return uncheckedIconIndex; }
    // The first-run area chooser over the download window (only while nothing is installed).
    void showEasyGUI();
    std::function<void()> easyLoopHook;
    // Shows the free space of the location chosen in the move-data window.
    void updateSpace();
    // Called each pass of the window loop (tests drive the loop through it).
    std::function<void()> windowLoopHook;

private:
    void buildMoveWindow();
    void updateLocationTexts();
    void showChosenLocation();
    bool moveWindowEvent(const irr::SEvent& event);
    void startMove();
    void moveConfirmed();
    void copyConfirmed();
    void destroyWindows();
    void windowEvent(const irr::SEvent& event);
    void fillAvailableList();
    void logIn();
    void createAccount();
    void showPasswords(irr::gui::IGUIEditBox* first, irr::gui::IGUIEditBox* second, irr::gui::IGUIButton* button);
    packages::FolderResolver resolver() const;
    std::string setting(const char* key) const;
    // Opens a box owned by the GUI; modal boxes block input until answered.
    CMBox* openBox(const std::wstring& text, float width, float height, const wchar_t* yes, const wchar_t* no,
                   bool modal, int yesStyle = -1, int noStyle = -1);
    void receiveWebCacheAnnouncements();
    void watchDownloads();
    void endDownloadCycle(bool allStored);
    void loadNewData();
    void handleDescriptors(IRPCValue* result);
    void handleCatalogue(IRPCValue* result);
    void handleUpgradeInfo(IRPCValue* result);
    bool sendRequest(const std::string& method, std::vector<IRPCValue*> params, unsigned callId);

    Context* context;
    AccountStorage account;
    std::unique_ptr<OSMTileUpdateUI> tileUpdateUI;

    bool catalogueRefreshRequested = false;
    bool downloadRequested = false;
    int32_t updateState = 0;
    bool subscriptionDataPending = false;
    std::vector<SubscriptionDataElement> installedPackages;
    std::vector<SubscriptionDataElement> availablePackages;
    CatalogueView catalogue;
    bool terrainThreadPaused = false;
    // Finished packages being moved into place, a bounded number of files per pass.
    std::list<PackageInstall> installing;
    size_t installFilesPerPass = 50;
    // Moves up to budget files of the packages in installing; true when none is left.
    bool stepInstalls(size_t budget, bool showRefusals);
    InstallSetup installSetup() const;
    std::unique_ptr<IPv4UDPSocket> webCacheSocket;
    std::string webCacheHosts;
    CMBox* downloadsFinishedBox = nullptr;
    CMBox* updateOfferBox = nullptr;
    CMBox* appUpdateBox = nullptr;
    std::string appUpdateURL;
    int32_t downloadIndicationY = 0;
    // The server lets the login window offer account creation ("Default.createAccountInApp").
    bool createAccountMode = false;

    // The windows and their elements.
    unsigned builtScreenWidth = 0, builtScreenHeight = 0;
    int checkedIconIndex = -1, uncheckedIconIndex = -1;
    irr::gui::IGUIWindow* updateWindow = nullptr;
    std::unique_ptr<GUI> updateGUI;
    irr::gui::IGUIElement* subIdText = nullptr;
    irr::gui::IGUIButton* changeButton = nullptr;
    irr::gui::IGUIElement* availUpdatesText = nullptr;
    irr::gui::IGUIElement* installedText = nullptr;
    irr::gui::IGUIButton* closeButton = nullptr;
    irr::gui::IGUIButton* checkButton = nullptr;
    irr::gui::IGUIButton* helpButton = nullptr;
    irr::gui::IGUIButton* moveDataButton = nullptr;
    irr::gui::IGUIButton* deleteButton = nullptr;
    irr::gui::IGUIListBox* availableList = nullptr;
    irr::gui::IGUIButton* downloadButton = nullptr;
    irr::gui::IGUIListBox* installedList = nullptr;
    irr::gui::IGUIButton* removeButton = nullptr;
    irr::gui::IGUIWindow* moveWindow = nullptr;
    std::unique_ptr<GUI> moveGUI;
    irr::gui::IGUIWindow* loginWindow = nullptr;
    std::unique_ptr<GUI> loginGUI;
    irr::gui::IGUIButton* webpageButton = nullptr;
    irr::gui::IGUIEditBox* accountEdit = nullptr;
    irr::gui::IGUIEditBox* passEdit = nullptr;
    irr::gui::IGUIElement* homepageText = nullptr;
    irr::gui::IGUIElement* waitText = nullptr;
    // waitText's text of the screen definition ("Asking the server...").
    std::wstring waitingText;
    SpinningGUIImage* waitSpinner = nullptr;
    irr::gui::IGUIButton* showPassButton = nullptr;
    irr::gui::IGUIButton* loginCancelButton = nullptr;
    irr::gui::IGUIButton* connectButton = nullptr;
    irr::gui::IGUIWindow* createAccountWindow = nullptr;
    std::unique_ptr<GUI> createAccountGUI;
    irr::gui::IGUIEditBox* accountIdEdit = nullptr;
    irr::gui::IGUIEditBox* newPassEdit = nullptr;
    irr::gui::IGUIEditBox* repeatPassEdit = nullptr;
    irr::gui::IGUIButton* showNewPassButton = nullptr;
    irr::gui::IGUIButton* createCancelButton = nullptr;
    irr::gui::IGUIButton* createButton = nullptr;
    struct DataLocation {
        std::string name, path;
        uint64_t freeBytes = 0, totalBytes = 0;
    };
    std::vector<DataLocation> dataLocations;
    int selectedLocation = -1;
    std::string moveSourcePath, moveTargetPath, moveTargetDataPath;
    std::wstring terrainLocationName, chartLocationName, imageLocationName;
    std::wstring terrainLocationSpace, chartLocationSpace, imageLocationSpace;
    irr::gui::IGUIElement* terrainCheck = nullptr;
    irr::gui::IGUIElement* imageCheck = nullptr;
    irr::gui::IGUIElement* chartCheck = nullptr;
    irr::gui::IGUIElement* locationText = nullptr;
    irr::gui::IGUIElement* freeText = nullptr;
    irr::gui::IGUIButton* moveButton = nullptr;
    irr::gui::IGUIButton* moveCloseButton = nullptr;
    irr::gui::IGUIElement* locationList = nullptr;
    irr::gui::IGUIElement* newFreeText = nullptr;
    CMBox* moveConfirmBox = nullptr;
    CMBox* copyConfirmBox = nullptr;
    CMBox* powerAdviceBox = nullptr;
    CMBox* removeConfirmBox = nullptr;
    bool windowLoopEnd = false;

    UpgradeShared shared;
    std::unique_ptr<PackageDownloader> downloader;
};
