/*
 * Selecting this input asks the context for the soft keyboard and deselecting hides it; a null
 * context does nothing.
 */
#include "gui/KeyInput.h"

#include "common/ICommonAppContext.h"

KeyInput::KeyInput(ICommonAppContext* contextIn, bool preferredIn) : context(contextIn), preferred(preferredIn) {}

void KeyInput::OnSelect() {
    if (context) context->setSoftInputVisibility(true);
}

void KeyInput::OnDeSelect() {
    if (context) context->setSoftInputVisibility(false);
}
