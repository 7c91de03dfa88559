/*
 * Builds test data paths; an empty variable counts as unset.
 */
#include "support/TestData.h"

#include <cstdlib>

std::string TestDataFile(const std::string& relative) {
    const char* dir = std::getenv("QVN2_TEST_DATA");
    return std::string(dir && *dir ? dir : QVN2_TEST_DATA_DIR) + "/" + relative;
}
