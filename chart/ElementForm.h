#pragma once
// The settings form of a user-made element: one row per key of its INI form, in display order.
// The element classes keep their table beside their INI code; the editors build the form from it.
#include <cstddef>

#include "gui/CommonIniEditor.h"

struct ElementFormField {
    const char* key;
    const char* label;  // shown as is, trailing blanks included
    const char* defaultValue;
    CommonIniEditor::ValueType kind;
};

struct ElementForm {
    const ElementFormField* fields;
    std::size_t count;

    const ElementFormField* begin() const { return fields; }
    const ElementFormField* end() const { return fields + count; }
};

template <std::size_t N>
constexpr ElementForm makeElementForm(const ElementFormField (&rows)[N]) {
    return ElementForm{rows, N};
}
