// A fusion engine whose thread finds no source in time, on the null device: the failure box goes
// up once, a later failure while it is still up adds none, and after the pilot's OK the next
// failure shows it again.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "FolderContext.h"
#include "TempDir.h"
#include "common/timing.h"
#include "fusion/GPS_Data.h"
#include "fusion/IRawSource.h"
#include "fusion/InternalSensorFusion.h"
#include "gui/CMBox.h"

namespace enginestartfailure_test {

using Vec = irr::core::vector3d<double>;

// A unit without data whose start-up takes until the program clock passes a point (bounded in
// real time, so a fault cannot hang the test).
class LateSource : public IRawSource {
public:
    void receiveAndLockData(ThreadInfo*, unsigned int) override {}
    void unLock() override {}
    bool getCompatibility() override { return true; }
    bool getAcc(Vec&) override { return false; }
    bool getGyro(Vec&) override { return false; }
    bool getMag(Vec&) override { return false; }
    bool getUnCalibratedMag(Vec&) override { return false; }
    bool getGPS(GPS_Data&) override { return false; }
    bool getIntegratedMatrix(Matrix3x3&) override { return false; }
    bool getDeltaMatrix(Matrix3x3&, double&, double&) override { return false; }
    std::string getRawNMEA() override { return ""; }
    void setInterpolatedMatrix(ThreadInfo*, const Matrix3x3&) override {}
    void setCalibrationBias(ThreadInfo*, double, double, double, double) override {}
    void setMagCalibration(ThreadInfo*, double, double, double) override {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (getSecs() <= holdUntil && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void setCalibrationMatrix(ThreadInfo*, const Matrix3x3&) override {}
    bool receiveUnCorrectedAcc(ThreadInfo*, Vec&) override { return false; }
    bool getConnectivity() override { return true; }
    std::string getName() override { return "Late unit"; }
    std::atomic<double> holdUntil{0.0};
};

int boxes(irr::IrrlichtDevice* device) {
    int count = 0;
    for (irr::gui::IGUIElement* child : device->getGUIEnvironment()->getRootGUIElement()->getChildren()) {
        if (dynamic_cast<CMBox*>(child) != nullptr) ++count;
    }
    return count;
}

TEST(EngineStartFailure, OneBoxAtATime) {
    // The owner's wait moves the manual clock on at once; the thread comes only after 10 s.
    ManualClock clock{50000000};
    ScopedClock scoped{clock};
    TempDir dir;
    std::unique_ptr<irr::IrrlichtDevice, void (*)(irr::IrrlichtDevice*)> device{
        irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(800, 480)),
        [](irr::IrrlichtDevice* d) { d->drop(); }};
    FolderContext context{device.get(), dir.path()};
    LateSource source;
    InternalSensorFusion engine(&context, &source, nullptr, nullptr, dir.path() + "/calibration.ini",
                                FusionSettings(), nullptr);
    std::string message;
    int duration = 0;
    bool warning = false;
    auto failOnce = [&] {
        clock.advanceSecs(10.1);  // past the pause after the last failure
        source.holdUntil = getSecs() + 10.005;
        EXPECT_FALSE(engine.Update(message, duration, warning));
    };
    failOnce();
    ASSERT_EQ(boxes(device.get()), 1);
    failOnce();
    EXPECT_EQ(boxes(device.get()), 1);
    CMBox* box = nullptr;
    for (irr::gui::IGUIElement* child : device->getGUIEnvironment()->getRootGUIElement()->getChildren()) {
        if (auto* b = dynamic_cast<CMBox*>(child)) box = b;
    }
    ASSERT_NE(box, nullptr);
    box->OnPositive();
    EXPECT_EQ(boxes(device.get()), 0);
    failOnce();
    EXPECT_EQ(boxes(device.get()), 1);
}

}  // namespace enginestartfailure_test
