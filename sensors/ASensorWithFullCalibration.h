#pragma once
// The base of the inertial sensors: an autopilot-capable sensor with a full-screen calibration
// screen. There the pilot sets the installation angles (pitch, yaw and roll of the sensor inside
// the aircraft, degrees) with three boxes and six one-degree steps, takes pitch and roll from the
// averaged accelerometer, and starts the gyro-rate calibration, while a cockpit photo with a
// tablet model turned by the angles shows the result. The angles themselves live in the sensor's
// fusion engine; the screen only exchanges calibration events with it.
#include <rect.h>
#include <vector3d.h>

#include <string>

#include "sensors/ASensorWithAutopilot.h"
#include "fusion/ISensorFusion.h"
#include "common/Matrix3x3.h"
#include "common/UnitConstants.h"

class ICalibrationGauge;

namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIButton;
class IGUIEditBox;
class IGUIElement;
class IGUIEnvironment;
class IGUIWindow;
}  // namespace gui
namespace scene {
class IAnimatedMeshSceneNode;
class ICameraSceneNode;
class ISceneManager;
}  // namespace scene
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr
class CMBox;
class GUI;

class ASensorWithFullCalibration : public ASensorWithAutopilot {
public:
    // Degrees per radian, the one factor used for the installation angles both ways.
    static constexpr double kDegreesFactor = kDegreesPerRadian;

    // Pitch, roll and the rest test values of one averaged accelerometer reading.
    struct AccelerometerAttitude {
        double length = 0.0;  // |average|, m/s²
        double absUp = 0.0;   // |y| of the normalised average
        double pitch = 0.0;   // degrees
        double roll = 0.0;    // degrees
    };

    ASensorWithFullCalibration(Context* context, ISensorFactory* factory, std::string sentenceTerminator,
                               double defaultSendPeriodOverride);
    ~ASensorWithFullCalibration() override;

    // The calibration screen, modal; false at once (nothing shown) without a fusion engine or
    // when the screen could not be built completely.
    bool OnCalibrate() override;
    // Rebuilds the screen for the new screen size.
    void OnScreenChanged() override;

    // Whether the screen offers this sensor's autopilot settings.
    void setShowAutopilotSettings(bool show);

    // --- The arithmetic of the screen, exposed for checking ---
    // yaw matrix x pitch matrix x roll matrix, angles in degrees.
    static Matrix3x3 makeInstallationMatrix(double pitch, double yaw, double roll);
    // Pitch and roll of an averaged acceleration (sensor axes turned into the aircraft's).
    static AccelerometerAttitude attitudeFromAcceleration(const irr::core::vector3d<double>& average);
    // Gravity of a device lying still: a usable up component and a length of 8 to 11 m/s².
    static bool isAtRest(const AccelerometerAttitude& reading);
    // "Acc.: Pitch:2.5° Roll:-0.3°".
    static std::wstring makeAccelerometerText(double pitch, double roll);
    // An angle box's text as degrees (0 when it does not start with a number), and back with at
    // most six significant digits.
    static double parseAngle(const wchar_t* text);
    static std::wstring formatAngle(double degrees);
    // Where a picture of imageSize is drawn so that it covers area, centred and cut at two sides.
    static irr::core::rect<irr::s32> makeCoveringRect(const irr::core::dimension2d<irr::u32>& imageSize,
                                                      const irr::core::rect<irr::s32>& area);

protected:
    void initScreenRelated();
    void removeScreen();
    // True when every element and special rectangle of the definition was found.
    bool isScreenComplete() const;
    void drawPreviews();
    // The preview gauges in the colours of the current skin mode.
    void restylePreviews();
    // One button of the screen was clicked; returns false when the screen closes.
    bool onButton(irr::gui::IGUIElement* caller, bool& anglesEdited);
    void takePitchAndRoll(const AccelerometerAttitude& reading, bool& anglesEdited);
    void askForGyroRateCalibration();
    void stepAngle(irr::gui::IGUIEditBox* box, double step, bool& anglesEdited);
    void sendEvent(ISensorFusion::CALIBRATION_EVENT event, const double* values = nullptr, unsigned count = 0);

    irr::IrrlichtDevice* device = nullptr;
    irr::gui::IGUIEnvironment* environment = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
    irr::scene::ISceneManager* sceneManager = nullptr;
    // Set by the derived sensor right after construction; it keeps the engine alive.
    ISensorFusion* sensorFusion = nullptr;
    irr::u32 screenWidth = 0;
    irr::u32 screenHeight = 0;
    GUI* screenDefinition = nullptr;
    irr::gui::IGUIWindow* window = nullptr;

    irr::gui::IGUIButton* bbuiltin = nullptr;
    irr::gui::IGUIElement* gyroCalibText = nullptr;
    irr::gui::IGUIButton* gyroRateBut = nullptr;
    irr::gui::IGUIElement* calibText = nullptr;
    irr::gui::IGUIElement* rollText = nullptr;
    irr::gui::IGUIEditBox* rollEdit = nullptr;
    irr::gui::IGUIButton* rollPlus = nullptr;
    irr::gui::IGUIButton* rollMinus = nullptr;
    irr::gui::IGUIElement* pitchText = nullptr;
    irr::gui::IGUIEditBox* pitchEdit = nullptr;
    irr::gui::IGUIButton* pitchPlus = nullptr;
    irr::gui::IGUIButton* pitchMinus = nullptr;
    irr::gui::IGUIElement* yawText = nullptr;
    irr::gui::IGUIEditBox* yawEdit = nullptr;
    irr::gui::IGUIButton* yawPlus = nullptr;
    irr::gui::IGUIButton* yawMinus = nullptr;
    irr::gui::IGUIButton* takeBut = nullptr;
    irr::gui::IGUIElement* explainText = nullptr;
    irr::gui::IGUIElement* accText = nullptr;
    irr::gui::IGUIButton* cancelBut = nullptr;
    irr::gui::IGUIButton* helpBut = nullptr;
    irr::gui::IGUIButton* okBut = nullptr;

    // Only compared with the caller of message-box events, never dereferenced.
    CMBox* gyroConfirmBox = nullptr;
    irr::core::rect<irr::s32> tabletViewRect;
    irr::video::ITexture* cockpitTexture = nullptr;
    irr::scene::IAnimatedMeshSceneNode* tabletNode = nullptr;
    irr::scene::ICameraSceneNode* previewCamera = nullptr;
    // The two preview gauges (owned) and the squares they are drawn in.
    ICalibrationGauge* attitudePreview = nullptr;
    irr::core::rect<irr::s32> attitudeRect;
    ICalibrationGauge* compassPreview = nullptr;
    irr::core::rect<irr::s32> compassRect;
    bool showAutopilotSettings = false;
    bool specialRectanglesFound = false;
};
