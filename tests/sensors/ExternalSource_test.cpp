// The Bluetooth helpers with a list box of the null device, the program's external devices (no
// Bluetooth here), and a fusion engine set to an external device through the registered service.
#include <gtest/gtest.h>
#include <irrlicht.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "FolderContext.h"
#include "GuiTreeSearch.h"
#include "TempDir.h"
#include "common/IniFile.h"
#include "common/timing.h"
#include "core/Context.h"
#include "fusion/FusionThread.h"
#include "sensors/BluetoothDevices.h"
#include "sensors/ExternalRawDataSource.h"

namespace externalsource_test {

// Exercises the external-device path on three levels: the free helpers, the objects made by
// ExternalDevices, and an engine running on a replaced service. The helpers get a device vector
// and a list box together, and the tests expect both to change in step, with the selected line
// naming the device. The engine test puts FakeDevices into the context before the engine is built;
// the source it creates reads the connected flag through a pointer, so the test can switch the
// link between cycles. Devices and contexts are declared ahead of their users, so that they are
// destroyed after them.
struct Helpers : ::testing::Test {
    // Irrlicht objects are reference counted, so the deleter calls drop() instead of delete.
    std::unique_ptr<irr::IrrlichtDevice, void (*)(irr::IrrlichtDevice*)> device{
        irr::createDevice(irr::video::EDT_NULL), [](irr::IrrlichtDevice* d) { d->drop(); }};
    // Owned by the GUI environment, so it is valid as long as the device. It has to stay below
    // device, because members are initialised in declaration order.
    irr::gui::IGUIListBox* list =
        device->getGUIEnvironment()->addListBox(irr::core::rect<irr::s32>(0, 0, 200, 200));
    std::vector<BluetoothDevice> devices;
};

TEST_F(Helpers, TheStoredDeviceComesBackIntoTheListAndANonSelectionStoresNothing) {
    IniFile file;
    initFromExtConfig(file, devices, list);  // no "btDevice": nothing
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(list->getItemCount(), 0u);
    storeExtConfig(file, devices, list);  // no selection: nothing
    EXPECT_EQ(file.get("", "btDevice"), "");

    // The umlauts cover the conversion both ways: the store holds narrow strings, the list box
    // wide ones.
    file.set("", "btDevice", "Gerät Süd");
    file.set("", "btAddress", "01:02");
    initFromExtConfig(file, devices, list);
    ASSERT_EQ(devices.size(), 1u);
    ASSERT_EQ(list->getItemCount(), 1u);
    EXPECT_EQ(std::wstring(list->getListItem(0)), L"Gerät Süd | 01:02");
    // Restoring also selects the line; without a selection the storeExtConfig call below would
    // write nothing.
    EXPECT_EQ(list->getSelected(), 0);

    IniFile out;
    storeExtConfig(out, devices, list);
    EXPECT_EQ(out.get("", "btDevice"), "Gerät Süd");
    EXPECT_EQ(out.get("", "btAddress"), "01:02");
}

TEST_F(Helpers, WithoutBluetoothTheSearchFindsNothingAndNoDeviceConnects) {
    // A stale entry in both places shows that a search clears them even when it finds nothing.
    devices.emplace_back("old", "00");
    list->addItem(L"old | 00");
    runBluetoothDiscovery(nullptr, devices, list);
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(list->getItemCount(), 0u);

    BluetoothDevice chosen("before", "b");
    EXPECT_FALSE(runBTConnectionCheck(nullptr, chosen, devices, list));  // nothing selected
    devices.emplace_back("unit", "AA");
    list->addItem(L"unit | AA");
    list->setSelected(0);
    EXPECT_FALSE(runBTConnectionCheck(nullptr, chosen, devices, list));
    // A failed check must not overwrite the device chosen before.
    EXPECT_EQ(chosen.name, "before");
}

// What the program registers: the Bluetooth socket never connects here, so the external source
// keeps retrying without a link and the device list says why nothing can be found or checked.
TEST(ProgramExternalDevices, NoBluetoothHereNothingConnectsAndTheBoxesSayWhy) {
    TempDir dir;
    std::unique_ptr<irr::IrrlichtDevice, void (*)(irr::IrrlichtDevice*)> device{
        irr::createDevice(irr::video::EDT_NULL), [](irr::IrrlichtDevice* d) { d->drop(); }};
    FolderContext context(device.get(), dir.path());
    ExternalDevices devices;

    std::unique_ptr<IRawSource> source(devices.createExternalSource(true, "GPS Süd", "AA:BB", nullptr, 512, 2000, 4000));
    EXPECT_EQ(source->getName(), "Bluetooth device: GPS Süd | AA:BB");
    // Twenty passes with now going from 1000 to 5750, while the sleeps take about 60 ms of real
    // time.
    for (unsigned now = 1000; now < 6000; now += 250) {
        source->receiveAndLockData(nullptr, now);
        source->unLock();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));  // time for the worker's attempt
    }
    GPS_Data fix;
    EXPECT_FALSE(source->getConnectivity());
    // Not being connected is a different answer from being incompatible.
    EXPECT_TRUE(source->getCompatibility());
    EXPECT_FALSE(source->getGPS(fix));
    std::unique_ptr<IRawSource> none(devices.createExternalSource(false, "", "", nullptr, 512, 2000, 4000));
    EXPECT_EQ(none->getName(), "Bluetooth device: none");

    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    irr::gui::IGUIListBox* list = gui->addListBox(irr::core::rect<irr::s32>(0, 0, 200, 200));
    IniFile stored;
    stored.set("", "btDevice", "GPS Süd");
    stored.set("", "btAddress", "AA:BB");
    std::unique_ptr<IExternalDeviceChoice> choice = devices.createChoice(&context, list);
    choice->initFromExtConfig(stored);
    ASSERT_EQ(list->getItemCount(), 1u);
    // Marker values: a failed check has to leave both arguments alone.
    std::string name = "before", address = "b";
    EXPECT_FALSE(choice->runConnectionCheck(name, address));
    EXPECT_EQ(name, "before");
    EXPECT_EQ(address, "b");
    EXPECT_EQ(boxesSaying(gui->getRootGUIElement(), L"Error: Unable to connect to: GPS Süd | AA:BB").size(), 1u);
    IniFile out;
    choice->storeExtConfig(out);  // the selected line is still the stored device
    EXPECT_EQ(out.get("", "btAddress"), "AA:BB");

    choice->runDiscovery();
    // The stored device goes too: the list is emptied even though no search can run.
    EXPECT_EQ(list->getItemCount(), 0u);
    EXPECT_EQ(boxesSaying(gui->getRootGUIElement(), L"Error: Bluetooth® not available or switched off.").size(), 1u);
}

