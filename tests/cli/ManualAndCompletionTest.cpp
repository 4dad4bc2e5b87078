// The manual pages and shell completions that the build makes from the usage texts, read from
// the build folder as the package installs them, and velmarko's --version and --help run as a
// process: the pages carry every command's usage word for word, and the completions offer
// every command and switch and the files, endpoints and boards each switch takes.
#include "cli/CommandUsage.h"
#include "cli/ManualPage.h"
#include "cli/ShellCompletion.h"
#include "cli/UsageText.h"
#include "params/ProgramHelp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace vk {
namespace {

// The status stays -1 unless the shell could be started and exited normally.
struct ProcessRun {
    int status = -1;
    std::string output;
};

// Runs a command line through the shell and gives its exit status and standard output.
ProcessRun run(const std::string& command) {
    ProcessRun result;
    // If the pipe cannot be opened, the result has status -1 and empty output.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t got = 0;
    // Reads until fread returns 0, at end of output or on an error, so output of any length is
    // kept whole.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int status = ::pclose(pipe);
    // pclose gives a wait status. A process ended by a signal maps to -1; otherwise its exit code
    // is used.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The whole file is read as raw bytes. A missing file gives an empty string, which the page tests
// reject with ASSERT_FALSE.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Wraps text in single quotes for sh, writing each embedded quote as '\'' (close, escaped quote,
// reopen). For example, it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Words separated by single blanks: how a text reads whatever its line breaks and indents.
std::string words(const std::string& text) {
    // For example, "a\n   b  c" becomes "a b c". Texts compared this way match however roff or the
    // usage text wrapped them.
    std::istringstream in(text);
    std::string word;
    std::string out;
    while (in >> word)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

// The text a roff page shows, without its requests and font changes: what a reader of
// "man velmarko" reads, but for the layout. Escapes the pages use are turned back.
std::string shownText(const std::string& page) {
    // Lines starting with "." or "'" are roff requests and are dropped whole.
    std::istringstream in(page);
    std::string line;
    std::string text;
    while (std::getline(in, line)) {
        if (line.starts_with(".") || line.starts_with("'"))
            continue;
        std::string out;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // A backslash at the very end of a line has nothing to escape and is kept as it is.
            if (line[i] != '\\' || i + 1 >= line.size()) {
                out += line[i];
                continue;
            }
            const char next = line[++i];
            // \- gives a dash, \e a backslash, and \& nothing. For \f, the font letter after it is
            // skipped.
            if (next == '-') {
                out += '-';
            } else if (next == 'e') {
                out += '\\';
            } else if (next == '&') {
            } else if (next == 'f' && i + 1 < line.size()) {
                ++i; // \fB, \fI, \fR
            } else if (next == '[' && line.compare(i, 2, "[u") == 0) {
                // The hex code point of \[uXXXX] is re-encoded as UTF-8: two bytes below 0x800,
                // three otherwise. For example, 00E4 gives 0xC3 0xA4, and 2192 gives 0xE2 0x86
                // 0x92.
                const std::size_t end = line.find(']', i);
                const unsigned code = std::stoul(line.substr(i + 2, end - i - 2), nullptr, 16);
                if (code < 0x800) {
                    out += static_cast<char>(0xC0 | (code >> 6));
                } else {
                    out += static_cast<char>(0xE0 | (code >> 12));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                }
                out += static_cast<char>(0x80 | (code & 0x3F));
                // Pointing i at "]" lets the loop's ++i step past the escape.
                i = end;
            } else {
                // The test fails, but reading goes on, and the escaped character is dropped from
                // the text.
                ADD_FAILURE() << "an escape the pages do not use: \\" << next << " in " << line;
            }
        }
        // Every kept line ends with a newline, the last one included.
        text += out + "\n";
    }
    return text;
}

// The part of a page from the line `start` up to the next section or subsection.
std::string pageSection(const std::string& page, const std::string& start) {
    // Searching for start plus a newline matches a whole heading line, so a heading that is only
    // the first part of a longer one is not found. An absent heading gives an empty string.
    const std::size_t at = page.find(start + "\n");
    if (at == std::string::npos)
        return std::string();
    std::size_t end = page.size();
    for (const char* next : {"\n.SS ", "\n.SH "})
        end = std::min(end, page.find(next, at + start.size()));
    return page.substr(at, end - at);
}

// Build-time path to the folder where the build writes the manual pages and completion scripts.
const std::string kDocs = VK_DOCS_DIR;

// Each command's subsection must contain its full usage text; both are compared as words, so line
// breaks and indents do not matter.
TEST(ManualPage, VelmarkoCarriesEveryCommandsUsageWordForWord) {
    const std::string page = readFile(kDocs + "/velmarko.1");
    ASSERT_FALSE(page.empty()) << kDocs;
    // VK_PROJECT_VERSION is joined to the literal at compile time, so the title line must carry
    // the exact version.
    EXPECT_NE(page.find(".TH VELMARKO 1 \"\" \"velmarkoset " VK_PROJECT_VERSION "\""),
              std::string::npos);
    // Each command's section reads as "velmarko COMMAND --help" prints it, every switch, exit
    // status and example included.
    for (const CommandName command : kCommands) {
        SCOPED_TRACE(commandWord(command));
        const std::string section =
            pageSection(page, ".SS \"velmarko " + commandWord(command) + "\"");
        ASSERT_FALSE(section.empty());
        EXPECT_NE(words(shownText(section)).find(words(commandUsage(command))), std::string::npos)
            << shownText(section);
    }
    // The program's own help: the description, the commands, the environment, the files and
    // the exit statuses, under the headings the help gives them.
    const ProgramHelp help = programHelp(true);
    // From section 0 only the part after the synopsis, as readUsage splits it, must appear
    // somewhere in the page.
    EXPECT_NE(words(shownText(page)).find(words(readUsage(help.sections[0].text)[1].text)),
              std::string::npos);
    // Sections after the first have headings; they are upper-cased to match the .SH lines.
    for (std::size_t i = 1; i < help.sections.size(); ++i) {
        std::string heading = help.sections[i].heading;
        for (char& c : heading)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        SCOPED_TRACE(heading);
        const std::string section = pageSection(page, ".SH " + heading);
        ASSERT_FALSE(section.empty());
        EXPECT_NE(words(shownText(section)).find(words(help.sections[i].text)), std::string::npos)
            << shownText(section);
    }
    // The synopsis without its "usage:".
    EXPECT_NE(pageSection(page, ".SH SYNOPSIS").find("velmarko \\-\\-version | \\-\\-help"),
              std::string::npos);
}

// Help sections from index 1 must each match a .SH section, and a few literal texts must appear
// anywhere in the page.
TEST(ManualPage, VelmarkosetCarriesItsHelpWordForWord) {
    const std::string page = readFile(kDocs + "/velmarkoset.1");
    ASSERT_FALSE(page.empty()) << kDocs;
    const ProgramHelp help = windowHelp();
    for (std::size_t i = 1; i < help.sections.size(); ++i) {
        std::string heading = help.sections[i].heading;
        for (char& c : heading)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        SCOPED_TRACE(heading);
        const std::string section = pageSection(page, ".SH " + heading);
        ASSERT_FALSE(section.empty());
        EXPECT_NE(words(shownText(section)).find(words(help.sections[i].text)), std::string::npos)
            << shownText(section);
    }
    for (const char* part : {"-fNAME.vkf", "--screenshot FILE.png", "QT_QPA_PLATFORM",
                             "/usr/lib/udev/rules.d/70-velmarko.rules", "velmarko(1)"})
        EXPECT_NE(words(shownText(page)).find(part), std::string::npos) << part;
}

// Each case must turn into the given roff, and shownText must turn that roff back into the text.
// The newline is added because shownText ends every line with one.
TEST(ManualPage, RoffTextShowsEveryCharacterAsTyped) {
    const struct {
        const char* text;
        const char* roff;
    } cases[] = {
        {"--format FILE", "\\-\\-format FILE"},
        {"C:\\boards", "C:\\eboards"},
        {"moved $01 3 \u2192 $02 1", "moved $01 3 \\[u2192] $02 1"},
        {"a\u00e4b", "a\\[u00E4]b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roffText(c.text), c.roff) << c.text;
        EXPECT_EQ(shownText(roffText(c.text) + "\n"), std::string(c.text) + "\n");
    }
    // A line of text that would start with a dot or a quote, a request to roff, is kept as
    // text: every line of the pages that starts so is one of the requests they use.
    const std::set<std::string> requests = {".TH", ".SH", ".SS", ".PP", ".TP", ".nf",  ".fi",
                                            ".RS", ".RE", ".nh", ".ad", ".BR", ".\\\""};
    // Every line of either page that starts with a request character must start with a listed
    // request, taken as the text up to the first blank; ".\\\"" is roff's comment.
    for (const std::string& page : {velmarkoManualPage(), velmarkosetManualPage()}) {
        std::istringstream in(page);
        for (std::string line; std::getline(in, line);) {
            if (!line.starts_with(".") && !line.starts_with("'"))
                continue;
            EXPECT_TRUE(requests.count(line.substr(0, line.find(' ')))) << line;
        }
    }
}

// Expected parts: the synopsis keeps its lines and newlines, and paragraph lines are joined by
// single blanks. Indented lines that are not switch items become one Example. An item's wrapped
// lines are joined, and a term alone on its line takes its text from the next line. Exit codes
// read as items too.
TEST(UsageText, ReadsSynopsisParagraphsItemsAndExamples) {
    const std::string text = "usage: velmarko x [-d DIR] --in SNAPSHOT\n"
                             "       [--tcp HOST:PORT ...] [--json]\n"
                             "\n"
                             "Does x to the board,\n"
                             "field by field.\n"
                             "  $05, 1, 0,\"Max speed\": file 1200, board 1100\n"
                             "  $06, 1, 0,\"Limit\": file 1, board 2\n"
                             "\n"
                             "  -d DIR            documents folder\n"
                             "  --timeout SECONDS the command stops after SECONDS (1 to\n"
                             "                    2147483), exit 3\n"
                             "  --screenshot FILE.png\n"
                             "                    save a picture\n"
                             "  --json            one JSON object\n"
                             "Exit status:\n"
                             "  0  every block answered\n"
                             "  2  usage error; a file\n"
                             "     that cannot be read\n"
                             "The status describes the board.\n";
    using Kind = UsagePart::Kind;
    const std::vector<UsagePart> expected = {
        {Kind::Synopsis, "",
         "usage: velmarko x [-d DIR] --in SNAPSHOT\n       [--tcp HOST:PORT ...] [--json]\n"},
        {Kind::Paragraph, "", "Does x to the board, field by field."},
        {Kind::Example, "",
         "$05, 1, 0,\"Max speed\": file 1200, board 1100\n$06, 1, 0,\"Limit\": file 1, board 2\n"},
        {Kind::Item, "-d DIR", "documents folder"},
        {Kind::Item, "--timeout SECONDS", "the command stops after SECONDS (1 to 2147483), exit 3"},
        {Kind::Item, "--screenshot FILE.png", "save a picture"},
        {Kind::Item, "--json", "one JSON object"},
        {Kind::Paragraph, "", "Exit status:"},
        {Kind::Item, "0", "every block answered"},
        {Kind::Item, "2", "usage error; a file that cannot be read"},
        {Kind::Paragraph, "", "The status describes the board."},
    };
    const std::vector<UsagePart> parts = readUsage(text);
    ASSERT_EQ(parts.size(), expected.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parts[i].kind, expected[i].kind);
        EXPECT_EQ(parts[i].term, expected[i].term);
        EXPECT_EQ(parts[i].text, expected[i].text);
    }

    // Switches come in synopsis order first (-d, --in, --tcp, --json), then those named only in
    // items. The "..." after --tcp makes it repeatable.
    const std::vector<UsageSwitch> switches = usageSwitches(text);
    const std::vector<std::pair<std::string, std::string>> names = {
        {"-d", "DIR"},  {"--in", "SNAPSHOT"},     {"--tcp", "HOST:PORT"},
        {"--json", ""}, {"--timeout", "SECONDS"}, {"--screenshot", "FILE.png"}};
    ASSERT_EQ(switches.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(switches[i].name, names[i].first);
        EXPECT_EQ(switches[i].value, names[i].second);
        EXPECT_EQ(switches[i].repeatable, switches[i].name == "--tcp");
    }
    EXPECT_EQ(switches[0].help, "documents folder");
    // --in has no help because no item describes it.
    EXPECT_EQ(switches[1].help, ""); // only the synopsis names it
}

// Every switch the completions offer is one its command knows: none is refused as unknown.
TEST(ShellCompletion, OffersOnlySwitchesTheCommandsKnow) {
    // Each offered switch is run through the real program, and its output must not contain
    // "unknown argument". Builds without Qt skip board, read, write, verify and station.
    for (const CompletionCommand& command : completionCommands()) {
#ifndef VK_WITH_QT
        if (command.word == "board" || command.word == "read" || command.word == "write" ||
            command.word == "verify" || command.word == "station")
            continue;
#endif
        for (const CompletionSwitch& s : command.switches) {
            SCOPED_TRACE(command.word + " " + s.name);
            // A simulated board given a format file it cannot read ends before it listens.
            const std::string stop = command.word == "board" && s.name != "--format"
                                         ? " --format=/nonexistent/x.vkf"
                                         : "";
            // Input from /dev/null keeps any command from waiting on the terminal, and 2>&1
            // captures the error text.
            const ProcessRun refused = run(quoted(VK_VELMARKO_PROGRAM) + " " + command.word + " " +
                                           s.name + stop + " </dev/null 2>&1");
            EXPECT_EQ(refused.output.find("unknown argument"), std::string::npos) << refused.output;
        }
    }
}

// Each call writes a script that sources the bash completion, sets COMP_WORDS and COMP_CWORD,
// calls _velmarko and prints COMPREPLY one entry per line.
class BashCompletion : public ::testing::Test {
protected:
    // The candidates the completion function gives for the words typed, the last one being
    // completed, one per line; run in `folder` with the built velmarko first on PATH.
    std::vector<std::string> complete(const std::vector<std::string>& typed,
                                      const std::string& environment = "") {
        std::string script = "source " + quoted(kDocs + "/velmarko.bash") + "\nCOMP_WORDS=(";
        for (const std::string& word : typed)
            script += quoted(word) + " ";
        // COMP_CWORD is the index of the last typed word, so typed must not be empty.
        script += ")\nCOMP_CWORD=" + std::to_string(typed.size() - 1) +
                  "\n_velmarko\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
        std::ofstream(m_folder.file("complete.sh")) << script;
        const std::string program = VK_VELMARKO_PROGRAM;
        // Running in the temporary folder makes file candidates come from it. The folder of the
        // built program goes first on PATH so the completion calls that velmarko. The environment
        // text goes before bash, so its assignments reach the script.
        const ProcessRun result = run("cd " + quoted(m_folder.dir()) + " && PATH=" +
                                      quoted(program.substr(0, program.rfind('/'))) + ":$PATH " +
                                      environment + " bash --norc --noprofile complete.sh 2>&1");
        EXPECT_EQ(result.status, 0) << result.output;
        std::vector<std::string> lines;
        std::istringstream in(result.output);
        // Empty lines are dropped, so no candidates gives an empty vector.
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                lines.push_back(line);
        return lines;
    }

    // gtest makes a new fixture for every test, so each test gets its own empty folder.
    test::TempFolder m_folder;
};

// Top-level candidates must come in kCommands order, followed by --help and --version; the vectors
// are compared in order.
TEST_F(BashCompletion, OffersEveryCommandAndEachCommandsSwitches) {
    std::vector<std::string> expected;
    for (const CommandName command : kCommands)
        expected.push_back(commandWord(command));
    expected.push_back("--help");
    expected.push_back("--version");
    EXPECT_EQ(complete({"velmarko", ""}), expected);
    EXPECT_EQ(complete({"velmarko", "ve"}), (std::vector<std::string>{"verify"}));

    for (const CommandName command : kCommands) {
        SCOPED_TRACE(commandWord(command));
        // Only switches written with "--" are expected, since the completion is asked for "--".
        // The switches are compared as sets, so their order is free.
        std::set<std::string> switches{"--help"};
        for (const UsageSwitch& s : usageSwitches(commandUsage(command)))
            if (s.name.starts_with("--"))
                switches.insert(s.name);
        const std::vector<std::string> offered = complete({"velmarko", commandWord(command), "--"});
        EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()), switches);
    }
    EXPECT_EQ(complete({"velmarko", "read", "--st"}), (std::vector<std::string>{"--strict"}));
}

