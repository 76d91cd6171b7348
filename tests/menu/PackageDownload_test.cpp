// The package manager end to end on the null device: the program with a loopback package server
// logs in, fetches the catalogue, downloads four fixture packages (terrain, background, chart
// data, tiles), verifies and installs them, loads the new chart data, and removes a package at
// the next start.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <irrlicht.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>

#include "../online/FakeRPC.h"
#include "GLTestWindow.h"
#include "GuiTreeSearch.h"
#include "QuietAppFolder.h"
#include "RpcServerKit.h"
#include "TempDir.h"
#include "chart/ExtendedChart.h"
#include "chart/SubChart.h"
#include "common/IniFile.h"
#include "common/sha2.h"
#include "common/timing.h"
#include "common/utf8.h"
#include "core/BlockingProcedureCaller.h"
#include "core/Context.h"
#include "gui/BeautifulGUIText.h"
#include "gui/CMBox.h"
#include "gui/FlexibleFont.h"
#include "gui/GUI.h"
#include "gui/SpinningGUIImage.h"
#include "online/NonceChallenge.h"
#include "online/PackageInstaller.h"
#include "net/RequestBasedJSONRPC2Client.h"
#include "online/UpdateManager.h"
#include "panels/PanelManager.h"
#include "tools/chartfixture/ChartFixture.h"

namespace packagedownload {

using namespace std::chrono_literals;

const std::string kSuffix = "0123456789abcdefghij";

struct Package {
    std::string type, vendor, name;
    std::map<std::string, std::string> files;  // served name (with suffix) -> bytes
    std::string suffix;
};

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

class PackageDownload : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS")) savedBus = bus;
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        served = new TempDir();
        dir = new TempDir();
        // Chart data from the fixture writer: a small sub-chart whose files become the package.
        TempDir chart;
        std::filesystem::create_directories(chart / "Vantora_Fix");
        const auto written = chartfixture::writeSubChart(
            chartfixture::syntheticDescription(12, 7, 8.0, 47.0, 9.0, 48.0, "Vantora", "Vantora_Fix"), chart.path(), "Vantora_Fix.sci");
        ASSERT_TRUE(written.ok) << written.error;
        Package data{"DATA", "Vantora", "Fix", {}, ""};
        for (const auto& entry : std::filesystem::directory_iterator(chart / "Vantora_Fix"))
            data.files[entry.path().filename().string()] = TempDir::read(entry.path().string());
        packages = {
            {"TERRAIN", "", "Terr", {{"100.terr", "terrain tile 100"}, {"101.terr", "terrain tile 101"}}, ".terr"},
            {"BACKGROUND", "Acme", "BG", {{"ifr_1.png", "bg tile 1"}, {"ifr_2.png", "bg tile 2"}}, ".png"},
            data,
            {"TILES", "", "Alps", {{"alps.tl", "0/0/0\n"}}, ""},
        };
        const char* packageNames[] = {"Terrain_Fix", "Image_BG", "Data_Fix", "OSM_Fix"};
        std::string catalogue, descriptors;
        for (size_t i = 0; i < packages.size(); ++i) {
            const Package& p = packages[i];
            std::string names, sums;
            size_t size = 0;
            for (const auto& [file, bytes] : p.files) {
                served->write(file, bytes);
                names += file.substr(0, file.size() - p.suffix.size()) + "$";
                sums += sha256(bytes) + "$";
                size += bytes.size();
            }
            const std::string ini = "Type = " + p.type + "\nVendor = " + p.vendor + "\nName = " + p.name +
                                    "\nVersion = 2\nFileNames = " + names + "\nCheckSums = " + sums +
                                    "\nMirror = @SELF@\nMirrorPrefix = /pkg/\nSuffix = " + p.suffix +
                                    "\nSize = " + std::to_string(size) + "\nSizeMult = 1\nExpires = 2030-01-01\n";
            catalogue += std::string(i ? "," : "") + "{\"name\": \"" + packageNames[i] +
                         "\", \"version\": 2, \"spaceReq\": 20000000}";
            descriptors += std::string(i ? "," : "") + "\"" + packageNames[i] + "\": " + jsonString(ini);
        }
        server = new rpcserver::RpcServer(R"({"suffix": ")" + kSuffix + R"(", "accounts": {"acc-1": "pw-1"}, "packageDir": )" +
                                          jsonString(served->path()) + R"(, "catalogue": [)" + catalogue +
                                          R"(], "descriptors": {)" + descriptors + "}}");
        if (!server->ok()) return;
        webCachePort = freeUdpPort();
        config = std::string(quietConfig) + "serverRpcAddress = " + server->url() + "\ncaBundleFile = " +
                 server->caFile() + "\nchallengeSuffix = " + kSuffix +
                 "\nwebCacheHosts = 127.0.0.1\nwebCachePort = " + std::to_string(webCachePort) + "\n";
        seedQuietAppFolder(*dir, true, config);
        UpdateManager::Seams& seams = UpdateManager::testSeams();
        seams.poll = 10ms;
        // One file per frame pass: every package is moved into place over several passes, and
        // the cycle must still end only once all of them are installed.
        seams.installFilesPerPass = 1;
        seams.adjustPolicy = [](TransferPolicy& policy) {
            policy.packageFileTimeoutSeconds = 30;
        };
    }
    static void TearDownTestSuite() {
        UpdateManager::testSeams() = UpdateManager::Seams();
        delete server;
        delete dir;
        delete served;
        if (!savedBus.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
    }

    void SetUp() override { REQUIRE_RPC_SERVER(*server); }

    // Runs frames (server replies, the frame cycle) until the condition holds.
    static bool pump(Context& context, const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            context.device->run();
            context.yieldAndUpdate();
            context.updateManager->Update();
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    static void answer(Context& context, CMBox* box) {
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.EventType = irr::gui::EGET_MESSAGEBOX_YES;
        event.GUIEvent.Caller = box;
        context.updateManager->processEvent(event);
    }

    static int freeUdpPort() {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        ::close(fd);
        return ntohs(a.sin_port);
    }
    // One datagram from the given loopback address to the web-cache port.
    static void announce(const char* from, const std::string& bytes) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &a.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(webCachePort));
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        ::close(fd);
    }

    static inline int webCachePort = 0;
    static inline std::string savedBus;
    static inline TempDir* served = nullptr;
    static inline TempDir* dir = nullptr;
    static inline rpcserver::RpcServer* server = nullptr;
    static inline std::vector<Package> packages;
    static inline std::string config;
};

