#pragma once
// The active flight plan and the procedure guidance; owns the procedure factories.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <rect.h>

#include "chart/IChartElement.h"
#include "chart/PointCall.h"
#include "core/ICourseSource.h"

class Context;
class IChart;
class IniFile;
class IProcedure;
class IProcedureFactory;
class ProcedureTunnel;
class GUI;
class ISearchBoxHandler;
namespace irr {
namespace gui {
class IGUIButton;
class IGUICheckBox;
class IGUIEditBox;
class IGUIListBox;
class IGUIStaticText;
class IGUIWindow;
}  // namespace gui
namespace scene {
class IMesh;
}
namespace video {
class IImage;
class ITexture;
}  // namespace video
}  // namespace irr

class ProcedureManager : public ICourseSource, public ITerrainPointCallback {
public:
    explicit ProcedureManager(Context* context);
    virtual ~ProcedureManager();
    ProcedureManager(const ProcedureManager&) = delete;
    ProcedureManager& operator=(const ProcedureManager&) = delete;

    // Once per frame: guidance of the current procedure from the default sensors, the warning
    // near the destination airport, the pre-landing reminder, and the switch to the next
    // procedure when the current one is done. Without a current position, or while the plan
    // waits for a fix, none of these run: the current procedure's length and time become unknown
    // and its warnings go off. Without a current altitude the altitude warnings stay off. The
    // first frame with a current position and altitude while the plan waits recomputes it.
    void Update(bool force);
    // Takes ownership; the position is the procedure type.
    void addProcedureFactory(IProcedureFactory* factory);
    // The first factory of the type (1: direct-to), or null.
    IProcedureFactory* findProcedureFactorybyType(int type) const;
    const std::vector<IProcedureFactory*>& getProcedureFactories() const { return procedureFactories; }
    void OnScreenChanged();

    // ---- Flight plan ----
    // The panels hear of every change below (OnProcedureChanged) but those of setCurrentProcedure
    // and the two moves; none recomputes the courses (callers call calculateCourseList).

