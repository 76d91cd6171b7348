#pragma once
// The base of the factories that make real procedures: the general values every new procedure
// receives (turn rate, ground speed, tolerances) and the helpers the setup dialogs share.
#include <rect.h>
#include <vector2d.h>

#include <string>

#include "procedures/IProcedureFactory.h"

class Context;

// Where a ray from the origin along the direction leaves the box: the first edge met, in the
// order left, bottom, right, top (so at a corner the earlier edge wins); the origin when the
// ray meets none (a zero direction, or an origin outside pointing away). The preview puts the
// own-aircraft icon there when the aircraft lies beyond the sketch.
irr::core::vector2d<double> boxIntersection(irr::core::rect<double> box, irr::core::vector2d<double> origin,
                                            irr::core::vector2d<double> direction);

class GeneralProcedureFactory : public IProcedureFactory {
public:
    explicit GeneralProcedureFactory(Context* context);

    // Turn rate and ground speed from the general values, tolerances from feet to metres;
    // altitude and course checks on, ground-speed check off.
    void writeGeneralValues(IProcedure* procedure) override;
    void renderPreview(IndicatedProcedure* procedure, irr::core::rect<int> rect) override;
    // Turn rate 2.5 degrees/s, ground speed the current aircraft's Vno (120 kt without one),
    // tolerances 50 ft.
    virtual void setGeneralStandardValues();
    // The own position (degrees) and altitude (whole feet) from the default position sensor;
    // an output without data keeps its value.
    virtual void fillAltAndPos(double& latitude, double& longitude, int& altitudeFeet);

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

protected:
    Context* context;
};
