// Damaged settings files at start: each is kept aside byte for byte, the pilot is told where it
// went (a box and the log), what can be read whole of it is taken over, what it lost comes from
// its previous copy when it has a whole one, the result is written in its place, and a later
// start reads that as it is and leaves the kept file alone.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "aircraft/Aircraft.h"
#include "aircraft/AircraftManager.h"
#include "common/IniFile.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/Logger.h"
#include "core/SettingsFileCheck.h"
#include "core/StandardConfig.h"
#include "gui/CMBox.h"
#include "gui/ModalLoop.h"
#include "GuiTreeSearch.h"
#include "QuietAppFolder.h"
#include "TempDir.h"

namespace damaged_settings_test {

// A pilot's main configuration: the standard one with a second sensor as the default of every
// type, marked in its global section and its first panel.
std::string pilotConfiguration() {
    IniFile config;
    config.setFromString(standardConfigINI);
    config.set("", "SensorCount", "2");
    config.set("S1", "FactoryIndex", "0");
    for (int type = 0; type <= 22; ++type) config.set("", "D" + std::to_string(type), "1");
    config.set("", "pilotMarker", "1");
    config.set("P0", "pilotMarker", "1");
    return config.toString();
}

const char* const builtInSettings =
    "autoSensors = 1\nremoveFullBattery = 0\nserialPort = None\nshutdownForExit = 0\nstartPage = 3\n\n";
const char* const aircraftSettings =
    "aircraftCount = 2\ncurrentAircraft = 1\n\n[A0]\nName = First\nVno = 101\n\n[A1]\nName = Second\nVno = 102\n\n";
const char* const logbookSettings =
    "logMode = 1\n\n[AutoLog]\nstartAltitudeAGL = 200\nstartSpeed = 40.0\nstopAltitudeAGL = 100\nstopSpeed = 20.0\n\n";

// The user-data locations, each the application folder (written in place of @).
const char* const dataSettings = "Backgrounds = @\nData = @\nLogs = @\nSubId = pilot7\nTerrain = @\nVendor = Vantora\n\n";

std::string inFolder(std::string text, const TempDir& dir) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
        text.replace(at, 1, dir.path() + "/");
        at += dir.path().size() + 1;
    }
    return text;
}

std::string noise(size_t size) {
    std::string bytes(size, '\0');
    std::mt19937 random(19);
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// The text up to marker (cutInside bytes into it; 0: at the line end before it).
std::string cutAt(const std::string& text, const std::string& marker, size_t cutInside = 0) {
    const size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    return text.substr(0, at + cutInside);
}

struct Setting {
    const char* section;
    const char* key;
    std::optional<std::string> value;  // none: the setting must be gone (it was cut)
};

struct Case {
    const char* what;
    const char* file;  // below data/
    std::string bytes;  // "@" stands for the application folder
    std::vector<Setting> after;  // in the file after the start (and after a restart)
    bool damaged = true;
    bool unreadable = false;  // a folder stands where the file belongs
    std::optional<std::string> previous = std::nullopt;  // the bytes of its previous copy, when it has one
};

std::vector<std::string> keptFiles(const TempDir& dir, const std::string& file) {
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "data"))
        if (entry.path().filename().string().rfind(file + ".damaged-", 0) == 0) kept.push_back(entry.path().string());
    return kept;
}

std::vector<CMBox*> damageNotices(irr::IrrlichtDevice* device) {
    return shownBoxesWhere(device->getGUIEnvironment()->getRootGUIElement(),
                           [](const std::wstring& text) { return text.find(L"were damaged") != std::wstring::npos; });
}

