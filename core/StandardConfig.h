#pragma once
// The default main configuration, written to "data/config.ini" on the first start of a data
// version, for configurations older than 3.3 and when the user resets the settings: general
// settings, display units, sensor counts and the panel layout of both screen orientations. It is
// in the settings writer's own form, so loading it and writing it again gives the same bytes.

// NUL-terminated; every line ends with a line feed.
extern const char* const standardConfigINI;
