/*
 * Runs the whole program on Irrlicht's null device and drives its sync window through button
 * events, then reads the message boxes, prompts and state number that result. One program, one
 * folder and one loopback server live in static members for the suite, so panel changes made by
 * one test are still there in the next, while the fixture's other members are new for each test.
 * Data goes from a producer or the panel manager to a file or a server call, and back to a taker
 * or the panel manager. Most checks need a drawn frame after the click, which the helpers supply.
 */
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../online/FakeRPC.h"
#include "GuiTreeSearch.h"
#include "QuietAppFolder.h"
#include "RpcServerKit.h"
#include "TempDir.h"
#include "common/RPCValues.h"
#include "common/sha2.h"
#include "core/BlockingProcedureCaller.h"
#include "core/Context.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIButton.h"
#include "gui/CMBox.h"
#include "gui/EditBoxDialog.h"
#include "gui/ItemSelectElement.h"
#include "menu/Menu.h"
#include "online/NonceChallenge.h"
#include "online/SyncManager.h"
#include "online/SyncPayload.h"
#include "online/UpdateManager.h"
#include "panels/PanelManager.h"

namespace syncwindow {

using irr::gui::IGUIElement;

// The loopback server, the written settings and configureChallengeSuffix() have to get the same
// text: the upload test expects the proof to be sha256 of the nonce followed by it.
const std::string kSuffix = "0123456789abcdefghij";

std::string panel(int n, double left, const char* name) {
    return "[P" + std::to_string(n) + "]\nFactoryIndex = 0\nName = " + name +
           "\nPage = 0\nPortrait = 0\nViewPortSX = " + std::to_string(left) + "\nViewPortSY = 0\nViewPortTX = " +
           std::to_string(left + 0.5) + "\nViewPortTY = 1\n\n";
}

// The program on the null device with its sync window, started once for the suite; the server
// channel is a scripted fake and kinds 0 to 2 have fake producers and takers that record what they
// were given. Each test starts logged out, with no box open, no server address and the window
// shown. The program's own channel, from data/config.ini, points at one loopback server
// (rpc_server.py), which a test reaches by putting the address back.
class SyncWindowTest : public testing::Test {
protected:
    // The order matters: the loopback server has to run before the settings are written, because
    // its address and certificate file go into them, and the folder has to be filled before the
    // program starts from it.
    static void SetUpTestSuite() {
        // Never the developer's own keyring: the account password of these runs stays in memory.
        if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS")) savedBus = bus;
        // The old value was copied into a std::string first, since the pointer from getenv need
        // not stay valid after this call.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        dir = new TempDir();
        loopback = new rpcserver::RpcServer(R"({"suffix": ")" + kSuffix + R"(", "accounts": {"acc-1": "pw-1"}})");
        // Empty when the server did not start, so the settings then name no server. These lines go
        // in ahead of "[P0]", because a key in an ini file belongs to the last section header
        // above it.
        const std::string server = loopback->ok() ? "serverRpcAddress = " + loopback->url() +
                                                        "\ncaBundleFile = " + loopback->caFile() +
                                                        "\nchallengeSuffix = " + kSuffix + "\n"
                                                  : "";
        // A page of two panels, so the panel setup has something to carry.
        seedQuietAppFolder(*dir, true,
                           std::string(quietConfig) + server + "PanelCount = 2\n\n" + panel(0, 0.0, "Left") +
                               panel(1, 0.5, "Right"));
        app = new NullDeviceApp();
        app->device = createQuietNullDevice(1280, 720);
        if (app->device) app->start(*dir);
        // Keeps the address the program read from its settings and then blanks it, so that tests
        // start with an unconfigured server.
        if (app->context) {
            loopbackAddress = app->context->serverRpcAddress;
            app->context->serverRpcAddress.clear();
        }
    }
    // Undoes the setup in reverse: the program goes first, while the server and folder it was
    // started with still exist.
    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
        delete loopback;
        loopback = nullptr;
        delete dir;
        dir = nullptr;
        // Puts the variable back only if it had a value; one that was unset stays unset.
        if (!savedBus.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
    }
    // A failed ASSERT here makes gtest skip the test body. The sync window is looked up again for
    // each test, because a panel setup applied by an earlier one has rebuilt the menu and left the
    // old pointer stale.
    void SetUp() override {
        ASSERT_NE(app->device, nullptr);
        Menu* menu = dynamic_cast<Menu*>(app->context->panelManager->getMenu());
        ASSERT_NE(menu, nullptr);
        sync = menu->getSyncWindow();
        ASSERT_NE(sync, nullptr);
        closeBoxes();
        context().updateManager->saveSubId("", "");
        sync->setVisible(true);
        // The producer's text names its kind, so a mix-up of kinds shows in the result. The taker
        // holds this fixture's address, so TearDown() has to remove it before the fixture dies.
        for (int kind = 0; kind < 3; ++kind)
            SyncManager::setKindHandlers(
                kind, [kind](Context*) { return "kind " + std::to_string(kind) + " data\n"; },
                [this, kind](Context*, const std::string& text, bool merge) {
                    taken.push_back(std::to_string(kind) + (merge ? " merge: " : " replace: ") + text);
                });
        configureChallengeSuffix(kSuffix);
    }
    // First drops the handlers that point into this fixture, then takes the fake channel out of
    // the context before its objects are destroyed. The window is looked up again after that,
    // since the test may have rebuilt the menu, and an open prompt or browser is cancelled so that
    // the next test finds it idle.
    void TearDown() override {
        for (int kind = 0; kind < 3; ++kind) SyncManager::setKindHandlers(kind, {}, {});
        configureChallengeSuffix("");
        useRealServer();
        // Still needed after useRealServer(), which returns early when no fake was installed: the
        // loopback test sets the address without one.
        context().serverRpcAddress.clear();
        closeBoxes();
        sync = currentSyncWindow();
        if (sync && sync->getPasswordDialog()) click(sync->getPasswordDialog()->getCancelButton());
        if (sync && sync->getBrowser()) click(sync->getBrowser()->getCancelButton());
        frame();
    }

