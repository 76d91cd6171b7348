// The tile update dialog on the engine's null device: its question, its progress texts, Cancel
// and the message after a failed update.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "GuiTreeSearch.h"
#include "TempDir.h"
#include "TileServerKit.h"
#include "ChartTestContext.h"
#include "common/IniFile.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "map2d/tiles/OSMTileUpdateUI.h"

namespace dialogtest {

using std::chrono::milliseconds;

// The chart tests' context, whose modal frames a test may act in (the progress dialog's).
class TileTestContext : public ChartTestContext {
public:
    using ChartTestContext::ChartTestContext;
    // Runs inside the dialog's modal loop, so onFrame acts while dirtyCheckEtc has not yet
    // returned. Without an onFrame the frame does nothing.
    int runModalFrameWork() override {
        if (onFrame) onFrame();
        return 0;
    }
    std::function<void()> onFrame;
};

// Has to follow the dialog's wording: the question box is found by this text, and an unrecognised
// question would get no answer.
const wchar_t kQuestion[] = L"OpenStreetMap tiles should be updated do you whish to update now?";

// Answers the tile question when the GUI is drawn, as a user's click would; counts the questions.
class Answerer : public irr::gui::IGUIElement {
public:
    // The element has no size and shows nothing; it hangs under the root only so that its draw is
    // called with the rest of the GUI. The root takes a reference of its own, which is why the
    // tests drop theirs right after creation.
    Answerer(irr::gui::IGUIEnvironment* env, bool yes)
        : irr::gui::IGUIElement(irr::gui::EGUIET_ELEMENT, env, env->getRootGUIElement(), -1,
                                irr::core::rect<irr::s32>(0, 0, 0, 0)),
          yes(yes) {}
    void draw() override {
        for (CMBox* box : boxesSaying(Environment->getRootGUIElement(), kQuestion)) {
            ++asked;
            yes ? box->OnPositive() : box->OnNegative();
        }
    }
    // May be changed between two checks, so one answerer can refuse first and agree later.
    bool yes;
    int asked = 0;
};

// Sets up a device, context and event receiver around a temporary data folder. The dialog itself
// is made separately, by makeUI or by the test, because the tests differ in the server it gets.
struct DialogApp {
    DialogApp() {
        irr::SIrrlichtCreationParameters params;
        // The null driver runs the GUI without a window or graphics card.
        params.DriverType = irr::video::EDT_NULL;
        params.WindowSize = irr::core::dimension2du(800, 600);
        params.LoggingLevel = irr::ELL_NONE;
        device = irr::createDeviceEx(params);
        context = std::make_unique<TileTestContext>(device, dir.path());
        receiver = std::make_unique<EventReceiver>(device, dir.path(), 200);
        device->setEventReceiver(receiver.get());
        context->eventReceiver = receiver.get();
        // The tile list names the two zoom-1 tiles that an update has to fetch into the empty
        // folder.
        dir.write("Images/a.tl", "1/0/0\n1/1/0\n");
    }
    // The order matters. The dialog goes first because it was given the context; context and
    // device then let go of the receiver before it is freed; the device, which the others were
    // built on, is dropped last.
    ~DialogApp() {
        ui.reset();
        context->eventReceiver = nullptr;
        device->setEventReceiver(nullptr);
        context.reset();
        receiver.reset();
        device->drop();
    }
    void makeUI(const std::string& base) {
        TransferPolicy policy;
        policy.caBundleFile = tileserver::certificates().caFile();
        // Failed transfers really wait between attempts here, as no wait hook is set, so the
        // backoff is cut to 1 ms.
        policy.backoffBase = milliseconds(1);
        policy.backoffCap = milliseconds(1);
        ui = std::make_unique<OSMTileUpdateUI>(context.get(), base, policy);
        // Keeps the outcome independent of whether the null device counts as an active window.
        ui->windowActive = [] { return true; };
    }
    // Reads the file anew on each call, so it shows what the update has written: "1" while an
    // update is due, "0" once one has succeeded.
    std::string flag() const { return IniFile(dir / "Images/tileInfoDirty.ini").get("", "dirty"); }
    bool has(const std::string& t) const { return std::filesystem::exists(dir / ("Images/tiles/" + t + ".png")); }
    irr::gui::IGUIElement* root() const { return device->getGUIEnvironment()->getRootGUIElement(); }