    // Appends the procedure (ownership taken); it becomes the current one.
    void addProcedure(IProcedure* procedure);
    // Inserts the procedure (ownership taken) after the current one, or first into an empty
    // plan; it becomes the current one.
    void addProcedureAfterCurrent(IProcedure* procedure);
    // Inserts the procedure (ownership taken) right before other, or at the end when other is
    // not in the plan. The current procedure stays when it lies before the new one; otherwise
    // (and in an empty plan) the new one becomes current.
    void addProcedureBeforeOther(IProcedure* procedure, IProcedure* other);
    // Inserts the procedure (ownership taken) right before the current one, or into an empty
    // plan; it becomes the current one.
    void addProcedureBeforeCurrent(IProcedure* procedure);
    // Puts the procedure (ownership taken) in the place of the current one, which is deleted.
    void replaceCurrentProcedure(IProcedure* procedure);
    // Inserts the procedure (ownership taken) where the whole route is shortest, trying every
    // place from the current procedure on (ties: the earliest; the end only when strictly
    // shorter). It becomes current when inserted right before the current one. The courses are
    // those of the last trial: callers recompute them.
    void insertShortest(IProcedure* procedure);
    // The route length (NM) with the procedure inserted before the place; the plan is left as
    // it was (the procedure is not owned afterwards).
    double calcProcInsertionFPLLen(IProcedure* procedure, std::list<IProcedure*>::iterator place);
    // Deletes every procedure of the plan.
    void deleteAllProcedures() override;
    // Deletes the procedure when it is in the plan (as deleteCurrentProcedure when it is the
    // current one); otherwise nothing happens and nobody is told.
    void deleteProcedure(IProcedure* procedure);
    // Deletes every procedure but the current one whose course is shorter than minLengthNM.
    // A procedure without a course yet has no length to judge and stays. When something was
    // deleted, recalc recomputes the courses.
    void removeProceduresWithShortCourseLists(double minLengthNM, bool recalc);
    const std::list<IProcedure*>& getProcedures() const { return flightPlan; }
    // The current procedure's place in the plan; the end while the plan is empty.
    std::list<IProcedure*>::const_iterator getProcedureIterator() const { return current; }
    int getProcedureCount() const { return static_cast<int>(flightPlan.size()); }
    // The current procedure, or the null procedure while the plan is empty.
    IProcedure* getCurrentProcedure() const;
    // Moves the choice of the current procedure; at either end of the plan it stays.
    void nextProcedure();
    void previousProcedure();
    // The procedure at index becomes the current one: the first for an index of 0 or below; an
    // index at or past the count changes nothing.
    void setCurrentProcedure(int index);
    // The current procedure changes places with its predecessor / successor.
    void moveCurrentProcedureBackwards();
    void moveCurrentProcedureForwards();
    // Deletes the current procedure; its successor (else its predecessor) becomes current.
    void deleteCurrentProcedure();
    // Recomputes the courses from the current procedure on, each starting where the one before
    // ends, the first at the aircraft (the current records of the default position, altitude and
    // heading sensors, else the current GPS record's valid fields). Without a current position
    // and altitude the courses stay as they were and the plan waits for a fix, which the pilot is
    // told (waitingForFixText) until Update starts the course with it. With notify the panels
    // hear of it (not for an empty plan). Answers whether the aircraft's position and altitude
    // were current.
    bool calculateCourseList(bool notify, bool keepAirspaces);
    // Whether the plan waits for a current fix to start its course.
    bool isWaitingForFix() const { return waitingForFix; }
    // The message shown (yellow, until the course starts or the plan empties) while it waits.
    static constexpr const char* waitingForFixText = "Course waits for a current position and altitude";
    // The chart's elements changed (a sub-chart came or went): every procedure finds the chart
    // element it leads to again by what it is (an index may name another element now); the side
    // view's profile looks for its airspaces again, along the flight plan at once, straight ahead
    // at the next check even where the aircraft has not moved.
    void OnChartDataChanged();
    // The procedures window: the pilot picks a destination and a procedure for it, sets it up in
    // its factory's dialog, and it joins the plan. Returns when the window closes. The three
    // values go unchanged to the destination search (the main menu: null, 0, false).
    void newProcedure(IChartElement* element, int elementId, bool fromElement);
    bool isProcedureWindowVisible() const;
    // The window itself (hidden while no procedure is being made).
    irr::gui::IGUIWindow* getProcedureWindow() const { return procedureWindow; }
    // Binds the destination search to the window's widgets, and the area the search draws the
    // selected procedure's preview into: what newProcedure sets up before its loop, public so a
    // frame of the window can be drawn outside that loop (the frame benchmark).
    void bindSearch(ISearchBoxHandler* search, IChartElement* element, int elementId, bool fromElement);
    irr::core::rect<int> getPreviewRect() const { return previewRect; }
    // Builds the window for the present screen (landscape or portrait definition).
    void initScreenRelated();
    // Keeps the window's action buttons (direct-to, insert, help, cancel, next) out of the screen
    // area an input method covers: lifted as a row above a keyboard across the screen, pressed
    // together beside a column at one edge, and back in their places once nothing is covered.
    // The loop of newProcedure calls it every pass with what the input system covers.
    void keepActionButtonsClearOf(const irr::core::rect<int>& covered);
    // The named flight plans, one section each, read from "data/fpl.ini" at construction; the
    // saved-plan browser edits them in place.
    IniFile* getSavedFlightPlans();
    // Stores the flight plan as plan `name` in memory (an older plan of the name is replaced).
    void insertFlightPlan(const std::string& name);
    // Replaces the flight plan by the saved plan (empty when there is none) and recomputes it.
    // Entries of an unknown kind are skipped; at most as many entries are read as the section
    // has keys.
    void retrieveFlightPlan(const std::string& name);
    // The two halves of the above on any set of saved plans, for plans made or read elsewhere
    // than the active flight plan (a route file). storeFlightPlan writes the procedures as plan
    // `name` (an older plan of the name is replaced); createSavedFlightPlan makes the procedures
    // of plan `name` through the factories of their kinds, in order (the caller owns them).
    static void storeFlightPlan(IChart* chart, IniFile* plans, const std::string& name,
                                const std::list<IProcedure*>& procedures);
    static std::list<IProcedure*> createSavedFlightPlan(IChart* chart, IniFile* plans, const std::string& name,
                                                        const std::vector<IProcedureFactory*>& factories);
    // The most entries a saved plan may have: the user-data sync refuses a text with more.
    static constexpr unsigned maxSavedPlanEntries = 1000;
    // Writes the saved plans to "data/fpl.ini" at once (a temporary file renamed over it). A
    // failure is logged and shown in red, and answers false; the plans stay in memory.
    bool saveFlightPlans();
    // All saved plans as settings text, for the user-data sync.
    std::string exportData();
    // Takes saved plans from settings text and writes the file: without merge they replace all
    // plans, with merge only plans of new names are added (a local plan wins). A text that is
    // not a set of saved plans (over 4 MiB, a line that is no comment, section or key = value,
    // a key outside a section, a section without a count up to 1000) changes nothing and
    // answers false.
    bool importData(const std::string& text, bool merge);
    // Whether the text passes the import's checks.
    static bool isImportableText(const std::string& text);
    // Stands for "no procedure"; never part of the plan.
    IProcedure* getNullProcedure() const { return nullProcedure; }
    // The label of the current procedure's target: "---" without a procedure, the element's
    // short label for a chart element the chart has, else "USER-WPT".
    std::string getCurrentProcedureTargetName() const override;
    // The current procedure's guidance; null while the plan is empty or the last frame had no
    // usable position (the guidance would be stale).
    const CourseGuidance* getCurrentGuidance() const override;
    // The procedure the instruments guide along: the current one while its guidance is fresh,
    // else null.
    IProcedure* getGuidedProcedure() const;