TEST_F(PackageDownload, LogInCatalogueDownloadInstallLoadAndRemove) {
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(*dir);
    UpdateManager* um = context.updateManager;
    ASSERT_NE(um, nullptr);
    ASSERT_TRUE(um->getInstalledPackages().empty());

    um->saveSubId("acc-1", "pw-1");
    ASSERT_TRUE(pump(context, [&] { return um->getCatalogue().available.size() == 4 && um->getUpdateState() == 0; }));
    const CatalogueView& view = um->getCatalogue();
    EXPECT_EQ(view.rows.front().text, L"Aviation Vector Charts:");
    EXPECT_EQ(view.availableListRows.front(), 2);
    for (const SubscriptionDataElement& e : view.available) um->setPackageChecked(e.name, true);

    um->requestDownload();
    ASSERT_TRUE(pump(context, [&] { return um->getDownloadsFinishedBox() != nullptr; }, 120s));
    CMBox* finished = um->getDownloadsFinishedBox();
    EXPECT_EQ(um->getUpdateState(), 0);

    for (const char* name : {"Terrain_Fix", "Image_BG", "Data_Fix", "OSM_Fix"})
        EXPECT_EQ(IniFile(context.getPath(std::string("data/Packages/") + name + ".ini")).get("", "Downloaded"), "1")
            << name;
    const std::string terrain = context.getPath("Terrain/");
    const std::string images = context.getPath("Images/");
    const std::string charts = context.getPath("ChartData/");
    EXPECT_EQ(TempDir::read(terrain + "100.terr"), "terrain tile 100");
    EXPECT_EQ(TempDir::read(terrain + "Terr.ti"), "0\nN/A\n100\n101\nN/A");
    // The flag was written, and the terrain service's re-sync at the end of the cycle took it.
    EXPECT_TRUE(std::filesystem::exists(terrain + "dirty.ini"));
    EXPECT_EQ(TempDir::read(images + "Acme_Backgrounds/ifr_2.png"), "bg tile 2");
    EXPECT_EQ(TempDir::read(images + "BG.bg"), "Acme\nPlaceholder\nifr\n0\n1\n2\nPlaceholder");
    EXPECT_TRUE(std::filesystem::exists(images + "tileInfoDirty.ini"));
    EXPECT_EQ(TempDir::read(images + "alps.tl"), "0/0/0\n");
    EXPECT_EQ(IniFile(charts + "Vantora_Fix.sci").get("", "Location"), "Vantora_Fix");
    // The chart files wait under their temporary names until the charts are unloaded.
    const auto& dataFiles = packages[2].files;
    EXPECT_TRUE(std::filesystem::exists(charts + "Vantora_Fix/Elements.dat.000"));
    EXPECT_NE(TempDir::read(context.getPath("data/datRenames")).find("Vantora_Fix/Elements.dat.000"), std::string::npos);

    // OK on the box: the charts are unloaded, the files put in place and the charts loaded again.
    answer(context, finished);
    for (const auto& [file, bytes] : dataFiles) EXPECT_EQ(sha256(TempDir::read(charts + "Vantora_Fix/" + file)), sha256(bytes)) << file;
    EXPECT_FALSE(std::filesystem::exists(context.getPath("data/datRenames")));
    ASSERT_NE(context.panelManager, nullptr);
    ExtendedChart* chart = context.panelManager->getChart();
    ASSERT_NE(chart, nullptr);
    bool listed = false;
    for (SubChart* sub : chart->currentSubCharts()) listed = listed || sub->getName() == "Fix";
    EXPECT_TRUE(listed) << "the chart container lists the new sub-chart";

    // Remove: the lines go to the removal list, and the next start deletes the files.
    EXPECT_TRUE(um->markForDelete("Terrain_Fix"));
    const std::string remList = TempDir::read(context.getPath("data/remList.txt"));
    EXPECT_NE(remList.find(terrain + "Terr.ti\n"), std::string::npos);
    EXPECT_NE(remList.find(terrain + "101.terr\n"), std::string::npos);
    // Until that start the removed package is neither listed again nor queued by a re-read (the
    // end of every download cycle re-reads the descriptors).
    {
        std::lock_guard<std::mutex> lock(um->getShared().mutexUpgrade);
        um->readPackageLists();
        EXPECT_TRUE(um->getShared().toUpgrade.empty());
    }
    EXPECT_EQ(um->getInstalledPackages().size(), 3u);
    app.stop();

    NullDeviceApp again;
    again.device = createQuietNullDevice(1280, 720);
    Context& next = again.start(*dir);
    EXPECT_FALSE(std::filesystem::exists(terrain + "100.terr"));
    EXPECT_FALSE(std::filesystem::exists(next.getPath("data/Packages/Terrain_Fix.ini")));
    EXPECT_EQ(next.updateManager->getInstalledPackages().size(), 3u);
}

