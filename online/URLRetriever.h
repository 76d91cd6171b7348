#pragma once
// Process-wide set-up and clean-up of the URL transfer library: once at program start, before any
// other HTTP use, and once at exit, after every user of it is gone.

// Returns the library's result code (0 on success).
int initURLLibraryGlobally();
void cleanupURLLibraryGlobally();
