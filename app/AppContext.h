#pragma once
// The program assembled: the Context with every manager created (in the one order start-up
// needs), the factory tables registered and the settings loaded, and everything deleted again in
// the one order written in the destructor. main, the tests and the benchmarks start the program
// through this class.
#include "core/Context.h"

class AppContext : public Context {
public:
    // programPath is the program's argument 0 (its folder is the application folder). Without
    // loadEverything only the managers are made: no factories registered, no settings loaded.
    // batteryRoot is the folder of the battery's sysfs entries; null: the system's.
    AppContext(irr::IrrlichtDevice* device, const char* programPath, bool loadEverything,
               const char* batteryRoot = nullptr);
    ~AppContext() override;

    // The loading screen stays at least this long, so its hint can be read. Only tests of other
    // things shorten it, since each of them starts the program again.
    static double minimumLoadingScreenSecs;

    FlexibleFont* getFlexibleFont() override;
    void reloadAllSettings(IniFile* ini, bool offerSensorChooser) override;
    void OnMustFreeMemory() override;
    const IKnobSettings* getKnobSettings() const override;
    const IDownloadIndicator* getDownloadIndicator() const override;
    ITerrainSource* getTerrainSource() const override;

protected:
    void updateBackgroundWork() override;
    void onScreenChanged(IniFile* ini) override;
    void onChartStyleChanged() override;
    std::string accountName() const override;

private:
    void createInputSystem();
    void registerFactories();
};
