/*
 * Wraps libcurl's global initialisation, with all its modules, and its clean-up.
 */
#include "online/URLRetriever.h"

#include <curl/curl.h>

int initURLLibraryGlobally() {
    return static_cast<int>(curl_global_init(CURL_GLOBAL_ALL));
}

void cleanupURLLibraryGlobally() {
    curl_global_cleanup();
}