TEST_F(PackageDownload, WebCacheAnnouncementsCountOnlyFromListedHostsAndAsTheExactToken) {
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(*dir);
    UpdateManager* um = context.updateManager;
    auto mirror = [&] {
        std::lock_guard<std::mutex> lock(um->getShared().mutexUpgrade);
        return um->getShared().mirrorOverride;
    };
    auto settle = [&] {
        for (int i = 0; i < 20; ++i) {
            um->Update();
            std::this_thread::sleep_for(2ms);
        }
    };
    const std::string token = "Vantora-WebCache;";
    struct Case {
        const char* from;
        std::string bytes;
        std::string override;
    };
    const Case cases[] = {
        {"127.0.0.1", token + "more", ""},
        {"127.0.0.2", token, ""},
        {"127.0.0.1", token + std::string(1, '\0') + "xyz", "127.0.0.1"},
        {"127.0.0.1", token, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        announce(c.from, c.bytes);
        settle();
        EXPECT_EQ(mirror(), c.override) << c.from << " " << c.bytes;
    }
}

TEST_F(PackageDownload, TheWindowsBuildWithEveryElement) {
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(*dir);
    UpdateManager* um = context.updateManager;
    // The window loop ends after its first pass.
    um->windowLoopHook = [&] {
        irr::SEvent close{};
        close.EventType = irr::EET_GUI_EVENT;
        close.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
        close.GUIEvent.Caller = um->getUpdateGUI()->getElement("Close");
        context.eventReceiver->OnEvent(close);
    };
    um->startGUI();
    const std::map<GUI*, std::vector<const char*>> ids = {
        {um->getUpdateGUI(),
         {"subId", "Change", "AvailUpdatesText", "InstalledText", "Close", "Check", "Help", "moveData", "delete",
          "UpAvailList", "Download", "InstalledList", "Remove"}},
        {um->getLoginGUI(), {"webpageBut", "accountEdit", "passEdit", "thomepage", "twait", "bshowpass", "cancelBut", "connectBut"}},
        {um->getCreateAccountGUI(),
         {"taccountid", "tpassword", "trepeat", "eaccountid", "epass", "erepeatpass", "bshow", "bcancel", "bcreate"}},
        {um->getMoveGUI(), {"TerrainC", "ImageC", "ChartC", "LocationText", "FreeText", "Move", "cLocList", "newFreeText", "Close"}},
    };
    for (const auto& [gui, names] : ids) {
        ASSERT_NE(gui, nullptr);
        for (const char* id : names) EXPECT_NE(gui->getElement(id), nullptr) << id;
    }
    EXPECT_NE(um->getLoginGUI()->getSpecialRectangle("swait").getArea(), 0);
    EXPECT_GE(um->getCheckedIconIndex(), 0);
    EXPECT_FALSE(um->getUpdateWindow()->isVisible()) << "the loop ended and hid the window";
}

// The frame cycle and the reply handling against a scripted server channel.
TEST_F(PackageDownload, FrameCycleRequestsOneThingPerIdlePassAndErrorsReturnToIdle) {
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(*dir);
    UpdateManager* um = context.updateManager;
    FakeRPC fake;
    IRPC* real = context.rpc;
    context.rpc = &fake;
    irr::gui::IGUIElement* root = context.device->getGUIEnvironment()->getRootGUIElement();

    um->saveSubId("acc-9", "pw");
    um->requestDownload();
    um->Update();
    ASSERT_EQ(fake.calls.size(), 1u) << "only the catalogue is asked for in this pass";
    EXPECT_EQ(fake.calls[0].method, "getSubscriptionData");
    EXPECT_EQ(fake.calls[0].params, (std::vector<std::string>{"\"acc-9\""}));
    EXPECT_EQ(um->getUpdateState(), 1);

    // A failed catalogue while it is awaited: the server's words and the advice, then idle.
    fake.script = [](const FakeRPC::Call&) { return FakeRPC::Answer{nullptr, -32000, "Server down."}; };
    fake.update();
    EXPECT_EQ(um->getUpdateState(), 0);
    EXPECT_EQ(boxesStartingWith(root, L"Server down.").size(), 1u);

    // The download asked for earlier goes out in a later idle pass; nothing is ticked.
    um->Update();
    EXPECT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(boxesSaying(root, L"No downloadable packages selected.").size(), 1u);

    // A newer version with a link that is not https opens no box; with https it asks.
    auto upgrade = [](long major, long minor, const char* url) {
        auto* o = new ObjectValue();
        o->fields["major"] = createRPCValue(major);
        o->fields["minor"] = createRPCValue(minor);
        o->fields["url"] = createRPCValue(std::string(url));
        return o;
    };
    um->OnProcedureResult(upgrade(3, 4, "http://example.test/app"), 11);
    EXPECT_TRUE(boxesStartingWith(root, L"A new application update").empty());
    um->OnProcedureResult(upgrade(3, 3, "https://example.test/app"), 11);
    EXPECT_TRUE(boxesStartingWith(root, L"A new application update").empty());

    // A null result is a protocol error and leaves the state alone.
    um->OnProcedureResult(new NULLValue(), 3);
    EXPECT_EQ(boxesStartingWith(root, L"Protocol error while server communication.").size(), 1u);

    // Descriptors from the server that would leave their folders are refused whole.
    auto* files = new ArrayValue();
    auto* bad = new ObjectValue();
    bad->fields["name"] = createRPCValue(std::string("Data_Bad"));
    bad->fields["content"] = createRPCValue(std::string("Type = DATA\nVendor = ..\nName = x\n"));
    files->elements.push_back(bad);
    um->OnProcedureResult(files, 3);
    EXPECT_EQ(boxesStartingWith(root, L"The package Data_Bad was refused").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(context.getPath("data/Packages/Data_Bad.ini")));
    {
        std::lock_guard<std::mutex> lock(um->getShared().mutexUpgrade);
        EXPECT_TRUE(um->getShared().toUpgrade.empty());
    }
    EXPECT_EQ(um->getUpdateState(), 0);
    context.rpc = real;
}

// The program's own request sender, with the time of each request on the program's clock.
struct TimedSender : IRequestSender {
    explicit TimedSender(IRequestSender* sender) : real(sender) {}
    int sendRequest(const std::string& request, std::string& response) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            sentAt.push_back(getSecs());
        }
        return real->sendRequest(request, response);
    }
    std::vector<double> times() {
        std::lock_guard<std::mutex> lock(mutex);
        return sentAt;
    }
    IRequestSender* real;
    std::mutex mutex;
    std::vector<double> sentAt;
};

