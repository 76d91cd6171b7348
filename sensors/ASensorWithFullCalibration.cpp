/*
 * Runs a modal full-screen page on which the pilot sets a sensor's installation angles while a
 * tablet model turns to match. The constructor builds the hidden page and the preview nodes once;
 * OnCalibrate shows the page and drives runScreenLoop until a button or a screen change ends it.
 * Each pass moves the angles one way, from the edit boxes to the fusion engine or back, and adds a
 * sample to an accelerometer history that supplies pitch and roll on request. Saving and reverting
 * are events sent to the engine, which holds the angles. A screen change replaces the whole widget
 * tree, so widget pointers must not be kept across OnScreenChanged.
 */
#include "sensors/ASensorWithFullCalibration.h"

#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fusion/Acceleration_Data.h"
#include "gui/CMBox.h"
#include "gui/CallbackInsertGUIElement.h"
#include "core/Context.h"
#include "core/ICalibrationGauges.h"
#include "gui/Drawer2D.h"
#include "core/EventReceiver.h"
#include "core/IScreenServices.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "common/IniFile.h"
#include "core/Logger.h"
#include "core/ScreenLoop.h"
#include "fusion/SampleList.h"
#include "gui/Skin.h"
#include "common/StringHelpers.h"
#include "common/TextHelpers.h"
#include "gui/WordWrap.h"
#include "common/flightMath.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "common/utf8.h"

using namespace irr;

namespace {

constexpr const char* kLandscapeDefinition = "media/GUI/calibration.gui";
constexpr const char* kPortraitDefinition = "media/GUI/calibration_portrait.gui";
constexpr const char* kCockpitPhoto = "media/cockpit.jpg";
constexpr const char* kTabletModel = "media/tablet.b3d";
constexpr const char* kHelpPage = "Calibration.hti";

const wchar_t* const kExplanation =
    L"For best accuracy you should align the sensors with the aircraft or do the installation calibration, which "
    L"defines the rotation of the sensors inside the cockpit.\nIt is also strongly recommended to do the gyro rate "
    L"calibration (top button).\nFor more informations please click on \"Help\")";
const wchar_t* const kNotAtRest =
    L"Pitch/Roll calibration error:\nPlease make sure your device is at rest.\nYou may also perform a gyro rate "
    L"calibration.";
const wchar_t* const kGyroRateQuestion =
    L"The gyro rate calibration needs ~15 seconds. During that time the sensor must not be touched, moved or "
    L"rotated. The gyro rate calibration must not be performed in flight. If your aircraft's engine is running, it "
    L"is strongly recommended to turn it off. (The gyro rate calibration is recommended for enhanced precision. "
    L"When using good sensors this may not be needed at all.)\nDo you whish to calibrate?";

// The accelerometer history: 0.01 s apart at most every frame, blurred over 3 s, 900 samples.
constexpr double kSampleStep = 0.01;
constexpr double kBlurWidth = 3.0;
// At the 0.01 s spacing 900 samples span 9 s, three times the blur width, so the cap does not
// shorten the average.
constexpr int kSampleCapacity = 900;

// Gives -1 without a context or skin. The result is used as a GUI element id, where -1 is also
// Irrlicht's default.
int styleIndex(Context* context, const char* name) {
    return context != nullptr && context->skin != nullptr ? context->skin->getButtonStyle(std::string(name)) : -1;
}

}  // namespace

