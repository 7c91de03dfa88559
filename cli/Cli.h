// qvn2map, the command-line companion of the editor: every command runs the
// same operations as the editor's command of the same name.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/ExitStatus.h"

// Runs one command line (without the program name). Reports go to `out`,
// message boxes and usage errors to `err`. Returns the exit status.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The text that --help prints.
const char* CliUsage();