// The login window asks the server what it offers. With nothing listening at the server's
// address the question is sent once more after the channel's pause, and the window then says
// that the server cannot be reached, instead of waiting for ever: while it stays open (a minute
// on the program's clock) nothing is sent again and nothing more is logged. A login tried then
// fails the same way, and the window's own line says so: no box over it says it again.
TEST_F(PackageDownload, AnUnreachableServerIsAskedOnceMoreThenTheLoginSaysSo) {
    // A loopback port bound but not listening: every connection to it is refused.
    const int refusing = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(refusing, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t length = sizeof a;
    ::getsockname(refusing, reinterpret_cast<sockaddr*>(&a), &length);
    TempDir own;  // logged out
    seedQuietAppFolder(own, true,
                       std::string(quietConfig) + "serverRpcAddress = https://127.0.0.1:" +
                           std::to_string(ntohs(a.sin_port)) + "/rpc\ncaBundleFile = " + server->caFile() + "\n");
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(own);
    UpdateManager* um = context.updateManager;
    ASSERT_TRUE(um->getSubId().empty());
    TimedSender sender(context.requestSender);
    IRPC* real = context.rpc;
    {
        RequestBasedJSONRPC2Client channel(&sender, 1, true);
        context.rpc = &channel;
        // The login's wait polls the same channel.
        BlockingProcedureCaller waiting(&channel, context.device, nullptr, nullptr);
        BlockingProcedureCaller* const realWaiting = context.blockingCaller;
        context.blockingCaller = &waiting;
        ManualClock clock(getMicroSecs());
        ScopedClock scoped(clock);
        // The windows are built by the first start of the window.
        const auto wait = [um] { return um->getLoginGUI()->getElement("twait"); };
        const std::wstring unreachable =
            L"The server cannot be reached (Sending of request unsuccessful.).\nPlease check your internet connection.";
        double endedAt = -1;
        size_t sentBeforeLogin = 0;
        enum { Watching, LoggingIn, LoginTried } step = Watching;
        std::wstring afterLogin;
        size_t boxesAfterLogin = 0;
        const auto giveUp = std::chrono::steady_clock::now() + 30s;
        const auto click = [&](const char* id) {
            irr::SEvent event{};
            event.EventType = irr::EET_GUI_EVENT;
            event.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
            event.GUIEvent.Caller = um->getLoginGUI()->getElement(id);
            context.eventReceiver->OnEvent(event);
        };
        testing::internal::CaptureStdout();
        um->windowLoopHook = [&] {
            if (endedAt < 0 && wait()->getText() == unreachable) endedAt = getSecs();
            const bool watched = endedAt >= 0 && getSecs() - endedAt > 60;
            if (!watched && std::chrono::steady_clock::now() < giveUp) {
                if (endedAt >= 0) clock.advanceSecs(1);
                return;
            }
            if (step == Watching && watched) {
                sentBeforeLogin = sender.times().size();
                um->getLoginGUI()->getElement("accountEdit")->setText(L"acc-1");
                um->getLoginGUI()->getElement("passEdit")->setText(L"pw-1");
                click("connectBut");
                step = LoggingIn;
                return;
            }
            if (step == LoggingIn) {
                // The login's wait has ended in the pass that took the click.
                afterLogin = wait()->getText();
                boxesAfterLogin = shownBoxesWhere(context.device->getGUIEnvironment()->getRootGUIElement(),
                                                  [](const std::wstring&) { return true; })
                                      .size();
                step = LoginTried;
            }
            click("cancelBut");
        };
        um->startGUI();
        const std::string printed = testing::internal::GetCapturedStdout();
        um->windowLoopHook = nullptr;
        EXPECT_GE(endedAt, 0) << "the window said the server cannot be reached";
        ASSERT_EQ(step, LoginTried);
        EXPECT_EQ(boxesAfterLogin, 0u);
        // Refused at once, the login's question fails as the first one did (on a machine slow
        // enough its wait may pass its limit first); either way the window's line says it.
        EXPECT_TRUE(afterLogin == unreachable ||
                    afterLogin == loginServerFailureText(BlockingProcedureCaller::TIMED_OUT_CODE,
                                                         L"The server did not answer in time."))
            << convertWStringToUtf8String(afterLogin);
        EXPECT_TRUE(wait()->isVisible());
        std::vector<irr::gui::IGUIElement*> login;
        collect(um->getLoginWindow(), login);
        for (irr::gui::IGUIElement* e : login)
            if (dynamic_cast<SpinningGUIImage*>(e) != nullptr) EXPECT_FALSE(e->isVisible()) << "the spinner stops";
        const std::vector<double> sent = sender.times();
        ASSERT_EQ(sentBeforeLogin, 2u) << "the question and its one retry";
        ASSERT_GE(sent.size(), 2u);
        // The pause is counted in whole microseconds of the program's clock, the sending times in
        // its nanoseconds: on a held clock the retry may come less than a microsecond before a
        // full pause after the first question's send, counted from the nanosecond.
        EXPECT_GE(sent[1] - sent[0], RequestBasedJSONRPC2Client::RETRY_PAUSE_MS / 1000.0 - 1e-6);
        size_t errors = 0;
        for (size_t at = printed.find("OnProcedureError"); at != std::string::npos;
             at = printed.find("OnProcedureError", at + 1))
            ++errors;
        EXPECT_EQ(errors, 1u) << printed;
        context.blockingCaller = realWaiting;
        context.rpc = real;
    }
    ::close(refusing);
}

// Logging in and creating an account through the windows, against the loopback server: the
// server's answers become the pilot's messages, and a login or a new account closes the windows
// and becomes the account the catalogue is asked for.
TEST_F(PackageDownload, LogInAndAccountCreationAnswerThePilotAndKeepTheAccount) {
    TempDir own;
    seedQuietAppFolder(own, true,
                       config + "loginPageAddress = https://login.example/\nsupportEmailAddress = help@example.test\n");
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(own);
    UpdateManager* um = context.updateManager;
    ASSERT_TRUE(um->getSubId().empty());
    irr::gui::IGUIElement* root = context.device->getGUIEnvironment()->getRootGUIElement();
    const auto click = [&](irr::gui::IGUIElement* button) {
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
        event.GUIEvent.Caller = button;
        context.eventReceiver->OnEvent(event);
    };
    // Each step fills the fields and presses a button; the next pass of the window's loop (after
    // the blocking call returned) looks at what it left.
    struct Step {
        const wchar_t* account;
        const wchar_t* password;
        const wchar_t* repeat;  // null: the login window, else the create-account window
        std::wstring box;       // the message shown, empty: none
        std::string subId;      // the account afterwards
        const char* suffix = kSuffix.c_str();  // the setting "challengeSuffix"
    };
    const Step steps[] = {
        {L"acc-1", L"wrong", nullptr, L"Incorrect password. Please try again...", ""},
        {L"nobody", L"pw-1", nullptr, L"Incorrect account id. Please try again...", ""},
        {L"new@pilot.test", L"long enough", L"long enough",
         L"The package server is not configured: set \"challengeSuffix\" in data/config.ini.", "", ""},
        {L"  new@pilot.test ", L"long enough", L"long enough", L"", "new@pilot.test"},
        {L"new@pilot.test", L"long enough", L"long enough",
         L"Error: Account already exists. Please try to log in instead creating a new account.\nIn case you forgot "
         L"your password please reset it via https://login.example/ or contact help@example.test .",
         "new@pilot.test"},
        {L"acc-1", L"pw-1", nullptr, L"", "acc-1"},
    };
    size_t next = 0;
    bool pressed = false;
    um->windowLoopHook = [&] {
        if (pressed) {
            const Step& done = steps[next];
            // The first login also says, once, that no secret store keeps the password here.
            std::vector<CMBox*> shown = shownBoxesWhere(root, [](const std::wstring&) { return true; });
            const std::vector<CMBox*> notice = boxesStartingWith(root, L"No secret store");
            shown.erase(std::remove_if(shown.begin(), shown.end(),
                                       [&](CMBox* b) { return std::find(notice.begin(), notice.end(), b) != notice.end(); }),
                        shown.end());
            if (done.box.empty()) {
                EXPECT_TRUE(shown.empty()) << "step " << next;
                EXPECT_FALSE(um->getLoginWindow()->isVisible()) << "step " << next;
                EXPECT_FALSE(um->getCreateAccountWindow()->isVisible()) << "step " << next;
            } else {
                EXPECT_EQ(boxesSaying(root, done.box).size(), 1u) << "step " << next;
            }
            EXPECT_EQ(um->getSubId(), done.subId) << "step " << next;
            for (CMBox* box : shownBoxesWhere(root, [](const std::wstring&) { return true; })) box->remove();
            pressed = false;
            if (++next == std::size(steps)) return click(um->getUpdateGUI()->getElement("Close"));
        }
        // The Close click is taken in the next pass, which still calls this hook.
        if (next == std::size(steps)) return;
        const Step& step = steps[next];
        configureChallengeSuffix(step.suffix);
        GUI* login = um->getLoginGUI();
        GUI* create = um->getCreateAccountGUI();
        if (step.repeat == nullptr) {
            um->getLoginWindow()->setVisible(true);
            login->getElement("accountEdit")->setText(step.account);
            login->getElement("passEdit")->setText(step.password);
            click(login->getElement("connectBut"));
        } else {
            um->getCreateAccountWindow()->setVisible(true);
            create->getElement("eaccountid")->setText(step.account);
            create->getElement("epass")->setText(step.password);
            create->getElement("erepeatpass")->setText(step.repeat);
            click(create->getElement("bcreate"));
        }
        pressed = true;
    };
    um->startGUI();
    um->windowLoopHook = nullptr;
    configureChallengeSuffix(kSuffix);
    EXPECT_EQ(next, std::size(steps));
    EXPECT_EQ(IniFile(context.getPath("data/data.ini")).get("", "SubId"), "acc-1");
    EXPECT_NE(server->stateText().find("\"new@pilot.test\""), std::string::npos) << "the account was made";
}

// A screen change while the login window lies over the download window rebuilds both and shows
// them again, the login window on top, with the elements of the new screens.
TEST_F(PackageDownload, AScreenChangeRebuildsTheOpenWindowsWithTheLoginOnTop) {
    TempDir own;  // logged out
    seedQuietAppFolder(own, true, config);
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(own);
    UpdateManager* um = context.updateManager;
    irr::gui::IGUIElement* root = context.device->getGUIEnvironment()->getRootGUIElement();
    bool changed = false;
    um->windowLoopHook = [&] {
        if (changed) return;
        changed = true;
        const GUI* oldUpdate = um->getUpdateGUI();
        ASSERT_TRUE(um->getLoginWindow()->isVisible()) << "no account: the login lies over the window";
        um->OnScreenChanged();
        EXPECT_NE(um->getUpdateGUI(), oldUpdate) << "rebuilt";
        EXPECT_TRUE(um->getUpdateWindow()->isVisible());
        EXPECT_TRUE(um->getLoginWindow()->isVisible());
        EXPECT_FALSE(um->getMoveWindow()->isVisible());
        EXPECT_FALSE(um->getCreateAccountWindow()->isVisible());
        const auto& children = root->getChildren();
        const auto at = [&](irr::gui::IGUIElement* e) {
            int i = 0;
            for (irr::gui::IGUIElement* child : children) {
                if (child == e) return i;
                ++i;
            }
            return -1;
        };
        EXPECT_GT(at(um->getLoginWindow()), at(um->getUpdateWindow())) << "the login window is drawn last, on top";
        irr::SEvent cancel{};
        cancel.EventType = irr::EET_GUI_EVENT;
        cancel.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
        cancel.GUIEvent.Caller = um->getLoginGUI()->getElement("cancelBut");
        context.eventReceiver->OnEvent(cancel);
    };
    um->startGUI();
    um->windowLoopHook = nullptr;
    EXPECT_TRUE(changed);
    EXPECT_FALSE(um->getUpdateWindow()->isVisible()) << "the new login window's Cancel closed the window";
}

// A scripted channel in the server channel's place until the end of the scope.
struct ChannelSwap {
    ChannelSwap(Context& context, IRPC* channel) : context(context), real(context.rpc) { context.rpc = channel; }
    ~ChannelSwap() { context.rpc = real; }
    Context& context;
    IRPC* real;
};

// A tap on an element: the press and the release at its centre, from the device as the pilot's
// finger comes.
void tap(Context& context, irr::gui::IGUIElement* element) {
    ASSERT_NE(element, nullptr);
    const irr::core::position2di at = element->getAbsolutePosition().getCenter();
    for (const irr::EMOUSE_INPUT_EVENT kind : {irr::EMIE_LMOUSE_PRESSED_DOWN, irr::EMIE_LMOUSE_LEFT_UP}) {
        irr::SEvent event{};
        event.EventType = irr::EET_MOUSE_INPUT_EVENT;
        event.MouseInput.Event = kind;
        event.MouseInput.X = at.X;
        event.MouseInput.Y = at.Y;
        event.MouseInput.ButtonStates = kind == irr::EMIE_LMOUSE_PRESSED_DOWN ? irr::EMBSM_LEFT : 0;
        context.device->postEventFromUser(event);
    }
}

// On battery power the Download button first advises external power, and only Yes downloads; on
// external power, or without a battery, it downloads at once. The program reads the battery from
// a sysfs folder of the test's own.
TEST_F(PackageDownload, DownloadOnBatteryPowerAsksFirst) {
    TempDir own;
    seedQuietAppFolder(own, true, config);
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    app.batteryRoot = own / "power_supply";
    Context& context = app.start(own);
    UpdateManager* um = context.updateManager;
    um->saveSubId("acc-1", "pw-1");
    ASSERT_TRUE(pump(context, [&] { return um->getAvailablePackages().size() == 4 && um->getUpdateState() == 0; }));
    um->setPackageChecked("OSM_Fix", true);
    // The descriptors are asked for from a channel that refuses them: nothing is downloaded.
    FakeRPC fake;
    fake.script = [](const FakeRPC::Call&) { return FakeRPC::Answer{nullptr, -32000, "refused"}; };
    const ChannelSwap swap(context, &fake);
    const auto sent = [&] {
        return std::count_if(fake.calls.begin(), fake.calls.end(),
                             [](const FakeRPC::Call& c) { return c.method == "getInfoFiles"; });
    };
    irr::gui::IGUIElement* root = context.device->getGUIEnvironment()->getRootGUIElement();
    const std::wstring advice =
        L"It is safer to connect your tablet to an external power source before updating.\nDo you wish to continue?";
    struct Step {
        const char* status;     // the battery's "status" file, null: no battery
        int state;              // the battery state read from it
        const wchar_t* answer;  // the button pressed on the advice, null: no advice expected
        bool downloads;
    };
    const Step steps[] = {
        {nullptr, 0, nullptr, true},
        {"Charging\n", 2, nullptr, true},
        {"Discharging\n", 1, L"No", false},
        {"Discharging\n", 1, L"Yes", true},
    };
    size_t next = 0;
    enum { Waiting, Pressed, Answered } phase = Waiting;
    long before = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    um->windowLoopHook = [&] {
        GUI* gui = um->getUpdateGUI();
        if (next == std::size(steps) || std::chrono::steady_clock::now() > deadline) {
            irr::SEvent close{};
            close.EventType = irr::EET_GUI_EVENT;
            close.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
            close.GUIEvent.Caller = gui->getElement("Close");
            context.eventReceiver->OnEvent(close);
            return;
        }
        const Step& step = steps[next];
        const std::vector<CMBox*> asked = boxesSaying(root, advice);
        if (phase == Waiting) {
            // The battery is read once a second; the refusal of the last request returns to idle.
            if (context.sensorManager->getBatteryState() != step.state || um->getUpdateState() != 0) return;
            for (CMBox* box : shownBoxesWhere(root, [](const std::wstring&) { return true; })) box->remove();
            before = sent();
            irr::SEvent press{};
            press.EventType = irr::EET_GUI_EVENT;
            press.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
            press.GUIEvent.Caller = gui->getElement("Download");
            context.eventReceiver->OnEvent(press);
            phase = Pressed;
        } else if (phase == Pressed && step.answer != nullptr) {
            EXPECT_EQ(sent(), before) << "step " << next << ": nothing is asked for before the answer";
            if (asked.size() != 1) {
                ADD_FAILURE() << "step " << next << ": " << asked.size() << " advice boxes";
                next = std::size(steps);
                return;
            }
            tap(context, buttonSaying(asked[0], step.answer));
            phase = Answered;
        } else {
            EXPECT_TRUE(asked.empty()) << "step " << next;
            EXPECT_EQ(sent(), before + (step.downloads ? 1 : 0)) << "step " << next;
            phase = Waiting;
            if (++next < std::size(steps) && steps[next].status != nullptr)
                own.write("power_supply/BAT0/status", steps[next].status);
        }
    };
    um->startGUI();
    um->windowLoopHook = nullptr;
    EXPECT_EQ(next, std::size(steps));
}

// An update whose download fails leaves the installed version installed and listed so; the new
// descriptor waits beside it, and once the download succeeds it takes the installed one's place.
TEST_F(PackageDownload, AFailedUpdateLeavesTheInstalledPackageListedAsInstalled) {
    TempDir own;
    seedQuietAppFolder(own, true, config);
    own.write("data/Packages/OSM_Fix.ini", "Type = TILES\nName = Alps\nVersion = 1\nDownloaded = 1\n");
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(own);
    UpdateManager* um = context.updateManager;
    const auto installedVersion = [&]() -> int {
        for (const SubscriptionDataElement& e : um->getInstalledPackages())
            if (e.name == "OSM_Fix") return e.version;
        return -1;
    };
    ASSERT_EQ(installedVersion(), 1);

    const std::string tile = "0/0/0\n";
    const std::string update = "Type = TILES\nName = Alps\nVersion = 2\nFileNames = alps.tl$\nCheckSums = " +
                               sha256(tile) + "$\nMirror = 127.0.0.1:" + std::to_string(server->getPort()) +
                               "\nMirrorPrefix = /pkg/\nSize = " + std::to_string(tile.size()) + "\nSizeMult = 1\n";
    server->setSwitches(R"({"files": "404"})");
    auto* files = new ArrayValue();
    auto* descriptor = new ObjectValue();
    descriptor->fields["name"] = createRPCValue(std::string("OSM_Fix"));
    descriptor->fields["content"] = createRPCValue(update);
    files->elements.push_back(descriptor);
    um->OnProcedureResult(files, 3);
    EXPECT_EQ(um->getUpdateState(), 3);
    const auto queued = [&] {
        std::lock_guard<std::mutex> lock(um->getShared().mutexUpgrade);
        return um->getShared().upPause && um->getShared().toUpgrade.size() == 1;
    };
    ASSERT_TRUE(pump(context, [&] { return um->getUpdateState() == 0 && queued(); }));
    server->setSwitches("{}");
    EXPECT_EQ(installedVersion(), 1);
    const IniFile installed(context.getPath("data/Packages/OSM_Fix.ini"));
    EXPECT_EQ(installed.get("", "Version"), "1");
    EXPECT_EQ(installed.get("", "Downloaded"), "1");
    EXPECT_EQ(IniFile(context.getPath("data/Packages/pending/OSM_Fix.ini")).get("", "Version"), "2");

    // The next try succeeds: the update is in place and the old descriptor replaced.
    um->continueUpgrades(false);
    ASSERT_TRUE(pump(context, [&] { return um->getDownloadsFinishedBox() != nullptr; }));
    EXPECT_EQ(installedVersion(), 2);
    EXPECT_EQ(IniFile(context.getPath("data/Packages/OSM_Fix.ini")).get("", "Version"), "2");
    EXPECT_FALSE(std::filesystem::exists(context.getPath("data/Packages/pending/OSM_Fix.ini")));
    EXPECT_EQ(TempDir::read(context.getPath("Images/alps.tl")), tile);
}

// A run killed while it moved a terrain update into place: the next start completes the update
// before anything reads the tiles, and what a cut download left beside a pending package goes.
TEST_F(PackageDownload, AnInstallationCutShortIsCompletedAtTheNextStart) {
    TempDir own;
    seedQuietAppFolder(own, true, config);
    const auto tiles = [](int version) {
        IniFile d;
        std::string names, sums;
        for (int t = 1; t <= 6; ++t) {
            names += std::to_string(t) + "$";
            sums += sha256("v" + std::to_string(version) + " tile " + std::to_string(t)) + "$";
        }
        d.set("", "Type", "TERRAIN");
        d.set("", "Name", "W");
        d.set("", "Version", std::to_string(version));
        d.set("", "Suffix", ".terr");
        d.set("", "FileNames", names);
        d.set("", "CheckSums", sums);
        return d;
    };
    IniFile old = tiles(1);
    old.set("", "Downloaded", "1");
    std::filesystem::create_directories(own / "data/Packages");
    ASSERT_TRUE(old.save(own / "data/Packages/Terrain_W.ini"));
    FinishedPackage arrived{own / "data/Packages/Terrain_W.ini", std::make_unique<IniFile>(tiles(2)), {}};
    // The package folders lie in the user-data folder the seeded data.ini names.
    const std::string terrain = ".Vantora/Terrain/";
    for (int t = 1; t <= 6; ++t) {
        own.write(terrain + std::to_string(t) + ".terr", "v1 tile " + std::to_string(t));
        arrived.files.push_back(own.write(terrain + std::to_string(t) + ".terr.000", "v2 tile " + std::to_string(t)));
    }
    {
        InstallSetup setup;
        setup.resolve = [&own](const std::string& relative) { return own / (".Vantora/" + relative); };
        setup.datRenamesPath = own / "data/datRenames";
        setup.log = [](const std::string&) {};
        setup.packagesFolder = own / "data/Packages/";
        PackageInstall install;
        install.package = std::move(arrived);
        size_t budget = 3;
        ASSERT_EQ(continueInstall(install, setup, budget), InstallProgress::Moving);
    }  // killed: three tiles new, three old
    own.write("data/Packages/pending/OSM_P.ini", "Type = TILES\nName = P\nVersion = 1\nFileNames = p.tl$\nCheckSums = " +
                                                     sha256("p") + "$\n");
    own.write(".Vantora/Images/p.tl.000", "cut sh");

    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(own);
    for (int t = 1; t <= 6; ++t)
        EXPECT_EQ(TempDir::read(context.getPath("Terrain/" + std::to_string(t) + ".terr")), "v2 tile " + std::to_string(t))
            << t;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(own.path()))
        if (entry.path().extension() == ".000") left.push_back(entry.path().string());
    EXPECT_EQ(left, std::vector<std::string>());
    EXPECT_EQ(IniFile(own / "data/Packages/Terrain_W.ini").get("", "Version"), "2");
    UpdateManager* um = context.updateManager;
    ASSERT_EQ(um->getInstalledPackages().size(), 1u);
    EXPECT_EQ(um->getInstalledPackages()[0].version, 2);
    std::lock_guard<std::mutex> lock(um->getShared().mutexUpgrade);
    ASSERT_EQ(um->getShared().toUpgrade.size(), 1u) << "the pending package waits for its download";
    EXPECT_EQ(um->getShared().toUpgrade.front().path, own / "data/Packages/OSM_P.ini");
}

