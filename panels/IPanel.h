#pragma once
// One rectangular screen area showing an instrument, a map or an information view. The panel
// manager owns its panels, draws those of the shown page every frame and fans its notifications
// out to them. Defaults of the notifications must stay free of side effects: the manager skips
// panels that keep them.
#include <IEventReceiver.h>
#include <rect.h>

#include <string>
#include <type_traits>
#include <unordered_map>

namespace irr {
namespace video {
class IImage;
}
}  // namespace irr
struct ChartPosition;
class IPanelFactory;
class IniFile;

// Everything a panel's picture is drawn from, as bytes: two equal keys stand for the same
// pixels. Built up by IPanel::pictureKey one value at a time; the storage is reused.
class PictureKey {
public:
    void clear() { bytes.clear(); }
    // Plain values only (numbers, colours, pointers): their bytes are the value.
    template <typename T>
    void add(const T& value) {
        static_assert(std::is_arithmetic<T>::value || std::is_enum<T>::value || std::is_pointer<T>::value,
                      "a value without padding bytes");
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void add(const std::wstring& text) {
        add(text.size());
        bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    }
    void add(const irr::core::rect<int>& r) {
        add(r.UpperLeftCorner.X);
        add(r.UpperLeftCorner.Y);
        add(r.LowerRightCorner.X);
        add(r.LowerRightCorner.Y);
    }
    bool operator==(const PictureKey& other) const { return bytes == other.bytes; }
    bool operator!=(const PictureKey& other) const { return bytes != other.bytes; }
    void swap(PictureKey& other) { bytes.swap(other.bytes); }

private:
    std::string bytes;
};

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
    // A panel whose picture in rect follows from a few values (an instrument) adds to key every
    // value render(rect) would draw from this frame (readings, texts, fonts, colours, settings)
    // and returns true: while the key stays the same, the manager shows the picture drawn last
    // instead of drawing it again. Such a panel draws only inside rect, over the page's
    // background, and the same pixels for the same key. Default: false, drawn every frame.
    virtual bool pictureKey(const irr::core::rect<int>& rect, PictureKey& key) { return false; }
    // The part of the screen such a panel draws in: inside rect, or reaching beyond its right and
    // bottom edges (a separator on the far edge), where a panel after it must cover that. Only
    // the part inside rect is put back from the kept picture. Default: rect.
    virtual irr::core::rect<int> pictureArea(const irr::core::rect<int>& rect) const { return rect; }
    // True when such a panel paints every pixel of its picture area opaque in rect: what lies
    // under it then does not show, and the kept picture may cover a panel drawn before it.
    virtual bool opaquePicture(const irr::core::rect<int>& rect) const { return false; }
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
