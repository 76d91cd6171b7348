#pragma once
// The editor of an element that is a list of vertices (airspaces, ground geometry): a main form on
// the root section that also asks for the number of vertices, then one vertex form per vertex on
// the vertex's own section (the prefix followed by the index). The last OK commits.
#include <string>

#include "chart/ElementEditors.h"

class VertexListEditor : public ElementEditor {
public:
    VertexListEditor(Context* context, ElementForm main, ElementForm vertex, std::string countKey,
                     std::string sectionPrefix, RootKeys ownRootKeys = {});

protected:
    bool onConfirmed(std::size_t form) override;

private:
    void openVertex();

    std::string countKey;
    std::string sectionPrefix;
    int vertexCount = 0;
    int currentVertex = 0;
};