    static Context& context() { return *app->context; }
    static IGUIElement* root() { return app->device->getGUIEnvironment()->getRootGUIElement(); }
    // Draws the GUI once without running the device loop. The helpers call it after a click, so
    // that work the window does while drawing is done before a test looks.
    static void frame() {
        app->device->getVideoDriver()->beginScene(true, true, irr::video::SColor(0));
        app->device->getGUIEnvironment()->drawAll();
        app->device->getVideoDriver()->endScene();
    }
    // Hands the parent the event Irrlicht's own button sends when it is released, so neither
    // position nor visibility of the button matters. ASSERT_NE only leaves this helper; the
    // calling test goes on after a failure.
    static void click(IGUIElement* button) {
        ASSERT_NE(button, nullptr);
        irr::SEvent e{};
        e.EventType = irr::EET_GUI_EVENT;
        e.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
        e.GUIEvent.Caller = button;
        button->getParent()->OnEvent(e);
    }
    // An empty password still counts as having an account, which is enough for export and import
    // to files; SetUp() logs out by saving an empty id.
    void login(const std::string& password) {
        context().updateManager->saveSubId("acc-1", password);
    }
    // The fake server stands in for the channel; the address only has to be set.
    void useFakeServer() {
        // The real channel has to be saved before it is overwritten. Call this once per test: a
        // second call would save the fake as the real one.
        realRpc = context().rpc;
        realCaller = context().blockingCaller;
        fakeCaller = std::make_unique<BlockingProcedureCaller>(&server, app->device, context().drawer, nullptr);
        context().rpc = &server;
        context().blockingCaller = fakeCaller.get();
        context().serverRpcAddress = "https://127.0.0.1:9/rpc";
    }
    // A non-null realRpc marks that the fake is installed. It is reset at the end, so a second
    // call does nothing.
    void useRealServer() {
        if (!realRpc) return;
        context().rpc = realRpc;
        context().blockingCaller = realCaller;
        context().serverRpcAddress.clear();
        realRpc = nullptr;
    }
    // The kind number is also the row in the list: 0 to 2 have the fake handlers, 3 is the panel
    // setup. The closing frame lets the window react before the test checks.
    void choose(int kind, IGUIElement* action) {
        sync->getKindList()->setSelected(kind);
        click(action);
        frame();
    }
    std::vector<CMBox*> boxes(const std::wstring& text) { return boxesSaying(root(), text); }
    // Confirms each box shown, whatever it says, through its own positive handler, and draws a
    // frame so that the next search sees the result.
    static void closeBoxes() {
        for (CMBox* box : shownBoxesWhere(root(), [](const std::wstring&) { return true; })) box->OnPositive();
        frame();
    }
    // Picks the file of that name in the open browser and confirms.
    void openInBrowser(const std::string& name) {
        ItemSelectElement* browser = sync->getBrowser();
        ASSERT_NE(browser, nullptr);
        frame();
        // Rows and listing are numbered differently: getRowItems() gives the listing index for
        // each row. -1 stays if no row has the name, and the check below then prints that name.
        irr::s32 row = -1;
        for (size_t r = 0; r < browser->getRowItems().size(); ++r)
            if (browser->getListing()[browser->getRowItems()[r]]->name == name) row = static_cast<irr::s32>(r);
        ASSERT_GE(row, 0) << name;
        // Marks the row as chosen, as a click on it would, so that the OK button has a file to
        // confirm.
        browser->getFilesAggregation()->getSubElement(static_cast<irr::u32>(row))->setActive(true, true);
        click(browser->getOkButton());
        frame();
    }
    std::string logsFolder() { return context().getPath("Logs/"); }
    // The window of the menu in place now (applying a panel setup rebuilds the menu).
    SyncManager* currentSyncWindow() {
        Menu* menu = dynamic_cast<Menu*>(context().panelManager->getMenu());
        return menu ? menu->getSyncWindow() : nullptr;
    }

