/*
 * Passes the arguments to RunCli and returns its exit status.
 */
#include <iostream>

#include "cli/Cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int status = RunCli(args, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
