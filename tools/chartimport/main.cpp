// chartimport: turns a georeferenced chart image into background-chart tiles (see README.md).
#include "tools/chartimport/ImportCommand.h"

int main(int argc, char** argv) {
    return chartimport::run(argc, argv);
}
