// Files of tests/data: the folder that QVN2_TEST_DATA names, or the source
// tree's when the variable is unset (a test binary run by hand).
#pragma once

#include <string>

std::string TestDataFile(const std::string& relative);
