// velmarko: the tool's engine without a window, for scripts, production lines and bug reports.
#include "cli/CheckCommand.h"
#include "cli/PathsCommand.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

int usage(std::ostream& out, int status) {
    out << "usage: velmarko COMMAND [ARGS]\n"
           "commands:\n"
           "  check [--json] FILE        parse a format file and report its errors\n"
           "  paths [-d DIR] [-i PATH]   show the folders the tool uses, as JSON\n";
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage(std::cerr, 2);
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "check")
        return vk::runCheckCommand(args, std::cout, std::cerr);
    if (command == "paths")
        return vk::runPathsCommand(args, std::cout, std::cerr);
    if (command == "--help" || command == "-h" || command == "help")
        return usage(std::cout, 0);
    std::cerr << "velmarko: unknown command \"" << command << "\"\n";
    return usage(std::cerr, 2);
}