// The "boards" folder is offered with .vkf and with .fmc files, and notes.txt is never offered.
// Results are sorted before comparing.
TEST_F(BashCompletion, OffersTheFilesAndEndpointsEachSwitchTakes) {
    for (const char* name : {"motor.vkf", "pump.vkf", "board.fmc", "notes.txt"})
        std::ofstream(m_folder.file(name)) << "x";
    std::filesystem::create_directory(m_folder.file("boards"));
    const auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    const std::vector<std::string> formats = {"boards", "motor.vkf", "pump.vkf"};
    EXPECT_EQ(sorted(complete({"velmarko", "read", "--format", ""})), formats);
    EXPECT_EQ(sorted(complete({"velmarko", "migrate", "--to", ""})), formats);
    EXPECT_EQ(sorted(complete({"velmarko", "check", ""})), formats); // the operand
    EXPECT_EQ(complete({"velmarko", "check", "m"}), (std::vector<std::string>{"motor.vkf"}));
    const std::vector<std::string> snapshots = {"board.fmc", "boards"};
    EXPECT_EQ(sorted(complete({"velmarko", "write", "--in", ""})), snapshots);
    EXPECT_EQ(sorted(complete({"velmarko", "read", "--out", ""})), snapshots);
    EXPECT_EQ(sorted(complete({"velmarko", "diff", "--format", "motor.vkf", ""})), snapshots);
    // -d takes a folder, so only the folder is offered.
    EXPECT_EQ(complete({"velmarko", "read", "-d", ""}), (std::vector<std::string>{"boards"}));
    // The "--format=" part stays on the candidate.
    EXPECT_EQ(complete({"velmarko", "read", "--format=m"}),
              (std::vector<std::string>{"--format=motor.vkf"}));
    EXPECT_EQ(complete({"velmarko", "read", "--tcp", ""}),
              (std::vector<std::string>{"127.0.0.1:10001", "[::1]:10001"}));
    // The typed "[" keeps only the IPv6 endpoint.
    EXPECT_EQ(complete({"velmarko", "board", "--listen", "["}),
              (std::vector<std::string>{"[::1]:10001"}));
    // A number: nothing to offer, not the switches and not the files.
    EXPECT_EQ(complete({"velmarko", "read", "--timeout", ""}), std::vector<std::string>{});
    // Readline takes the word after its last ":" as the word to replace: the candidates
    // lose what comes before it.
    EXPECT_EQ(complete({"velmarko", "read", "--tcp", "127.0.0.1:1"},
                       "COMP_LINE='velmarko read --tcp 127.0.0.1:1' COMP_POINT=31"),
              (std::vector<std::string>{"10001"}));
}