    TempDir dir;
    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<TileTestContext> context;
    std::unique_ptr<EventReceiver> receiver;
    std::unique_ptr<OSMTileUpdateUI> ui;
};

const tileserver::TileServer& server() {
    static const tileserver::TileServer s;
    static const bool ruled = [] {
        // Only tile 1/0/0 misbehaves under /broken and /slow; other paths get an image.
        s.setRules(R"({"default": "png", "paths": {
            "/broken/1/0/0.png": ["500", "500", "500"], "/slow/1/0/0.png": ["trickle"]}})");
        return true;
    }();
    (void)ruled;
    return s;
}

// Gives a test its own path on the shared server: base("slow") leads to requests such as
// /slow/1/0/0.png.
std::string base(const std::string& name) {
    const std::string url = server().baseUrl();
    return url.substr(0, url.size() - std::string("tiles/").size()) + name + "/";
}

TEST(TileDialog, ProgressTexts) {
    const struct {
        uint32_t toDownload, downloaded;
        int state;
        const wchar_t* text;
    } cases[] = {
        {45, 20, 2, L"Downloading new OpenStreetMap tiles...\n20 tiles of 45 downloaded (44.44%)"},
        {3, 3, 2, L"Downloading new OpenStreetMap tiles...\n3 tiles of 3 downloaded (100.00%)"},
        {0, 0, 2, L"Downloading new OpenStreetMap tiles..."},
        {0, 0, 0, L"Collecting OpenStreetMap tile information..."},
        {0, 0, 1, L"Deleting unused OpenStreetMap tiles..."},
        {0, 0, 3, L"Nothing to do."},
        {45, 20, 4, L"Error writing file while downloading OpenStreetMap tiles."},
        {45, 40, 5, L"Error while downloading OpenStreetMap tiles."},
    };
    // The percentage has two decimals: 20 of 45 is 44.444..., shown as 44.44%. With nothing to
    // download the count line is left out, which also avoids dividing by zero. The two error texts
    // ignore the counts.
    for (const auto& c : cases) {
        OSMTileUpdater::Progress p;
        p.tilesToDownload = c.toDownload;
        p.tilesDownloaded = c.downloaded;
        p.state = c.state;
        EXPECT_EQ(OSMTileUpdateUI::progressText(p), c.text);
    }
}

TEST(TileDialog, NoAnswerStartsNothingAndTheQuestionComesAgain) {
    REQUIRE_TILE_SERVER(server());
    DialogApp app;
    app.makeUI(base("ask"));
    // Marks an update as due. It is written after the dialog was made, so the check has to notice
    // a flag set later.
    app.dir.write("Images/tileInfoDirty.ini", "dirty = 1\n");
    auto* answerer = new Answerer(app.device->getGUIEnvironment(), false);
    answerer->drop();
    testing::internal::CaptureStdout();
    // True asks the user first; false, as in the tests below, starts the update without a
    // question. The call returns only when the update is over, so files and flag can be checked
    // straight after it.
    app.ui->dirtyCheckEtc(true);
    EXPECT_EQ(answerer->asked, 1);
    EXPECT_FALSE(app.has("1/0/0"));
    // Declining leaves the flag set, and that is what brings the question back on the next check.
    EXPECT_EQ(app.flag(), "1");

    answerer->yes = true;
    app.ui->dirtyCheckEtc(true);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(answerer->asked, 2);
    EXPECT_TRUE(app.has("1/0/0"));
    EXPECT_TRUE(app.has("1/1/0"));
    EXPECT_EQ(app.flag(), "0");
    // A successful update leaves no message box behind.
    EXPECT_TRUE(boxesSaying(app.root(), L"Nothing to do.").empty());

    // Nothing due: no question.
    app.ui->dirtyCheckEtc(true);
    EXPECT_EQ(answerer->asked, 2);
}

