#pragma once
// A layout element whose drawing, event handling, post-render work and clean-up are function
// objects, so a screen can run its own code at that point of the element tree without a
// subclass. Every stored function must be callable when its occasion comes.
#include <functional>

#include "gui/IAggregatableGUIElement.h"

class CallbackInsertGUIElement : public IAggregatableGUIElement {
public:
    using DrawCallback = std::function<void()>;
    // True when the event was consumed: it then goes no further.
    using EventCallback = std::function<bool(const irr::SEvent&)>;
    // Receives the engine's post-render time in milliseconds.
    using PostRenderCallback = std::function<void(unsigned int)>;
    using DeleteCallback = std::function<void()>;

    CallbackInsertGUIElement(irr::gui::IGUIEnvironment* environment, float recommendedSpace, float aspectRatio,
                             float recommendedActiveSpace, float activeAspectRatio, bool maintainAspectRatio,
                             bool activable, const DrawCallback& drawCallback, const EventCallback& onEventCallback,
                             const PostRenderCallback& onPostRenderCallback, const DeleteCallback& deleteCallback,
                             irr::s32 id, void* data, irr::gui::IGUIElement* parent,
                             const irr::core::rect<irr::s32>& rectangle);
    // Covers the parent (required), neither activable nor keeping an aspect ratio, id -1.
    CallbackInsertGUIElement(
        irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent, const DrawCallback& drawCallback,
        const EventCallback& onEventCallback = [](const irr::SEvent&) { return false; },
        const PostRenderCallback& onPostRenderCallback = [](unsigned int) {},
        const DeleteCallback& deleteCallback = [] {});
    // Runs the delete callback first.
    ~CallbackInsertGUIElement() override;

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    void OnPostRender(irr::u32 timeMs) override;

    void setDrawCallback(const DrawCallback& callback);
    void setOnEventCallback(const EventCallback& callback);
    void setOnPostRenderCallback(const PostRenderCallback& callback);
    void setDeleteCallback(const DeleteCallback& callback);

    // Zero size, and drawing not clipped to the element, so the draw callback may paint anywhere
    // while the element takes no room.
    void collapse();

private:
    EventCallback onEventCallback;
    PostRenderCallback onPostRenderCallback;
    DrawCallback drawCallback;
    DeleteCallback deleteCallback;
};