    // ---- What the chart renderers ask ----
    // A procedure's target is a chart element when its location type is 2; its id is then the
    // procedure's location chart index.

    // Whether the current procedure leads to the element of the id.
    bool isProcedureTarget(int index) const;
    // Whether a procedure from the current one to the end of the plan leads to the element.
    bool isInFlightplan(int index) const;
    // Whether, from the current procedure on, the element is the first target of the given type
    // (targets the chart does not have count as no type); false without a plan.
    bool isNextInFlightplan(IChart* chart, IChartElement::Type type, int index) const;
    // Whether any procedure kind offers something for the element; never for a waypoint that is
    // not public.
    bool areProceduresPossible(IChartElement* element) const;

    // ---- The 3D view's tunnel (built on its own thread) ----
    // The gates of the current procedure's course: buffer 0 ahead of the aircraft, buffer 1
    // behind it, in the local frame around getActiveMeshPosition, altitudes in metres. The 3D view
    // rebuilds its node when the panels hear OnProcedureMeshExchanged.
    irr::scene::IMesh* getActiveMesh() const;
    ChartPosition getActiveMeshPosition() const;
    float getActiveMeshAltitude() const;
    // One gate, one unit wide and high, for the 3D view's own node.
    irr::scene::IMesh* getSingleProcRectMesh() const;
    ProcedureTunnel* getTunnel() const { return tunnel.get(); }

    // ---- The route's height profile, for the side view ----
    // A terrain height request along the plan from the current procedure on; null for an empty
    // plan or fewer than two course points. The caller owns it.
    PointCall* createPointCallFromProcedures();
    // A request along a straight line ahead of the aircraft over the map's view range, handed to
    // the terrain service.
    void calcNoFPLPointCall();
    // Whether a straight-ahead request is due (no plan, or the side view forces it), from a
    // current position and heading only.
    bool shouldRecalculateNoFPLPointCall();
    bool getForceNoFPLPC() const { return forceNoFPLPointCall; }
    void setForceNoFPLPC(bool force);
    // Takes the answered request over: paints the side texture and rotates the requests.
    void OnPointCallResult(PointCall* call) override;
    irr::video::ITexture* getSideTexture() const { return sideTexture; }
    PointCall* getLastPointCall() const { return lastPointCall; }
    PointCall* getPointCallBeforeLast() const { return pointCallBeforeLast; }
    // Points per request and width of the side texture: the largest power of two within the
    // screen width, at least 2.
    int getSideViewPoints() const { return sideViewPoints; }
    // Paints the profile of the answered heights into the image (width: points, 256 rows): terrain
    // coloured by height below the profile line, transparent above it. The image is A8R8G8B8 (any
    // other is left alone).
    static void paintHeightProfile(const PointCall& call, irr::video::IImage* image);

