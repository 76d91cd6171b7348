/*
 * Turns an ini section into the settings of a new FlightStateIMU and lets the user edit them on a
 * full-screen page. loadSetupFromIni fills settings, makeFusionSettings translates them and Create
 * passes them on. setup runs the page as a modal loop: fillScreen puts the stored values into the
 * boxes, and confirm reads them back into settings and the ini. The page is built hidden with the
 * factory and rebuilt on a screen change, so the pointers in screen last only until removeScreen.
 * The order and number of the estimators tie the mode list to the engine's estimator mode and
 * type.
 */
#include "sensors/FlightStateIMUFactory.h"

#include <cstdlib>
#include <sstream>

#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/timing.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "core/IScreenServices.h"
#include "core/ScreenLoop.h"
#include "fusion/estimators/RotationEstimationTable.h"
#include "gui/ComboBox.h"
#include "gui/Skin.h"
#include "sensors/FlightStateIMU.h"

using namespace irr;

// The index is the value of FlightStateIMU::ConfigMode, to which Create casts it, so both lists
// must keep the same order.
const char* const FlightStateIMUFactory::configModeStrings[6] = {"ASK_USER",           "MIRVAK",
                                                                  "INTERNAL_AHRS",      "INTERNAL_GNSS_ONLY",
                                                                  "EXT_GNSS_AND_AHRS",  "EXT_GNSS_ONLY"};

namespace {

// The number at the start of a text (leading blanks skipped), 0 when there is none.
double leadingReal(const std::string& text) { return std::strtod(text.c_str(), nullptr); }
// Reads through long long so that a number beyond 32 bits is clamped: "2000ms" gives 2000,
// "3000000000" gives 2147483647 and "abc" gives 0. A number too big even for long long fails to
// read and gives 0 too.
int leadingInt(const std::string& text) {
    std::istringstream stream(text);
    long long value = 0;
    if (!(stream >> value)) return 0;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int>(value);
}
// For edit box texts; a null pointer counts as an empty text and gives 0.
double leadingReal(const wchar_t* text) { return text ? std::wcstod(text, nullptr) : 0.0; }
// Same rules and limits as the narrow version, so a number typed into a box and one stored in the
// ini are read alike.
int leadingInt(const wchar_t* text) {
    std::wistringstream stream(text ? text : L"");
    long long value = 0;
    if (!(stream >> value)) return 0;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int>(value);
}

std::wstring wide(const std::string& text) { return convertUtf8ToWString(text); }

// A real as a text stream with default formatting shows it (six significant digits).
std::wstring defaultFormatted(double value) {
    // For example, 20.0 becomes "20" and 0.123456789 becomes "0.123457".
    std::wostringstream stream;
    stream << value;
    return stream.str();
}

}  // namespace

FlightStateIMUFactory::FlightStateIMUFactory(Context* context_) : context(context_) {
    // The three loops together list the types 0 to 22 once each, with 9 to 14 in an order of their
    // own.
    for (int t = 0; t <= 8; ++t) supportedTypes.push_back(static_cast<ISensorData::Type>(t));
    for (int t : {14, 13, 12, 10, 11, 9}) supportedTypes.push_back(static_cast<ISensorData::Type>(t));
    for (int t = 15; t <= 22; ++t) supportedTypes.push_back(static_cast<ISensorData::Type>(t));
    if (context) {
        // A null device gives a null environment and driver, and then no page is built.
        device = context->getIrrlichtDevice();
        environment = device ? device->getGUIEnvironment() : nullptr;
        driver = device ? device->getVideoDriver() : nullptr;
    }
    // Has to come before initScreenRelated, which builds the mode list from the estimators.
    estimators = makeRotationEstimationFactories();
    initScreenRelated();
}

FlightStateIMUFactory::~FlightStateIMUFactory() { removeScreen(); }

