/*
 * Turns a chosen preset into sensor settings: each OnConfigChosen() writes sections S1, S2 and so
 * on into an IniFile, from which the sensor manager later creates the sensors. A preset first
 * makes sure that it can be carried out (sensor kind present, hardware there, unit reachable,
 * question answered), then writes count, sections and preset keys, and in most cases ends by
 * making sensor 1 the default source. True means the settings were written; false leaves the
 * choice without effect. SensorCount is one more than the number of sensors, so "1" stands for
 * none and "2" for S1 alone.
 */
#include "menu/ConfigOverrides.h"

#include <irrlicht.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "gui/CMBox.h"
#include "gui/ChooseFromListDialog.h"
#include "core/Context.h"
#include "core/IScreenServices.h"
#include "sensors/FlightStateIMU.h"
#include "sensors/FlightStateIMUFactory.h"
#include "sensors/ISensorFactory.h"
#include "sensors/SensorFusionClient.h"
#include "common/IniFile.h"
#include "common/IniIterator.h"
#include "core/Logger.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"

namespace {

const char* const kFirstSensor = "S1";
const char* const kSecondSensor = "S2";
// These names are compared with what the factories report and are written to the file as well, so
// a changed spelling breaks the lookup.
const char* const kInertialFactory = "Vadevavi ZazidoDoruzu";
const char* const kGDL90Factory = "GDL90 compatible device";
const char* const kReplayFactory = "LogFile";
const char* const kGDL90Port = "4000";

// The icon from the driver's texture cache, which keeps it; null when the file is missing.
irr::video::ITexture* loadIcon(Context* context, const char* file) {
    if (!context || !context->device || !context->device->getVideoDriver()) return nullptr;
    return context->device->getVideoDriver()->getTexture(context->getPath(file).c_str());
}

// A web address from the general settings; empty when not configured.
std::string readWebAddress(Context* context, const char* key) {
    // Returned by value, because the IniFile is a temporary that is gone at the end of the
    // statement.
    if (!context) return std::string();
    return IniFile(context->getPath("data/config.ini")).get("", key);
}

SensorManager* sensorsOf(Context* context) {
    return context ? context->sensorManager : nullptr;
}

// The registry position of the named sensor kind, or -1 (also without a sensor manager).
int findFactory(Context* context, const char* name) {
    // A result of 0 or more also proves that context and sensor manager exist; callers rely on
    // this and use both without a further check.
    SensorManager* sensors = sensorsOf(context);
    return sensors ? findSensorFactory(sensors->getSensorFactories(), name) : -1;
}

// The same for a kind the preset cannot do without: a missing one is logged.
int requireFactory(Context* context, const char* name) {
    // The message is the same for a missing kind and a missing sensor manager.
    const int index = findFactory(context, name);
    if (index < 0) logLine("Fatal error: SensorFactory not found.");
    return index;
}

// The keys that make the sensor manager create the sensor of a section.
void writeSensorEntry(IniFile* file, const char* section, const char* factoryName, const std::string& factoryIndex) {
    // The index is the kind's position in the registry as decimal text. Name and index have to
    // describe the same factory.
    file->set(section, "FactoryName", factoryName);
    file->set(section, "FactoryIndex", factoryIndex);
}

// One sensor of a fixed kind as sensor 1. The sections of further sensors stay in the file but
// are no longer loaded; keys of S1 that are not rewritten stay as well.
bool writeSingleFixedSensor(Context* context, IniFile* file, const char* factoryName, const char* factoryIndex) {
    // The index is written as the caller gives it, with no lookup in the registry, so it has to be
    // kept in step with the order of the factories by hand. After false nothing was written.
    SensorManager* sensors = sensorsOf(context);
    if (!sensors || !file) return false;
    file->set("", "SensorCount", "2");
    writeSensorEntry(file, kFirstSensor, factoryName, factoryIndex);
    return true;
}

// The inertial sensor as sensor 1 in the given mode, the only sensor besides those added after.
void writeInertialSensor(Context* context, IniFile* file, int factoryIndex, const char* mode, const char* count) {
    // Has to come first: it removes the old sections and sets the count to "1", which would undo
    // the lines that follow.
    deleteAllSensorConfigs(file);
    // One more than the highest sensor number: "2" when S1 stays alone, "3" when the caller adds
    // S2.
    file->set("", "SensorCount", count);
    writeSensorEntry(file, kFirstSensor, kInertialFactory, std::to_string(factoryIndex));
    file->set(kFirstSensor, "configMode", mode);
    // Sets the tuning values but not configMode, so the mode written above survives.
    setFlightStateIMUDefaultValues(kFirstSensor, file);
    // The sensor manager is not checked here: a valid factoryIndex can only have come from an
    // existing one.
    sensorsOf(context)->setAllPossibleDefaults(file, 1);
}

// Fills in the section and nothing else; the count and the default sources are left to the caller.
void writeGDL90Sensor(IniFile* file, const char* section, int factoryIndex) {
    writeSensorEntry(file, section, kGDL90Factory, std::to_string(factoryIndex));
    file->set(section, "port", kGDL90Port);
    file->set(section, "flavor", "Generic");
}

// The availability check with the inertial sensor kind's factory, as the presets that offer the
// device's own sensors make it when they are built.
void probeInternalSensors(Context* context, bool& gyro, bool& acc, bool& mag, bool& gnss) {
    // sensors is used below only for an index of 0 or more, which cannot occur without a sensor
    // manager. A missing kind, or a factory of another class, reaches the check as a null pointer.
    SensorManager* sensors = sensorsOf(context);
    const int index = findFactory(context, kInertialFactory);
    checkInternalSensorAvailability(
        context,
        index >= 0 ? dynamic_cast<FlightStateIMUFactory*>(sensors->getSensorFactory(static_cast<unsigned>(index))) : nullptr,
        gyro, acc, mag, gnss);
}

// Asks the pilot to pick one of the options, the last of which cancels; the answer's position,
// or -1 when the list ends without one.
int askForOne(Context* context, const std::vector<std::wstring>& options, const wchar_t* question) {
    // The style list has one entry for each of three buttons and gives the cancelling look to the
    // third, so the options should be three with the cancelling one last. -1 stands for no
    // particular style. The context must not be null.
    const int cancellation = context->skin ? context->skin->getButtonStyle("cancellation") : -1;
    const irr::video::SColor background =
        context->skin ? context->skin->getColor("bg") : irr::video::SColor(255, 128, 128, 128);
    return startChooseFromListDialog(context, {-1, -1, cancellation}, options, question, 5, 0, background, true);
}

// Makes sensor 1 the default of every data type it supplies; the end of every preset that
// configures a single sensor.
bool finishSingleSensor(Context* context, IniFile* file) {
    // Callers have to make sure beforehand that the sensor manager exists, and have the section of
    // sensor 1 ready.
    context->sensorManager->setAllPossibleDefaults(file, 1);
    return true;
}

}  // namespace