// A registered service whose external source the test scripts.
class ScriptedExternal : public IRawSource {
public:
    void receiveAndLockData(ThreadInfo*, unsigned int) override {}
    void unLock() override {}
    bool getCompatibility() override { return true; }
    bool getAcc(irr::core::vector3d<double>&) override { return false; }
    bool getGyro(irr::core::vector3d<double>&) override { return false; }
    bool getMag(irr::core::vector3d<double>&) override { return false; }
    bool getUnCalibratedMag(irr::core::vector3d<double>&) override { return false; }
    // Delivers a fix even while the link is down, so it is up to the engine to ignore it. The
    // stamp rises with each call (1, 2, 3), which makes a fix newer than the one before.
    bool getGPS(GPS_Data& g) override {
        g = GPS_Data();
        g.latitude = 47.0;
        g.timeStamp = ++stamp;
        return true;
    }
    bool getIntegratedMatrix(Matrix3x3&) override { return false; }
    bool getDeltaMatrix(Matrix3x3&, double&, double&) override { return false; }
    std::string getRawNMEA() override { return "$external"; }
    void setInterpolatedMatrix(ThreadInfo*, const Matrix3x3&) override {}
    void setCalibrationBias(ThreadInfo*, double, double, double, double) override {}
    void setMagCalibration(ThreadInfo*, double, double, double) override {}
    void setCalibrationMatrix(ThreadInfo*, const Matrix3x3&) override {}
    bool receiveUnCorrectedAcc(ThreadInfo*, irr::core::vector3d<double>&) override { return false; }
    // Dereferences the pointer, so connected must be set before the first call.
    bool getConnectivity() override { return *connected; }
    std::string getName() override { return "Bluetooth device: test"; }
    // Borrowed from FakeDevices, which has to outlive the source.
    bool* connected = nullptr;
    uint32_t stamp = 0;
};