    // Shared by the suite. They are raw pointers so that TearDownTestSuite() decides when and in
    // which order they are destroyed.
    static inline TempDir* dir = nullptr;
    static inline NullDeviceApp* app = nullptr;
    static inline std::string savedBus;
    static inline rpcserver::RpcServer* loopback = nullptr;
    static inline std::string loopbackAddress;
    SyncManager* sync = nullptr;
    // Declared before fakeCaller, which holds its address: members are destroyed in reverse order,
    // so the caller goes first.
    FakeRPC server;
    std::unique_ptr<BlockingProcedureCaller> fakeCaller;
    // Set only between useFakeServer() and useRealServer(); null means the program's own channel
    // is in place.
    IRPC* realRpc = nullptr;
    BlockingProcedureCaller* realCaller = nullptr;
    // What the fake takers received, in order, for example "1 merge: kind 1 data" with its line
    // end.
    std::vector<std::string> taken;
};

// Each refusal says why and leaves the window idle, with no browser, prompt or transfer.
TEST_F(SyncWindowTest, RefusalsSayWhyAndChangeNothing) {
    // Uses click() and not choose(), so that no row is selected first.
    click(sync->getExportButton());
    EXPECT_EQ(boxes(L"Error: Nothing selected.").size(), 1u);
    closeBoxes();
    // SetUp() logged out, so even an export to a local file is refused for want of an account.
    choose(3, sync->getExportButton());
    EXPECT_EQ(boxes(L"Error: Missing account.").size(), 1u);
    closeBoxes();

    // With an account in place the refusal moves on to the next condition, the empty server
    // address.
    login("pw");
    const std::wstring notConfigured = L"The server is not configured: set \"serverRpcAddress\" in data/config.ini.";
    choose(3, sync->getUploadButton());
    EXPECT_EQ(boxes(notConfigured).size(), 1u);
    closeBoxes();
    choose(3, sync->getDownloadButton());
    EXPECT_EQ(boxes(notConfigured).size(), 1u);
    closeBoxes();

    // Without a producer and a taker the kind counts as not available. The account is set by now,
    // so this is the refusal that shows.
    SyncManager::setKindHandlers(2, {}, {});
    choose(2, sync->getExportButton());
    EXPECT_EQ(boxes(L"Sync of Logbook: this feature is not available in this version yet.").size(), 1u);
    EXPECT_EQ(sync->getBrowser(), nullptr);
    EXPECT_EQ(sync->getPasswordDialog(), nullptr);
    // State 0 is the idle window.
    EXPECT_EQ(sync->getState(), 0);
}

TEST_F(SyncWindowTest, PanelSetupExportedAndImportedThroughTheBrowser) {
    login("");
    const std::string panels = context().panelManager->extractPanelConfig();
    ASSERT_NE(panels.find("Name = Right"), std::string::npos);
    choose(3, sync->getExportButton());
    ItemSelectElement* browser = sync->getBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_STREQ(browser->getNameBox()->getText(), L"export.panel");
    // Typed without an extension; the file checked below shows that ".panel" is added.
    browser->getNameBox()->setText(L"mine");
    click(browser->getOkButton());
    frame();
    const std::string file = logsFolder() + "mine.panel";
    ASSERT_TRUE(std::filesystem::exists(file));
    // The file holds the setup compressed, so it is unpacked before the comparison.
    EXPECT_EQ(decompressString(TempDir::read(file)), panels);
    EXPECT_EQ(boxesStartingWith(root(), L"Successfully saved to:").size(), 1u);
    closeBoxes();

    // The panel setup asks no merge question.
    choose(3, sync->getImportButton());
    EXPECT_TRUE(sync->getChoiceButtons().empty());
    openInBrowser("mine.panel");
    EXPECT_EQ(boxes(L"Data has been applied.").size(), 1u);
    EXPECT_EQ(context().panelManager->extractPanelConfig(), panels);
    // The layout came in: the menu, and with it the sync window, was built anew and is hidden.
    EXPECT_FALSE(currentSyncWindow()->isVisible());
}

TEST_F(SyncWindowTest, AnUnreadableFileAppliesNothing) {
    login("");
    // The folder may not exist yet if this test runs alone. The file content below needs its
    // explicit length, 4 length bytes and 7 letters making 11, since a plain literal would end at
    // the first zero byte.
    std::filesystem::create_directories(logsFolder());
    // A damaged zlib header after the length field.
    std::ofstream(logsFolder() + "bad.flightplans", std::ios::binary) << std::string("\x05\0\0\0garbage", 11);
    choose(1, sync->getImportButton());
    // The buttons are replace, merge and cancel, in that order.
    ASSERT_EQ(sync->getChoiceButtons().size(), 3u);
    click(sync->getChoiceButtons()[0]);
    frame();
    openInBrowser("bad.flightplans");
    EXPECT_EQ(boxes(L"Error: The data could not be read.").size(), 1u);
    EXPECT_TRUE(boxes(L"Data has been applied.").empty());
    // A taker must not be called with the remains of a file that failed to unpack.
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(sync->getState(), 0);
}

// Takes each kind's text from its producer into a file and from there to its taker. The export
// keeps the offered name, so it has to match syncFileName(kind) for the import to find the file.
TEST_F(SyncWindowTest, KindsZeroToTwoGoThroughTheirPairsWithTheMergeChoice) {
    login("");
    for (int kind = 0; kind < 3; ++kind) {
        choose(kind, sync->getExportButton());
        ASSERT_NE(sync->getBrowser(), nullptr);
        click(sync->getBrowser()->getOkButton());
        frame();
        closeBoxes();
        sync->setVisible(true);
        choose(kind, sync->getImportButton());
        ASSERT_EQ(sync->getChoiceButtons().size(), 3u);
        click(sync->getChoiceButtons()[kind == 1 ? 1 : 0]);  // merge for flight plans
        frame();
        openInBrowser(syncFileName(kind));
        closeBoxes();
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"0 replace: kind 0 data\n", "1 merge: kind 1 data\n",
                                                "2 replace: kind 2 data\n"}));
    // Cancel in the merge question changes nothing.
    sync->setVisible(true);
    choose(0, sync->getImportButton());
    click(sync->getChoiceButtons()[2]);
    EXPECT_EQ(sync->getState(), 0);
    EXPECT_EQ(sync->getBrowser(), nullptr);
}

