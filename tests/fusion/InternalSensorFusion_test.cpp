// The fusion engine object without its thread: what it answers before publication, the details
// text, the installation events and the calibration file.
#include "fusion/InternalSensorFusion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "TempDir.h"
#include "common/IniFile.h"
#include "fusion/IConfigSaveCallback.h"

namespace internalsensorfusion_test {

using Vec = irr::core::vector3d<double>;

struct CountingCallback : IConfigSaveCallback {
    void OnConfigSaved() override { ++saves; }
    int saves = 0;
};

// The engine receives the callback as a plain pointer. Engines are locals of the test bodies, so
// they are gone before this fixture and its callback are destroyed.
struct EngineTest : ::testing::Test {
    // Reads `file` at the moment of the call, so a test that wants another path must set it first.
    std::unique_ptr<InternalSensorFusion> make() {
        return std::make_unique<InternalSensorFusion>(nullptr, nullptr, nullptr, nullptr, file, FusionSettings(),
                                                      &callback);
    }
    void writeFile(const std::string& text) { std::ofstream(file) << text; }

    TempDir dir;
    // Built from `dir`, so it has to stay declared after it: members are initialised in the order
    // of declaration.
    std::string file = dir.path() + "/calibration.ini";
    CountingCallback callback;
};

TEST_F(EngineTest, BeforePublicationEverythingIsWrongAndAirDataIsAbsent) {
    auto engine = make();
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
        EXPECT_EQ(engine->getWarning(static_cast<ISensorData::Type>(t)), ISensor::WRONG) << t;
    }
    EXPECT_EQ(engine->getSensorDetails(), "-");
    EXPECT_EQ(engine->getCalibrationVersion(), 0);
    EXPECT_EQ(engine->doGenericOp(1, nullptr), -1);
    // Air data not measured: no record, not supported now, yet listed among the types.
    for (int t : {9, 10, 11, 12, 13}) {
        const auto type = static_cast<ISensorData::Type>(t);
        EXPECT_EQ(engine->getData(type), nullptr) << t;
        EXPECT_FALSE(engine->isDataTypeSupported(type)) << t;
    }
    for (int t = 15; t < ISensorData::TYPE_COUNT; ++t) {
        EXPECT_EQ(engine->getData(static_cast<ISensorData::Type>(t)), nullptr) << t;
        EXPECT_FALSE(engine->isDataTypeSupported(static_cast<ISensorData::Type>(t))) << t;
    }
    // Together with 9 to 13 and the range from 15 up, these ten types cover the whole enumeration.
    // A type appended at the end falls under the loop above and is expected to have no record.
    for (int t : {0, 1, 2, 3, 4, 5, 6, 7, 8, 14}) {
        EXPECT_NE(engine->getData(static_cast<ISensorData::Type>(t)), nullptr) << t;
        EXPECT_EQ(engine->getData(static_cast<ISensorData::Type>(t))->getType(), t);
    }
    const std::vector<ISensorData::Type> listed = engine->getSupportedDataTypes();
    // The order counts, not just the set: the ten types that have a record come first, in rising
    // order, then the five air data types as 12, 10, 11, 13, 9.
    const std::vector<int> expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 14, 12, 10, 11, 13, 9};
    ASSERT_EQ(listed.size(), expected.size());
    for (std::size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i], expected[i]);
}

TEST_F(EngineTest, DetailsText) {
    auto engine = make();
    engine->setSensorDetails(true, false, true, true, true, true, true);
    EXPECT_EQ(engine->getSensorDetails(),
              "Raw Accelerometer: available\nRaw Gyroscope: available\nRaw Magnetometer: available\n"
              "Pressure Sensor: available\nGPS: available and reliable\n");
    // Of the last five flags only the fourth argument is true, and the gyroscope is the one sensor
    // listed as available. The failure line stands ahead of the list, which is still given in
    // full.
    engine->setSensorDetails(true, true, false, true, false, false, false);
    EXPECT_EQ(engine->getSensorDetails(),
              "CONNECTION FAILURE\nRaw Accelerometer: not available\nRaw Gyroscope: available\n"
              "Raw Magnetometer: not available\nPressure Sensor: not available\nGPS: available but not reliable\n");
    // With the first flag false the GPS line carries neither of the two reliability wordings,
    // although the last flag is true.
    engine->setSensorDetails(false, true, true, true, true, true, true);
    EXPECT_NE(engine->getSensorDetails().find("GPS: not available\n"), std::string::npos);
}

TEST_F(EngineTest, AnEngineThatNeverLoadedTheFileWritesNothing) {
    writeFile("GyroBias.X = 0.25\nmagCount = 1\nmag[0].X = 7\n");
    // Created and destroyed in one statement. A save at this point would put the engine's defaults
    // over the stored bias of 0.25.
    make().reset();
    const IniFile kept(file);
    EXPECT_EQ(kept.get("", "GyroBias.X"), "0.25");
    EXPECT_EQ(callback.saves, 0);
}

