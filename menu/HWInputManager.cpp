/*
 * Connects the cockpit's knob unit: bytes from the serial line go through an NMEA parser to an
 * event parser, and brightness sentences go back over the same line. The settings object kept here
 * feeds applyConfig, which runs at construction and again after the settings dialog is confirmed,
 * and which replaces the serial object each time. The main loop has to call update for input to
 * arrive. The focus frame is shared with the GUI root, each side holding its own reference.
 */
#include "menu/HWInputManager.h"

#include "panels/PanelManager.h"

#include <IGUIEnvironment.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

#include "common/IniFile.h"
#include "common/Serial.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/IniEditor.h"
#include "core/Logger.h"
#include "core/SettingsFileCheck.h"
#include "fusion/NMEA_Parser.h"
#include "gui/IniEditorGUIElement.h"
#include "menu/DrawFocusGUIElement.h"
#include "menu/NMEAEventParser.h"
#include "panels/PanelManager.h"

namespace {
// An integer read the way a stream extracts it: leading blanks skipped, trailing text ignored,
// unreadable text gives 0.
int readInt(const std::string& text) {
    // "12abc" gives 12; a number too large for an int makes the extraction fail and so gives 0.
    std::istringstream in(text);
    int value = 0;
    in >> value;
    return in.fail() ? 0 : value;
}

const char* const settingsFile = "data/builtInConfig.ini";
}  // namespace

// Works on its own IniFile, so the setting can be asked for without a manager and without opening
// the port.
bool readAutoSensorsSetting(const std::string& path) {
    const IniFile settings(path);
    return readInt(settings.get("", "autoSensors", "0")) != 0;
}

std::string createBRLED(unsigned char level) {
    std::ostringstream text;
    // Without the cast the stream would write the level as a character, 65 as "A". The hexadecimal
    // format below is set on a second stream, so the level stays decimal.
    text << "$BRLED," << static_cast<int>(level) << "*";
    const std::string sentence = text.str();
    std::ostringstream out;
    // The checksum is the exclusive-or of the characters between "$" and "*", written as two
    // upper-case hexadecimal digits with a leading zero if needed.
    out << sentence << std::uppercase << std::hex << std::setw(2) << std::setfill('0')
        << (calculateNMEAChecksum(sentence) & 0xFF) << "\r\n";
    return out.str();
}

HWInputManager::HWInputManager(Context* ctx) : context(ctx), device(ctx->device) {
    // The settings must be read before applyConfig, which takes the port name from them. The port
    // is opened before the parsers exist, which works because received bytes are not touched until
    // update runs.
    settings = new IniFile();
    context->readSettingsFile(context->getPath(settingsFile), *settings, SettingsFileRules());
    applyConfig();
    nmeaParser = new NMEA_Parser(NMEA_Parser::NMEA_ANY_TALKER, 5000);
    irr::gui::IGUIEnvironment* env = device ? device->getGUIEnvironment() : nullptr;
    eventParser = new NMEAEventParser(context, device, env, device ? device->getCursorControl() : nullptr, this);
    nmeaParser->setAdditionalParser(eventParser);
    if (env) focusFrame = new DrawFocusGUIElement(context);  // the root holds it, and so do we
}

HWInputManager::~HWInputManager() {
    // remove gives up the root's reference and drop the manager's own.
    if (focusFrame) {
        focusFrame->remove();
        focusFrame->drop();
    }
    delete serial;
    // The NMEA parser was given a pointer to the event parser, so it goes first.
    delete nmeaParser;
    delete eventParser;
    delete settings;
}

