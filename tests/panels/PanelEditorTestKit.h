#pragma once
// What the layout editor tests share: the application on a device in a scratch folder whose
// data/config.ini holds a given layout, a menu bar of a known height, and two scripted panel
// kinds appended to the program's factories (FactoryIndex 21 "Alpha" and 22 "Beta") that note
// their settings dialogs and previews.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "core/EventReceiver.h"
#include "common/IniFile.h"
#include "panels/PanelFactories.h"
#include "panels/PanelManager.h"
#include "QuietAppFolder.h"
#include "TempDir.h"

namespace editorkit {

constexpr int kAlpha = 21;
constexpr int kBeta = 22;

class ScriptedKind : public PendingPanelFactory {
public:
    ScriptedKind(Context* context, const char* name) : PendingPanelFactory(context, name) {}
    bool setup(IniFile* ini, std::string section) override {
        setups.push_back(section);
        ini->set(section, "marker", getName());
        return confirms;
    }
    void loadSetupFromIni(IniFile* ini, std::string section) override { loaded.push_back(section); }
    void renderPreview(irr::core::rect<int> rect) override {
        previews.push_back(rect);
        if (fill.getAlpha() && context && context->device)
            context->device->getVideoDriver()->draw2DRectangle(fill, rect);
    }

    bool confirms = true;
    irr::video::SColor fill{0};
    std::vector<std::string> setups;
    std::vector<std::string> loaded;
    std::vector<irr::core::rect<int>> previews;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A panel section of the layout text.
inline std::string panel(int n, bool portrait, int page, int kind, double x1, double y1, double x2, double y2) {
    std::ostringstream out;
    out << "[P" << n << "]\nFactoryIndex = " << kind << "\nPage = " << page << "\nPortrait = " << (portrait ? 1 : 0)
        << "\nViewPortSX = " << x1 << "\nViewPortSY = " << y1 << "\nViewPortTX = " << x2 << "\nViewPortTY = " << y2
        << "\n";
    return out.str();
}

// The application of the editor tests: its folder, device, Context and the two scripted kinds.
struct EditorApp {
    EditorApp() = default;
    EditorApp(const EditorApp&) = delete;
    EditorApp& operator=(const EditorApp&) = delete;
    ~EditorApp() { stop(); }

    // The layout text goes into data/config.ini beside the quiet folder's keys. barHeight is
    // the menu's bar height (the recommended button height).
    void start(const std::string& layout, irr::core::dimension2du size = {1280, 720}, int barHeight = 80,
               irr::IrrlichtDevice* ownDevice = nullptr) {
        seedQuietAppFolder(dir);
        configPath = dir.write("data/config.ini", configText(layout));
        if (ownDevice) {
            device = ownDevice;
            device->grab();
        } else {
            device = createQuietNullDevice(size.Width, size.Height);
        }
        ASSERT_NE(device, nullptr);
        context = std::make_unique<AppContext>(device, (dir / "cockpit").c_str(), true);
        ASSERT_NE(context->eventReceiver, nullptr);
        context->eventReceiver->getEventQueue().clear();
        context->recommendedButtonHeight = barHeight;
        PanelManager* panels = context->panelManager;
        ASSERT_EQ(panels->getPanelFactories().size(), 21u);
        alpha = new ScriptedKind(context.get(), "Alpha");
        beta = new ScriptedKind(context.get(), "Beta");
        panels->addPanelFactory(alpha);
        panels->addPanelFactory(beta);
    }
    void stop() {
        context.reset();
        if (device) device->drop();
        device = nullptr;
    }
    // data/config.ini as start() writes it.
    static std::string configText(const std::string& layout) { return "SensorCount = 0\nmajor = 3\nminor = 3\n" + layout; }

    TempDir dir;
    std::string configPath;
    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<Context> context;
    ScriptedKind* alpha = nullptr;
    ScriptedKind* beta = nullptr;
};

class EditorFixture : public ::testing::Test, protected EditorApp {
protected:
    void TearDown() override { stop(); }
};

}  // namespace editorkit
