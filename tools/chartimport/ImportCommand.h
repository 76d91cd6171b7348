#pragma once
// The command line of chartimport: reads and checks the arguments, starts the engine without a
// window (only its image reading and writing are used), registers the TIFF loader and runs one
// import. Messages go to standard output.
//
// Exit status: 0 after an import, 1 when the import failed, 255 for the usage text (too few or
// bad arguments) and for a reserved vendor name.

namespace chartimport {

constexpr int kExitOk = 0;
constexpr int kExitImportFailed = 1;
constexpr int kExitUsage = 255;

int run(int argc, char** argv);

}  // namespace chartimport