TEST_F(SyncWindowTest, PanelSetupUpAndDownThroughTheServer) {
    login("stored-pw");
    useFakeServer();
    std::string uploaded;
    // Parameters arrive as JSON text, strings with their quotes, so the payload is kept as
    // received and unquoted where it is decoded. The last part answers the download from what was
    // uploaded, which means an upload has to come first.
    server.script = [&](const FakeRPC::Call& call) -> FakeRPC::Answer {
        if (call.method == "getNonce") return FakeRPC::result(new StringValue("nonce-1"));
        if (call.method == "uploadUserData") {
            uploaded = call.params.at(3);
            return FakeRPC::result(new LongValue(0));
        }
        // The account holds the same layout with the right panel renamed.
        std::string payload;
        decodeBase64(uploaded.substr(1, uploaded.size() - 2), payload);
        std::string text = decompressString(payload);
        // 12 is the length of "Name = Right". A reply that differs from the local setup proves
        // that the download was really applied.
        text.replace(text.find("Name = Right"), 12, "Name = Moved");
        auto* reply = new ObjectValue();
        reply->fields["resultCode"] = new LongValue(0);
        reply->fields["content"] = new StringValue(encodeBase64(compressString(text)));
        return FakeRPC::result(reply);
    };
    const std::string panels = context().panelManager->extractPanelConfig();
    ASSERT_NE(panels.find("Name = Right"), std::string::npos);
    choose(3, sync->getUploadButton());
    EXPECT_EQ(boxes(L"Upload successful.").size(), 1u);
    // Each transfer costs two calls: the nonce at index 0, then the upload at index 1 which uses
    // it.
    ASSERT_EQ(server.calls.size(), 2u);
    const auto& up = server.calls[1];
    EXPECT_EQ(up.method, "uploadUserData");
    EXPECT_EQ(up.callId, SyncManager::UPLOAD_CALL_ID);
    EXPECT_EQ(up.params[0], "\"acc-1\"");
    EXPECT_EQ(up.params[1], "\"stored-pw\"");
    EXPECT_EQ(up.params[2], "\"export.panel\"");
    EXPECT_EQ(up.params[4], "\"nonce-1\"");
    // The server can compute the same hash from the nonce it gave out and the shared suffix.
    EXPECT_EQ(up.params[5], "\"" + sha256("nonce-1" + kSuffix) + "\"");
    std::string payload;
    ASSERT_TRUE(decodeBase64(uploaded.substr(1, uploaded.size() - 2), payload));
    EXPECT_EQ(decompressString(payload), panels);
    closeBoxes();

    sync->setVisible(true);
    choose(3, sync->getDownloadButton());
    // The download again fetched its own nonce, at index 2, so the transfer itself is at index 3.
    ASSERT_EQ(server.calls.size(), 4u);
    EXPECT_EQ(server.calls[3].method, "downloadUserData");
    EXPECT_EQ(server.calls[3].params.size(), 5u);
    EXPECT_EQ(boxes(L"Data has been applied.").size(), 1u);
    const std::string applied = context().panelManager->extractPanelConfig();
    EXPECT_NE(applied.find("Name = Moved"), std::string::npos);
    EXPECT_EQ(applied.find("Name = Right"), std::string::npos);
}