// Null entries are passed over but keep their position in the numbering. When two factories share
// a name, the first is taken.
int findSensorFactory(const std::vector<ISensorFactory*>& factories, const std::string& name) {
    for (size_t i = 0; i < factories.size(); ++i)
        if (factories[i] && factories[i]->getName() == name) return static_cast<int>(i);
    return -1;
}

// Removes the sections S0 up to the one below SensorCount and sets the count to "1", no sensor.
// Sections with other names, and numbers at or above the count, stay. With the count "3", S0, S1
// and S2 go and S3 remains.
void deleteAllSensorConfigs(IniFile* file) {
    if (!file) return;
    const std::string& text = file->get("", "SensorCount");
    errno = 0;
    char* end = nullptr;
    long long count = std::strtoll(text.c_str(), &end, 10);
    // A missing or unreadable count is taken as 0, and no section is removed.
    if (end == text.c_str()) count = 0;
    // A count too large for the type stands for a limit above any real section number.
    if (errno == ERANGE && count > 0) count = LLONG_MAX;
    // The sections present are walked rather than every number below the count, so a damaged
    // count cannot stall the program.
    std::vector<std::string> doomed;
    // The iterator belongs to the caller, hence the unique_ptr. Names are collected first and
    // removed after the walk, so the sections do not change under the iterator.
    std::unique_ptr<IniIterator> it(file->createNewIterator());
    for (; it->isSectionAvail(); it->gotoNextSection()) {
        const std::string& name = it->getCurrentSection();
        // A lone "S" has no number, and more than 19 digits cannot fit into a long long.
        if (name.size() < 2 || name[0] != 'S' || name.size() > 20) continue;
        const std::string digits = name.substr(1);
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        // A 19-digit number may still be too large. strtoll then returns the limit, whose text
        // differs from the digits, and the comparison below passes the section over.
        const long long number = std::strtoll(digits.c_str(), nullptr, 10);
        // Only the names the sensor numbers are written as ("S7", never "S07").
        if (std::to_string(number) != digits) continue;
        if (number < count) doomed.push_back(name);
    }
    for (const std::string& name : doomed) file->removeSection(name);
    // The count is reset even when nothing was removed, so callers have to write their own count
    // afterwards.
    file->set("", "SensorCount", "1");
}

