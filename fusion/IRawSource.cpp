/*
 * Lets a source without these optional readings leave them out; the caller's variable keeps its
 * old value.
 */
#include "fusion/IRawSource.h"

bool IRawSource::getTemperature(double&) { return false; }
bool IRawSource::getPressure(double&) { return false; }
bool IRawSource::getStaticPressure(double&) { return false; }
bool IRawSource::getTotalPressure(double&) { return false; }
bool IRawSource::getOAT(double&) { return false; }
bool IRawSource::getSamplePeriod(double&) { return false; }
