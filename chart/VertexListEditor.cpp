#include "chart/VertexListEditor.h"

#include <utility>

#include "common/IniFile.h"

VertexListEditor::VertexListEditor(Context* context, ElementForm main, ElementForm vertex, std::string countKey,
                                   std::string sectionPrefix, RootKeys ownRootKeys)
    // The vertices are typed in: a map position is not used.
    : ElementEditor(context, {main, vertex}, false, std::move(ownRootKeys)),
      countKey(std::move(countKey)),
      sectionPrefix(std::move(sectionPrefix)) {}

bool VertexListEditor::onConfirmed(std::size_t form) {
    if (form == 0) {
        vertexCount = parseCount(file().get("", countKey));
        if (vertexCount < 1) {
            currentVertex = vertexCount;
            return true;
        }
        currentVertex = 0;
    } else {
        ++currentVertex;
        if (currentVertex >= vertexCount) return true;
    }
    openVertex();
    return false;
}

void VertexListEditor::openVertex() {
    open(1, sectionPrefix + std::to_string(currentVertex));
}
