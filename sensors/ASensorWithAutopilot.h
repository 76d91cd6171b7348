#pragma once
// The base of every sensor whose link can also carry navigation output to an autopilot or a
// radio. Once per frame it builds the enabled NMEA sentences whose send period has passed, from
// the sensor manager's default sensors and the current navigation procedure, and hands them to
// the derived sensor, which sends them over its own connection. The per-sentence settings live
// in "data/autopilotConfig.ini", one section per sensor kind (the factory's name).
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "fusion/ISensor.h"

class Context;
class ISensorFactory;

class ASensorWithAutopilot : public ISensor {
public:
    static constexpr int SENTENCE_COUNT = 7;
    // Sentence kinds by slot number.
    enum Sentence { GPRMC = 0, GPRMB = 1, GPXTE = 2, GPGGA = 3, GPAPB = 4, PGRMZ = 5, PGRMH = 6 };
    static const char* const autopilotPackageNames[SENTENCE_COUNT];
    // Seconds.
    static const double defaultSendPeriods[SENTENCE_COUNT];

    struct SentenceSchedule {
        bool enabled = true;
        double sendPeriod = 1.0;    // seconds
        double lastSendTime = 0.0;  // getSecs() of the last build
    };

    // The terminator is appended after every sentence's checksum ("\r\n" or "\n"). A default
    // send period override above 0 replaces every slot's default period. Reads the autopilot
    // settings with this class's readAutopilotConfig (a derived override is not called from here).
    ASensorWithAutopilot(Context* context, ISensorFactory* factory, std::string sentenceTerminator,
                         double defaultSendPeriodOverride);
    ~ASensorWithAutopilot() override;
    ASensorWithAutopilot(const ASensorWithAutopilot&) = delete;
    ASensorWithAutopilot& operator=(const ASensorWithAutopilot&) = delete;

    // The scheduling step; derived sensors call it once from their own Update.
    void updateAutopilotPackages();
    // The pending sentences in slot order, concatenated; every pending sentence is cleared.
    std::string accumulateData();

    // Called by updateAutopilotPackages when at least one sentence was built in that call; the
    // derived sensor collects the pending text and sends it.
    virtual void handleAutopilotPackages() = 0;
    // Loads the schedules and the course format from the settings. Derived sensors add their
    // own keys or clear sentenceAvailable flags, and call this for the common keys.
    virtual void readAutopilotConfig();
    // The settings-form spec (CommonIniEditor format) of the autopilot settings.
    virtual std::wstring getSettingsGUICode();
    // Opens the settings form over this sensor's section. Confirming applies the new settings at
    // once, saves the file, then calls onAccept; cancelling calls onCancel.
    virtual void editAutopilotSettings(const std::function<void()>& onAccept, const std::function<void()>& onCancel);

    // The configuration section: the creating factory's name (empty without a factory).
    std::string getAutopilotConfigSection() const;
    const SentenceSchedule& getSchedule(int slot) const { return schedules[slot]; }
    // The default send period of a slot as written to the settings ("1", "0.25").
    std::string getDefaultSendPeriodText(int slot) const;

protected:
    Context* context;
    ISensorFactory* factory;
    std::string sentenceTerminator;
    // Whether the link can carry each slot's sentence; all true after construction.
    bool sentenceAvailable[SENTENCE_COUNT];
    SentenceSchedule schedules[SENTENCE_COUNT];
    double defaultSendPeriodOverride;
    // The last built, not yet collected sentence of each slot. Derived sensors may swap the
    // whole array with a buffer of their connection thread under their own lock; the base never
    // locks it.
    std::unique_ptr<std::array<std::string, SENTENCE_COUNT>> pendingSentences;

private:
    // Cleared by the destructor; an open settings form checks it before touching the sensor.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