// Narrower than supportedTypes: 9, 11, 13, 16, 17 and 19 to 22 are in that list but get false
// here.
bool FlightStateIMUFactory::isDataTypeSupported(ISensorData::Type type) {
    switch (static_cast<int>(type)) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8:
        case 10: case 12: case 14: case 15: case 18:
            return true;
        default:
            return false;
    }
}

// A missing key takes the default of a fresh Settings, not the value of an earlier load, so
// sections do not mix. A key that is present but holds no number gives 0, not the default:
// "timeout" stored as "abc" becomes 0. A null ini leaves the settings untouched.
void FlightStateIMUFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    if (!ini) return;
    const Settings defaults;
    auto real = [&](const char* key, double fallback) {
        return ini->isAvailable(section, key) ? leadingReal(ini->get(section, key)) : fallback;
    };
    auto integer = [&](const char* key, int fallback) {
        return ini->isAvailable(section, key) ? leadingInt(ini->get(section, key)) : fallback;
    };
    settings.timeout = integer("timeout", defaults.timeout);
    settings.slerpPerSecond = real("slerpPerSecond", defaults.slerpPerSecond);
    settings.RollContribution = real("RollContribution", defaults.RollContribution);
    settings.FallbackSpeed = real("FallbackSpeed", defaults.FallbackSpeed);
    settings.AccSigma = real("AccSigma", defaults.AccSigma);
    settings.MagSigma = real("MagSigma", defaults.MagSigma);
    settings.AngularSigma = real("AngularSigma", defaults.AngularSigma);
    settings.UseGPSFilter = integer("UseGPSFilter", defaults.UseGPSFilter ? 1 : 0) != 0;
    settings.MaxAcc = real("MaxAcc", defaults.MaxAcc);
    settings.gpsK = real("gpsK", defaults.gpsK);
    settings.lmodeSelected = integer("lmodeSelected", defaults.lmodeSelected);
    settings.autoCalibFactor = real("autoCalibFactor", defaults.autoCalibFactor);
    settings.restAccThreshhold = real("restAccThreshhold", defaults.restAccThreshhold);
    settings.restGyrThreshhold = real("restGyrThreshhold", defaults.restGyrThreshhold);
    settings.autoCalibRecoveryTime = real("autoCalibRecoveryTime", defaults.autoCalibRecoveryTime);
    // Stays 0, which is ASK_USER, when the name is missing or unknown. The comparison is exact, so
    // "mirvak" in lower case does not match.
    settings.configMode = 0;
    const std::string& mode = ini->get(section, "configMode");
    for (int i = 0; i < 6; ++i)
        if (mode == configModeStrings[i]) {
            settings.configMode = i;
            break;
        }
}

// Maps an index of makeModeList to the engine's mode. With n = 3 estimators, 0 gives 0, 1 to 3
// give 1, 4 to 6 give 2, 7 gives 3 and 8 gives 4. The boundaries have to follow the order in which
// makeModeList adds its entries.
int FlightStateIMUFactory::estimatorModeFor(int i, int n) {
    if (i == 0) return 0;
    if (i <= n) return 1;
    if (i <= 2 * n) return 2;
    if (i == 2 * n + 1) return 3;
    return 4;
}

// The list names the estimators twice in the same order, so the remainder finds the one meant in
// either block: with three of them, entry 2 gives position 1, and entry 5 gives 4 % 3 = 1 as well.
IRotationEstimationFactory::Type FlightStateIMUFactory::estimatorTypeFor(int i) const {
    const auto n = static_cast<uint64_t>(estimators.size());
    // Guards the remainder below against a division by zero.
    if (n == 0) return static_cast<IRotationEstimationFactory::Type>(0);
    // For i = 0 the unsigned value wraps to the largest 64-bit number; the remainder is still a
    // valid position, so the entries without an estimator of their own also get some type.
    const uint64_t position = static_cast<uint64_t>(static_cast<int64_t>(i) - 1) % n;
    return estimators[position]->getType();
}

