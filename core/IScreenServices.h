#pragma once
// What the folders below the panels ask of the screen: messages to the pilot for an owner, the
// flag a dialog raises while it covers the screen, the screen's passes around the GUI and its
// input routing for a blocking loop, the sensors' frame update that keeps the instruments live
// meanwhile, and the notice that the sensor setup changed. The panel manager implements it; the
// Context points to it (null before the panel manager is made and after it is gone).
#include <string>

namespace irr {
struct SEvent;
}
class IChart;
class ISearchBoxHandler;

class IScreenServices {
public:
    // The colour class of a message; the highest class among the shown messages colours the box.
    enum MESSAGECOLOR { GREEN = 0, GREY = 1, YELLOW = 2, RED = 3 };

    virtual ~IScreenServices() = default;

    // Sets or replaces the owner's one message (the owner is only a key, never dereferenced);
    // ignored while messages are not accepted. The narrow form takes UTF-8. A negative duration
    // keeps the message until it is removed.
    virtual void setMessage(void* owner, std::wstring text, MESSAGECOLOR colour, int durationMs) = 0;
    virtual void setMessage(void* owner, std::string text, MESSAGECOLOR colour, int durationMs) = 0;
    virtual void removeMessage(void* owner) = 0;

    // While set, the message box is not drawn and takes no taps: dialogs of other subsystems
    // raise it while they cover the screen.
    virtual bool getMessagesHidden() const = 0;
    virtual void setMessagesHidden(bool hidden) = 0;

    // Before the GUI is drawn: the shown page with its panels.
    virtual void Render() = 0;
    // After the GUI: the menu's upper layer, the overlay gauges and the message box.
    virtual void RenderAfterGUI() = 0;
    // Routes one input event as the main frame loop does.
    virtual void processEvent(const irr::SEvent& event) = 0;

    // One frame update of the sensors (read, fuse, hand the records out).
    virtual void updateSensors() = 0;
    // The sensor setup changed.
    virtual void OnSensorChanged() = 0;

    // Shows a page of the help folder ("Forwarding.hti") in the manual window and returns when the
    // pilot closes it. A page that does not exist leaves the page shown before.
    virtual void showHelpPage(const std::string& page) = 0;

    // Deletes every panel (the chart stays) and builds them again from "data/config.ini", so that
    // panels that copied values of the current aircraft profile follow a changed profile.
    virtual void reloadPanelLayout() {}
    // The flight plan changed: the panels and the menu follow it.
    virtual void OnProcedureChanged() {}
    // The procedure meshes are about to be replaced: the panels drop their nodes on them.
    virtual void OnProcedureNodesDelete() {}
    // Whether toast messages are taken at all; a full-screen window switches them off while it
    // is open.
    virtual bool isAcceptMessagesEnabled() const { return true; }
    virtual void setAcceptMessagesEnabled(bool /*enabled*/) {}
    // Whether the manual (help) window is shown.
    virtual bool isManualVisible() const { return false; }
    // The destination search the procedures window binds to its widgets; null while there is none.
    virtual ISearchBoxHandler* getSearchBoxHandler() { return nullptr; }
    // The tunnel mesh was exchanged: the 3D view makes its node from the new one.
    virtual void OnProcedureMeshExchanged() {}
    // The distance range the maps show ahead of the aircraft (metres), and whether the 2D or the
    // 3D map shows IFR elements.
    virtual double getMapViewRangeStart() const { return 0.0; }
    virtual double getMapViewRangeEnd() const { return 0.0; }
    virtual bool hasMap2DIFRElements() const { return false; }
    virtual bool hasMap3DIFRElements() const { return false; }
    // The chart container the panels draw from; null while there is none.
    virtual IChart* getChartContainer() { return nullptr; }
    // Airspaces of this class or type are not shown (the pilot's choice in the map settings).
    virtual bool isIrrelevantAirspace(const std::string& /*name*/) const { return false; }
    // The user-made chart elements changed: the panels follow them.
    virtual void OnChartChanged() {}
    // Shows or hides the main menu's replay controls (a recording starts, or the pilot asks).
    virtual void showPlaybackGUI() {}

    // Around long work that draws its own full-screen frames (the background charts' rebuild):
    // the panels' own GUI elements are hidden, and the main menu closes its windows and hides.
    virtual void hideAllPanelGUI() {}
    virtual void setMenuVisible(bool /*visible*/) {}
};