#ifdef VK_WITH_QT
// In the Qt build, boards described in a JSON file named by VELMARKO_HID_SIM supply the serial
// numbers and the path. A typed prefix narrows them.
TEST_F(BashCompletion, OffersTheSerialNumbersAndPathsOfTheBoardsVelmarkoLists) {
    std::ofstream(m_folder.file("boards.json"))
        << "{\"devices\": [\n"
           "  {\"vendor_id\": \"04D8\", \"product_id\": \"0042\", \"product\": \"Controller\",\n"
           "   \"serial\": \"1234\", \"format\": \"\"},\n"
           "  {\"vendor_id\": \"04D8\", \"product_id\": \"0042\", \"product\": \"Controller\",\n"
           "   \"serial\": \"5678\", \"format\": \"\", \"path\": \"line/2\"}\n"
           "]}\n";
    const std::string sim = "VELMARKO_HID_SIM=" + quoted(m_folder.file("boards.json"));
    EXPECT_EQ(complete({"velmarko", "read", "--serial", ""}, sim),
              (std::vector<std::string>{"1234", "5678"}));
    EXPECT_EQ(complete({"velmarko", "verify", "--serial", "5"}, sim),
              (std::vector<std::string>{"5678"}));
    EXPECT_EQ(complete({"velmarko", "write", "--path", "line"}, sim),
              (std::vector<std::string>{"line/2"}));
}
#endif