// One stored number, lmodeSelected, becomes two engine settings, mode and type. attitudeEnabled is
// not set here; FlightStateIMU sets it when it creates the engine.
FusionSettings FlightStateIMUFactory::makeFusionSettings() const {
    FusionSettings f;
    f.timeout = settings.timeout;
    f.externalBufferSize = 512;
    f.slerpPerSecond = settings.slerpPerSecond;
    f.rollContribution = settings.RollContribution;
    f.fallbackSpeed = settings.FallbackSpeed;
    f.accSigma = settings.AccSigma;
    f.magSigma = settings.MagSigma;
    f.angularSigma = settings.AngularSigma;
    f.useGPSFilter = settings.UseGPSFilter;
    f.maxAcc = settings.MaxAcc;
    f.gpsK = settings.gpsK;
    f.estimatorMode = estimatorModeFor(settings.lmodeSelected, getRotationEstimationCount());
    f.estimatorType = estimatorTypeFor(settings.lmodeSelected);
    f.autoCalibFactor = settings.autoCalibFactor;
    f.restAccThreshhold = settings.restAccThreshhold;
    f.restGyrThreshhold = settings.restGyrThreshhold;
    f.autoCalibRecoveryTime = settings.autoCalibRecoveryTime;
    return f;
}

// The cast holds because loadSetupFromIni stores only 0 to 5. The sensor keeps the pointer to this
// factory and asks it for estimators when an engine is chosen later, so the factory has to outlive
// it.
ISensor* FlightStateIMUFactory::Create() {
    if (!context) return nullptr;
    return new FlightStateIMU(static_cast<FlightStateIMU::ConfigMode>(settings.configMode), context, this,
                              makeFusionSettings());
}

// The position in this list is what the ini stores as lmodeSelected. With three estimators there
// are nine entries, 0 to 8; adding an estimator moves the later ones, and numbers already stored
// then mean something else.
std::vector<std::wstring> FlightStateIMUFactory::makeModeList() const {
    std::vector<std::wstring> list{L"automatic"};
    for (const auto& f : estimators) list.push_back(L"gyro+(" + wide(f->getName()) + L")");
    for (const auto& f : estimators) list.push_back(wide(f->getName()));
    list.push_back(L"Particle-like filter");
    list.push_back(L"DeltaRotations");
    return list;
}

// The limit by height keeps the last row clear of the buttons. With H = 800 and B = 60 it is
// min(735 / 11, 90) = 66: the last row ends at 10 * 66 + 45 = 705 and the buttons start at 800 -
// 10 - 66 = 724. On taller screens one and a half button heights is the limit.
int FlightStateIMUFactory::rowHeightFor(int H, int B) { return std::min((H - 65) / 11, (3 * B) / 2); }

// Does nothing when no page exists. The drop gives back the reference taken by grab in
// initScreenRelated and comes last, since that may be the only one left.
void FlightStateIMUFactory::removeScreen() {
    if (screen.window) {
        screen.window->remove();
        screen.window->drop();
    }
    // The other pointers in screen belong to elements of the window and must not outlive it.
    screen = Screen{};
}

// Positions are computed in pixels from the screen size, so the page is built anew instead of
// resized. Text typed but not confirmed is lost with the old one.
void FlightStateIMUFactory::OnScreenChanged() {
    removeScreen();
    initScreenRelated();
}