// Writes each of these keys, replacing values the pilot may have tuned before; keys not in the
// table are left alone.
void setFlightStateIMUDefaultValues(const std::string& section, IniFile* file) {
    static const char* const defaults[][2] = {
        {"AccSigma", "0.33"},
        {"AngularSigma", "1.5"},
        {"FallbackSpeed", "120"},
        {"MagSigma", "0.33"},
        {"MaxAcc", "1"},
        {"RollContribution", "0.25"},
        {"UseGPSFilter", "1"},
        {"autoCalibFactor", "0.4"},
        {"autoCalibRecoveryTime", "36000"},
        {"gpsK", "1"},
        {"lmodeSelected", "0"},
        {"restAccThreshhold", "0.1"},
        {"restGyrThreshhold", "0.24"},
        {"slerpPerSecond", "0.7"},
        {"timeout", "2000"},
    };
    if (!file) return;
    for (const auto& entry : defaults) file->set(section, entry[0], entry[1]);
}

// One line for each missing sensor follows the general sentence. The text has to stay plain ASCII,
// because handleSensors() narrows it character by character for the log.
std::wstring makeMissingSensorsText(bool gyro, bool acc, bool mag, bool gnss) {
    std::wstring text = L"Error: A gyroscope, accelerometer, magnetometer and GPS/GNSS receiver is required.\n";
    if (!gyro) text += L"Gyroscope is missing.\n";
    if (!acc) text += L"Accelerometer is missing.\n";
    if (!mag) text += L"Magnetometer is missing.\n";
    if (!gnss) text += L"GNSS/GPS is missing.\n";
    return text;
}

// True only with all four sensors. Otherwise it has already told the pilot, in a box or, without a
// GUI, in the log, so the caller just gives up.
bool handleSensors(irr::IrrlichtDevice* device, bool gyro, bool acc, bool mag, bool gnss) {
    if (gyro && acc && mag && gnss) return true;
    const std::wstring text = makeMissingSensorsText(gyro, acc, mag, gnss);
    if (device && device->getGUIEnvironment())
        new CMBox(device, text, 0.75f, 0.75f, L"OK", nullptr);
    else
        logLine(std::string(text.begin(), text.end()));
    return false;
}

// ---- PositionSimulatorConfig ----

PositionSimulatorConfig::PositionSimulatorConfig(Context* context)
    : context(context), icon(loadIcon(context, "media/posSimIcon.png")) {}

std::wstring PositionSimulatorConfig::getName() {
    return L"Flight Planning Mode\n(Position Simulation)";
}

std::wstring PositionSimulatorConfig::getDescription() {
    return L"In Flight Planning / Position Simulation Mode you can choose a location (e.g. airport, navaid, ...).\n"
           L"The position of this location is used for a simulated position.\n"
           L"This can be used to set the home airport as start location for flight planning.";
}