// The device, environment and driver must be set before initScreenRelated uses them. sensorFusion
// is still null when this returns, and until it is set OnCalibrate refuses to open the page.
ASensorWithFullCalibration::ASensorWithFullCalibration(Context* context, ISensorFactory* factory,
                                                       std::string sentenceTerminator, double defaultSendPeriodOverride)
    : ASensorWithAutopilot(context, factory, std::move(sentenceTerminator), defaultSendPeriodOverride),
      device(context->device) {
    environment = device->getGUIEnvironment();
    driver = device->getVideoDriver();
    sceneManager = device->getSceneManager();
    initScreenRelated();
    // Must follow initScreenRelated, because it acts on the bbuiltin button created there.
    setShowAutopilotSettings(false);

    cockpitTexture = driver->getTexture(context->getPath(kCockpitPhoto).c_str());
    if (ICalibrationGauges* gauges = context->calibrationGauges.get()) {
        attitudePreview = gauges->createGauge(ICalibrationGauges::ATTITUDE_INDICATOR);
        compassPreview = gauges->createGauge(ICalibrationGauges::COMPASS);
    }

    // The previews' nodes belong to the scene manager; our references keep the pointers valid
    // even if the scene is cleared behind us, and let the destructor take them out again.
    scene::IAnimatedMesh* mesh = sceneManager->getMesh(context->getPath(kTabletModel).c_str());
    if (mesh != nullptr) {
        tabletNode = sceneManager->addAnimatedMeshSceneNode(mesh, nullptr, -1);
        if (tabletNode != nullptr) {
            tabletNode->grab();
            tabletNode->setPosition(core::vector3df(0.f, 0.f, 0.f));
            tabletNode->setScale(core::vector3df(6.f, 6.f, 6.f));
            // Hidden so that normal scene drawing skips the model; drawPreviews shows it just for
            // its own render.
            tabletNode->setVisible(false);
        }
    }
    // The 3D view keeps its own camera active: ours is made active only while it draws.
    scene::ICameraSceneNode* activeCamera = sceneManager->getActiveCamera();
    // The last argument makes the new camera active at once, which is why the current one was
    // fetched first and is put back below.
    previewCamera = sceneManager->addCameraSceneNode(nullptr, core::vector3df(0.f, 0.f, 0.f),
                                                     core::vector3df(0.f, 0.f, 100.f), -1, true);
    if (previewCamera != nullptr) {
        previewCamera->grab();
        // The camera sits 30 units in front of the model and looks at the origin, where the model
        // turns in place.
        previewCamera->setPosition(core::vector3df(0.f, 0.f, -30.f));
        previewCamera->setTarget(core::vector3df(0.f, 0.f, 0.f));
    }
    if (activeCamera != nullptr) sceneManager->setActiveCamera(activeCamera);
}

// The window goes first because its child element holds a callback into drawPreviews on this
// object, which uses the gauges deleted next.
ASensorWithFullCalibration::~ASensorWithFullCalibration() {
    removeScreen();
    delete attitudePreview;
    delete compassPreview;
    // Taken out of the scene so that reloading the sensors does not pile up hidden nodes.
    for (scene::ISceneNode* node :
         {static_cast<scene::ISceneNode*>(tabletNode), static_cast<scene::ISceneNode*>(previewCamera)}) {
        if (node == nullptr) continue;
        // The scene manager holds its own reference to the active camera, so a removed preview
        // camera would otherwise stay in use there.
        if (sceneManager->getActiveCamera() == node) sceneManager->setActiveCamera(nullptr);
        // remove gives up the parent's reference and drop gives back the one from grab. Dropping
        // last keeps the node alive while it is being detached.
        node->remove();
        node->drop();
    }
}

// The choice is stored as well as applied, because rebuilding the page creates a new button and
// OnScreenChanged has to set it again.
void ASensorWithFullCalibration::setShowAutopilotSettings(bool show) {
    showAutopilotSettings = show;
    if (bbuiltin != nullptr) bbuiltin->setVisible(show);
}

// Rotations do not commute, so the order of the product is part of the meaning of the three
// angles. Note that the parameters come as pitch, yaw, roll while the product starts with yaw.
// Degrees become radians by division: 90 / 57.2958 is about 1.5708.
Matrix3x3 ASensorWithFullCalibration::makeInstallationMatrix(double pitch, double yaw, double roll) {
    return createYawMatrix(yaw / kDegreesFactor) * createPitchMatrix(pitch / kDegreesFactor) *
           createRollMatrix(roll / kDegreesFactor);
}