// complete -C prints each candidate, a tab, and its description, so every command must appear with
// its summary.
TEST(FishCompletion, OffersEveryCommandAndASwitchesValues) {
    if (run("command -v fish >/dev/null 2>&1").status != 0)
        GTEST_SKIP() << "fish is not installed";
    const ProcessRun commands =
        run("fish --no-config -c " +
            quoted("source " + quoted(kDocs + "/velmarko.fish") + "; complete -C'velmarko '") +
            " 2>&1");
    for (const CommandName command : kCommands)
        EXPECT_NE(commands.output.find(commandWord(command) + "\t" + commandSummary(command)),
                  std::string::npos)
            << commandWord(command) << ": " << commands.output;
    const ProcessRun endpoints = run("fish --no-config -c " +
                                     quoted("source " + quoted(kDocs + "/velmarko.fish") +
                                            "; complete -C'velmarko read --tcp '") +
                                     " 2>&1");
    EXPECT_NE(endpoints.output.find("127.0.0.1:10001"), std::string::npos) << endpoints.output;
}

TEST(ZshCompletion, IsAScriptZshReads) {
    if (run("command -v zsh >/dev/null 2>&1").status != 0)
        GTEST_SKIP() << "zsh is not installed";
    // zsh -n parses the script without running it.
    const ProcessRun check = run("zsh -n " + quoted(kDocs + "/_velmarko") + " 2>&1");
    EXPECT_EQ(check.status, 0) << check.output;
    // The script must have a case branch "  (word)" for every command.
    const std::string script = readFile(kDocs + "/_velmarko");
    for (const CommandName command : kCommands)
        EXPECT_NE(script.find("  (" + commandWord(command) + ")\n"), std::string::npos)
            << commandWord(command);
}

TEST(VelmarkoProgram, VersionAndHelp) {
    const ProcessRun version = run(quoted(VK_VELMARKO_PROGRAM) + " --version 2>&1");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "velmarko " VK_PROJECT_VERSION "\n");

    const ProcessRun help = run(quoted(VK_VELMARKO_PROGRAM) + " --help 2>&1");
    EXPECT_EQ(help.status, 0);
    // The program's help must equal the help text of the variant picked by whether the output
    // mentions "station", so the test holds for builds with and without that command.
    EXPECT_EQ(help.output, helpText(programHelp(help.output.find("station") != std::string::npos)));
    for (const char* part : {"--version", "Commands:", "VELMARKO_HID_SIM", "Exit status:"})
        EXPECT_NE(help.output.find(part), std::string::npos) << part;
    // A wrong command gets the synopsis and the commands, on stderr.
    const ProcessRun wrong = run(quoted(VK_VELMARKO_PROGRAM) + " frobnicate 2>&1 >/dev/null");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.output.find("unknown command \"frobnicate\""), std::string::npos);
    EXPECT_NE(wrong.output.find("check     parse a format file"), std::string::npos);
}

} // namespace
} // namespace vk