bool PositionSimulatorConfig::OnConfigChosen(IniFile* config) {
    // This also rejects a missing sensor manager, which finishSingleSensor() uses without a check.
    if (!writeSingleFixedSensor(context, config, "Position Simulation", "7")) return false;
    return finishSingleSensor(context, config);
}

// ---- InternalSensorConfig ----

InternalSensorConfig::InternalSensorConfig(Context* context)
    : context(context), icon(loadIcon(context, "media/tabletIcon.png")) {
    // The flags are those of the moment the preset was built. OnConfigChosen() uses them as they
    // are, so a sensor that becomes available later counts from the next construction on.
    probeInternalSensors(context, gyroAvailable, accAvailable, magAvailable, gnssAvailable);
}

std::wstring InternalSensorConfig::getName() {
    return L"Tablet/Phone Sensors\n(AHRS)";
}

std::wstring InternalSensorConfig::getDescription() {
    return L"Many modern tablets/smartphones are not only equipped with a GNSS/GPS receiver but also with a "
           L"gyroscope, accelerometer and magnetometer. If you have all these sensors our sensor fusion algorithms "
           L"can calculate the full pose (Attitude/Heading/Position) of your aircraft even without external "
           L"sensors.\nIf you use internal sensors it is very important not to move your device during flight and "
           L"to calibrate your sensors before takeoff.\nFor more informations please read the manual chapter on "
           L"accurate attitude.";
}

// The tests come before the first write, so a refusal leaves the earlier sensor settings in the
// file untouched.
bool InternalSensorConfig::OnConfigChosen(IniFile* config) {
    if (!config) return false;
    // The full attitude solution needs all four sensors; the GNSS-only preset makes no such
    // demand.
    if (!handleSensors(context ? context->device : nullptr, gyroAvailable, accAvailable, magAvailable, gnssAvailable))
        return false;
    // From here on context and sensor manager are known to exist.
    const int index = requireFactory(context, kInertialFactory);
    if (index < 0) return false;
    // The count "2" makes the tablet the only sensor, S1.
    writeInertialSensor(context, config, index, "INTERNAL_AHRS", "2");
    return true;
}

// ---- InternalGNSSConfig ----

InternalGNSSConfig::InternalGNSSConfig(Context* context)
    : context(context), icon(loadIcon(context, "media/gnssIcon.png")) {}

std::wstring InternalGNSSConfig::getName() {
    return L"Int. GPS/GNSS only\n(no AHRS)";
}

std::wstring InternalGNSSConfig::getDescription() {
    return L"If you choose to use GNSS/GPS only you can still use all visualizations of \"Vantora\" but the "
           L"attitude indication will always indicate straight and level. Nevertheless Vantora is still a very "
           L"useful EFIS application even without attitude indication. Here you can use the tablet's/phone's GNSS "
           L"receiver.";
}

// Uses the same sensor kind as the preset with attitude and differs from it in the mode. The
// device's sensors are not checked here.
bool InternalGNSSConfig::OnConfigChosen(IniFile* config) {
    if (!config) return false;
    const int index = requireFactory(context, kInertialFactory);
    if (index < 0) return false;
    writeInertialSensor(context, config, index, "INTERNAL_GNSS_ONLY", "2");
    return true;
}

// ---- QuelmoAvionicsMirvakConfig ----

QuelmoAvionicsMirvakConfig::QuelmoAvionicsMirvakConfig(Context* context)
    : context(context),
      icon(loadIcon(context, "media/mirvakIcon.png")),
      websiteURL(readWebAddress(context, "mirvakPageAddress")) {}

std::wstring QuelmoAvionicsMirvakConfig::getName() {
    return L"Quelmo Avionics Mirvak";
}

std::wstring QuelmoAvionicsMirvakConfig::getDescription() {
    return L"The Quelmo Avionics Mirvak has the following features:\n\n"
           L"- GNSS (GPS,Galileo,GLONASS,BeiDou,QZSS) receiver with WAAS/EGNOS/MSAS/GAGAN\n"
           L"- AHRS (Attitude and Heading Reference System)\n"
           L"- ADS-B reception (traffic and weather)\n"
           L"- ILS reception (Localizer and Glideslope)\n\n"
           L"It can be used fully independent of built in avionics and is specifically made for this application "
           L"\"Vantora\",\n";
}

