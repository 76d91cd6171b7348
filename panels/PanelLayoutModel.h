#pragma once
// The layout editor's working state: a private copy of the panel layout, the panels of the page
// being edited with their stored rectangles, the selected panel with its working rectangle, and
// the geometry and page operations the editor's buttons run. Nothing here writes data/config.ini;
// the dialog (PanelSettingsConfigurator) saves the copy when the user leaves with OK.
//
// Rectangles are fractions: x of the screen width, y of the panel area between the menu bars.
#include <rect.h>

#include <string>
#include <vector>

#include "common/IniFile.h"

class Context;
class PanelManager;
class IPanelFactory;

class PanelLayoutModel {
public:
    using Rect = irr::core::rect<double>;
    // One edge of a rectangle: the accessor gives the upper-left coordinate for true, the
    // lower-right one for false.
    using EdgeAccessor = double (*)(const Rect& rect, bool first);

    // Whether a step, snap or move tool ran, and whether its result was kept.
    enum class ToolResult { NoOperation, Applied, Refused };

    // Loads the layout copy from data/config.ini and builds page 0.
    explicit PanelLayoutModel(Context* context);
    virtual ~PanelLayoutModel() = default;
    PanelLayoutModel(const PanelLayoutModel&) = delete;
    PanelLayoutModel& operator=(const PanelLayoutModel&) = delete;

    // ---- Geometry ----

    static double xEdge(const Rect& rect, bool first) {
        return first ? rect.UpperLeftCorner.X : rect.LowerRightCorner.X;
    }
    static double yEdge(const Rect& rect, bool first) {
        return first ? rect.UpperLeftCorner.Y : rect.LowerRightCorner.Y;
    }
    // Inside 0 ... 1 (with a little slack) and at least 0.01 wide and high.
    static bool isValid(const Rect& rect);
    // Keeps the size at least 0.01 and shifts the rectangle back inside 0 ... 1, keeping its size.
    static void sanitize(Rect& rect);
    // Half away from zero.
    static int roundToPixel(double value);
    // The text a stored coordinate gets: 6 significant digits, no trailing zeros.
    static std::string coordinateText(double value);

    // The nearest edge of another panel of the page on the requested side that lies more than
    // 1e-5 away, else the fallback (a screen border).
    double findClosest(double value, EdgeAccessor accessor, double fallback, bool below) const;
    void sanitizeSelected() { sanitize(selectedRect); }
    // Pixels of a stored rectangle, with the panel area as the menu leaves it right now.
    irr::core::rect<int> convertToScreenRectS32(const Rect& rect) const;
    // The pixel rows the menu leaves for the panels right now.
    void getPanelArea(int& top, int& bottom) const;

    // Runs the step, snap or move of the tool element with that id on selectedRect; a result
    // that is not valid is refused and selectedRect stays as it was.
    ToolResult applyTool(const std::string& toolId);
    // Stores the typed coordinate (percent) of an edit box ("lefttext", "righttext", "toptext",
    // "bottomtext"); a text that is no number is refused, and so is a coordinate outside its
    // range, like a tool; NoOperation for any other box.
    ToolResult applyTypedCoordinate(const std::string& boxId, const std::wstring& text);
    // The message for a refused coordinate of that box: the range its edge may take with the
    // other edges of selectedRect as they are, and the value it keeps; "" for any other box.
    std::wstring typedCoordinateRefusal(const std::string& boxId) const;

    // ---- The layout copy ----

    std::string getSection(int index) const;
    // Commits selectedRect into the page list and the layout copy, then refreshes the tools.
    void rewind(bool refreshEditBoxes);
    // Rebuilds the page lists of currentPage and clears the selection.
    void recalc();
    // The factory named by the section's FactoryIndex; null (logged once per section) when the
    // index names no registered factory.
    IPanelFactory* factoryOfSection(const std::string& section);
    // The kind name shown for a panel; a placeholder for a panel without a known factory.
    std::string kindNameOfSection(const std::string& section);
    // The integer at a key, read like the panel manager reads the layout.
    int readNumber(const std::string& section, const std::string& key) const;

    // ---- Page and panel operations (one per button or question of the dialog) ----

    void previousPage();
    void nextPage();
    void newPage();
    // Runs the kind's settings dialog; the panel is added only when it is confirmed.
    void addPanel(int kind);
    void duplicateSelected();
    void bringSelectedToFront();
    void moveSelectedToNextPage();
    void openSelectedSettings();
    // The panel remembered in pendingDeleteIndex.
    void removePendingPanel();
    void removeCurrentPage();

    // Shows the selected panel's kind as a toast.
    void setSelectedToast();
    // Refreshes the dialog's tools; the model alone has none.
    virtual void updateMoveGUI(bool /*refreshEditBoxes*/) {}

    Context* context;
    PanelManager* panelManager;
    IniFile layoutIni;
    int screenWidth = 0;
    int screenHeight = 0;
    int currentPage = 0;
    int pageCount = 1;
    std::vector<int> pageSections;
    std::vector<Rect> pageRects;
    int selected = -1;
    Rect selectedRect{0.0, 0.0, 0.0, 0.0};
    bool moveMode = true;
    int dragState = 0;
    int pendingDeleteIndex = -1;

protected:
    // Changes selectedRect and refuses an invalid result.
    template <typename Change>
    ToolResult applyChange(Change change);

private:
    // PanelCount, never below 0.
    int panelCount() const;
    // The numbers n of the sections "P<n>" that exist with from <= n < to, ascending. The
    // renumbering loops walk these rather than every number below a stored PanelCount, which
    // may be huge, and they never turn a missing section into an empty one.
    std::vector<int> existingSections(int from, int to) const;
    // Sections n + 1 ... count - 1 move down by one number.
    void closeGapAbove(int n, int count);
    // The section number of the selected panel, or -1.
    int selectedSectionNumber() const;
    void selectSectionNumber(int number);

    std::vector<std::string> reportedBadSections;
};