// Downloads left unfinished at the last run wait, paused, until the pilot answers the start-up
// question: No leaves them waiting, Yes resumes them.
TEST_F(PackageDownload, QueuedDownloadsAreResumedAtStartOnlyOnYes) {
    TempDir own;
    seedQuietAppFolder(own, true, config);
    for (const char* name : {"OSM_A", "OSM_B"})
        own.write(std::string("data/Packages/") + name + ".ini",
                  std::string("Type = TILES\nName = ") + name + "\nVersion = 2\nDownloaded = 0\n");
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(own);
    UpdateManager* um = context.updateManager;
    // The question runs a loop of its own; the channel, updated once a frame, answers it.
    FakeRPC fake;
    const ChannelSwap swap(context, &fake);
    irr::gui::IGUIElement* root = context.device->getGUIEnvironment()->getRootGUIElement();
    struct Case {
        const wchar_t* answer;
        int state;
        bool paused;
    };
    for (const Case& c : {Case{L"No", 0, true}, Case{L"Yes", 3, false}}) {
        // The map's last frame left a toast under which the question's buttons lie.
        irr::core::rect<int> toast(0, 0, 1280, 720);
        context.eventReceiver->setMessageOverlayBox(&toast);
        context.eventReceiver->setMessageOverlayVisible(true);
        bool tapped = false;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        fake.onUpdate = [&] {
            const std::vector<CMBox*> asked =
                boxesSaying(root, L"There are 2 Updates available for download.\nDo you wish to update now?");
            if (!tapped && asked.size() == 1) {
                tapped = true;
                tap(context, buttonSaying(asked[0], c.answer));
            } else if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << (tapped ? "the tap did not answer the question" : "no question");
                context.device->closeDevice();
            }
        };
        um->continueUpgrades(true);
        fake.onUpdate = nullptr;
        ASSERT_TRUE(context.device->run());
        EXPECT_TRUE(tapped);
        EXPECT_EQ(um->getUpdateState(), c.state);
        std::lock_guard<std::mutex> lock(um->getShared().mutexUpgrade);
        EXPECT_EQ(um->getShared().upPause, c.paused);
        if (c.paused) EXPECT_EQ(um->getShared().toUpgrade.size(), 2u);
    }
    // Resumed: both packages are finished and installed.
    ASSERT_TRUE(pump(context, [&] { return um->getDownloadsFinishedBox() != nullptr; }));
    for (const char* name : {"OSM_A", "OSM_B"})
        EXPECT_EQ(IniFile(context.getPath(std::string("data/Packages/") + name + ".ini")).get("", "Downloaded"), "1")
            << name;
}