TEST_F(SyncWindowTest, AWrongPasswordAsksAgainAndKeepsTheNewOne) {
    login("old-pw");
    useFakeServer();
    server.script = [&](const FakeRPC::Call& call) -> FakeRPC::Answer {
        if (call.method == "getNonce") return FakeRPC::result(new StringValue("n"));
        // Result 0 accepts the upload and 3 means a wrong account or password. The compared text
        // includes the JSON quotes.
        return FakeRPC::result(new LongValue(call.params.at(1) == "\"new-pw\"" ? 0 : 3));
    };
    choose(3, sync->getUploadButton());
    EXPECT_EQ(boxes(L"Wrong account id or password.").size(), 1u);
    // State 6 is the window waiting in the password prompt, with the upload still pending.
    EXPECT_EQ(sync->getState(), 6);
    EditBoxDialog* prompt = sync->getPasswordDialog();
    ASSERT_NE(prompt, nullptr);
    closeBoxes();
    // Closing the message box left the prompt open, so the pointer taken above is still good.
    prompt->getEditBox()->setText(L"new-pw");
    click(prompt->getOkButton());
    frame();
    EXPECT_EQ(boxes(L"Upload successful.").size(), 1u);
    // The password typed in the prompt has replaced "old-pw" in the update manager.
    EXPECT_EQ(context().updateManager->getPassword(), "new-pw");
    // The retried upload fetched a new nonce.
    ASSERT_EQ(server.calls.size(), 4u);
    EXPECT_EQ(server.calls[2].method, "getNonce");
}