ASensorWithFullCalibration::AccelerometerAttitude ASensorWithFullCalibration::attitudeFromAcceleration(
    const core::vector3d<double>& average) {
    AccelerometerAttitude reading;
    reading.length = average.getLength();
    // A zero average is left undivided to avoid NaN. It then yields absUp 0 and length 0, which
    // isAtRest rejects.
    const core::vector3d<double> n = reading.length != 0.0 ? average / reading.length : average;
    // A level device has gravity along negative Y: for (0, -1, 0) atan2 gives 180 degrees, and
    // adding 180 makes a full turn, so roll is zero. For (0.5, -0.866, 0) it gives 150, and 330 is
    // the same as -30.
    reading.roll = Angle180(std::atan2(n.X, n.Y) * kDegreesFactor + 180.0);
    // Rounding can leave a normalised Z just beyond 1, for which asin returns NaN, hence the
    // clamp. A Z of 0.5 gives 30 degrees.
    reading.pitch = Angle180(std::asin(std::max(-1.0, std::min(1.0, n.Z))) * kDegreesFactor);
    reading.absUp = std::fabs(n.Y);
    return reading;
}

// The length limits accept normal gravity of about 9.81 and refuse free fall or a strong push,
// such as 12. absUp has no sign, so a device lying upside down passes too. NaN fails the
// comparisons and counts as not at rest.
bool ASensorWithFullCalibration::isAtRest(const AccelerometerAttitude& reading) {
    return reading.absUp >= 1e-8 && reading.length >= 8.0 && reading.length <= 11.0;
}

std::wstring ASensorWithFullCalibration::makeAccelerometerText(double pitch, double roll) {
    return L"Acc.: Pitch:" + roundToString<wchar_t>(pitch, 1) + L"\u00b0 Roll:" + roundToString<wchar_t>(roll, 1) +
           L"\u00b0";
}

// Null stands for a missing edit box and reads as 0, so callers can pass a box's text without
// testing it first.
double ASensorWithFullCalibration::parseAngle(const wchar_t* text) {
    return text == nullptr ? 0.0 : convertStringTo<double>(convertWStringToUtf8String(text));
}

// The text is rounded, so an angle that goes through a box loses digits: 1.2345678 comes back as
// 1.23457.
std::wstring ASensorWithFullCalibration::formatAngle(double degrees) {
    return convertStringToWString(convertToString(degrees));
}

// The larger of the two scales is used, so the picture reaches beyond the area in one direction
// instead of leaving a gap. A 200 x 100 picture over (0, 0)-(100, 100) gets scale max(0.5, 1) = 1
// and centre (50, 50), which gives (-50, 0)-(150, 100): 50 pixels stick out left and right.
core::rect<s32> ASensorWithFullCalibration::makeCoveringRect(const core::dimension2d<u32>& imageSize,
                                                             const core::rect<s32>& area) {
    // A picture without width or height would cause a division by zero below.
    if (imageSize.Width == 0 || imageSize.Height == 0) return area;
    const double w = imageSize.Width;
    const double h = imageSize.Height;
    const double scale = std::max(area.getWidth() / w, area.getHeight() / h);
    // The corner coordinates are integers, so the centre is halved in whole pixels: 0 and 101 give
    // 50.
    const double cx = (area.UpperLeftCorner.X + area.LowerRightCorner.X) / 2;
    const double cy = (area.UpperLeftCorner.Y + area.LowerRightCorner.Y) / 2;
    return core::rect<s32>(static_cast<s32>(cx - scale * w / 2), static_cast<s32>(cy - scale * h / 2),
                           static_cast<s32>(cx + scale * w / 2), static_cast<s32>(cy + scale * h / 2));
}

