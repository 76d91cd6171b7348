#pragma once
// A factory of empty panes: a panel kind's stand-in that keeps its place in the factory list
// (stored layouts name kinds by position), its name and its settings section. Tests and the
// benchmarks' peers use it.
#include <string>

#include "panels/IPanel.h"
#include "panels/IPanelFactory.h"

// A pane that draws nothing and passes every event on.
class EmptyPanePanel : public IPanel {
public:
    explicit EmptyPanePanel(std::string name) : name(std::move(name)) {}
    void OnPageChange() override {}
    void render(irr::core::rect<int> rect) override {}
    bool processEvent(irr::SEvent event) override { return true; }
    std::string getName() override { return name; }

private:
    std::string name;
};

class PendingPanelFactory : public IPanelFactory {
public:
    PendingPanelFactory(Context* context, std::string name) : IPanelFactory(context), name(std::move(name)) {}
    void loadSetupFromIni(IniFile* ini, std::string section) override {}
    bool setup(IniFile* ini, std::string section) override { return true; }
    IPanel* Create() override;
    std::string getName() override { return name; }
    void renderPreview(irr::core::rect<int> rect) override {}

private:
    std::string name;
};

