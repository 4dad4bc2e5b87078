// The include graph of the sources runs one way: each folder includes only from itself and from
// the folders its row of the table allows, all of them below it, and no files include each
// other in a loop. The sources are read from the tree itself (VK_SOURCE_DIR).
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
    std::string part;                 // a folder, or one file that has a row of its own
    std::set<std::string> mayInclude; // the parts below it that it may include
};

// What each part of the sources may include, lowest first. A part is a folder relative to the
// source root, or a single file given a row of its own; a file belongs to its own row if it has
// one, else to its folder's. A part may always include its own files, and a row names only
// rows above it, so the parts depend on each other one way. app and cli never include each
// other.
//
// The HID folders: hid/hidapi/, hid/win32/ and hid/simulated/ each implement hid/'s two
// interfaces, HidBackend.h and DeviceChangeNotifier.h, which stand below them as rows of their
// own; the backends include nothing else of hid/ and never each other. The rest of hid/ stands
// above the backends without including them, but for the two files that choose a backend: the
// machine's own (SystemHidBackend.cpp) and the platform selection (HidPlatform.cpp).
const std::vector<Layer> kLayers = {
    // input/output and conversion errors, the integer conversion, the message sink, text files,
    // the atomic save
    {"base", {}},
    // switches, folders, ini store, backups, the log file
    {"params", {"base"}},
    // the format file, item model, form state, the write rule, the byte map, undo, search
    {"format", {"base"}},
    // snapshot files and their comparison, the format editor's files
    {"files", {"base", "params", "format"}},
    // value codec, messages, the read/write cycle, the write checks of a snapshot's values, the
    // wire view's content
    {"exchange", {"base", "params", "format", "files"}},
    // the link interface every transport implements
    {"link", {"base", "exchange"}},
    // TCP frames and the TCP transport
    {"net", {"base", "exchange", "link"}},
    // the board simulator and its TCP server
    {"sim", {"base", "format", "exchange", "net"}},
    // the interface of the USB HID backends
    {"hid/HidBackend.h", {}},
    // the interface of the sources that tell of devices coming and going
    {"hid/DeviceChangeNotifier.h", {}},
    // the hidapi backend, its report-descriptor reader and the udev monitor
    {"hid/hidapi", {"base", "hid/HidBackend.h", "hid/DeviceChangeNotifier.h"}},
    // the hid.dll backend, the watcher of the device-change broadcast and its notifier
    {"hid/win32", {"base", "hid/HidBackend.h", "hid/DeviceChangeNotifier.h"}},
    // the simulated boards and their file
    {"hid/simulated",
     {"base", "format", "exchange", "sim", "hid/HidBackend.h", "hid/DeviceChangeNotifier.h"}},
    // the USB device list and device, the reading thread, the USB transport
    {"hid",
     {"base", "format", "exchange", "link", "hid/HidBackend.h", "hid/DeviceChangeNotifier.h"}},
    // the machine's own backend, and the platform selection, which chooses among the backends
    {"hid/SystemHidBackend.cpp", {"hid", "hid/HidBackend.h", "hid/hidapi", "hid/win32"}},
    {"hid/HidPlatform.cpp",
     {"hid", "hid/HidBackend.h", "hid/DeviceChangeNotifier.h", "hid/hidapi", "hid/win32",
      "hid/simulated"}},
    // the device list's rules, the connection state and its one owner
    {"device",
     {"base", "params", "format", "exchange", "files", "link", "net", "hid", "hid/HidBackend.h",
      "hid/DeviceChangeNotifier.h"}},
    // the production-line station: its record, its lines and its engine
    {"station", {"base", "params", "format", "exchange", "files", "device"}},
    // the station's record in a database, each kind over its client library
    {"station/sqlite", {"base", "station"}},
    {"station/postgresql", {"base", "station"}},
    // the opening of a record of any kind, which chooses among them
    {"station/StationRecordOpening.cpp",
     {"station", "base", "station/sqlite", "station/postgresql"}},
    // the window, the form's widgets, the format editor, the velmarkoset program
    {"app", {"base", "params", "format", "exchange", "files", "device", "station"}},
    // the velmarko program; its board command runs the simulator
    {"cli", {"base", "params", "format", "exchange", "files", "sim", "device", "station"}},
};