// Builds the page for the current screen size and leaves it hidden. On a rebuild removeScreen must
// run first, since the pointers to the old window and definition are overwritten here.
void ASensorWithFullCalibration::initScreenRelated() {
    const core::dimension2du size = driver->getScreenSize();
    screenWidth = size.Width;
    screenHeight = size.Height;
    const core::rect<s32> screen(0, 0, static_cast<s32>(screenWidth), static_cast<s32>(screenHeight));

    window = environment->addWindow(screen, false, L"", nullptr, -1);
    // Our own reference: the pointer stays valid even if the GUI tree is cleared behind us.
    window->grab();
    // Irrlicht's close button would take the window out of the GUI tree, while this page has to
    // end through its loop so that the angles are saved or reverted.
    window->getCloseButton()->setVisible(false);
    window->setDrawTitlebar(false);

    IniFile definition;
    readIniWithAssetSupport(device->getFileSystem(),
                            context->getPath(context->portrait ? kPortraitDefinition : kLandscapeDefinition),
                            definition);
    screenDefinition = new GUI(environment, &definition, screen, window, false);

    // The casts do not check the type: an id must name a button or an edit box in the definition
    // file. A null result stays null and is caught by isScreenComplete.
    const auto button = [this](const char* id) {
        return static_cast<gui::IGUIButton*>(screenDefinition->getElement(id));
    };
    const auto editBox = [this](const char* id) {
        return static_cast<gui::IGUIEditBox*>(screenDefinition->getElement(id));
    };
    bbuiltin = button("bbuiltin");
    gyroCalibText = screenDefinition->getElement("gyroCalibText");
    gyroRateBut = button("gyroRateBut");
    calibText = screenDefinition->getElement("calibText");
    rollText = screenDefinition->getElement("rollText");
    rollEdit = editBox("rollEdit");
    rollPlus = button("rollPlus");
    rollMinus = button("rollMinus");
    pitchText = screenDefinition->getElement("pitchText");
    pitchEdit = editBox("pitchEdit");
    pitchPlus = button("pitchPlus");
    pitchMinus = button("pitchMinus");
    yawText = screenDefinition->getElement("yawText");
    yawEdit = editBox("yawEdit");
    yawPlus = button("yawPlus");
    yawMinus = button("yawMinus");
    takeBut = button("takeBut");
    explainText = screenDefinition->getElement("explainText");
    accText = screenDefinition->getElement("accText");
    cancelBut = button("cancelBut");
    helpBut = button("helpBut");
    okBut = button("okBut");

    if (explainText != nullptr) explainText->setText(kExplanation);
    const struct {
        gui::IGUIButton* button;
        const char* style;
    } styles[] = {{gyroRateBut, "confirmation"}, {rollPlus, "roll_rightNormal"},   {rollMinus, "roll_leftNormal"},
                  {pitchPlus, "pitch_upNormal"}, {pitchMinus, "pitch_downNormal"}, {yawPlus, "yaw_leftNormal"},
                  {yawMinus, "yaw_rightNormal"}, {cancelBut, "cancellation"},      {okBut, "confirmation"}};
    // The element id carries the skin's style index here and does not identify the button, which
    // is why clicks are told apart by pointer.
    for (const auto& s : styles)
        if (s.button != nullptr) s.button->setID(styleIndex(context, s.style));

    const auto& rectangles = screenDefinition->getAllSpecialRectangles();
    // Presence is tested by name, because the rectangles fetched below do not themselves tell
    // whether the definition contained them.
    specialRectanglesFound =
        rectangles.count("tabletView") != 0 && rectangles.count("attPort") != 0 && rectangles.count("compPort") != 0;
    tabletViewRect = screenDefinition->getSpecialRectangle("tabletView");
    attitudeRect = makeQuadratic(screenDefinition->getSpecialRectangle("attPort"));
    compassRect = makeQuadratic(screenDefinition->getSpecialRectangle("compPort"));

    for (gui::IGUIButton* step : {rollPlus, rollMinus, pitchPlus, pitchMinus, yawPlus, yawMinus})
        if (step != nullptr) step->setText(L"");

    if (takeBut != nullptr) {
        gui::IGUIFont* font = environment->getSkin() ? environment->getSkin()->getFont() : nullptr;
        if (font != nullptr) {
            // Wrapping to 90 percent of the button's width leaves a margin: a 200 pixel button
            // wraps its caption at 180.
            const unsigned width = static_cast<unsigned>(0.9 * takeBut->getRelativePosition().getWidth());
            takeBut->setText(makeWordWrappedText(takeBut->getText(), width, font, true, true).c_str());
        }
        takeBut->setID(styleIndex(context, "confirmation"));
    }

    window->setVisible(false);
    window->setDraggable(false);

    // Paints the previews while the window draws, without taking part in the layout.
    auto* previews = new CallbackInsertGUIElement(environment, window, [this] { drawPreviews(); });
    previews->collapse();

    // An incomplete page is only logged here. The sensor goes on working, and OnCalibrate returns
    // false instead of showing the page.
    if (!isScreenComplete() && logger != nullptr)
        logger->log(std::string("Calibration screen definition is incomplete: ") +
                        (context->portrait ? kPortraitDefinition : kLandscapeDefinition),
                    3, 0);
}