TEST(DamagedSettings, KeptAsideToldAndWhatIsWholeTakenOver) {
    const std::string config = pilotConfiguration();
    const std::string data = dataSettings;
    // Where the panels' text lies between two whole panels, and a block in the middle of them.
    const size_t panelsMiddle = config.find("\n[P150]\n") + 10;
    std::string configWithHole = config;
    configWithHole.replace(panelsMiddle, 4096, std::string(4096, '\0'));

    const std::string cutInside = config.substr(0, config.find("\n\n[P2]\n") - 3);
    const std::string cutAtLineEnd = cutAt(config, "\n[P2]\n");
    std::vector<Case> cases = {
        // The sensors come last in the file: a cut takes them with it, a hole in the panels does not.
        // The layout is taken only whole: without a previous copy a layout that lost a panel
        // gives way to the standard one.
        {"config cut inside a line", "config.ini", cutInside,
         {{"", "pilotMarker", "1"}, {"P0", "pilotMarker", std::nullopt}, {"", "PanelCount", "311"},
          {"", "SensorCount", "1"}, {"", "D5", "0"}}},
        {"config cut at a line end", "config.ini", cutAtLineEnd,
         {{"", "pilotMarker", "1"}, {"P0", "pilotMarker", std::nullopt}, {"", "PanelCount", "311"},
          {"", "SensorCount", "1"}}},
        {"config with zeros among the panels", "config.ini", configWithHole,
         {{"", "pilotMarker", "1"}, {"P0", "pilotMarker", std::nullopt}, {"", "SensorCount", "2"},
          {"S1", "FactoryIndex", "0"}, {"", "D5", "1"}}},
        // With its previous copy, what the damaged file lost comes from there.
        {"config cut inside a line, with its previous copy", "config.ini", cutInside,
         {{"", "pilotMarker", "1"}, {"P0", "pilotMarker", "1"}, {"", "PanelCount", "311"}, {"", "SensorCount", "2"},
          {"S1", "FactoryIndex", "0"}, {"", "D5", "1"}},
         true, false, config},
        {"config of zeros, with its previous copy", "config.ini", std::string(config.size(), '\0'),
         {{"", "pilotMarker", "1"}, {"P0", "pilotMarker", "1"}, {"S1", "FactoryIndex", "0"}}, true, false, config},
        // A previous copy that is damaged too lends nothing (and is left as it is).
        {"config cut inside a line, its previous copy cut too", "config.ini", cutInside,
         {{"", "pilotMarker", "1"}, {"P0", "pilotMarker", std::nullopt}, {"", "SensorCount", "1"}}, true, false,
         cutAtLineEnd},
        {"config of random bytes", "config.ini", noise(4096), {{"", "pilotMarker", std::nullopt}, {"", "PanelCount", "311"}}},
        {"config of zeros", "config.ini", std::string(config.size(), '\0'), {{"", "PanelCount", "311"}}},
        {"config empty", "config.ini", "", {{"", "PanelCount", "311"}}},
        {"config unreadable", "config.ini", "", {{"", "PanelCount", "311"}}, true, true},

        {"built-in cut inside a line", "builtInConfig.ini", cutAt(builtInSettings, "shutdownForExit", 8),
         {{"", "autoSensors", "1"}, {"", "serialPort", "None"}, {"", "startPage", std::nullopt}}},
        // The general settings it lacks come from the previous copy one by one.
        {"built-in cut inside a line, with its previous copy", "builtInConfig.ini",
         cutAt(builtInSettings, "shutdownForExit", 8),
         {{"", "autoSensors", "1"}, {"", "shutdownForExit", "0"}, {"", "startPage", "3"}}, true, false,
         builtInSettings},
        {"built-in of random bytes", "builtInConfig.ini", noise(256), {{"", "startPage", std::nullopt}}},
        {"built-in of zeros", "builtInConfig.ini", std::string(90, '\0'), {{"", "startPage", std::nullopt}}},
        {"built-in empty", "builtInConfig.ini", "", {{"", "startPage", std::nullopt}}},

        {"locations cut inside a line", "data.ini", cutAt(data, "Terrain =", 4),
         {{"", "SubId", "pilot7"}, {"", "Logs", "@"}, {"", "Vendor", std::nullopt}}},
        {"locations of random bytes", "data.ini", noise(256), {{"", "SubId", std::nullopt}}},
        {"locations of zeros", "data.ini", std::string(data.size(), '\0'), {{"", "SubId", std::nullopt}}},
        {"locations empty", "data.ini", "", {{"", "SubId", std::nullopt}}},

        {"aircraft cut inside a line", "aircrafts.ini", cutAt(aircraftSettings, "[A1]\nName", 7),
         {{"A0", "Name", "First"}, {"", "aircraftCount", "1"}, {"", "currentAircraft", "0"}, {"A1", "Name", std::nullopt}}},
        {"aircraft cut at a line end", "aircrafts.ini", cutAt(aircraftSettings, "[A1]"),
         {{"A0", "Vno", "101"}, {"", "aircraftCount", "1"}, {"A1", "Name", std::nullopt}}},
        {"aircraft cut inside a line, with its previous copy", "aircrafts.ini", cutAt(aircraftSettings, "[A1]\nName", 7),
         {{"A0", "Name", "First"}, {"", "aircraftCount", "2"}, {"", "currentAircraft", "1"}, {"A1", "Name", "Second"}},
         true, false, aircraftSettings},
        {"aircraft of random bytes", "aircrafts.ini", noise(256), {{"A0", "Name", "Default"}}},
        {"aircraft of zeros", "aircrafts.ini", std::string(100, '\0'), {{"A0", "Name", "Default"}}},
        {"aircraft empty", "aircrafts.ini", "", {{"A0", "Name", "Default"}}},

        {"logbook cut inside a line", "logbookConfig.ini", cutAt(logbookSettings, "stopAltitudeAGL", 4),
         {{"", "logMode", "1"}, {"AutoLog", "startSpeed", std::nullopt}}},
        {"logbook of random bytes", "logbookConfig.ini", noise(256), {{"", "logMode", std::nullopt}}},
        {"logbook of zeros", "logbookConfig.ini", std::string(60, '\0'), {{"", "logMode", std::nullopt}}},
        // What restoring the logbook's default settings writes.
        {"logbook empty", "logbookConfig.ini", "", {{"", "logMode", std::nullopt}}, false},
    };

    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        seedQuietAppFolder(folder, false, config);
        folder.write("data/data.ini", inFolder(dataSettings, folder));
        folder.write("data/builtInConfig.ini", builtInSettings);
        folder.write("data/aircrafts.ini", aircraftSettings);
        folder.write("data/logbookConfig.ini", logbookSettings);
        const std::string path = folder / (std::string("data/") + c.file);
        if (std::string(c.file) == "data.ini") c.bytes = inFolder(c.bytes, folder);
        if (c.unreadable) {
            std::filesystem::remove(path);
            std::filesystem::create_directories(path + "/inside");
        } else {
            folder.write(std::string("data/") + c.file, c.bytes);
        }
        if (c.previous) folder.write(std::string("data/") + c.file + ".previous", *c.previous);
        const auto expectKeptBytes = [&](const std::string& kept) {
            if (c.unreadable) {
                EXPECT_TRUE(std::filesystem::is_directory(kept + "/inside"));
            } else {
                EXPECT_EQ(TempDir::read(kept), c.bytes);
            }
        };

        const auto expectSettings = [&](const char* when) {
            SCOPED_TRACE(when);
            const IniFile now(path);
            for (const Setting& s : c.after) {
                if (!s.value) {
                    EXPECT_FALSE(now.isAvailable(s.section, s.key)) << s.section << "/" << s.key;
                } else {
                    EXPECT_EQ(now.get(s.section, s.key), inFolder(*s.value, folder)) << s.section << "/" << s.key;
                }
            }
            if (std::string(c.file) == "config.ini") {
                EXPECT_EQ(Context::configurationDamage(now), "");
            }
        };

        std::string kept;
        {
            NullDeviceApp run;
            run.device = createQuietNullDevice(1920, 1080);
            // The settings files are read before the sensors and panels would be loaded.
            run.start(folder, false);
            const std::vector<std::string> aside = keptFiles(folder, c.file);
            if (!c.damaged) {
                EXPECT_TRUE(aside.empty());
                EXPECT_TRUE(damageNotices(run.device).empty());
                continue;
            }
            ASSERT_EQ(aside.size(), 1u);
            kept = aside[0];
            expectKeptBytes(kept);
            const auto notices = shownBoxesWhere(run.device->getGUIEnvironment()->getRootGUIElement(),
                                                 [&](const std::wstring& text) {
                                                     return text.find(convertUtf8ToWString(path)) != std::wstring::npos &&
                                                            text.find(convertUtf8ToWString(kept)) != std::wstring::npos;
                                                 });
            EXPECT_EQ(notices.size(), 1u);
            EXPECT_EQ(damageNotices(run.device).size(), 1u) << "only the damaged file is named";
            const std::string log = TempDir::read(folder / ".Vantora/Logs/log.txt");
            EXPECT_NE(log.find("kept as " + kept), std::string::npos);
            // The notice says where the sections came from; a previous copy that lent some is
            // named, and a damaged one is never written over.
            const std::string previousPath = path + ".previous";
            const bool lent = c.previous && *c.previous != cutAtLineEnd;
            EXPECT_EQ(log.find("Taken from its last whole copy " + previousPath + ": ") != std::string::npos, lent)
                << log;
            if (c.previous) {
                EXPECT_EQ(TempDir::read(previousPath), *c.previous);
            }
            expectSettings("after the start");
        }
        {
            NullDeviceApp again;
            again.device = createQuietNullDevice(1920, 1080);
            again.start(folder, false);
            EXPECT_EQ(keptFiles(folder, c.file), std::vector<std::string>{kept});
            expectKeptBytes(kept);
            EXPECT_TRUE(damageNotices(again.device).empty());
            expectSettings("after a restart");
        }
    }
}