const Layer* layerOf(const std::string& part) {
    for (const Layer& layer : kLayers)
        if (layer.part == part)
            return &layer;
    return nullptr;
}

// The part of a file given relative to the source root: its own row, else its folder.
std::string partOf(const std::string& file) {
    return layerOf(file) ? file : fs::path(file).parent_path().string();
}

// Each file with the files of the tree it includes, all relative to the source root.
using IncludeGraph = std::map<std::string, std::vector<std::string>>;

// The source folders of the tree: the top-level folders with a build file of their own, but
// the tests, benchmarks and fuzz targets.
std::vector<std::string> sourceFolders(const fs::path& root) {
    std::vector<std::string> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && fs::exists(entry.path() / "CMakeLists.txt") &&
            name != "tests" && name != "bench" && name != "fuzz")
            folders.push_back(name);
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

// The name in `#include "name"`, or "" for any other line.
std::string quotedInclude(const std::string& line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return {};
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return {};
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || line[at] != '"')
        return {};
    const std::size_t end = line.find('"', at + 1);
    return end == std::string::npos ? std::string() : line.substr(at + 1, end - at - 1);
}

// Every .h and .cpp under the source folders of `root` with its includes that name a file of
// the tree (the sources include from the source root; generated files are left out).
IncludeGraph readIncludes(const fs::path& root) {
    IncludeGraph graph;
    for (const std::string& folder : sourceFolders(root)) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
                continue;
            std::vector<std::string>& includes =
                graph[fs::relative(entry.path(), root).generic_string()];
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                const std::string name = quotedInclude(line);
                if (!name.empty() && fs::is_regular_file(root / name))
                    includes.push_back(name);
            }
        }
    }
    return graph;
}

// "may include only a, b" or "may include no other part".
std::string allowance(const std::set<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ", ") + part;
    return text.empty() ? "may include no other part" : "may include only " + text;
}

// One line per include that the table does not allow, and per file of a part without a row.
std::vector<std::string> disallowedIncludes(const IncludeGraph& graph) {
    std::vector<std::string> problems;
    for (const auto& [file, includes] : graph) {
        const std::string part = partOf(file);
        const Layer* layer = layerOf(part);
        if (!layer) {
            problems.push_back(file + ": its folder " + part + " has no row in the table");
            continue;
        }
        for (const std::string& include : includes) {
            const std::string target = partOf(include);
            if (target != part && layer->mayInclude.count(target) == 0)
                problems.push_back(file + " includes \"" + include + "\", but " + part + " " +
                                   allowance(layer->mayInclude));
        }
    }
    return problems;
}

// One line per loop of files that include each other: "a.h -> b.h -> a.h".
std::vector<std::string> includeLoops(const IncludeGraph& graph) {
    enum class Visit { New, Open, Done };
    std::map<std::string, Visit> visit;
    std::vector<std::string> path;
    std::vector<std::string> loops;
    const auto walk = [&](const auto& self, const std::string& file) -> void {
        visit[file] = Visit::Open;
        path.push_back(file);
        const auto node = graph.find(file);
        if (node != graph.end()) {
            for (const std::string& include : node->second) {
                const Visit state = visit[include];
                if (state == Visit::New) {
                    self(self, include);
                } else if (state == Visit::Open) {
                    std::string loop;
                    for (auto at = std::find(path.begin(), path.end(), include); at != path.end();
                         ++at)
                        loop += *at + " -> ";
                    loops.push_back(loop + include);
                }
            }
        }
        path.pop_back();
        visit[file] = Visit::Done;
    };
    for (const auto& entry : graph)
        if (visit[entry.first] == Visit::New)
            walk(walk, entry.first);
    return loops;
}

