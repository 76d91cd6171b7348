/*
 * Makes the empty pane and links it back to its factory.
 */
#include "panels/PanelFactories.h"

IPanel* PendingPanelFactory::Create() {
    IPanel* panel = new EmptyPanePanel(name);
    panel->factory = this;
    return panel;
}