// The pass code in OnCalibrate uses the three edit boxes and accText without null tests and
// depends on this check. A new widget used there must be added to the list.
bool ASensorWithFullCalibration::isScreenComplete() const {
    const gui::IGUIElement* elements[] = {bbuiltin, gyroCalibText, gyroRateBut, calibText, rollText,  rollEdit,
                                          rollPlus, rollMinus,     pitchText,   pitchEdit, pitchPlus, pitchMinus,
                                          yawText,  yawEdit,       yawPlus,     yawMinus,  takeBut,   explainText,
                                          accText,  cancelBut,     helpBut,     okBut};
    for (const gui::IGUIElement* e : elements)
        if (e == nullptr) return false;
    return specialRectanglesFound;
}

// May run more than once or on a page never built, since what it releases is set to null. The
// widget pointers are cleared too, because the widgets can be gone with the window and other
// methods test these pointers for null.
void ASensorWithFullCalibration::removeScreen() {
    delete screenDefinition;
    screenDefinition = nullptr;
    if (window != nullptr) {
        window->remove();
        window->drop();
        window = nullptr;
    }
    bbuiltin = gyroRateBut = rollPlus = rollMinus = pitchPlus = pitchMinus = yawPlus = yawMinus = nullptr;
    takeBut = cancelBut = helpBut = okBut = nullptr;
    rollEdit = pitchEdit = yawEdit = nullptr;
    gyroCalibText = calibText = rollText = pitchText = yawText = explainText = accText = nullptr;
    specialRectanglesFound = false;
}

// Only the page is rebuilt; the preview nodes, gauges and cockpit texture stay. Text in the old
// boxes is lost, and the next pass of OnCalibrate fills the new ones from the engine.
void ASensorWithFullCalibration::OnScreenChanged() {
    removeScreen();
    initScreenRelated();
    setShowAutopilotSettings(showAutopilotSettings);
}

// Runs inside the GUI's own drawing, so the order is the layering: photo, then model, then gauges.
// The viewport and active camera are shared with the rest of the program and must be put back
// before returning.
void ASensorWithFullCalibration::drawPreviews() {
    if (cockpitTexture != nullptr && context->drawer != nullptr) {
        const core::rect<s32> dest = makeCoveringRect(cockpitTexture->getOriginalSize(), tabletViewRect);
        context->drawer->draw(cockpitTexture, dest, &tabletViewRect);
    }
    driver->setViewPort(tabletViewRect);

    // The area test also keeps the aspect ratio below from dividing by a zero height.
    if (tabletNode != nullptr && previewCamera != nullptr && tabletViewRect.getArea() > 0) {
        // The angles come from the boxes rather than the engine, so the model follows the text as
        // it is typed.
        const Matrix3x3 m = makeInstallationMatrix(parseAngle(pitchEdit ? pitchEdit->getText() : nullptr),
                                                   parseAngle(yawEdit ? yawEdit->getText() : nullptr),
                                                   parseAngle(rollEdit ? rollEdit->getText() : nullptr));
        tabletNode->setRotation(Matrix3x32Matrix4x4(m).getRotationDegrees());

        scene::ICameraSceneNode* remembered = sceneManager->getActiveCamera();
        // A 300 x 200 view gives 1.5; without this the model would look stretched whenever the
        // rectangle's shape differs from the camera's ratio.
        previewCamera->setAspectRatio(static_cast<f32>(tabletViewRect.getWidth()) /
                                      static_cast<f32>(tabletViewRect.getHeight()));
        sceneManager->setActiveCamera(previewCamera);
        // Must precede OnAnimate, which in Irrlicht updates a node's absolute transformation only
        // while the node is visible; the new rotation would otherwise not show.
        tabletNode->setVisible(true);
        // Drawn directly rather than registered with the scene manager: a registration would
        // stay in its render lists and be drawn again, with this camera, by the next 3D frame.
        const u32 now = device->getTimer()->getTime();
        previewCamera->OnAnimate(now);
        // The camera renders first because this hands its view and projection matrices to the
        // driver, and the model is then drawn with them.
        previewCamera->render();
        tabletNode->OnAnimate(now);
        tabletNode->render();
        tabletNode->setVisible(false);
        sceneManager->setActiveCamera(remembered);
    }
    // As panels they show the attitude and heading of the default sensors.
    if (attitudePreview != nullptr) attitudePreview->render(attitudeRect);
    if (compassPreview != nullptr) compassPreview->render(compassRect);
    const core::dimension2du size = driver->getScreenSize();
    // Without the full viewport, whatever the GUI draws after this would be squeezed into the
    // tablet view.
    driver->setViewPort(core::rect<s32>(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height)));
}