// Without a GUI no window is made, and setup then returns false because screen.window is null.
// Rows are placed from the top in multiples of the row height, the buttons from the bottom edge.
void FlightStateIMUFactory::initScreenRelated() {
    if (!environment || !driver || !context) return;
    const int W = static_cast<int>(driver->getScreenSize().Width);
    const int H = static_cast<int>(driver->getScreenSize().Height);
    const int r = rowHeightFor(H, context->getRecommendedButtonHeight());
    screen.rowHeight = r;
    gui::IGUIWindow* window = environment->addWindow(core::rect<s32>(0, 0, W, H), false, L"", nullptr, -1);
    window->setDrawTitlebar(false);
    window->getCloseButton()->setVisible(false);
    // Held, so the window (and its elements) outlive a clear of the whole GUI.
    window->grab();
    screen.window = window;
    // Turns a fraction of the width into pixels, rounding down: on a screen 1280 wide, 0.1875
    // gives 240, so the time-out label ends at 240 where its box begins.
    auto at = [](double f, int W_) { return static_cast<int>(f * W_); };
    // Labels that are not centred are right-aligned, so they end next to their box.
    auto text = [&](const wchar_t* label, int x0, int y0, int x1, int y1, bool centred) {
        gui::IGUIStaticText* t = environment->addStaticText(label, core::rect<s32>(x0, y0, x1, y1), false, false, window);
        t->setTextAlignment(centred ? gui::EGUIA_CENTER : gui::EGUIA_LOWERRIGHT, gui::EGUIA_CENTER);
        screen.texts.push_back(t);
        return t;
    };
    auto edit = [&](int x0, int y0, int x1, int y1, int id) {
        return environment->addEditBox(L"", core::rect<s32>(x0, y0, x1, y1), true, window, id);
    };
    const int style = -1;
    environment->addStaticText(L"Settings for internal sensors (do not apply if external sensors are in use):",
                               core::rect<s32>(10, 10, W - 10, r + 10), false, false, window);
    // Row: time-out and mode list.
    int y0 = 2 * r + 10, y1 = 3 * r + 10;
    text(L"TimeOut [ms]: ", 10, y0, at(0.1875, W), y1, false);
    screen.timeout = edit(at(0.1875, W), y0, at(0.375, W), y1, -1);
    text(L"Mode: ", static_cast<int>(0.375 * W + 10), y0, at(0.5, W), y1, false);
    screen.mode = new ComboBox(environment, window, style, core::rect<s32>(at(0.5, W), y0, W - 10, y1));
    // Gives up the reference from new; the window holds its own and keeps the box alive, so
    // screen.mode must not be dropped again.
    screen.mode->drop();
    screen.mode->setItemHeight(r);
    for (const std::wstring& entry : makeModeList()) screen.mode->addItem(entry.c_str(), 0);
    // Column heads.
    y0 = 3 * r + 15, y1 = 4 * r + 15;
    text(L"Acceleration:", at(0.25, W), y0, at(0.5, W), y1, true);
    text(L"Magnetic Field:", at(0.5, W), y0, at(0.75, W), y1, true);
    text(L"Angular Velocity:", at(0.75, W), y0, W - 10, y1, true);
    // Rows follow each other with a gap of 5 pixels: with r = 60 this one runs from 260 to 320 and
    // the next from 325 to 385. A new row has to shift those below it and the divisor in
    // rowHeightFor.
    y0 = 4 * r + 20, y1 = 5 * r + 20;
    text(L"Sigma [s] (Low pass):", 10, y0, at(0.25, W), y1, true);
    screen.accSigma = edit(static_cast<int>(0.25 * W + 5), y0, static_cast<int>(0.5 * W - 5), y1, -2);
    screen.magSigma = edit(static_cast<int>(0.5 * W + 5), y0, static_cast<int>(0.75 * W - 5), y1, -2);
    screen.angularSigma = edit(static_cast<int>(0.75 * W + 5), y0, W - 10, y1, -2);
    y0 = 5 * r + 25, y1 = 6 * r + 25;
    text(L"Rest threshholds:", 10, y0, at(0.25, W), y1, true);
    screen.restAcc = edit(static_cast<int>(0.25 * W + 5), y0, static_cast<int>(0.5 * W - 5), y1, -2);
    // Stands in the third column, under Angular Velocity; the magnetic field has no rest
    // threshold, so the middle column stays empty.
    screen.restGyr = edit(static_cast<int>(0.75 * W + 5), y0, W - 10, y1, -2);
    y0 = 6 * r + 30, y1 = 7 * r + 30;
    text(L"Fallback Cruising Speed [knots]: ", 10, y0, at(0.375, W), y1, false);
    screen.fallbackSpeed = edit(static_cast<int>(0.375 * W + 5), y0, at(0.5, W), y1, -1);
    y0 = 7 * r + 35, y1 = 8 * r + 35;
    text(L"Gyro recovery [0,1]=[fast,slow]: ", 10, y0, at(0.375, W), y1, false);
    screen.slerp = edit(static_cast<int>(0.375 * W + 5), y0, at(0.5, W), y1, -2);
    text(L"RollRate->TurnRate contrib. [0,1]: ", static_cast<int>(0.5 * W + 10), y0, at(0.875, W), y1, false);
    screen.rollContribution = edit(at(0.875, W), y0, W - 10, y1, -2);
    y0 = 8 * r + 40, y1 = 9 * r + 40;
    screen.gpsFilter = environment->addCheckBox(true, core::rect<s32>(10, y0, 3 * W / 10, y1), window, -1, L"GPS Filter:");
    text(L"Max. acc. [g]: ", W / 5, y0, 2 * W / 5, y1, false);
    screen.maxAcc = edit(2 * W / 5, y0, 3 * W / 5, y1, -2);
    text(L"GPS Sigma/T: ", 3 * W / 5, y0, 4 * W / 5, y1, false);
    screen.gpsK = edit(4 * W / 5, y0, W - 10, y1, -2);
    y0 = 9 * r + 45, y1 = 10 * r + 45;
    text(L"AutoCalib factor:", 10, y0, W / 4 - 5, y1, true);
    screen.autoCalibFactor = edit(W / 4 + 5, y0, W / 2 - 5, y1, -2);
    text(L"AutoCalib min time [s]:", W / 2 + 5, y0, 3 * W / 4 - 5, y1, true);
    screen.autoCalibRecovery = edit(3 * W / 4 + 5, y0, W - 10, y1, -2);
    // The width is cut into sevenths, with Cancel, Help and Ok in the second, fourth and sixth.
    y0 = H - 10 - r, y1 = H - 10;
    const int cancelStyle = context->skin ? context->skin->getButtonStyle("cancellation") : -1;
    const int okStyle = context->skin ? context->skin->getButtonStyle("confirmation") : -1;
    screen.cancel = environment->addButton(core::rect<s32>(W / 7, y0, 2 * W / 7, y1), window, cancelStyle, L"Cancel");
    screen.help = environment->addButton(core::rect<s32>(3 * W / 7, y0, 4 * W / 7, y1), window, -1, L"Help");
    screen.ok = environment->addButton(core::rect<s32>(5 * W / 7, y0, 6 * W / 7, y1), window, okStyle, L"Ok");
    // Stays hidden until setup shows it.
    window->setVisible(false);
}

