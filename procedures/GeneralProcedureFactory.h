#pragma once
// The base of the factories that make real procedures: the general values every new procedure
// receives (turn rate, ground speed, tolerances) and the helpers the setup dialogs share.
#include <rect.h>
#include <vector2d.h>

#include <list>
#include <string>

#include "fusion/ISensorData.h"
#include "procedures/IProcedureFactory.h"

class Context;
namespace irr {
namespace gui {
class IGUIButton;
class IGUIEditBox;
class IGUIListBox;
class IGUIStaticText;
class IGUIWindow;
}  // namespace gui
namespace video {
class ITexture;
}
}  // namespace irr

// Where a ray from the origin along the direction leaves the box: the first edge met, in the
// order left, bottom, right, top (so at a corner the earlier edge wins); the origin when the
// ray meets none (a zero direction, or an origin outside pointing away). The preview puts the
// own-aircraft icon there when the aircraft lies beyond the sketch.
irr::core::vector2d<double> boxIntersection(irr::core::rect<double> box, irr::core::vector2d<double> origin,
                                            irr::core::vector2d<double> direction);

// A waypoint, an NDB or a VOR: a point fix that a holding or an intercept is built on. False for null.
bool isPointFix(IChartElement* element);

class GeneralProcedureFactory : public IProcedureFactory {
public:
    explicit GeneralProcedureFactory(Context* context);
    ~GeneralProcedureFactory() override;

    // Turn rate and ground speed from the general values, tolerances from feet to metres;
    // altitude and course checks on, ground-speed check off.
    void writeGeneralValues(IProcedure* procedure) override;
    // The element's sketch with the own aircraft in it: at its place when it lies inside the
    // sketch's reach, else at the edge towards it. Nothing without the element or a sketch scale.
    void renderPreview(IndicatedProcedure* procedure, irr::core::rect<int> rect) override;
    // Builds the general settings window again for the new screen; the values stay.
    void OnScreenChanged() override;
    // The general settings window as a modal dialog: true when left with "Finish", false on every
    // other way out (Back, a screen change, the device stopping). Every accepted edit counts at
    // once.
    virtual bool generalDialog();
    // Turn rate 2.5 degrees/s, ground speed the current aircraft's Vno (120 kt without one),
    // tolerances 50 ft.
    virtual void setGeneralStandardValues();
    // The own position (degrees) and altitude (whole feet) from the default position and altitude
    // sensors while each is current; an output without current data keeps its value.
    virtual void fillAltAndPos(double& latitude, double& longitude, int& altitudeFeet);
    // The chart elements whose names match the edit box's text (at most 10, ascending, no
    // duplicates) into ids, and their labels into the list, one row per element found.
    virtual void findMatchingElements(irr::gui::IGUIEditBox* edit, irr::gui::IGUIListBox* list, std::list<int>& ids);

    // An edit box's text taken over as a general value: plain numbers only (an optional "-",
    // digits, for the turn rate one "."; no exponent, no blanks). An accepted text the stream
    // cannot read ("", "-", ".") gives 0. False, and the value unchanged, for any other text: the
    // box then shows the value again (formatGeneralValue).
    static bool takeOverGeneralText(const std::wstring& text, double& value);
    static bool takeOverGeneralText(const std::wstring& text, int& value);
    // As a wide stream writes it: six significant digits, an int in decimal.
    static std::wstring formatGeneralValue(double value);
    static std::wstring formatGeneralValue(int value);

    // The general values.
    double targetTurnRate = 2.5;  // degrees per second
    int groundSpeed = 120;        // knots
    int positionTolerance = 50;   // feet
    int altitudeTolerance = 50;   // feet

    Context* getContext() const { return context; }

    // The general settings window (hidden except inside generalDialog).
    irr::gui::IGUIWindow* generalWindow = nullptr;
    irr::gui::IGUIStaticText* generalTexts[6] = {};  // heading, turn rate, speed, tolerances, position, altitude
    irr::gui::IGUIEditBox* turnRateEdit = nullptr;
    irr::gui::IGUIEditBox* groundSpeedEdit = nullptr;
    irr::gui::IGUIEditBox* positionEdit = nullptr;
    irr::gui::IGUIEditBox* altitudeEdit = nullptr;
    irr::gui::IGUIButton* generalBackButton = nullptr;
    irr::gui::IGUIButton* generalHelpButton = nullptr;
    irr::gui::IGUIButton* generalFinishButton = nullptr;

protected:
    // The record of the type from its default sensor while it is current, when it is a T; null
    // without a sensor manager, a default sensor, a current record or such a record.
    template <typename T>
    const T* defaultSensorRecord(ISensorData::Type type) const {
        return dynamic_cast<const T*>(defaultSensorData(type));
    }
    const ISensorData* defaultSensorData(ISensorData::Type type) const;

    Context* context;
    irr::video::ITexture* planeTexture = nullptr;

private:
    void initGeneralWindow();
    void removeGeneralWindow();
    void showGeneralValues();
};
