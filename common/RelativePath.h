#pragma once
// Names read from files or pages that are joined to a base folder: such a name must stay inside
// that folder whatever it says.
#include <string>

namespace files {

// True when name is a relative path that cannot leave the folder it is joined to: not empty, no
// leading '/', no '\', no ".." component and no control character.
bool isContainedRelativePath(const std::string& name);

}  // namespace files
