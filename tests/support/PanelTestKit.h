#pragma once
// Small fake panels and a fake factory that write what is asked of them into one call log, the
// program's context on the null device in a scratch folder, and a builder for panel sections
// of a layout.
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CockpitFolder.h"
#include "app/AppContext.h"
#include "EngineInput.h"
#include "panels/IPanel.h"
#include "panels/IPanelFactory.h"
#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "TestPaths.h"

namespace paneltest {

inline std::string rectText(const irr::core::rect<int>& r) {
    std::ostringstream s;
    s << r.UpperLeftCorner.X << "," << r.UpperLeftCorner.Y << "," << r.LowerRightCorner.X << ","
      << r.LowerRightCorner.Y;
    return s.str();
}

using CallLog = std::vector<std::string>;

// A panel that logs "<what> <name>[ <detail>]". onTopResults non-empty: it overrides renderOnTop
// and answers pass p with onTopResults[p - 1] (true once the list is used up).
class FakePanel : public IPanel {
public:
    FakePanel(std::string name, CallLog* log, std::vector<bool> onTopResults = {}, bool ownPreview = false)
        : name(std::move(name)), log(log), onTopResults(std::move(onTopResults)), ownPreview(ownPreview) {}
    ~FakePanel() override { add("delete"); }

    void OnPageChange() override { add("page"); }
    void render(irr::core::rect<int> rect) override { add("render", rectText(rect)); }
    void renderPreview(irr::core::rect<int> rect) override {
        if (ownPreview)
            add("preview", rectText(rect));
        else
            IPanel::renderPreview(rect);
    }
    bool renderOnTop(int pass, const irr::core::rect<int>& rect) override {
        add("top", std::to_string(pass));
        const std::size_t i = static_cast<std::size_t>(pass - 1);
        return i < onTopResults.size() ? static_cast<bool>(onTopResults[i]) : true;
    }
    bool overridesRenderOnTop() const override { return !onTopResults.empty(); }
    bool processEvent(irr::SEvent event) override { return true; }
    std::string getName() override { return name; }
    void OnChartChanged() override { add("chart"); }
    void OnChartStyleChanged() override { add("style"); }
    void OnProcedureChanged() override { add("procedure"); }
    void OnHideGUI() override { add("hide"); }
    void OnTerrainMeshExchanged() override { add("terrainMesh"); }
    void OnFISDataChanged(bool flag) override { add("fis", flag ? "1" : "0"); }
    void applyOptimizedSettings(OptimizedSettings settings) override { add("optimized", std::to_string(settings)); }
    void applyCurrentConfiguration(IniFile* ini, const std::string& section) override {
        ini->set(section, "Written", name);
    }

    std::string name;

private:
    void add(const std::string& what, const std::string& detail = "") {
        if (log) log->push_back(what + " " + name + (detail.empty() ? "" : " " + detail));
    }

    CallLog* log;
    std::vector<bool> onTopResults;
    bool ownPreview;
};

// Makes FakePanels from the section's keys "Name" (default: the section name), "OnTop" (comma
// list of 0/1 answers of renderOnTop) and "OwnPreview"; logs "load <section>" and its own
// previews as "factory-preview <rect>".
class FakeFactory : public IPanelFactory {
public:
    explicit FakeFactory(CallLog* log, std::string kind = "Fake")
        : IPanelFactory(nullptr), log(log), kind(std::move(kind)) {}
    void loadSetupFromIni(IniFile* ini, std::string section) override {
        log->push_back("load " + section);
        name = ini->get(section, "Name", section);
        onTop.clear();
        for (const std::string& v : parseSeparatedString(ini->get(section, "OnTop"), ',', true))
            onTop.push_back(v == "1");
        ownPreview = ini->get(section, "OwnPreview") == "1";
    }
    bool setup(IniFile* ini, std::string section) override { return true; }
    IPanel* Create() override {
        FakePanel* panel = new FakePanel(name, log, onTop, ownPreview);
        panel->factory = this;
        return panel;
    }
    std::string getName() override { return kind; }
    void renderPreview(irr::core::rect<int> rect) override { log->push_back("factory-preview " + rectText(rect)); }

private:
    CallLog* log;
    std::string kind;
    std::string name;
    std::vector<bool> onTop;
    bool ownPreview = false;
};

// One panel section as the layout stores it.
inline std::string panelSection(int n, bool portrait, int page, int factoryIndex, double sx, double sy, double tx,
                                double ty, const std::string& extra = "") {
    std::ostringstream s;
    s << "[P" << n << "]\nPortrait = " << (portrait ? 1 : 0) << "\nPage = " << page
      << "\nFactoryIndex = " << factoryIndex << "\nViewPortSX = " << sx << "\nViewPortSY = " << sy
      << "\nViewPortTX = " << tx << "\nViewPortTY = " << ty << "\n"
      << extra << "\n";
    return s.str();
}

// The program's context on a null device of the given screen size, in a scratch application
// folder of its own (with "data/builtInConfig.ini" holding builtInConfig). Making one takes
// seconds; share it within a suite.
struct ProgramOnNullDevice {
    TempDir app;
    NullDevice null;
    Context* context = nullptr;
    explicit ProgramOnNullDevice(irr::core::dimension2d<irr::u32> size, const std::string& builtInConfig = "")
        : null(size) {
        seedCockpitFolder(app, "", testpaths::sourceDir());
        pointUserDataIntoFolder(app);
        if (!builtInConfig.empty()) app.write("data/builtInConfig.ini", builtInConfig);
        context = new AppContext(null.device, (app / "cockpit").c_str(), false);
    }
    ~ProgramOnNullDevice() { delete context; }
    std::string configPath() const { return app / "data/config.ini"; }
};

}  // namespace paneltest