class FakeDevices : public IExternalDevices {
public:
    IRawSource* createExternalSource(bool known, const std::string& name, const std::string&, ThreadInfo*, int, int,
                                     int) override {
        wasKnown = known;
        givenName = name;
        auto* source = new ScriptedExternal();
        source->connected = &connected;
        return source;
    }
    std::unique_ptr<IExternalDeviceChoice> createChoice(Context*, irr::gui::IGUIListBox*) override { return nullptr; }
    bool connected = false;
    bool wasKnown = false;
    std::string givenName;
};

TEST(EngineWithExternalDevice, LostUntilItConnectsThenItsFixWins) {
    ManualClock clock(50000000);
    ScopedClock scoped(clock);
    TempDir dir;
    std::unique_ptr<irr::IrrlichtDevice, void (*)(irr::IrrlichtDevice*)> device{
        irr::createDevice(irr::video::EDT_NULL), [](irr::IrrlichtDevice* d) { d->drop(); }};
    ASSERT_EQ(::mkdir((dir.path() + "/data").c_str(), 0700), 0);
    FolderContext context(device.get(), dir.path());
    auto* devices = new FakeDevices();
    // The context takes ownership; the raw pointer stays for reading the noted arguments and
    // switching the link.
    context.externalDevices.reset(devices);
    {
        // The file has to be on disk before the engine and its thread start, because wasKnown and
        // givenName below depend on it.
        IniFile config;
        config.set("", "btDevice", "test");
        config.set("", "btAddress", "AA");
        ASSERT_TRUE(config.save(context.getPath("data/extSensorConfig.ini")));
    }
    FusionSettings settings;
    // Unfiltered, the source's latitude has to reach the fix to within 1e-9.
    settings.useGPSFilter = false;
    InternalSensorFusion engine(&context, nullptr, nullptr, dir.path() + "/calibration.ini", settings, false, true,
                                nullptr);
    FusionThread thread(&engine);
    thread.start();
    ASSERT_EQ(thread.getSources().size(), 2u);
    EXPECT_TRUE(devices->wasKnown);
    EXPECT_EQ(devices->givenName, "test");
    EXPECT_EQ(engine.getSensorDetails(), "-");
    std::string text;
    int duration = 0;
    bool warning = false;
    // The lost message comes again in each of these cycles, not just in the first.
    for (int i = 0; i < 3; ++i) {
        clock.advanceMilliSecs(10);
        ASSERT_TRUE(thread.cycle());
        ASSERT_TRUE(engine.takeMessage(text, duration, warning));
        // rfind with position 0 can match at the start alone, so this tests for a prefix.
        EXPECT_EQ(text.rfind("Connection lost: Bluetooth device: test\n", 0), 0u) << text;
        EXPECT_TRUE(warning);
        // The source already offers 47.0 here; a lost link must keep it out of the fix.
        EXPECT_NE(thread.getFix().latitude, 47.0);
    }
    EXPECT_NE(engine.getSensorDetails().find("external Bluetooth Sensor: test\nCONNECTION FAILURE\n"),
              std::string::npos);
    devices->connected = true;
    clock.advanceMilliSecs(10);
    ASSERT_TRUE(thread.cycle());
    ASSERT_TRUE(engine.takeMessage(text, duration, warning));
    EXPECT_EQ(text.rfind("Connection established: Bluetooth device: test", 0), 0u) << text;
    EXPECT_NEAR(thread.getFix().latitude, 47.0, 1e-9);
    clock.advanceMilliSecs(10);
    ASSERT_TRUE(thread.cycle());
    // The result is left open, since just the text matters: the established notice belongs to one
    // cycle and has to be gone by the second.
    engine.takeMessage(text, duration, warning);
    EXPECT_EQ(text.find("Connection"), std::string::npos);
    // Ends the thread's work while the engine and the context still exist.
    thread.finish();
}

}  // namespace externalsource_test
