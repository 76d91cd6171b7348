#pragma once
// The kind of the main attitude and heading sensor (FactoryIndex 0): its settings, the twelve
// attitude estimator kinds its engine is built with, and its setup screen, built in code.
#include <irrlicht.h>

#include <memory>
#include <string>
#include <vector>

#include "fusion/InternalSensorFusion.h"
#include "fusion/estimators/IRotationEstimationFactory.h"
#include "sensors/ISensorFactory.h"

class Context;
class ComboBox;

class FlightStateIMUFactory : public ISensorFactory {
public:
    static constexpr const char* name = "Vadevavi ZazidoDoruzu";
    // The configuration modes by name, in FlightStateIMU::ConfigMode order.
    static const char* const configModeStrings[6];

    // The settings of one sensor section.
    struct Settings {
        int configMode = 0;
        int timeout = 2000;
        double slerpPerSecond = 0.7;
        double RollContribution = 0.25;
        double FallbackSpeed = 120;
        double AccSigma = 0.33;
        double MagSigma = 0.33;
        double AngularSigma = 1.5;
        bool UseGPSFilter = true;
        double MaxAcc = 1;
        double gpsK = 1;
        int lmodeSelected = 0;
        double autoCalibFactor = 0.4;
        double restAccThreshhold = 0.1;
        double restGyrThreshhold = 0.24;
        double autoCalibRecoveryTime = 36000;
    };

    // Null context: no setup screen (logic tests).
    explicit FlightStateIMUFactory(Context* context);
    ~FlightStateIMUFactory() override;
    FlightStateIMUFactory(const FlightStateIMUFactory&) = delete;
    FlightStateIMUFactory& operator=(const FlightStateIMUFactory&) = delete;

    void OnScreenChanged() override;
    // A missing key takes the default the setup screen shows; text that is no number reads 0.
    void loadSetupFromIni(IniFile* ini, std::string section) override;
    bool setup(IniFile* ini, std::string section) override;
    ISensor* Create() override;
    std::string getName() override { return name; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return supportedTypes; }
    bool isDataTypeSupported(ISensorData::Type type) override;

    int getRotationEstimationCount() const { return static_cast<int>(estimators.size()); }
    IRotationEstimationFactory* getRotationEstimationFactory(int i) const { return estimators[static_cast<size_t>(i)].get(); }
    const std::vector<std::unique_ptr<IRotationEstimationFactory>>& getRotationEstimationFactories() const {
        return estimators;
    }

    const Settings& getSettings() const { return settings; }
    // The engine settings the sensor is built with: estimator mode and type from the mode list's
    // index, buffer 512.
    FusionSettings makeFusionSettings() const;
    // The mode list's index as estimator mode (0 automatic, 1 gyro with the estimator, 2 the
    // estimator alone, 3 particle-like filter, 4 delta rotations) and estimator type.
    static int estimatorModeFor(int listIndex, int estimatorCount);
    IRotationEstimationFactory::Type estimatorTypeFor(int listIndex) const;
    // The mode list's entries.
    std::vector<std::wstring> makeModeList() const;

    void initScreenRelated();

    // The setup screen's elements (null without a context or before it is built).
    struct Screen {
        int rowHeight = 0;
        irr::gui::IGUIWindow* window = nullptr;
        irr::gui::IGUIEditBox* timeout = nullptr;
        ComboBox* mode = nullptr;
        irr::gui::IGUIEditBox* accSigma = nullptr;
        irr::gui::IGUIEditBox* magSigma = nullptr;
        irr::gui::IGUIEditBox* angularSigma = nullptr;
        irr::gui::IGUIEditBox* restAcc = nullptr;
        irr::gui::IGUIEditBox* restGyr = nullptr;
        irr::gui::IGUIEditBox* fallbackSpeed = nullptr;
        irr::gui::IGUIEditBox* slerp = nullptr;
        irr::gui::IGUIEditBox* rollContribution = nullptr;
        irr::gui::IGUICheckBox* gpsFilter = nullptr;
        irr::gui::IGUIEditBox* maxAcc = nullptr;
        irr::gui::IGUIEditBox* gpsK = nullptr;
        irr::gui::IGUIEditBox* autoCalibFactor = nullptr;
        irr::gui::IGUIEditBox* autoCalibRecovery = nullptr;
        irr::gui::IGUIButton* cancel = nullptr;
        irr::gui::IGUIButton* help = nullptr;
        irr::gui::IGUIButton* ok = nullptr;
        std::vector<irr::gui::IGUIElement*> texts;
    };
    const Screen& getScreen() const { return screen; }
    // The row height of the setup screen for a screen height and recommended button height.
    static int rowHeightFor(int screenHeight, int buttonHeight);

private:
    void removeScreen();
    void fillScreen(IniFile* ini, const std::string& section);
    void confirm(IniFile* ini, const std::string& section);

    Context* context;
    irr::IrrlichtDevice* device = nullptr;
    irr::gui::IGUIEnvironment* environment = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
    Settings settings;
    std::vector<ISensorData::Type> supportedTypes;
    std::vector<std::unique_ptr<IRotationEstimationFactory>> estimators;
    Screen screen;
};
