// qvn2map's exit statuses, shared by the command line and the commands it
// runs.
#pragma once

constexpr int kCliOk = 0;
constexpr int kCliFailed = 1;  // the command's own failure
constexpr int kCliUsage = 2;   // unknown command or option, missing argument