TEST_F(EngineTest, CalibrationFileRoundTrip) {
    // The second sample lacks its y key; other keys of the file stay.
    writeFile("GyroBias.X = 0.001234567890123\nGyroBias.Z = -2e-05\nAccLenBias = 0.125\nPitch = 2.5\nYaw = -1\n"
              "Roll = 0.75\nmagCount = 3\nmag[0].X = 1\nmag[0].Y = 2\nmag[0].Z = 3\nmag[1].X = 4\nmag[1].Z = 6\n"
              "mag[2].X = 7\nmag[2].Y = 8\nmag[2].Z = 9\nother = kept\n");
    {
        // The inner block ends the engine's life before the file is read back, so the save made on
        // destruction is part of what is checked.
        auto engine = make();
        engine->loadCalibration();
        EXPECT_EQ(engine->getInstallationCalibration(), Vec(2.5, -1, 0.75));
        ASSERT_EQ(engine->getMagSamples().size(), 3u);
        // A missing coordinate reads as 0 and the sample keeps its place; dropping it would give a
        // count of 2 and shift the third sample down.
        EXPECT_EQ(engine->getMagSamples()[1], Vec(4, 0, 6));
    }
    EXPECT_EQ(callback.saves, 1);
    const IniFile saved(file);
    // Full precision, not six digits.
    EXPECT_EQ(std::stod(saved.get("", "GyroBias.X")), 0.001234567890123);
    EXPECT_EQ(std::stod(saved.get("", "GyroBias.Y")), 0.0);
    EXPECT_EQ(std::stod(saved.get("", "mag[1].Y")), 0.0);
    EXPECT_EQ(std::stod(saved.get("", "mag[2].Z")), 9.0);
    EXPECT_EQ(saved.get("", "magCount"), "3");
    EXPECT_EQ(saved.get("", "other"), "kept");
    EXPECT_EQ(saved.get("", "Pitch"), "2.5");
}

TEST_F(EngineTest, AnEngineWithoutSamplesKeepsTheStoredOnes) {
    writeFile("magCount = 0\n");
    {
        auto engine = make();
        engine->loadCalibration();
        EXPECT_TRUE(engine->getMagSamples().empty());
        // Another writer stores samples meanwhile.
        IniFile other(file);
        // Loading found no samples, so the engine holds an empty list. When it is destroyed at the
        // end of this block it must not write magCount = 0 over the 1 stored here.
        other.set("", "magCount", "1");
        other.set("", "mag[0].X", "5");
        ASSERT_TRUE(other.save(file));
    }
    const IniFile saved(file);
    EXPECT_EQ(saved.get("", "magCount"), "1");
    EXPECT_EQ(saved.get("", "mag[0].X"), "5");
}

TEST_F(EngineTest, InstallationEventsPreviewRevertAndSave) {
    auto engine = make();
    double angles[3] = {3.0, 45.0, -2.0};
    // Setting changes the angles in memory alone: the getter sees them at once, yet no file exists
    // until the save event.
    engine->OnCalibrationEvent(ISensorFusion::SET_INSTALLATION, angles, 3);
    EXPECT_EQ(engine->getInstallationCalibration(), Vec(3, 45, -2));
    EXPECT_FALSE(std::filesystem::exists(file));
    // Too few values are ignored rather than read past the array.
    engine->OnCalibrationEvent(ISensorFusion::SET_INSTALLATION, angles, 2);
    EXPECT_EQ(engine->getInstallationCalibration(), Vec(3, 45, -2));
    // Nothing has been loaded or saved yet, so reverting leads back to zero angles.
    engine->OnCalibrationEvent(ISensorFusion::REVERT_INSTALLATION, nullptr, 0);
    EXPECT_EQ(engine->getInstallationCalibration(), Vec(0, 0, 0));
    engine->OnCalibrationEvent(ISensorFusion::SET_INSTALLATION, angles, 3);
    // Saving also makes 3, 45, -2 the values that a later revert returns to.
    engine->OnCalibrationEvent(ISensorFusion::SAVE_INSTALLATION, nullptr, 0);
    EXPECT_EQ(callback.saves, 1);
    const IniFile saved(file);
    EXPECT_EQ(saved.get("", "Yaw"), "45");
    engine->OnCalibrationEvent(ISensorFusion::SET_INSTALLATION, angles + 1, 3);
    engine->OnCalibrationEvent(ISensorFusion::REVERT_INSTALLATION, nullptr, 0);
    EXPECT_EQ(engine->getInstallationCalibration(), Vec(3, 45, -2));
}

TEST_F(EngineTest, AFailedSaveIsNotReportedAsSaved) {
    // The parent directory does not exist, so the file cannot be opened for writing.
    file = dir.path() + "/missing/calibration.ini";
    auto engine = make();
    engine->OnCalibrationEvent(ISensorFusion::SAVE_INSTALLATION, nullptr, 0);
    EXPECT_EQ(callback.saves, 0);
    // The pilot is told, in red.
    std::string text;
    int duration = 0;
    bool warning = false;
    ASSERT_TRUE(engine->takeMessage(text, duration, warning));
    EXPECT_EQ(text, "Error: The calibration could not be saved.");
    EXPECT_TRUE(warning);
}

}  // namespace internalsensorfusion_test