// A screen change while the start-up question is open ends it unanswered: the box goes with it
// (its callbacks pointed into the finished question) and the downloads stay queued and paused.
TEST_F(PackageDownload, AScreenChangeEndsTheStartUpQuestionAndTakesItsBox) {
    TempDir own;
    seedQuietAppFolder(own, true, config);
    own.write("data/Packages/OSM_A.ini", "Type = TILES\nName = OSM_A\nVersion = 2\nDownloaded = 0\n");
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(own);
    UpdateManager* um = context.updateManager;
    FakeRPC fake;
    const ChannelSwap swap(context, &fake);
    irr::gui::IGUIElement* root = context.device->getGUIEnvironment()->getRootGUIElement();
    const wchar_t* const question = L"There are 1 Updates available for download.\nDo you wish to update now?";
    bool resized = false;
    fake.onUpdate = [&] {
        if (!resized && boxesSaying(root, question).size() == 1) {
            resized = true;
            context.device->getVideoDriver()->OnResize({720, 1280});
        }
    };
    um->continueUpgrades(true);
    fake.onUpdate = nullptr;
    EXPECT_TRUE(resized);
    EXPECT_TRUE(boxesSaying(root, question).empty()) << "the question's box stayed after it ended";
    EXPECT_EQ(um->getUpdateState(), 0);
    std::lock_guard<std::mutex> lock(um->getShared().mutexUpgrade);
    EXPECT_TRUE(um->getShared().upPause);
    EXPECT_EQ(um->getShared().toUpgrade.size(), 1u);
}