// Bytes from 0x80 up are text: a profile name an older editor wrote in Latin-1 is the pilot's
// profile, not damage. It stays in use and in the file as it is, through a start and a save.
TEST(DamagedSettings, Latin1BytesInAProfileNameAreKeptAsTheyAre) {
    const std::string name = "Cessna Aer\xE9o";
    const std::string profiles = "aircraftCount = 1\ncurrentAircraft = 0\n\n[A0]\nName = Cessna\\ Aer\xE9o\nVno = 129\n\n";
    TempDir folder;
    seedQuietAppFolder(folder, false);
    folder.write("data/aircrafts.ini", profiles);
    const std::string path = folder / "data/aircrafts.ini";
    for (const char* when : {"the first start", "a start after the save"}) {
        SCOPED_TRACE(when);
        NullDeviceApp run;
        run.device = createQuietNullDevice(1280, 720);
        run.start(folder, false);
        EXPECT_TRUE(keptFiles(folder, "aircrafts.ini").empty());
        EXPECT_TRUE(damageNotices(run.device).empty());
        ASSERT_EQ(run.context->aircraftManager->getAircraftCount(), 1);
        EXPECT_EQ(run.context->aircraftManager->getAircraft(0)->name, name);
        ASSERT_TRUE(run.context->aircraftManager->saveAircrafts(true));
        EXPECT_EQ(IniFile(path).get("A0", "Name"), name);
    }
}

}  // namespace damaged_settings_test