// The GPS filter, MaxAcc and gpsK go into settings as well as onto the page. The other values are
// only shown, as the text that is stored, and reach settings in confirm.
void FlightStateIMUFactory::fillScreen(IniFile* ini, const std::string& section) {
    auto has = [&](const char* key) { return ini->isAvailable(section, key); };
    if (has("UseGPSFilter"))
        settings.UseGPSFilter = leadingInt(ini->get(section, "UseGPSFilter")) != 0;
    else
        settings.UseGPSFilter = true;
    screen.gpsFilter->setChecked(settings.UseGPSFilter);
    // Ties a key to the setting and the box that belong to it, so the loop below fills both from
    // one number.
    struct RealBox {
        const char* key;
        double* value;
        gui::IGUIEditBox* box;
    };
    for (const RealBox& b : {RealBox{"MaxAcc", &settings.MaxAcc, screen.maxAcc}, RealBox{"gpsK", &settings.gpsK, screen.gpsK}}) {
        if (has(b.key)) {
            *b.value = leadingReal(ini->get(section, b.key));
            // Shows the parsed number, not the stored text: "20abc" appears as 20.
            b.box->setText(defaultFormatted(*b.value).c_str());
        } else {
            *b.value = 1.0;
            b.box->setText(L"1.0");
        }
    }
    // The fallback texts are the page's own and are not taken from Settings, so a changed default
    // may have to be changed here too.
    struct TextBox {
        const char* key;
        gui::IGUIEditBox* box;
        const wchar_t* fallback;
    };
    // The converted text is a temporary that lives until the end of the statement, long enough for
    // setText to copy it.
    for (const TextBox& b : {TextBox{"RollContribution", screen.rollContribution, L"0.25"},
                             TextBox{"slerpPerSecond", screen.slerp, L"0.7"},
                             TextBox{"FallbackSpeed", screen.fallbackSpeed, L"120"},
                             TextBox{"AccSigma", screen.accSigma, L"0.33"}, TextBox{"MagSigma", screen.magSigma, L"0.33"},
                             TextBox{"AngularSigma", screen.angularSigma, L"1.5"},
                             TextBox{"restAccThreshhold", screen.restAcc, L".1"},
                             TextBox{"restGyrThreshhold", screen.restGyr, L".24"},
                             TextBox{"autoCalibFactor", screen.autoCalibFactor, L"0.4"},
                             TextBox{"autoCalibRecoveryTime", screen.autoCalibRecovery, L"36000"}})
        b.box->setText(has(b.key) ? wide(ini->get(section, b.key)).c_str() : b.fallback);
    if (has("lmodeSelected")) {
        const int index = leadingInt(ini->get(section, "lmodeSelected"));
        // -1 stands for no selection. Another index outside the list is ignored and leaves the
        // selection as it was: with nine entries, 8 is accepted and 9 is not.
        if (index == -1 || (index >= 0 && index < static_cast<int>(screen.mode->getItemCount())))
            screen.mode->setSelected(index);
    } else {
        screen.mode->setSelected(0);
    }
    screen.timeout->setText(has("timeout") ? wide(ini->get(section, "timeout")).c_str() : L"2000");
}