// Called each time the page opens, so a skin mode changed since the last visit is picked up. The
// gauges are styled as a pair: if one is missing, the other keeps its style.
void ASensorWithFullCalibration::restylePreviews() {
    gui::IGUISkin* guiSkin = environment->getSkin();
    if (guiSkin == nullptr || attitudePreview == nullptr || compassPreview == nullptr) return;
    if (context->skin != nullptr && context->skin->getMode() == Skin::MODERN_DARK) {
        const video::SColor window = guiSkin->getColor(gui::EGDC_WINDOW);
        attitudePreview->setStyle(window, nullptr);
        compassPreview->setStyle(window, nullptr);
    } else {
        const video::SColor highlight = guiSkin->getColor(gui::EGDC_3D_HIGH_LIGHT);
        const video::SColor text = guiSkin->getColor(gui::EGDC_BUTTON_TEXT);
        attitudePreview->setStyle(highlight, &text);
        compassPreview->setStyle(highlight, &text);
    }
}

// Without an engine the event is dropped silently. With null values the count is ignored, and the
// engine receives null and 0. Anything the engine writes into the array stays in the copy and does
// not reach the caller.
void ASensorWithFullCalibration::sendEvent(ISensorFusion::CALIBRATION_EVENT event, const double* values,
                                           unsigned count) {
    if (sensorFusion == nullptr) return;
    // The engine's interface takes writable values; it gets a copy of the screen's.
    std::vector<double> copy(values, values + (values != nullptr ? count : 0));
    sensorFusion->OnCalibrationEvent(event, copy.empty() ? nullptr : copy.data(), static_cast<unsigned>(copy.size()));
}

// Steps from the text in the box, so a value typed just before counts: 5.5 becomes 6.5, and
// unreadable text counts as 0. The flag makes the next pass send the boxes to the engine; without
// it that pass would overwrite the new text with the engine's old angle.
void ASensorWithFullCalibration::stepAngle(gui::IGUIEditBox* box, double step, bool& anglesEdited) {
    if (box == nullptr) return;
    box->setText(formatAngle(parseAngle(box->getText()) + step).c_str());
    anglesEdited = true;
}

// Takes the reading computed in the latest pass start, the same one shown in accText. When the
// device is not at rest, the boxes and the flag stay as they are. Yaw is not touched, because
// gravity says nothing about heading.
void ASensorWithFullCalibration::takePitchAndRoll(const AccelerometerAttitude& reading, bool& anglesEdited) {
    if (!isAtRest(reading)) {
        new CMBox(device, kNotAtRest, 0.75f, 0.75f, L"OK", nullptr, -1, -1, true, gui::EGUIA_UPPERLEFT,
                  gui::EGUIA_UPPERLEFT);
        return;
    }
    if (context->screen != nullptr)
        context->screen->setMessage(this, "Pitch/Roll calibrated", IScreenServices::GREEN, 1000);
    // The measured angles replace the text in the boxes; they are not added to it.
    if (rollEdit != nullptr) rollEdit->setText(formatAngle(reading.roll).c_str());
    if (pitchEdit != nullptr) pitchEdit->setText(formatAngle(reading.pitch).c_str());
    anglesEdited = true;
}

