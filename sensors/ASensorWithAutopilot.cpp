/*
 * Keeps a send schedule for each sentence slot and turns due slots into text. An update builds the
 * due sentences into the pending array and then calls the derived sensor's handler once, which can
 * fetch the text with accumulateData. The schedules come from the settings section named after the
 * factory; the constructor reads them, and so does an accepted settings form. Slot number ties
 * everything together: names, default periods, builders, availability flags, schedules and pending
 * texts are all indexed by it.
 */
#include "sensors/ASensorWithAutopilot.h"

#include "sensors/AutopilotSentences.h"
#include "core/Context.h"
#include "sensors/ISensorFactory.h"
#include "core/IniEditor.h"
#include "gui/IniEditorGUIElement.h"
#include "common/IniFile.h"
#include "sensors/SensorManager.h"
#include "common/StringHelpers.h"
#include "common/timing.h"
#include "common/utf8.h"

// The order must match the Sentence enum and the builder table below. These names also form the
// settings keys, such as "GPRMC.enabled", so changing one orphans the values already saved under
// it.
const char* const ASensorWithAutopilot::autopilotPackageNames[SENTENCE_COUNT] = {"GPRMC", "GPRMB", "GPXTE", "GPGGA",
                                                                                 "GPAPB", "PGRMZ", "PGRMH"};
const double ASensorWithAutopilot::defaultSendPeriods[SENTENCE_COUNT] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};

namespace {

using SentenceBuilder = std::string (*)(Context*, const std::string&, bool);

// Wraps a builder that takes gathered inputs as a plain function of the context, so that all slots
// fit one table. Inputs are gathered anew for each sentence.
template <std::string (*build)(const autopilot::Inputs&, const std::string&, bool)>
std::string fromContext(Context* context, const std::string& terminator, bool gpsValid) {
    return build(autopilot::gatherInputs(context), terminator, gpsValid);
}

// In slot order.
const SentenceBuilder createAutopilotPackage[ASensorWithAutopilot::SENTENCE_COUNT] = {
    fromContext<autopilot::buildGPRMC>, fromContext<autopilot::buildGPRMB>, fromContext<autopilot::buildGPXTE>,
    fromContext<autopilot::buildGPGGA>, fromContext<autopilot::buildGPAPB>, fromContext<autopilot::buildPGRMZ>,
    fromContext<autopilot::buildPGRMH>,
};

SensorManager* sensorManagerOf(Context* context) {
    return context ? context->sensorManager : nullptr;
}

}  // namespace

ASensorWithAutopilot::ASensorWithAutopilot(Context* context, ISensorFactory* factory, std::string sentenceTerminator,
                                           double defaultSendPeriodOverride)
    : context(context),
      factory(factory),
      sentenceTerminator(std::move(sentenceTerminator)),
      defaultSendPeriodOverride(defaultSendPeriodOverride),
      pendingSentences(std::make_unique<std::array<std::string, SENTENCE_COUNT>>()) {
    for (bool& available : sentenceAvailable) available = true;
    ASensorWithAutopilot::readAutopilotConfig();
}

// An open form shares ownership of this flag, so it can still read it after the sensor is gone.
ASensorWithAutopilot::~ASensorWithAutopilot() {
    *alive = false;
}

std::string ASensorWithAutopilot::getAutopilotConfigSection() const {
    return factory ? factory->getName() : std::string();
}

// An override of 0 or below selects the slot's table value.
std::string ASensorWithAutopilot::getDefaultSendPeriodText(int slot) const {
    const double period = defaultSendPeriodOverride > 0 ? defaultSendPeriodOverride : defaultSendPeriods[slot];
    return convertToString<double>(period);
}

