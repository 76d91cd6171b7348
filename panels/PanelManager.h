#pragma once
// The page and panel manager: it owns the panels, the chart container and the panel factories.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "ISensorDataReceiver.h"

namespace irr {
struct SEvent;
}
class Context;
class IniFile;
class IProgressCallback;
class IPanelFactory;
class ExtendedChart;
class FlexibleFont;
class TerrainManager;

class PanelManager {
public:
    // The colour class of a message; the highest class among the shown messages colours the box.
    enum MESSAGECOLOR { GREEN = 0, GREY = 1, YELLOW = 2, RED = 3 };

    struct MessageContent {
        std::wstring text;
        MESSAGECOLOR colour = GREY;
        unsigned int start = 0;  // getMilliSecs when it was set, cut to 32 bits
        int duration = 0;        // milliseconds; negative: until removed
    };

    // Tells the panel manager about new sensor data; the Context registers it with the sensor
    // manager.
    class SensorDataReceiver : public ISensorDataReceiver {
    public:
        explicit SensorDataReceiver(PanelManager* owner) : owner(owner) {}
        void OnSensorUpdate(SensorManager* manager) override;

    private:
        PanelManager* owner;
    };

    explicit PanelManager(Context* context);
    ~PanelManager();
    PanelManager(const PanelManager&) = delete;
    PanelManager& operator=(const PanelManager&) = delete;

    void loadFontSettingsFromIni(IniFile* ini);

    // Takes ownership; the position is the factory's "FactoryIndex".
    void addPanelFactory(IPanelFactory* factory);
    const std::vector<IPanelFactory*>& getPanelFactories() const { return panelFactories; }

    // The progress callback may be null (no progress reported).
    void loadPanelSettingsFromIni(IniFile* ini, IProgressCallback* progress, bool atStartup, bool withFonts);
    void unload(bool alsoChart);

    // Sets or replaces the owner's one message (the owner is only a key, never dereferenced).
    void setMessage(void* owner, std::string text, MESSAGECOLOR colour, int durationMs);
    // The owner's message, or null.
    const MessageContent* getMessage(void* owner) const;
    std::size_t getMessageCount() const { return messages.size(); }
    // Deletes the owner's message, if any.
    void removeMessage(void* owner) { messages.erase(owner); }
    // The sensor setup changed (the main menu follows it once it exists).
    void OnSensorChanged() {}

    bool processEvent(const irr::SEvent& event);
    void Render();
    void renderInMenuPreview();
    void RenderAfterGUI();

    // The scalable user-interface font; null when it could not be loaded.
    FlexibleFont* getFlexibleFont() { return font; }

    void OnScreenChanged(IniFile* ini);
    void OnChartStyleChanged();
    void OnMustFreeMemory();

    // The chart container, null before the first layout load.
    ExtendedChart* getChart() { return chart; }
    // The chart container's terrain manager, or null without one.
    TerrainManager* getTerrainManager();

    // Draw the frame rate (general key "drawFPS").
    bool drawFPS = false;
    // Raised by modal screens and settings forms while they are shown: no panel gestures of our
    // own, and the toast box neither captures nor handles taps.
    bool modalDialog = false;

    SensorDataReceiver sensorDataReceiver{this};

private:
    Context* context;
    std::vector<IPanelFactory*> panelFactories;
    ExtendedChart* chart = nullptr;
    FlexibleFont* font = nullptr;
    std::map<void*, MessageContent> messages;
};
