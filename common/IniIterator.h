#pragma once
// Read-only cursor over the sections and pairs of one IniFile. It does not own the model; the
// model must outlive it and stay unchanged while the cursor is in use.
#include <string>

#include "common/IniFile.h"

class IniIterator {
public:
    explicit IniIterator(const IniSectionsMap* sections);

    bool isSectionAvail() const;
    bool isValueAvail() const;
    void gotoNextSection();
    // Only while isValueAvail() is true.
    void gotoNextValue();

    // Only while the section (for the key and value: the pair) is available.
    const std::string& getCurrentSection() const;
    const std::string& getCurrentKey() const;
    const std::string& getCurrentValue() const;

private:
    void enterSection();

    const IniSectionsMap* sections;
    IniSectionsMap::const_iterator sectionPos;
    IniSectionMap::const_iterator valuePos;
};