// Returns without waiting for an answer. A Yes arrives later as a message-box event in
// OnCalibrate, which recognises it by this pointer; a No has no effect there.
void ASensorWithFullCalibration::askForGyroRateCalibration() {
    gyroConfirmBox =
        new CMBox(device, kGyroRateQuestion, 0.75f, 0.75f, L"Yes", L"No", styleIndex(context, "confirmation"),
                  styleIndex(context, "cancellation"), true, gui::EGUIA_UPPERLEFT, gui::EGUIA_UPPERLEFT);
}

// Expects a caller that is not null, otherwise a missing button's null member would match it.
// Clicks from unknown elements change nothing and keep the page open. The take button is handled
// by the event code in OnCalibrate, which holds the current reading.
bool ASensorWithFullCalibration::onButton(gui::IGUIElement* caller, bool& anglesEdited) {
    if (caller == okBut) {
        // The angles were already sent by the pass start, so saving carries no values.
        sendEvent(ISensorFusion::SAVE_INSTALLATION);
        return false;
    }
    if (caller == cancelBut) {
        sendEvent(ISensorFusion::REVERT_INSTALLATION);
        return false;
    }
    if (caller == helpBut) {
        // The stored angles come back before the page is read; the screen closes after it.
        sendEvent(ISensorFusion::REVERT_INSTALLATION);
        if (context != nullptr && context->screen != nullptr) context->screen->showHelpPage(kHelpPage);
        return false;
    }
    if (caller == rollMinus) stepAngle(rollEdit, -1.0, anglesEdited);
    if (caller == rollPlus) stepAngle(rollEdit, 1.0, anglesEdited);
    if (caller == pitchMinus) stepAngle(pitchEdit, -1.0, anglesEdited);
    if (caller == pitchPlus) stepAngle(pitchEdit, 1.0, anglesEdited);
    if (caller == yawMinus) stepAngle(yawEdit, -1.0, anglesEdited);
    if (caller == yawPlus) stepAngle(yawEdit, 1.0, anglesEdited);
    if (caller == gyroRateBut) askForGyroRateCalibration();
    if (caller == bbuiltin) editAutopilotSettings([] {}, [] {});
    return true;
}

