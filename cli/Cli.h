// qvn2map, the command-line companion of the editor: every command runs the
// same operations as the editor's command of the same name.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit statuses.
constexpr int kCliOk = 0;
constexpr int kCliFailed = 1;  // the command's own failure
constexpr int kCliUsage = 2;   // unknown command or option, missing argument

// Runs one command line (without the program name). Reports go to `out`,
// message boxes and usage errors to `err`. Returns the exit status.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The text that --help prints.
const char* CliUsage();