void ASensorWithAutopilot::updateAutopilotPackages() {
    const double now = getSecs();

    bool built = false;
    // The fix as it stands now (a receiver that stopped bringing it leaves its last one in the
    // record with every flag still set), judged once a sentence is due, not at every update.
    bool gpsValid = false;
    for (int i = 0; i < SENTENCE_COUNT; ++i) {
        SentenceSchedule& schedule = schedules[i];
        // The comparison is strict: with a period of 1 and a last send at 10.0, an update at 11.0
        // still waits and one at 11.1 builds.
        if (!sentenceAvailable[i] || !schedule.enabled || !(now > schedule.lastSendTime + schedule.sendPeriod))
            continue;
        if (!built) {
            SensorManager* sensors = sensorManagerOf(context);
            gpsValid = sensors && autopilot::gpsFixCurrent(sensors->getDefaultSensor(ISensorData::GPS));
        }
        // Counted from now, not from the missed due time: after a gap from 10.0 to 13.5 one
        // sentence is built, not three, and the next is due after 14.5.
        schedule.lastSendTime = now;
        (*pendingSentences)[i] = createAutopilotPackage[i](context, sentenceTerminator, gpsValid);
        built = true;
    }
    // Called after the loop, so sentences due together reach the handler as one batch.
    if (built) handleAutopilotPackages();
}

std::string ASensorWithAutopilot::accumulateData() {
    std::string all;
    for (std::string& sentence : *pendingSentences) {
        all += sentence;
        sentence.clear();
    }
    return all;
}

void ASensorWithAutopilot::readAutopilotConfig() {
    SensorManager* sensors = sensorManagerOf(context);
    IniFile* config = sensors ? sensors->getAutopilotConfig() : nullptr;
    const std::string section = getAutopilotConfigSection();
    auto read = [&](const std::string& key, const std::string& fallback) {
        return config ? config->get(section, key, fallback) : fallback;
    };
    for (int i = 0; i < SENTENCE_COUNT; ++i) {
        const std::string name = autopilotPackageNames[i];
        schedules[i].enabled = convertStringTo<long>(read(name + ".enabled", "1")) != 0;
        schedules[i].sendPeriod = convertStringTo<double>(read(name + ".sendPeriod", getDefaultSendPeriodText(i)));
        // Accepting new settings therefore also restarts the timing of every slot.
        schedules[i].lastSendTime = 0.0;
    }
    autopilot::setUseNonIntegerCourseValues(convertStringTo<long>(read("useNonIntegerCourseValues", "1")) != 0);
}

// Each entry reads key, label, default, type, as in "GPRMC.enabled,Send GPRMC,1,BOOLEAN;". Keys
// and defaults must agree with those in readAutopilotConfig.
std::wstring ASensorWithAutopilot::getSettingsGUICode() {
    std::wstring code;
    for (int i = 0; i < SENTENCE_COUNT; ++i) {
        const std::wstring name = convertUtf8ToWString(autopilotPackageNames[i]);
        code += name + L".enabled,Send " + name + L",1,BOOLEAN;";
        code += name + L".sendPeriod," + name + L" send period [s]:," +
                convertUtf8ToWString(getDefaultSendPeriodText(i)) + L",DOUBLE;";
    }
    code += L"useNonIntegerCourseValues,Use non integer course values,1,BOOLEAN;";
    return code;
}

void ASensorWithAutopilot::editAutopilotSettings(const std::function<void()>& onAccept,
                                                 const std::function<void()>& onCancel) {
    SensorManager* sensors = sensorManagerOf(context);
    // Neither callback runs on this return.
    if (!sensors || !context->device) return;
    auto* form = new IniEditor(context, getAutopilotConfigSection(), getSettingsGUICode(), nullptr);
    // The form removes itself from the GUI once closed; the root element holds it until then.
    auto* element = new IniEditorGUIElement(form, nullptr, false);
    // The form may outlive this sensor (a setup reload while it is open): then only the file
    // is saved.
    std::shared_ptr<bool> sensorAlive = alive;
    const std::function<void()> accept = onAccept;
    element->edit(
        sensors->getAutopilotConfig(),
        [this, sensorAlive, sensors, accept] {
            // The call is virtual, so a derived sensor's own keys are reloaded too.
            if (*sensorAlive) readAutopilotConfig();
            sensors->writeAutopilotConfig();
            if (accept) accept();
        },
        onCancel);
    element->drop();
}