// The boxes are read into settings first and the ini is written from there, so both hold the same
// numbers. Text without a leading number is stored as 0. configMode is not on the page and keeps
// its value.
void FlightStateIMUFactory::confirm(IniFile* ini, const std::string& section) {
    settings.timeout = leadingInt(screen.timeout->getText());
    settings.MaxAcc = leadingReal(screen.maxAcc->getText());
    settings.gpsK = leadingReal(screen.gpsK->getText());
    settings.slerpPerSecond = leadingReal(screen.slerp->getText());
    settings.RollContribution = leadingReal(screen.rollContribution->getText());
    settings.FallbackSpeed = leadingReal(screen.fallbackSpeed->getText());
    settings.AccSigma = leadingReal(screen.accSigma->getText());
    settings.MagSigma = leadingReal(screen.magSigma->getText());
    settings.AngularSigma = leadingReal(screen.angularSigma->getText());
    settings.UseGPSFilter = screen.gpsFilter->isChecked();
    // The index is stored as it is and gets its meaning from the order of makeModeList.
    settings.lmodeSelected = screen.mode->getSelected();
    settings.autoCalibFactor = leadingReal(screen.autoCalibFactor->getText());
    settings.restAccThreshhold = leadingReal(screen.restAcc->getText());
    settings.restGyrThreshhold = leadingReal(screen.restGyr->getText());
    settings.autoCalibRecoveryTime = leadingReal(screen.autoCalibRecovery->getText());
    // Shortest texts that read back the same: 0.330 is written 0.33, 1234567 stays 1234567.
    auto put = [&](const char* key, double value) { ini->set(section, key, roundTripNumberText(value)); };
    ini->set(section, "UseGPSFilter", settings.UseGPSFilter ? "1" : "0");
    put("MaxAcc", settings.MaxAcc);
    put("gpsK", settings.gpsK);
    put("slerpPerSecond", settings.slerpPerSecond);
    put("RollContribution", settings.RollContribution);
    put("FallbackSpeed", settings.FallbackSpeed);
    put("AccSigma", settings.AccSigma);
    put("MagSigma", settings.MagSigma);
    put("AngularSigma", settings.AngularSigma);
    ini->set(section, "lmodeSelected", std::to_string(settings.lmodeSelected));
    ini->set(section, "timeout", std::to_string(settings.timeout));
    put("autoCalibFactor", settings.autoCalibFactor);
    put("restAccThreshhold", settings.restAccThreshhold);
    put("restGyrThreshhold", settings.restGyrThreshhold);
    put("autoCalibRecoveryTime", settings.autoCalibRecoveryTime);
}

