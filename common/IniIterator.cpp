/*
 * Walks the sections of one map and the pairs in each with two map iterators, of which the inner
 * one has meaning just while the outer one is on a section.
 */
#include "common/IniIterator.h"

IniIterator::IniIterator(const IniSectionsMap* sectionsMap) : sections(sectionsMap), sectionPos(sectionsMap->begin()) {
    enterSection();
}

void IniIterator::enterSection() {
    if (sectionPos != sections->end()) valuePos = sectionPos->second.begin();
}

bool IniIterator::isSectionAvail() const {
    return sectionPos != sections->end();
}

// The section is tested first because past the last one valuePos is stale and sectionPos cannot be
// dereferenced.
bool IniIterator::isValueAvail() const {
    return sectionPos != sections->end() && valuePos != sectionPos->second.end();
}

void IniIterator::gotoNextSection() {
    if (sectionPos == sections->end()) return;
    ++sectionPos;
    enterSection();
}

void IniIterator::gotoNextValue() {
    ++valuePos;
}

const std::string& IniIterator::getCurrentSection() const {
    return sectionPos->first;
}

const std::string& IniIterator::getCurrentKey() const {
    return valuePos->first;
}

const std::string& IniIterator::getCurrentValue() const {
    return valuePos->second;
}