// Blocks until the page closes. True means that the page was shown, also after Cancel, and does
// not tell whether angles were saved. The resize lock is taken first and has to be released on
// both ways out.
bool ASensorWithFullCalibration::OnCalibrate() {
    context->grabResizeLock();
    if (sensorFusion == nullptr || !isScreenComplete()) {
        context->dropResizeLock();
        return false;
    }
    restylePreviews();

    EventReceiver* receiver = context->eventReceiver;
    IScreenServices* screen = context->screen;
    gui::IGUIButton* previousBackButton = receiver != nullptr ? receiver->getBackButton() : nullptr;
    window->setVisible(true);
    // The back button is pointed at Cancel while the page is open, and the previous one is
    // restored at the end for the screen underneath.
    if (receiver != nullptr) receiver->setBackButton(cancelBut);
    // The focus goes to the window and not to an edit box, because a focused box makes each pass
    // send its text to the engine.
    environment->setFocus(window);

    SampleList<core::vector3d<double>, double> accSamples(core::vector3d<double>(0.0, 0.0, 0.0), 0.0, nullptr, nullptr,
                                                          kSampleStep, kBlurWidth, false, kBlurWidth);
    accSamples.setMaxCount(kSampleCapacity);

    const bool wasModal = screen != nullptr && screen->getMessagesHidden();
    if (screen != nullptr) screen->setMessagesHidden(true);

    bool running = true;
    bool anglesEdited = false;
    // Starts with length 0, which isAtRest refuses, so nothing can be taken before a first average
    // exists. The loop's functions hold references to these locals, which is valid because
    // runScreenLoop returns before they go out of scope.
    AccelerometerAttitude reading;
    // A stop asked for by a button still finishes its pass: the sensors, the frame work and the
    // frame.
    ScreenLoopOptions loop;
    loop.clearColour = video::SColor(0xff808080);
    loop.keepRunning = [&] { return running; };
    loop.passStart = [&] {
        // X is pitch, Y is yaw and Z is roll; the array sent below uses the same order.
        const irr::core::vector3d<double> angles = sensorFusion->getInstallationCalibration();
        // Built before new angles are sent, so an edit affects the accelerometer sample one pass
        // later.
        const Matrix3x3 m = makeInstallationMatrix(angles.X, angles.Y, angles.Z);

        gui::IGUIElement* focus = environment->getFocus();
        // Decides who leads in this pass. After a button edit, or while a box has the focus, the
        // boxes overrule the engine; otherwise the engine's angles refresh the boxes. Without the
        // focus test, half-typed text would be replaced on every pass.
        if (anglesEdited || (focus != nullptr && (focus == pitchEdit || focus == yawEdit || focus == rollEdit))) {
            const double typed[3] = {parseAngle(pitchEdit->getText()), parseAngle(yawEdit->getText()),
                                     parseAngle(rollEdit->getText())};
            sendEvent(ISensorFusion::SET_INSTALLATION, typed, 3);
        } else {
            pitchEdit->setText(formatAngle(angles.X).c_str());
            yawEdit->setText(formatAngle(angles.Y).c_str());
            rollEdit->setText(formatAngle(angles.Z).c_str());
        }

        // Stays zero when the engine delivers no acceleration data. Such samples pull the average
        // down until isAtRest fails, so an old average is not taken for a live one.
        core::vector3d<double> sample(0.0, 0.0, 0.0);
        if (auto* acceleration = dynamic_cast<Acceleration_Data*>(sensorFusion->getData(ISensorData::ACCELERATION)))
            sample = m.getTranspose() * core::vector3d<double>(acceleration->x, acceleration->y, acceleration->z);
        accSamples.addSample(sample, getSecs());

        reading = attitudeFromAcceleration(accSamples.calcLastValueBlured());
        accText->setText(makeAccelerometerText(reading.pitch, reading.roll).c_str());
        // Cleared once the boxes have been sent; a later click sets it again for the following
        // pass.
        anglesEdited = false;
    };
    loop.events = ModalEvents::AllQueued;
    loop.eventsToScreen = true;
    loop.onEvent = [&](const SEvent& event) {
        if (event.EventType != EET_GUI_EVENT) return;
        // The caller is only compared, never dereferenced: a message box may be gone by now.
        gui::IGUIElement* caller = event.GUIEvent.Caller;
        if (event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED && caller != nullptr) {
            if (caller == takeBut)
                takePitchAndRoll(reading, anglesEdited);
            else if (!onButton(caller, anglesEdited))
                running = false;
        } else if (event.GUIEvent.EventType == gui::EGET_MESSAGEBOX_YES && gyroConfirmBox != nullptr &&
                   caller == gyroConfirmBox) {
            // Only a Yes from the box opened by askForGyroRateCalibration gets here, so other
            // message boxes cannot start the calibration.
            sendEvent(ISensorFusion::CALIBRATE_GYRO);
        }
    };
    loop.sensors = ScreenLoopOptions::SENSORS_AFTER_EVENTS;
    loop.onFrameWork = [&](int screenChange) {
        // A changed screen ends the page, since its widgets are laid out for the old size. Angles
        // not yet saved are given up, as with Cancel.
        if (screenChange != 0) {
            sendEvent(ISensorFusion::REVERT_INSTALLATION);
            running = false;
        }
        return false;
    };
    loop.renderAfterGUI = true;
    loop.textInput = true;
    loop.screenshot = true;
    loop.passEnd = [] { delay(10); };
    runScreenLoop(context, loop);

    if (screen != nullptr) screen->setMessagesHidden(wasModal);
    // The focus is moved away before hiding, so that no edit box of the hidden page keeps
    // receiving keys.
    environment->setFocus(environment->getRootGUIElement());
    window->setVisible(false);
    if (receiver != nullptr) receiver->setBackButton(previousBackButton);
    context->dropResizeLock();
    return true;
}