// Opens a connection as a test and drops it again: the unique_ptr destroys the client on return,
// before the preset is written. The context must not be null.
bool QuelmoAvionicsMirvakConfig::reachUnit() {
    // The sensor made from the preset connects by itself; this only proves the unit answers.
    std::unique_ptr<SensorFusionClient> client(tryConnectToMirvak(context, 120));
    // No client means that the unit did not answer.
    if (!client) return false;
    // The sensor made from the preset shows its own messages: the test client's connection
    // message and address hint go with it.
    if (context->screen)
        for (void* key : {client->connectionMessageKey(), client->hintMessageKey()})
            context->screen->setMessage(key, std::string(), IScreenServices::GREEN, 1);
    return true;
}

bool QuelmoAvionicsMirvakConfig::OnConfigChosen(IniFile* config) {
    if (!config) return false;
    // Comes before the connection attempt for two reasons: a missing sensor kind ends the preset
    // without the wait, and reachUnit() needs the context that this lookup proves.
    const int index = requireFactory(context, kInertialFactory);
    if (index < 0) return false;
    // A unit that does not answer ends the preset here, with the previous settings still in place.
    if (!reachUnit()) return false;
    // Only the mode tells this preset from the two that use the tablet's own sensors.
    writeInertialSensor(context, config, index, "MIRVAK", "2");
    return true;
}

// ---- Mirvak2Config ----

Mirvak2Config::Mirvak2Config(Context* context)
    : context(context),
      icon(loadIcon(context, "media/icon.png")),
      websiteURL(readWebAddress(context, "makerPageAddress")) {}

std::wstring Mirvak2Config::getName() {
    return L"Quelmo Avionics\nPFD/Mirvak2";
}

std::wstring Mirvak2Config::getDescription() {
    return L"Connection to latest Mirvak or built in glass cockpit sensors by Quelmo Avionics made for "
           L"\"Vantora\"\n\nMain Features:\n- GNSS (GPS, Galileo, Beidou, Glonass, EGNOS, WAAS)\n"
           L"- ADS-B (weather and traffic) in and FLARM (traffic) in/out\n"
           L"- AHRS (attitude heading reference system)\n- Pitot / Static system connection\n"
           L"- connectivity to engine sensors\n- Autopilot connectivity\n"
           L"- ILS (localizer and glideslope) reception";
}

bool Mirvak2Config::OnConfigChosen(IniFile* config) {
    // Sections from S2 upwards stay in the file but lie at or above the new count of "2", so they
    // are out of use.
    if (!writeSingleFixedSensor(context, config, "DAR Idazoru / Mirvak 2", "9")) return false;
    return finishSingleSensor(context, config);
}

// ---- GDL90Config and its flavours ----

GDL90Config::GDL90Config(Context* context) : GDL90Config(context, "media/gdl90Icon.png") {}

// Lets the flavours bring their own icon; the public constructor passes the generic one.
GDL90Config::GDL90Config(Context* context, const char* iconFile)
    : context(context), icon(loadIcon(context, iconFile)) {}

std::wstring GDL90Config::getName() {
    return L"Generic GDL90 Device";
}

std::wstring GDL90Config::getDescription() {
    return L"A GDL90 device can provide (depending on your device) position, attitude, heading, weather and traffic "
           L"data. GDL90 is a common protocol which is supported by many devices. For calibration procedures please "
           L"contact the manufacturer of your device. In case de-facto standard compliant GDL90 messages are used it "
           L"is possible to use a GDL90 device together with Vantora. Port 4000 is used by default. For other ports "
           L"please use the Advanced/Custom Sensor Setup.";
}