namespace damaged_settings_test {

// A Context whose start-up a test ends itself.
class StartingContext : public Context {
public:
    StartingContext(irr::IrrlichtDevice* device, std::string folder) : Context(device), folder(std::move(folder)) {}
    using Context::finishStartup;
    std::string getPath(const std::string& relative) override { return folder + "/" + relative; }
    FlexibleFont* getFlexibleFont() override { return nullptr; }
    void reloadAllSettings(IniFile*, bool) override {}
    void OnMustFreeMemory() override {}
    const IKnobSettings* getKnobSettings() const override { return nullptr; }
    const IDownloadIndicator* getDownloadIndicator() const override { return nullptr; }
    ITerrainSource* getTerrainSource() const override { return nullptr; }

protected:
    void updateBackgroundWork() override {}
    void onScreenChanged(IniFile*) override {}
    void onChartStyleChanged() override {}
    std::string accountName() const override { return std::string(); }

private:
    std::string folder;
};

irr::gui::IGUIElement* topOf(irr::IrrlichtDevice* device) {
    return *device->getGUIEnvironment()->getRootGUIElement()->getChildren().getLast();
}

// A notice of start-up is not kept behind a start-up screen that waits for the pilot (the sensor
// chooser after a damaged configuration): it goes over it at its first frame, and over what
// start-up builds after it; it is logged once.
TEST(DamagedSettings, TheNoticeGoesOverAStartUpScreen) {
    TempDir dir;
    irr::IrrlichtDevice* device = createQuietNullDevice(1280, 720);
    ASSERT_NE(device, nullptr);
    {
        StartingContext context(device, dir.path());
        context.appLogger = new Logger(dir.path() + "/");
        irr::gui::IGUIEnvironment* env = device->getGUIEnvironment();
        const std::wstring text = L"The settings in x were damaged: it is empty.";
        context.showNotice(text);
        EXPECT_TRUE(boxesStartingWith(env->getRootGUIElement(), text).empty()) << "held while start-up builds";

        irr::gui::IGUIWindow* chooser = env->addWindow(irr::core::rect<irr::s32>(0, 0, 1280, 720));
        int passes = 0;
        ModalLoopOptions loop;
        loop.keepRunning = [&] { return passes < 2; };
        loop.passEnd = [&] { ++passes; };
        runModalLoop(&context, loop);
        const std::vector<CMBox*> shown = boxesStartingWith(env->getRootGUIElement(), text);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(topOf(device), shown[0]) << "over the screen";
        EXPECT_NE(topOf(device), chooser);

        env->addWindow(irr::core::rect<irr::s32>(0, 0, 1280, 720));  // the pages, built after the chooser
        context.finishStartup();
        EXPECT_EQ(topOf(device), shown[0]);
        EXPECT_EQ(boxesStartingWith(env->getRootGUIElement(), text).size(), 1u) << "shown once";
        delete context.appLogger;
        context.appLogger = nullptr;
    }
    const std::string log = TempDir::read(dir / "log.txt");
    EXPECT_NE(log.find("were damaged"), std::string::npos) << log;
    EXPECT_EQ(log.find("were damaged"), log.rfind("were damaged")) << log;
    device->drop();
}

}  // namespace damaged_settings_test