TEST(TileDialog, AFailedUpdateIsReportedWithOk) {
    REQUIRE_TILE_SERVER(server());
    DialogApp app;
    app.makeUI(base("broken"));
    app.dir.write("Images/tileInfoDirty.ini", "dirty = 1\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    app.ui->dirtyCheckEtc(false);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // Searched after the check has returned: the error box stays on screen for the user to close.
    const auto boxes = boxesSaying(app.root(), L"Error while downloading OpenStreetMap tiles.");
    ASSERT_EQ(boxes.size(), 1u);
    std::vector<irr::gui::IGUIElement*> inner;
    collect(boxes[0], inner);
    std::vector<std::wstring> buttons;
    // Buttons that are hidden or carry no text are left out, so the comparison covers just the
    // choices a user can read.
    for (irr::gui::IGUIElement* e : inner)
        if (e->getType() == irr::gui::EGUIET_BUTTON && e->isVisible() && e->getText()[0] != 0)
            buttons.push_back(e->getText());
    EXPECT_EQ(buttons, std::vector<std::wstring>{L"OK"});
    // The flag survives the failure, so a later check tries the update again.
    EXPECT_EQ(app.flag(), "1");
}

TEST(TileDialog, CancelStopsTheUpdateSilently) {
    REQUIRE_TILE_SERVER(server());
    DialogApp app;
    app.makeUI(base("slow"));
    app.dir.write("Images/tileInfoDirty.ini", "dirty = 1\n");
    // Once the slow tile is on its way, the user presses Cancel.
    app.context->onFrame = [&app] {
        // If the request has not been logged yet, the next frame looks again. Pressing Cancel
        // earlier could end the update before any transfer was running.
        if (!server().waitForLog([](const std::string& l) { return l.rfind("/slow/1/0/0.png", 0) == 0; })) return;
        std::vector<irr::gui::IGUIElement*> all;
        collect(app.root(), all);
        for (irr::gui::IGUIElement* e : all)
            if (e->getType() == irr::gui::EGUIET_BUTTON && e->isVisible() && std::wstring(e->getText()) == L"Cancel") {
                irr::SEvent click{};
                // There is no mouse on the null device, so the click is built by hand and put in
                // the receiver's queue, from where the dialog picks it up.
                click.EventType = irr::EET_GUI_EVENT;
                click.GUIEvent.Caller = e;
                click.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
                app.receiver->getEventQueue().push_back(click);
            }
    };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    app.ui->dirtyCheckEtc(false);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(app.ui->getUpdater().getProgress().state, OSMTileUpdater::IDLE);
    EXPECT_FALSE(app.has("1/0/0"));
    EXPECT_EQ(app.flag(), "1");
    // The predicate accepts any text, so this rules out every visible box: neither the progress
    // dialog nor an error message remains after a cancel.
    EXPECT_TRUE(shownBoxesWhere(app.root(), [](const std::wstring&) { return true; }).empty());
}

TEST(TileDialog, WithoutATileServerNothingIsAskedOrFetched) {
    DialogApp app;
    // The configuration holds just a version and names no tile server.
    app.dir.write("data/config.ini", "major = 3\nminor = 3\n");
    app.dir.write("Images/tileInfoDirty.ini", "dirty = 1\n");
    app.ui = std::make_unique<OSMTileUpdateUI>(app.context.get());
    // Set to agree, so a question that did appear would be counted and accepted.
    auto* answerer = new Answerer(app.device->getGUIEnvironment(), true);
    answerer->drop();
    testing::internal::CaptureStdout();
    app.ui->dirtyCheckEtc(true);
    app.ui->dirtyCheckEtc(false);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(answerer->asked, 0);
    EXPECT_EQ(app.flag(), "1");
    // One line says why, however often the check runs.
    size_t lines = 0;
    // Moves on one character after each hit and so counts every occurrence; two checks ran above,
    // but the reason may appear once only.
    for (size_t at = out.find("no tile server"); at != std::string::npos; at = out.find("no tile server", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u);
}

}  // namespace dialogtest