// Also the first half of each flavour below, which changes single keys of S1 after it. It must
// therefore leave a complete section behind, or return false.
bool GDL90Config::OnConfigChosen(IniFile* config) {
    if (!config) return false;
    const int index = requireFactory(context, kGDL90Factory);
    if (index < 0) return false;
    // Runs once the factory is found, so a missing kind does not cost the pilot the old settings.
    deleteAllSensorConfigs(config);
    // After the deletion, which has set the count to "1".
    config->set("", "SensorCount", "2");
    writeGDL90Sensor(config, kFirstSensor, index);
    return finishSingleSensor(context, config);
}

TalosConfig::TalosConfig(Context* context) : GDL90Config(context, "media/talosIcon.png") {}

std::wstring TalosConfig::getName() {
    return L"TalosAvionics Device";
}

std::wstring TalosConfig::getDescription() {
    return L"TalosAvionics Devices Features:\n\n"
           L"-ADAHRS (Air Data Attitude and Heading Reference System)\n-GNSS\n"
           L"-ADS-B dual frequency receiver (Traffic and Weather)\n"
           L"-AoA (Sensorless Angle of Attack with visual indication and aural warning)\n"
           L"-Tethered USB connection to the tablet/smartphone for safer connection and charging\n"
           L"-Internal backup battery (PRO models)\n-Fully integrated in \"Vantora\".\n";
}

bool TalosConfig::OnConfigChosen(IniFile* config) {
    // The base version runs first: it clears the old sections and writes the flavour "Generic",
    // which would replace one set earlier. It also rejects a null config, so the line below needs
    // no check.
    if (!GDL90Config::OnConfigChosen(config)) return false;
    config->set(kFirstSensor, "flavor", "Talos");
    return true;
}

LevilConfig::LevilConfig(Context* context) : GDL90Config(context, "media/levilIcon.png") {}

std::wstring LevilConfig::getName() {
    return L"Levil Aviation Device";
}

std::wstring LevilConfig::getDescription() {
    return L"Levil devices turn Vantora into the ultimate Glass Cockpit by providing real-time sensor data from the "
           L"pitot-static system, AHRS, WAAS GPS and optional ADS-B traffic information. All flight parameters are "
           L"stored inside the Levil devices for further review.";
}

bool LevilConfig::OnConfigChosen(IniFile* config) {
    if (!GDL90Config::OnConfigChosen(config)) return false;
    // Replaces port 4000, which the base version has just written.
    config->set(kFirstSensor, "port", "43211");
    config->set(kFirstSensor, "flavor", "Levil");
    return true;
}

PilotAwareConfig::PilotAwareConfig(Context* context) : GDL90Config(context, "media/pilotAwareIcon.png") {}

std::wstring PilotAwareConfig::getName() {
    return L"PilotAware";
}

std::wstring PilotAwareConfig::getDescription() {
    return L"Rosetta is an inexpensive portable, electronic traffic awareness system developed by PilotAware that is "
           L"used to help you \"See\" other aircraft and for you to \"Be Seen\" by PilotAware users and OGN-R "
           L"stations for the purpose of tracking and Search and Rescue. This can be GA aircraft, Permit aircraft, "
           L"Microlights, Hangliders and Paragliders. PilotAware is also available as a permanent installation.";
}

bool PilotAwareConfig::OnConfigChosen(IniFile* config) {
    // The default sources are set inside this call, while the section still has the generic
    // flavour.
    if (!GDL90Config::OnConfigChosen(config)) return false;
    config->set(kFirstSensor, "flavor", "PilotAware");
    return true;
}

// ---- GLD90WeatherTraffic ----

GLD90WeatherTraffic::GLD90WeatherTraffic(Context* context)
    : context(context), icon(loadIcon(context, "media/combinationIcon.png")) {
    // As in InternalSensorConfig the result is kept from the moment of construction and consulted
    // when the preset is chosen.
    probeInternalSensors(context, gyroAvailable, accAvailable, magAvailable, gnssAvailable);
}

std::wstring GLD90WeatherTraffic::getName() {
    return L"Tablet/Phone + GDL90 Traffic/Weather";
}