// In a real OpenGL window: the download window lists the catalogue, and once a download runs the
// progress toast is drawn above the bottom button row. The frames are drawn as the program's
// frame loop draws them (the window's elements, then the toast) from inside the window's own loop.
// A suite of its own: a process that opened a GL window skips the leak check at exit, and the
// null-device tests above keep theirs.
class PackageDownloadPicture : public PackageDownload {};

TEST_F(PackageDownloadPicture, TheWindowShowsTheCatalogueAndTheToastIsDrawnWhileDownloading) {
    GLTestWindow win({1280, 720});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(irr::ELL_ERROR);
    TempDir own;  // nothing installed, whatever the other tests did
    seedQuietAppFolder(own, true, config);
    NullDeviceApp app;
    win.device()->grab();  // the app drops it, and so does the window
    app.device = win.device();
    Context& context = app.start(own);
    UpdateManager* um = context.updateManager;
    ASSERT_NE(um, nullptr);
    um->saveSubId("acc-1", "pw-1");
    ASSERT_TRUE(pump(context, [&] { return um->getCatalogue().available.size() == 4 && um->getUpdateState() == 0; }));

    irr::video::IVideoDriver* driver = win.driver();
    const auto frame = [&] {
        driver->beginScene(true, true, irr::video::SColor(255, 128, 128, 128));
        context.device->getGUIEnvironment()->drawAll();
        um->Render();
        std::vector<irr::u32> pixels = win.backBuffer();
        driver->endScene();
        if (const char* folder = std::getenv("VANTORA_SCREENSHOT_DIR")) {
            static int n = 0;
            irr::video::IImage* image = driver->createImageFromData(irr::video::ECF_A8R8G8B8, {1280, 720}, pixels.data(), false, false);
            driver->writeImageToFile(image, (std::string(folder) + "/package-window-" + std::to_string(++n) + ".png").c_str());
            image->drop();
        }
        return pixels;
    };
    const auto at = [](const std::vector<irr::u32>& pixels, int x, int y) { return irr::video::SColor(pixels[static_cast<size_t>(y) * 1280 + x]); };
    const auto differs = [](irr::video::SColor a, irr::video::SColor b) {
        return std::abs(static_cast<int>(a.getLuminance()) - static_cast<int>(b.getLuminance())) > 60;
    };

    // The window's loop: the first pass probes the list and asks for a download; the loop ends
    // by itself once the download runs (or here, should it never start).
    const auto closeWindow = [&] {
        irr::SEvent close{};
        close.EventType = irr::EET_GUI_EVENT;
        close.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
        close.GUIEvent.Caller = um->getUpdateGUI()->getElement("Close");
        context.eventReceiver->OnEvent(close);
    };
    const auto probeList = [&] {
        irr::gui::IGUIElement* list = um->getUpdateGUI()->getElement("UpAvailList");
        ASSERT_NE(list, nullptr);
        const irr::core::recti r = list->getAbsolutePosition();
        ASSERT_GT(r.getHeight(), 120);
        const std::vector<irr::u32> pixels = frame();
        ASSERT_EQ(pixels.size(), 1280u * 720u);
        // Text of the catalogue's first rows against the list's ground (taken at its right
        // edge, left of the scroll bar, where no row text reaches); the installed list, with
        // nothing installed, holds none.
        const auto inkIn = [&](const irr::core::recti& box, int rows) {
            const irr::video::SColor ground = at(pixels, box.LowerRightCorner.X - 30, box.UpperLeftCorner.Y + 20);
            int ink = 0;
            for (int y = box.UpperLeftCorner.Y + 2; y < std::min(box.LowerRightCorner.Y - 2, box.UpperLeftCorner.Y + rows); ++y)
                for (int x = box.UpperLeftCorner.X + 2; x < box.LowerRightCorner.X - 30; ++x)
                    if (differs(at(pixels, x, y), ground)) ++ink;
            return ink;
        };
        EXPECT_GT(inkIn(r, 60), 30) << "the first rows of the catalogue are drawn";
        irr::gui::IGUIElement* installed = um->getUpdateGUI()->getElement("InstalledList");
        ASSERT_NE(installed, nullptr);
        EXPECT_EQ(inkIn(installed->getAbsolutePosition(), 10000), 0) << "nothing is listed as installed";
        EXPECT_NE(at(pixels, r.UpperLeftCorner.X - 20, r.UpperLeftCorner.Y - 20).color,
                  irr::video::SColor(255, 128, 128, 128).color)
            << "the window covers the ground";
    };
    bool listChecked = false;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    um->windowLoopHook = [&] {
        if (!listChecked) {
            listChecked = true;
            probeList();
            if (testing::Test::HasFatalFailure()) return closeWindow();
            // A package file that trickles keeps the download running for the next frames.
            server->setSwitches(R"({"files": "trickle"})");
            um->setPackageChecked("Terrain_Fix", true);
            um->requestDownload();
        } else if (std::chrono::steady_clock::now() > deadline) {
            closeWindow();
        }
    };
    um->startGUI();
    um->windowLoopHook = nullptr;
    ASSERT_TRUE(listChecked);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_EQ(um->getUpdateState(), 3) << "the download never started";

    // The frame after the window: the toast, light blue over the grey ground above the bottom
    // button row, with black text in it.
    const std::vector<irr::u32> pixels = frame();
    const int top = um->getDownloadIndicationY();
    ASSERT_LT(top, 720) << "no toast";
    int blue = 0, text = 0;
    for (int y = top + 1; y < 720 - context.getRecommendedButtonHeight() - 1; ++y)
        for (int x = 0; x < 1280; ++x) {
            const irr::video::SColor c = at(pixels, x, y);
            if (c.getBlue() > c.getRed() + 40 && c.getBlue() > 150) ++blue;
            if (c.getLuminance() < 40) ++text;
        }
    EXPECT_GT(blue, 1000) << "the toast's face";
    EXPECT_GT(text, 50) << "the toast's text";
    server->setSwitches("{}");
}

