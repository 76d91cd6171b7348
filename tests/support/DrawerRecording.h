#pragma once
// Records what the 2D drawers are asked to do while it lives (Drawer2D::recorder): every call in
// order, and the quads (images) on their own. The recorder set before is set again afterwards.
#include <vector>

#include "gui/Drawer2D.h"
#include "gui/Drawer2DCall.h"

class DrawerRecording : public IDrawer2DRecorder {
public:
    DrawerRecording() : previous(Drawer2D::recorder) { Drawer2D::recorder = this; }
    ~DrawerRecording() override { Drawer2D::recorder = previous; }
    DrawerRecording(const DrawerRecording&) = delete;
    DrawerRecording& operator=(const DrawerRecording&) = delete;

    void record(const Drawer2DCall& call) override {
        calls.push_back(call);
        if (call.kind == Drawer2DCall::DRAW) draws.push_back(call);
    }
    // The calls of one kind, in order.
    std::vector<Drawer2DCall> of(Drawer2DCall::Kind kind) const {
        std::vector<Drawer2DCall> found;
        for (const Drawer2DCall& call : calls)
            if (call.kind == kind) found.push_back(call);
        return found;
    }
    void clear() {
        calls.clear();
        draws.clear();
    }

    std::vector<Drawer2DCall> calls;
    std::vector<Drawer2DCall> draws;  // the DRAW calls

private:
    IDrawer2DRecorder* previous;
};