// Returns true only when Ok was pressed and the screen loop reported a proper end. Cancel, a
// screen change and a missing ini or page give false.
bool FlightStateIMUFactory::setup(IniFile* ini, std::string section) {
    if (!ini || !context || !screen.window || !device) return false;
    EventReceiver* receiver = context->eventReceiver;
    gui::IGUIButton* previousBack = receiver ? receiver->getBackButton() : nullptr;
    screen.window->setVisible(true);
    // Built with the factory, before the panels' buttons: above them while it is shown.
    environment->getRootGUIElement()->bringToFront(screen.window);
    // Makes the back button act as Cancel while the page is open; the previous one is put back
    // afterwards.
    if (receiver) receiver->setBackButton(screen.cancel);
    fillScreen(ini, section);
    const core::rect<s32> home(0, 0, static_cast<s32>(driver->getScreenSize().Width),
                               static_cast<s32>(driver->getScreenSize().Height));

    bool running = true;
    bool result = false;
    ScreenLoopOptions loop;
    loop.clearColour = video::SColor(0xff808080);
    loop.deviceFirst = true;
    loop.keepRunning = [&] { return running; };
    // The window can be dragged, so it is moved back to the corner on each pass.
    loop.passStart = [&] { screen.window->setRelativePosition(home); };
    loop.events = ModalEvents::UntilStopped;
    loop.eventsToScreen = true;
    loop.onEvent = [&](const SEvent& event) {
        if (event.EventType != EET_GUI_EVENT) return;
        gui::IGUIElement* caller = event.GUIEvent.Caller;
        if (event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED) {
            if (caller == screen.ok) {
                // Runs before the loop is told to stop, while the boxes still exist.
                confirm(ini, section);
                result = true;
                running = false;
            } else if (caller == screen.cancel) {
                running = false;
            } else if (caller == screen.help && context->screen) {
                context->screen->showHelpPage("Accuracy.hti");
            }
        } else if (event.GUIEvent.EventType == gui::EGET_CHECKBOX_CHANGED && caller == screen.gpsFilter) {
            // The acceleration limit can be edited only while the filter is ticked; the gpsK box
            // stays enabled either way.
            screen.maxAcc->setEnabled(screen.gpsFilter->isChecked());
        }
    };
    loop.stopAfterEvents = true;
    // Any change ends the page without a result, like Cancel; the chooser in FlightStateIMU reacts
    // only to the value 1.
    loop.onFrameWork = [&](int change) {
        if (change != 0) running = false;
        return change != 0;
    };
    loop.textInput = true;
    loop.passEnd = [] { delay(5); };
    const bool ended = runScreenLoop(context, loop);
    // Only if the receiver still holds our button, so one set by other code during the loop is
    // kept.
    if (receiver && receiver->getBackButton() == screen.cancel) receiver->setBackButton(previousBack);
    // The pointer is tested again because a screen change during the loop may have removed the
    // page.
    if (screen.window) screen.window->setVisible(false);
    return ended && result;
}