std::wstring GLD90WeatherTraffic::getDescription() {
    return L"Many GLD90 device don't provide position or attitude informations. Therefore it is useful to combine "
           L"either the whole internal sensor fusion or the internal GPS/GNSS receiver only with the output of a "
           L"GDL90 device for weather/traffic. If you choose this you get weather and traffic information from the "
           L"GDL90 device (port 4000) while you get position and optional AHRS via your tablet/phone sensors.";
}

bool GLD90WeatherTraffic::OnConfigChosen(IniFile* config) {
    if (!config) return false;
    // Both kinds are looked up before the question, so the pilot is not asked in vain. The silent
    // lookup is used because one message covers both.
    const int inertial = findFactory(context, kInertialFactory);
    const int gdl90 = findFactory(context, kGDL90Factory);
    if (inertial < 0 || gdl90 < 0) {
        logLine("Fatal error: SensorFactories not found.");
        return false;
    }
    // The answer is a position in this list, so the order of the options and the comparisons below
    // belong together.
    const int chosen = askForOne(context, {L"Tablet/Phone Sensors with AHRS", L"GPS/GNNS only", L"Cancel"},
                                 L"Please select your prefered Tablet/Phone sensor usage:");
    const char* mode = nullptr;
    if (chosen == 0) {
        // Position alone works without the other sensors, so the check applies to the choice with
        // attitude.
        if (!handleSensors(context->device, gyroAvailable, accAvailable, magAvailable, gnssAvailable)) return false;
        mode = "INTERNAL_AHRS";
    } else if (chosen == 1) {
        mode = "INTERNAL_GNSS_ONLY";
    } else {
        // Reached for the third option, 2, and for a list that ended without an answer, -1.
        // Nothing has been written by then.
        return false;
    }
    // Has to come before the second sensor, because it removes the old sections, an S2 among them.
    // The count "3" covers S1 and S2.
    writeInertialSensor(context, config, inertial, mode, "3");
    // From here on single keys are added to what sensor 1 has set. The two data types below are
    // redirected afterwards, as the defaults for sensor 1 could otherwise take them back.
    writeGDL90Sensor(config, kSecondSensor, gdl90);
    // Traffic and UAT uplinks come from the receiver, everything else from the device.
    config->set("", "D15", "2");
    // The value is the sensor's number: "2" means S2, the receiver.
    config->set("", "D18", "2");
    return true;
}

// ---- FlyBoxConfig ----

FlyBoxConfig::FlyBoxConfig(Context* context) : context(context), icon(loadIcon(context, "media/flyboxIcon.png")) {}

std::wstring FlyBoxConfig::getName() {
    return L"Flybox Autopilot + Sensors";
}

std::wstring FlyBoxConfig::getDescription() {
    return L"A Flybox Autopilot can be connected with Vantora. This makes it possible that your aircraft "
           L"automatically follows the flightplan / procedures set up inside Vantora. Pose Information (Position "
           L"and Attitude) can also be used from the connected Flybox device.";
}

bool FlyBoxConfig::OnConfigChosen(IniFile* config) {
    // On false the file is unchanged, because the helper tests before it writes.
    if (!writeSingleFixedSensor(context, config, "Flybox Autopilot + Sensors", "3")) return false;
    return finishSingleSensor(context, config);
}

// ---- ElektraSolarConfig ----

ElektraSolarConfig::ElektraSolarConfig(Context* context)
    : context(context), icon(loadIcon(context, "media/elektrasolar.png")) {}

std::wstring ElektraSolarConfig::getName() {
    return L"Elektra Solar Interface";
}

std::wstring ElektraSolarConfig::getDescription() {
    return L"A connection to certain electric aircrafts from Elektra Solar.";
}

bool ElektraSolarConfig::OnConfigChosen(IniFile* config) {
    // Keys of S1 left by an earlier preset survive this call; the three set below are overwritten
    // on purpose.
    if (!writeSingleFixedSensor(context, config, "RPCSensor", "8")) return false;
    config->set(kFirstSensor, "flavor", "Elektra Solar");
    // The loopback address: the other end is expected on this same device.
    config->set(kFirstSensor, "ipAddress", "127.0.0.1");
    config->set(kFirstSensor, "port", "48753");
    // Called after the connection keys, so the section is complete when the defaults are worked
    // out.
    return finishSingleSensor(context, config);
}