void HWInputManager::applyConfig() {
    autoSensors = readInt(settings->get("", "autoSensors", "0")) != 0;
    shutdownForExit = readInt(settings->get("", "shutdownForExit", "0")) != 0;
    removeFullBattery = readInt(settings->get("", "removeFullBattery", "0")) != 0;
    startPage = readInt(settings->get("", "startPage", "0"));
    // The old serial object goes before the new one opens, so the two do not compete for the same
    // port.
    delete serial;
    const std::string port = settings->get("", "serialPort", "None");
    serial = new Serial();
    // A port that cannot be opened stays closed: no knob input, no backlight control; the serial
    // layer has said why.
    if (port != "None") serial->open(9600, port, false, false);
    // Repeats the stored brightness, since a unit on a newly opened line has not been sent it yet.
    setDesiredBrightness(desiredBrightness);
}

void HWInputManager::setDesiredBrightness(int percent) {
    // Stored even when there is no serial object yet, so that applyConfig can send it later.
    desiredBrightness = static_cast<uint8_t>(std::clamp(percent, 0, 100));
    if (!serial) return;
    // The eye sees brightness roughly by the square of the level: 1 % gives 1, 50 % 65, 100 % 255.
    unsigned char level = 0;
    if (percent > 0) {
        const float share = static_cast<float>(desiredBrightness) / 100.0f;
        // The added 1 keeps the lowest setting above off, and the factor 254 keeps the top within
        // a byte. For 10 %: 0.1 * 0.1 * 254 + 0.5 is 3.04, cut to 3, plus 1 gives level 4.
        level = static_cast<unsigned char>(static_cast<int>(share * share * 254.0f + 0.5f) + 1);
    }
    const std::string sentence = createBRLED(level);
    serial->send(sentence.data(), static_cast<int>(sentence.size()));
    std::cout << sentence << std::flush;
}

void HWInputManager::update() {
    if (!serial) return;
    if (focusFrame) {
        irr::gui::IGUIElement* parent = focusFrame->getParent();
        // The last child is drawn last and so lies on top. The test avoids reordering the children
        // when the frame is already there; the list cannot be empty, as it holds the frame itself.
        if (parent && *parent->getChildren().getLast() != focusFrame) parent->bringToFront(focusFrame);
    }
    const int n = serial->recv(receiveBuffer, sizeof receiveBuffer);
    if (n <= 0) return;
    std::cout.write(receiveBuffer, n);
    std::cout.flush();
    for (int i = 0; i < n; ++i) nmeaParser->doStep(receiveBuffer[i]);
}

void HWInputManager::edit() {
    // "None" is the first choice and the very text applyConfig takes as no port. With one port
    // COM3 found, the choices are "None\;COM3".
    std::wstring spec = L"serialPort,User Input Serial Port: ,None";
    for (const std::string& port : findSerialPorts()) {
        std::cout << "found serial port: " << port << "\n";
        spec += L"\\;" + convertUtf8ToWString(port);
    }
    spec += L",ONE_OF;";
    spec += L"autoSensors,Automatically use last sensors on startup,0,BOOLEAN;";
    spec += L"shutdownForExit,Replace exit button by shutdown button (Linux\\, rooted Android),0,BOOLEAN;";
    spec += L"removeFullBattery,Remove battery indication if full or unknown,0,BOOLEAN;";
    spec += L"startPage,Start page number (see Panel Setup):,0,INT;";
    auto* form = new IniEditor(context, "", spec, nullptr);
    // Only a page of the layout can be the start page (the layout would take another modulo
    // its page count, unannounced).
    const int pages = context->panelManager != nullptr ? context->panelManager->getPageCount() : 1;
    // Four pages allow 0 to 3; with no pages the range shrinks to 0 alone.
    form->setRange("startPage", 0, std::max(pages, 1) - 1);
    // The GUI root holds the element, which takes itself off once the form is closed.
    auto* element = new IniEditorGUIElement(form, nullptr, true);
    element->edit(
        settings,
        [this] {
            const std::string path = context->getPath(settingsFile);
            if (!settings->save(path)) {
                logLine("Could not save the built-in device settings to " + path);
                context->showNotice(L"Error: The built-in device settings could not be saved.");
            }
            // Runs even after a failed save, so the confirmed values still apply until the program
            // ends.
            applyConfig();
        },
        [] {});
    element->drop();
}
