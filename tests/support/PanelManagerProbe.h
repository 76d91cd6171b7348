#pragma once
// Direct access to the panel manager's state for the toast and input-routing tests: they place
// panels, a menu, overlays and a chart without a stored layout and look at the box the manager
// built.
#include <IGUIButton.h>
#include <IGUIWindow.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "chart/ExtendedChart.h"
#include "panels/DetailsPanel.h"
#include "menu/Menu.h"
#include "panels/PanelManager.h"

struct PanelManagerProbe {
    // Appends a panel (the manager takes it) on the page, as the layout loader would.
    static void addPanel(PanelManager& m, IPanel* panel, int page) {
        m.panelIndex[panel] = static_cast<int>(m.panels.size());
        m.panels.push_back(panel);
        m.panelRects.emplace_back(0, 0, 10, 10);
        m.panelSections.emplace_back("");
        m.panelPage[panel] = page;
        if (page >= m.pageCount) m.pageCount = page + 1;
    }
    // Replaces the menu (the manager takes it; null: no menu).
    static void setMenu(PanelManager& m, Menu* menu) {
        delete m.menu;
        m.menu = menu;
    }
    // Replaces the details panel (the manager takes it; null: none).
    static void setDetailsPanel(PanelManager& m, DetailsPanel* panel) {
        delete m.detailsPanel;
        m.detailsPanel = panel;
    }
    static DetailsPanel* detailsPanel(PanelManager& m) { return m.detailsPanel; }
    // Replaces the chart (the manager takes it), as the layout loader makes it.
    static void setChart(PanelManager& m, ExtendedChart* chart) {
        delete m.chart;
        m.chart = chart;
    }
    static int& currentPage(PanelManager& m) { return m.currentPage; }

    static const irr::core::rect<int>& messageBox(PanelManager& m) { return m.messageBox; }
    static const irr::core::rect<int>& messageTextRect(PanelManager& m) { return m.messageTextRect; }
    static const std::wstring& messageText(PanelManager& m) { return m.messageText; }
    static irr::video::SColor messageBoxColor(PanelManager& m) { return m.messageBoxColor; }
    static bool messageTapArmed(PanelManager& m) { return m.messageTapArmed; }
    static int screenWidth(PanelManager& m) { return m.screenWidth; }
    static int screenHeight(PanelManager& m) { return m.screenHeight; }
    static int panelAreaBottom(PanelManager& m) { return m.panelAreaBottom(); }
    static std::pair<int, int> messageFreeBand(PanelManager& m) { return {m.messageFreeTop, m.messageFreeBottom}; }
    // The texts of the messages held, whoever set them.
    static std::vector<std::wstring> messageTexts(PanelManager& m) {
        std::vector<std::wstring> texts;
        for (const auto& entry : m.messages) texts.push_back(entry.second.text);
        return texts;
    }

    static bool overlaysInCorner(PanelManager& m) { return m.overlaysInCorner; }
    static const irr::core::rect<int>& attitudeCornerRect(PanelManager& m) { return m.attitudeOverlayCornerRect; }
    static bool attitudeOverlayOn(PanelManager& m) { return m.attitudeOverlayOn; }
    static const irr::core::rect<int>& attitudeOverlayRect(PanelManager& m) { return m.attitudeOverlayRect; }

    static irr::gui::IGUIWindow* manualWindow(PanelManager& m) { return m.manualWindow; }
    static irr::gui::IGUIButton* manualOkButton(PanelManager& m) { return m.manualOkButton; }
    static const irr::core::rect<int>& manualWindowRect(PanelManager& m) { return m.manualWindowRect; }
    static bool pointerOverGUI(PanelManager& m) { return m.pointerOverGUI; }
    // The blacklist of irrelevant airspace classes (normally read with the layout).
    static std::unordered_set<std::string>& irrelevantAirspaces(PanelManager& m) { return m.irrelevantAirspaces; }
};