// ---- LogFileConfig ----

LogFileConfig::LogFileConfig(Context* context) : context(context), icon(loadIcon(context, "media/file.png")) {}

std::wstring LogFileConfig::getName() {
    return L"Play Flight Recording";
}

std::wstring LogFileConfig::getDescription() {
    return L"A log file is a recording of a previous flight. You can replay a log file such that you can see the "
           L"whole recorded flight again. To replay a log file choose your log file here. To record a log file go to "
           L"Menu->Forwarding and set up forwarding of the current sensor data into a log file. Please also read the "
           L"manual chapter on forwarding for more information.";
}

// The only preset here that lets the factory's own setup form fill in the section.
bool LogFileConfig::OnConfigChosen(IniFile* config) {
    if (!config) return false;
    const int index = requireFactory(context, kReplayFactory);
    if (index < 0) return false;
    // S1 is not cleared first: the form starts from a recording chosen earlier.
    ISensorFactory* factory = context->sensorManager->getSensorFactory(static_cast<unsigned>(index));
    // False ends the preset before the count and the sensor's entry are touched, so the sensor
    // chosen earlier keeps its place.
    if (!factory->setup(config, kFirstSensor)) return false;
    config->set("", "SensorCount", "2");
    // Written after the form, so name and index are right whatever the section held before, for
    // instance those of another sensor kind.
    writeSensorEntry(config, kFirstSensor, kReplayFactory, std::to_string(index));
    return finishSingleSensor(context, config);
}

// ---- FlightSimulatorConfig ----

FlightSimulatorConfig::FlightSimulatorConfig(Context* context)
    : context(context), icon(loadIcon(context, "media/gamepadIcon.png")) {}

std::wstring FlightSimulatorConfig::getName() {
    return L"Flight Simulator";
}

std::wstring FlightSimulatorConfig::getDescription() {
    return L"You can use a flight simulator to use Vantora at home. Currently XPlane and FlightGear is supported. "
           L"Please also read the manual chapter on flight simulators for more detailed information on how to set up "
           L"the flight simulators.";
}

bool FlightSimulatorConfig::OnConfigChosen(IniFile* config) {
    // Both are tested before the question, because askForOne() uses the context and the lines
    // after it need the sensor manager.
    if (!config || !sensorsOf(context)) return false;
    const int chosen =
        askForOne(context, {L"FlightGear", L"XPlane", L"Cancel"}, L"Please select your Flight Simulator:");
    const char* name = nullptr;
    if (chosen == 0)
        name = "FlightGear Flight Simulator";
    else if (chosen == 1)
        name = "XPlane Flight Simulator";
    else
        return false;
    // The lookup waits for the answer, as each simulator has a sensor kind of its own. A missing
    // one ends the preset without a log entry.
    const int index = findFactory(context, name);
    if (index < 0) return false;
    // Nothing can fail from here on, so the old sections can go; the count follows because this
    // call resets it.
    deleteAllSensorConfigs(config);
    config->set("", "SensorCount", "2");
    writeSensorEntry(config, kFirstSensor, name, std::to_string(index));
    return finishSingleSensor(context, config);
}

// ---- CustomConfig ----

std::wstring CustomConfig::getName() {
    return L"Custom";
}

std::wstring CustomConfig::getDescription() {
    return L"Select the \"Custom\" configuration in case you need a more sophisticated sensor configuration, e.g. "
           L"combinations of multiple sensor data sources, etc..).";
}

// Writes nothing itself: the sensor manager lets the pilot choose, and its answer decides whether
// the preset counts as chosen. The order of the tests keeps a null manager or config from being
// used.
bool CustomConfig::OnConfigChosen(IniFile* config) {
    SensorManager* sensors = sensorsOf(context);
    return sensors && config && sensors->selectSensorSettings(config);
}
