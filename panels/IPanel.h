#pragma once
// One rectangular screen area showing an instrument, a map or an information view. The panel
// manager owns its panels, draws those of the shown page every frame and fans its notifications
// out to them. Defaults of the notifications must stay free of side effects: the manager skips
// panels that keep them.
#include <IEventReceiver.h>
#include <rect.h>

#include <string>
#include <unordered_map>

namespace irr {
namespace video {
class IImage;
}
}  // namespace irr
struct ChartPosition;
class IPanelFactory;
class IniFile;

class IPanel {
public:
    // The usage profile chosen in the preferences; only the maps act on it.
    enum OptimizedSettings { DEFAULT = 0, GLIDER = 1, VFR = 2, IFR = 3, IFR_HIGH = 4 };

    IPanel() = default;
    IPanel(const IPanel&) = delete;
    IPanel& operator=(const IPanel&) = delete;

    // Called on every loaded panel after the shown page changed.
    virtual void OnPageChange() = 0;
    virtual void render(irr::core::rect<int> rect) = 0;
    // Default: the factory draws the preview (see IPanelFactory::renderPreview).
    virtual void renderPreview(irr::core::rect<int> rect);
    // Drawn after every panel of the page; false asks for a further pass. Only panels that
    // override it are called (see overridesRenderOnTop).
    virtual bool renderOnTop(int pass, const irr::core::rect<int>& rect);
    // True: the event may go on to further receivers; false: consumed.
    virtual bool processEvent(irr::SEvent event) = 0;
    virtual std::string getName() = 0;
    virtual void OnChartChanged() {}
    virtual void OnChartStyleChanged() {}
    virtual void OnProcedureChanged() {}
    virtual void OnHideGUI() {}
    virtual void OnTerrainNodesDelete() {}
    virtual void OnTerrainMeshExchanged() {}
    virtual void OnWideTerrainNodesDelete() {}
    virtual void OnWideTerrainMeshExchanged() {}
    virtual void OnTerrainImageResult(const ChartPosition& northWest, const ChartPosition& southEast,
                                      irr::video::IImage* image, bool flag, float a, float b, float c) {}
    virtual void OnProcedureNodesDelete() {}
    virtual void OnProcedureMeshExchanged() {}
    virtual void applyOptimizedSettings(OptimizedSettings settings) {}
    virtual void OnFISDataChanged(bool flag) {}
    // Panels that change their own settings at run time write them into the section.
    virtual void applyCurrentConfiguration(IniFile* ini, const std::string& section) {}
    // State a panel holds at run time without storing it (the compass's heading bug) outlives the
    // rebuild of the layout for a new screen: the old panel writes it into its section of a
    // scratch file that is never saved, and the new panel of the same section reads it back.
    virtual void keepRunTimeState(IniFile* scratch, const std::string& section) {}
    virtual void restoreRunTimeState(IniFile* scratch, const std::string& section) {}
    virtual void processPanelEvent(const std::string& name, const std::unordered_map<std::string, std::string>& parameters) {}
    virtual ~IPanel() = default;

    // Whether this panel's class overrides renderOnTop; the manager calls only those. A panel
    // that overrides renderOnTop also overrides this to return true.
    virtual bool overridesRenderOnTop() const { return false; }

    // The factory that created the panel, never owned; null for panels made without one
    // (overlays, the details panel, previews).
    IPanelFactory* factory = nullptr;
};