    struct AirportRecord {
        int id;
        double distance;  // metres from the route
        unsigned long stamp;
    };
    static bool isAirportRecordSmaller(const AirportRecord& a, const AirportRecord& b) { return a.stamp < b.stamp; }
    // Ids of the airports within width/2 metres of the route from the current procedure on, in
    // route order. The flags admit airports that are otherwise left out.
    std::list<int> findAirportsInCorridor(double width, bool heliports, bool withoutIdent, bool closed,
                                          bool privateFields, bool gliderSites) override;

private:
    // The hand-over of Update's step to the tunnel builder.
    void handOverToTunnel(bool force, bool available, const ChartPosition& position, double altitude);
    // Replaces the last request by a new one along the route and asks the terrain service.
    void requestRouteHeights(bool keepAirspaces);

    void notifyPanels();
    // Sets whether the plan waits for a fix; a change shows or removes the pilot's message.
    void setWaitingForFix(bool waiting);
    IChart* getChart() const;
    // The frame's checks near a destination airport (warning and reminder).
    void checkDestination(IProcedure* procedure, const ChartPosition& position, double altitude,
                          double groundSpeed);
    // Deletes the procedure at the place; the following one (else the new last one) becomes
    // current when it was the current one.
    void erase(std::list<IProcedure*>::iterator place);
    void clearPlan();

    Context* context;
    std::vector<IProcedureFactory*> procedureFactories;
    std::list<IProcedure*> flightPlan;
    std::list<IProcedure*>::iterator current;
    IProcedure* nullProcedure;
    IniFile* savedFlightPlans = nullptr;
    bool reminderShown = false;
    bool guidanceValid = false;
    bool waitingForFix = false;
    // Owner keys of the two destination messages and the others.
    char altitudeWarningOwner = 0;
    char reminderOwner = 0;
    char saveFailureOwner = 0;
    char waitingForFixOwner = 0;

    void removeScreenRelated();

    // The procedures window.
    unsigned screenWidth = 0;
    unsigned screenHeight = 0;
    GUI* procedureScreen = nullptr;
    irr::gui::IGUIWindow* procedureWindow = nullptr;
    irr::gui::IGUIEditBox* destinationBox = nullptr;
    irr::gui::IGUIListBox* resultList = nullptr;
    irr::gui::IGUIStaticText* distanceText = nullptr;
    irr::gui::IGUICheckBox* positionBox = nullptr;
    irr::gui::IGUIButton* recentButton = nullptr;
    irr::gui::IGUIButton* nearestButton = nullptr;
    irr::gui::IGUIButton* directButton = nullptr;
    irr::gui::IGUIListBox* procedureList = nullptr;
    irr::gui::IGUIButton* intermediateButton = nullptr;
    irr::gui::IGUIButton* cancelButton = nullptr;
    irr::gui::IGUIButton* helpButton = nullptr;
    irr::gui::IGUIButton* nextButton = nullptr;
    // The action buttons with the places their definition gives them and their texts unbroken.
    struct ActionButtonHome {
        irr::gui::IGUIButton* button;
        irr::core::rect<int> place;
        std::wstring text;
    };
    std::vector<ActionButtonHome> actionButtonHomes;
    irr::core::rect<int> previewRect;

    std::unique_ptr<ProcedureTunnel> tunnel;
    uint64_t lastHandOverMs = 0;

    int sideViewPoints = 512;
    irr::video::ITexture* sideTexture = nullptr;
    PointCall* lastPointCall = nullptr;
    PointCall* pointCallBeforeLast = nullptr;
    bool ifrElementsShown = true;
    ChartPosition requestPosition;
    double requestHeading = 0.0;
    double requestRangeStart = 0.0;
    double requestRangeEnd = 0.0;
    double lastRequestCheck = 0.0;
    bool forceNoFPLPointCall = false;
};
