/*
 * Both setMessage overloads end in one map entry per owner, which a test reads back through
 * message() or the public map, while the other services do nothing.
 */
#pragma once
// The screen services as a recorder of messages by owner, for sensor tests without a program.
#include <map>
#include <string>

#include "common/utf8.h"
#include "core/IScreenServices.h"

class FakeScreen : public IScreenServices {
public:
    struct Message {
        std::string text;
        MESSAGECOLOR colour = GREY;
        int duration = 0;
        int times = 0;  // how often it was set
    };
    void setMessage(void* owner, std::wstring text, MESSAGECOLOR colour, int durationMs) override {
        setMessage(owner, convertWStringToUtf8String(text), colour, durationMs);
    }
    void setMessage(void* owner, std::string text, MESSAGECOLOR colour, int durationMs) override {
        // A new owner gets a fresh entry with times 0; a repeat overwrites the text, colour and
        // duration, so two calls leave the second text and times 2.
        Message& m = messages[owner];
        m.text = std::move(text);
        m.colour = colour;
        m.duration = durationMs;
        ++m.times;
    }
    // The count goes with the entry, so a message set after removal starts again at times 1.
    void removeMessage(void* owner) override { messages.erase(owner); }
    bool getMessagesHidden() const override { return false; }
    void setMessagesHidden(bool) override {}
    void Render() override {}
    void RenderAfterGUI() override {}
    void processEvent(const irr::SEvent&) override {}
    void updateSensors() override {}
    void OnSensorChanged() override {}
    void showHelpPage(const std::string&) override {}

    // Null when the owner has no message; otherwise the pointer holds until that entry is removed.
    const Message* message(void* owner) const {
        auto it = messages.find(owner);
        return it == messages.end() ? nullptr : &it->second;
    }
    std::map<void*, Message> messages;
};