TEST_F(SyncWindowTest, DownloadResultsAndABadPayload) {
    login("pw");
    useFakeServer();
    // The script reads code and content by reference, so each round of the loop below changes the
    // next reply.
    long code = 1;
    std::string content;
    server.script = [&](const FakeRPC::Call& call) -> FakeRPC::Answer {
        if (call.method == "getNonce") return FakeRPC::result(new StringValue("n"));
        auto* reply = new ObjectValue();
        reply->fields["resultCode"] = new LongValue(code);
        reply->fields["content"] = new StringValue(content);
        return FakeRPC::result(reply);
    };
    const struct {
        long code;
        std::string content;
        const wchar_t* message;
    } cases[] = {{1, "", L"Requested data does not exist on remote server."},
                 {9, "", L"Download not successful."},
                 {0, "not base64!", L"Error: The data could not be read."},
                 {0, encodeBase64(std::string("\x09\0\0\0broken", 10)), L"Error: The data could not be read."}};
    // Covers missing data, another failure code, text that is not base64, and valid base64 whose
    // content does not unpack. The last payload is 4 length bytes and 6 letters, hence the length
    // 10.
    for (const auto& c : cases) {
        code = c.code;
        content = c.content;
        choose(1, sync->getDownloadButton());
        ASSERT_EQ(sync->getChoiceButtons().size(), 3u);
        // The merge question comes before the transfer; this answers it with merge, and only then
        // does the result message appear.
        click(sync->getChoiceButtons()[1]);
        frame();
        EXPECT_EQ(boxes(c.message).size(), 1u) << c.code;
        EXPECT_EQ(sync->getState(), 0);
        closeBoxes();
    }
    EXPECT_TRUE(taken.empty());
}

// The same through the program's own server channel, as configured in data/config.ini, to the
// loopback server: the server refuses the stored password, the prompt's one goes up, and after a
// local change the download brings the uploaded setup back.
TEST_F(SyncWindowTest, PanelSetupThroughTheLoopbackServer) {
    REQUIRE_RPC_SERVER(*loopback);
    // Shows that the program read the address from its settings file, and that the test did not
    // merely supply it.
    ASSERT_EQ(loopbackAddress, loopback->url());
    context().serverRpcAddress = loopbackAddress;
    // The loopback server knows acc-1 with "pw-1" only, so this first upload is refused.
    login("wrong-pw");
    const std::string panels = context().panelManager->extractPanelConfig();
    choose(3, sync->getUploadButton());
    EXPECT_EQ(boxes(L"Wrong account id or password.").size(), 1u);
    EditBoxDialog* prompt = sync->getPasswordDialog();
    ASSERT_NE(prompt, nullptr);
    closeBoxes();
    prompt->getEditBox()->setText(L"pw-1");
    click(prompt->getOkButton());
    frame();
    EXPECT_EQ(boxes(L"Upload successful.").size(), 1u);
    closeBoxes();
    // Python read the payload as base64 of the compressed setup.
    EXPECT_NE(loopback->stateText().find("\"acc-1/export.panel\""), std::string::npos) << loopback->stateText();

    // A local change (an earlier test may have renamed a panel already).
    std::string changed = panels;
    ASSERT_NE(changed.find("Name = "), std::string::npos);
    // 7 is the length of "Name = ", so a first panel called Left becomes ChangedLeft.
    changed.insert(changed.find("Name = ") + 7, "Changed");
    context().panelManager->setPanelConfig(changed);
    // Without this difference the final comparison would hold even if the download did nothing.
    ASSERT_NE(context().panelManager->extractPanelConfig(), panels);
    // The changed setup rebuilt the menu, so the old window pointer must not be used any more.
    sync = currentSyncWindow();
    sync->setVisible(true);
    choose(3, sync->getDownloadButton());
    EXPECT_EQ(boxes(L"Data has been applied.").size(), 1u);
    EXPECT_EQ(context().panelManager->extractPanelConfig(), panels);
    // No request text (it carries the password) reached the program's log.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir->path()))
        if (entry.is_regular_file() && entry.path().extension() != ".panel")
            EXPECT_EQ(TempDir::read(entry.path().string()).find("pw-1"), std::string::npos) << entry.path();
}

}  // namespace syncwindow