TEST(IncludeDirection, TableRunsOneWay) {
    std::set<std::string> below;
    for (const Layer& layer : kLayers) {
        SCOPED_TRACE(layer.part);
        for (const std::string& part : layer.mayInclude)
            EXPECT_TRUE(below.count(part)) << part << " is no row above " << layer.part;
        EXPECT_TRUE(below.insert(layer.part).second) << "two rows for " << layer.part;
    }
}

TEST(IncludeDirection, SourcesIncludeOnlyDownwardAndWithoutLoops) {
    const IncludeGraph graph = readIncludes(VK_SOURCE_DIR);
    for (const std::string& problem : disallowedIncludes(graph))
        ADD_FAILURE() << problem;
    for (const std::string& loop : includeLoops(graph))
        ADD_FAILURE() << "include loop: " << loop;
    // Every row stands for files of the tree, so a moved or renamed folder or file cannot
    // leave a row behind that checks nothing.
    for (const Layer& layer : kLayers) {
        const bool used = std::any_of(graph.begin(), graph.end(), [&](const auto& entry) {
            return partOf(entry.first) == layer.part;
        });
        EXPECT_TRUE(used) << "no file of the tree belongs to the row " << layer.part;
    }
}

// A small tree in a temporary folder, read and checked as the sources are.
TEST(IncludeDirection, NamesUpwardIncludesAndLoops) {
    vk::test::TempFolder tree;
    for (const char* folder : {"format", "net", "device", "hid/hidapi", "hid/simulated", "tests"})
        fs::create_directories(tree.file(folder));
    for (const char* folder : {"format", "net", "device", "hid", "tests"})
        vk::test::writeFile(tree.file(std::string(folder) + "/CMakeLists.txt"), "");
    const std::map<std::string, std::string> files = {
        {"device/Link.h", ""},
        {"net/Up.h", "#include <vector>\n  #  include \"device/Link.h\"\n"},
        {"net/Fine.cpp", "// #include \"device/Link.h\"\n#include \"net/Up.h\"\n"},
        {"format/A.h", "#include \"format/B.h\"\n"},
        {"format/B.h", "#include \"format/C.h\"\n#include \"generated/moc_B.cpp\"\n"},
        {"format/C.h", "#include \"format/A.h\"\n"},
        {"hid/HidBackend.h", ""},
        {"hid/THidDevice.h", "#include \"hid/HidBackend.h\"\n"},
        {"hid/hidapi/Backend.h", "#include \"hid/HidBackend.h\"\n#include \"hid/THidDevice.h\"\n"},
        {"hid/simulated/Backend.h", "#include \"hid/hidapi/Backend.h\"\n"},
        {"hid/HidPlatform.cpp", "#include \"hid/hidapi/Backend.h\"\n"},
        {"hid/THidDevices.cpp", "#include \"hid/simulated/Backend.h\"\n"},
        {"tests/UpTest.cpp", "#include \"device/Link.h\"\n"},
    };
    for (const auto& [name, text] : files)
        vk::test::writeFile(tree.file(name), text);

    const IncludeGraph graph = readIncludes(tree.dir());
    EXPECT_EQ(graph.count("tests/UpTest.cpp"), 0u);
    EXPECT_EQ(disallowedIncludes(graph),
              (std::vector<std::string>{
                  "hid/THidDevices.cpp includes \"hid/simulated/Backend.h\", but hid may include "
                  "only base, exchange, format, hid/DeviceChangeNotifier.h, hid/HidBackend.h, link",
                  "hid/hidapi/Backend.h includes \"hid/THidDevice.h\", but hid/hidapi may include "
                  "only base, hid/DeviceChangeNotifier.h, hid/HidBackend.h",
                  "hid/simulated/Backend.h includes \"hid/hidapi/Backend.h\", but hid/simulated "
                  "may include only base, exchange, format, hid/DeviceChangeNotifier.h, "
                  "hid/HidBackend.h, sim",
                  "net/Up.h includes \"device/Link.h\", but net may include only base, exchange, "
                  "link",
              }));
    EXPECT_EQ(includeLoops(graph),
              std::vector<std::string>{"format/A.h -> format/B.h -> format/C.h -> format/A.h"});
}

} // namespace
