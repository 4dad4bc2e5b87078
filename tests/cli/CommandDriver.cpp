// The board, read and write commands as one program, so that the tests run them as separate
// processes the way scripts do.
#include "cli/BoardCommand.h"
#include "cli/ReadWriteCommand.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "board")
        return vk::runBoardCommand(args, std::cout, std::cerr);
    if (command == "read")
        return vk::runReadCommand(args, std::cout, std::cerr);
    if (command == "write")
        return vk::runWriteCommand(args, std::cout, std::cerr);
    std::cerr << "unknown command \"" << command << "\"\n";
    return 2;
}
