// velmarko-docs: writes the manual pages and the shell completions, made from the usage texts
// that "--help" prints, into a folder. The build runs it; it is not installed.
#include "cli/ManualPage.h"
#include "cli/ShellCompletion.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: velmarko-docs FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::pair<const char*, std::string> files[] = {
        {"velmarko.1", vk::velmarkoManualPage()}, {"velmarkoset.1", vk::velmarkosetManualPage()},
        {"velmarko.bash", vk::bashCompletion()},  {"_velmarko", vk::zshCompletion()},
        {"velmarko.fish", vk::fishCompletion()},
    };
    for (const auto& [name, text] : files) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::cerr << "velmarko-docs: cannot write " << (folder / name).string() << "\n";
            return 1;
        }
    }
    return 0;
}