// The first-run area chooser over the download window: each region's countries fit inside
// their row as drawn (they ran out of it at the font's full size), and a region with its two
// questions answered ticks its packages and asks for the download.
TEST_F(PackageDownloadPicture, TheAreaChooserShowsEachRegionsCountriesWithinItsRowAndTicksItsPackages) {
    // The texts are laid out with the distance-field font, which only a real window has.
    GLTestWindow win({1280, 720});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(irr::ELL_ERROR);
    TempDir own;  // nothing installed; the program's own font, as the standard settings name it
    seedQuietAppFolder(own, true, config + "font = Heebo\\ Medium\n");
    NullDeviceApp app;
    win.device()->grab();  // the app drops it, and so does the window
    app.device = win.device();
    Context& context = app.start(own);
    UpdateManager* um = context.updateManager;
    ASSERT_TRUE(um->getInstalledPackages().empty());
    FakeRPC fake;
    struct Channel {
        Context& context;
        IRPC* real;
        ~Channel() { context.rpc = real; }
    } channel{context, context.rpc};
    context.rpc = &fake;
    fake.script = [](const FakeRPC::Call& call) {
        if (call.method != "getSubscriptionData") return FakeRPC::Answer{nullptr, -32000, "not scripted"};
        auto* list = new ArrayValue();
        for (const char* name : {"POI-All", "Data-Europe", "OSM-Europe", "Data-Rest", "OSM-Rest", "Terrain-Europe",
                                 "Data-USA", "OSM-USA", "Unrelated"}) {
            auto* entry = new ObjectValue();
            entry->fields["name"] = createRPCValue(std::string(name));
            entry->fields["version"] = createRPCValue(1L);
            entry->fields["spaceReq"] = createRPCValue(20000000L);
            list->elements.push_back(entry);
        }
        return FakeRPC::result(list);
    };
    um->saveSubId("acc-1", "pw-1");
    irr::gui::IGUIEnvironment* env = context.device->getGUIEnvironment();
    auto* font = dynamic_cast<FlexibleFont*>(env->getSkin()->getFont());
    irr::gui::IGUIFont* skinFont = env->getSkin()->getFont();
    ASSERT_NE(font, nullptr) << (skinFont ? typeid(*skinFont).name() : "no font");
    const auto post = [&](irr::gui::EGUI_EVENT_TYPE type, irr::gui::IGUIElement* caller) {
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.EventType = type;
        event.GUIEvent.Caller = caller;
        context.eventReceiver->OnEvent(event);
    };
    int passes = 0, texts = 0;
    um->easyLoopHook = [&] {
        ++passes;
        irr::gui::IGUIElement* root = env->getRootGUIElement();
        if (passes == 1) {
            std::vector<irr::gui::IGUIElement*> all;
            collect(root, all);
            for (irr::gui::IGUIElement* e : all) {
                auto* text = dynamic_cast<BeautifulGUIText*>(e);
                bool shown = text != nullptr;
                // Texts of hidden windows (the menu's) are not on the screen.
                for (irr::gui::IGUIElement* up = e; shown && up != nullptr; up = up->getParent()) shown = up->isVisible();
                if (!shown) continue;
                ++texts;
                const irr::core::recti box = text->getAbsolutePosition();
                const float scale = text->getTextScale() * font->getDefaultScale().X;
                EXPECT_GT(text->getTextSize().Height, 0u);
                EXPECT_LE(text->getTextSize().Width * scale, box.getWidth() + 2.f) << "row width " << box.getWidth();
                EXPECT_LE(text->getTextSize().Height * scale, box.getHeight() + 2.f) << "row height " << box.getHeight();
            }
            irr::gui::IGUIButton* europe = nullptr;
            for (irr::gui::IGUIElement* e : all)
                if (e->getType() == irr::gui::EGUIET_BUTTON && std::wstring(e->getText()).rfind(L"Europe (", 0) == 0)
                    europe = static_cast<irr::gui::IGUIButton*>(e);
            ASSERT_NE(europe, nullptr) << "Europe is offered";
            post(irr::gui::EGET_BUTTON_CLICKED, europe);
            return;
        }
        // The chart-data question, then the terrain one; no tile package is offered.
        for (const wchar_t* question : {L"Selected Area: Europe", L"Do you want to download terrain data?"})
            for (CMBox* box : boxesStartingWith(root, question)) post(irr::gui::EGET_MESSAGEBOX_YES, box);
        if (passes > 200) {
            ADD_FAILURE() << "the chooser did not end";
            post(irr::gui::EGET_BUTTON_CLICKED, buttonSaying(root, L"Advanced"));
        }
    };
    const auto askedForDownload = [&] {
        for (const FakeRPC::Call& call : fake.calls)
            if (call.method == "getInfoFiles") return true;
        return false;
    };
    int windowPasses = 0;
    um->windowLoopHook = [&] {
        // The chooser runs inside the catalogue reply; a later idle pass of the window sends the
        // download it asked for (the scripted channel refuses it), and the window can close.
        if (!askedForDownload() && ++windowPasses < 500) return;
        post(irr::gui::EGET_BUTTON_CLICKED, um->getUpdateGUI()->getElement("Close"));
    };
    um->startGUI();
    um->easyLoopHook = nullptr;
    um->windowLoopHook = nullptr;
    EXPECT_EQ(texts, 2) << "one description per offered region: Europe and the USA";
    std::vector<std::string> ticked;
    const CatalogueView& view = um->getCatalogue();
    for (size_t k = 0; k < view.available.size(); ++k)
        if (view.rows[static_cast<size_t>(view.availableListRows[k])].checked) ticked.push_back(view.available[k].name);
    EXPECT_EQ(ticked, (std::vector<std::string>{"Data-Europe", "Data-Rest", "OSM-Europe", "OSM-Rest", "Terrain-Europe",
                                                "POI-All"}));
    EXPECT_TRUE(askedForDownload());
}

}  // namespace packagedownload
