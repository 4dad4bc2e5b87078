// The switches of velmarko read, write and board: values that are missing or are the next
// switch, numbers beyond their range however long, and endpoints with and without a host.
#include "cli/ArgumentReader.h"
#include "cli/BoardOptions.h"
#include "cli/ExchangeOptions.h"
#include "cli/StationOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// The usage error's text, or "" when the arguments were accepted.
std::string refusal(const std::function<void()>& parse) {
    try {
        parse();
    } catch (const vk::UsageError& e) {
        // An empty usage text is reported as "(empty message)" so that a refusal without words
        // cannot pass for an accepted run, which returns "". Exceptions other than UsageError are
        // not caught here and fail the test.
        return e.text().empty() ? "(empty message)" : e.text();
    }
    return "";
}

// Builds a complete writing command line around one --tcp value, so that only the endpoint can
// cause a refusal in the cases below.
Args exchangeArgs(const std::string& tcp) {
    return {"--format", "f.vkf", "--tcp", tcp, "--in", "s.fmc"};
}

TEST(CommandLine, EndpointsAreCheckedWithoutWrapping) {
    // host and port are checked only when error is nullptr; for refused cases they stay empty and
    // 0.
    struct Case {
        std::string tcp;
        std::string host;  // expected host when accepted
        uint16_t port;     // expected port when accepted
        const char* error; // part of the usage error, or nullptr
    };
    // "$2711" is hex for 10001 (2·4096 + 7·256 + 1·16 + 1). "-4294946295" plus 2^32 is 21001, and
    // 99999 modulo 65536 is 34463. Both land on valid ports if wrapped, so they must be refused
    // instead. A zone id after "%" stays part of the host.
    const Case cases[] = {
        {"127.0.0.1:10001", "127.0.0.1", 10001, nullptr},
        {"board.local:$2711", "board.local", 10001, nullptr},
        {"[::1]:10001", "::1", 10001, nullptr},
        {"[fe80::1%eth0]:7", "fe80::1%eth0", 7, nullptr},
        {"127.0.0.1:-4294946295", "", 0, "from 1 to 65535"},
        {"127.0.0.1:99999999999999999999999", "", 0, "from 1 to 65535"},
        {"127.0.0.1:0", "", 0, "from 1 to 65535"},
        {"127.0.0.1:65536", "", 0, "from 1 to 65535"},
        // In the words of the window's endpoint field.
        {"127.0.0.1:99999", "", 0, "--tcp: the port of \"127.0.0.1:99999\" is out of range"},
        {"10001", "", 0, "names no host"},
        {":10001", "", 0, "names no host"},
        {"127.0.0.1", "", 0, "the port is missing in \"127.0.0.1\""},
        {"board.local:", "", 0, "the port is missing in \"board.local:\""},
        {"::1:10001", "", 0, "IPv6 address in brackets"},
        {"[::1]", "", 0, "IPv6 address in brackets"},
        {"[]:10001", "", 0, "IPv6 address in brackets"},
        {"[::1]10001", "", 0, "IPv6 address in brackets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tcp);
        std::optional<vk::ExchangeOptions> options;
        // options is set only when parsing returns, so it stays empty for every refused case.
        const std::string error =
            refusal([&] { options = vk::parseExchangeOptions(false, exchangeArgs(c.tcp)); });
        // A refusal must contain both the expected fragment and the switch name "--tcp". continue
        // skips the value checks because options holds nothing.
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_NE(error.find("--tcp"), std::string::npos) << error;
            continue;
        }
        // ASSERT rather than EXPECT, so that options-> is never dereferenced after an unexpected
        // refusal.
        ASSERT_EQ(error, "");
        EXPECT_EQ(options->host, c.host);
        EXPECT_EQ(options->port, c.port);
        // The endpoint keeps the text as typed, e.g. "board.local:$2711" and not
        // "board.local:10001".
        EXPECT_EQ(options->endpoint, c.tcp);
    }
}

TEST(CommandLine, BoardNumbersAndListenAddress) {
    struct Case {
        Args args;
        const char* error; // part of the usage error, or nullptr
    };
    // 2147483647 is the largest 32-bit signed int and is accepted for --delay. --seed refuses
    // 4294967296, one past the largest 32-bit unsigned value. --listen allows port 0 where --tcp
    // starts at 1. An empty entry in a list ("1,,2") and "nan" count as out of range.
    const Case cases[] = {
        {{"--delay", "99999999999"}, "--delay needs a number from 0 to 2147483647"},
        {{"--delay", "-1"}, "from 0 to 2147483647"},
        {{"--seed", "4294967296"}, "--seed needs a number"},
        {{"--close-after", "0"}, "from 1 to 2147483647"},
        {{"--silent-blocks", "1,128"}, "from 0 to 127"},
        {{"--silent-blocks", "1,,2"}, "from 0 to 127"},
        {{"--drop", "0,5"}, "from 0 to 1"},
        {{"--drop", "nan"}, "from 0 to 1"},
        {{"--listen", "1.2.3.4:70000"}, "from 0 to 65535"},
        {{"--listen", "::1:5"}, "brackets"},
        {{"--delay", "2147483647", "--drop", "0.25", "--silent-blocks", "0,127"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const std::string error = refusal([&] { vk::parseBoardOptions(c.args); });
        if (c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
    }
    // Listening may leave out the host and take port 0 (any free port).
    const auto any = vk::parseBoardOptions({"--listen", "0"});
    // With only a port given, the host defaults to 127.0.0.1.
    EXPECT_EQ(any->host, "127.0.0.1");
    EXPECT_EQ(any->port, 0);
    // The brackets around an IPv6 listen address are removed from host.
    const auto v6 = vk::parseBoardOptions({"--listen", "[::1]:10002"});
    EXPECT_EQ(v6->host, "::1");
    EXPECT_EQ(v6->port, 10002);
}

TEST(CommandLine, SwitchWithoutItsValueIsAUsageError) {
    struct Case {
        bool reading;
        Args args;
        const char* error;
    };
    // A switch is refused when it comes last or when the next word starts with "-", as "-dX" after
    // --format shows. "-D" with its value attached counts as -d and is held to the same length
    // limit. A flag such as --force takes no "=value".
    const Case cases[] = {
        {true, {"-d", "--format", "f.vkf", "--tcp", "h:1"}, "-d needs a value"},
        {true, {"--format", "f.vkf", "--tcp", "h:1", "-d"}, "-d needs a value"},
        {true, {"--tcp", "h:1", "--format", "-dX"}, "--format needs a value"},
        {false, {"--format", "f.vkf", "--tcp", "h:1", "--in"}, "--in needs a value"},
        {true, {"--format", "f.vkf", "--tcp", "h:1", "--partial"}, "unknown argument"},
        {false, {"--format", "f.vkf", "--tcp", "h:1", "--in", "s", "--force=yes"}, "no value"},
        // A folder longer than a folder switch takes is refused, as the window refuses it, and
        // never cut to another folder.
        {true,
         {"-d", std::string(256, 'a'), "--format", "f.vkf", "--tcp", "h:1"},
         "-d: the folder name is 256 bytes long"},
        {true,
         {"-D" + std::string(300, 'a'), "--format", "f.vkf", "--tcp", "h:1"},
         "-d: the folder name is 300 bytes long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const std::string error = refusal([&] { vk::parseExchangeOptions(c.reading, c.args); });
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // The value check applies to the board options as well: the switch that follows --listen is
    // not taken as its address.
    EXPECT_NE(refusal([] {
                  vk::parseBoardOptions({"--listen", "--verbose"});
              }).find("--listen needs a value"),
              std::string::npos);
    // A value that begins with "-" is given attached.
    const auto options = vk::parseExchangeOptions(
        false, {"--format=-odd.vkf", "--tcp", "h:1", "--in", "s", "--partial", "--force"});
    // Only the attached "--format=" form can carry a value that begins with "-".
    EXPECT_EQ(options->formatFile, "-odd.vkf");
    EXPECT_TRUE(options->partial);
    EXPECT_TRUE(options->force);
}

// Which of two values was meant is not guessed: a switch given twice is a usage error naming
// it; so is an empty file name. The station takes one --tcp per board.
TEST(CommandLine, SwitchGivenTwiceOrAnEmptyNameIsAUsageError) {
    struct Case {
        bool reading;
        Args args;
        const char* error;
    };
    // The separate and attached spellings of a switch ("--format" and "--format=g.vkf", "-d" and
    // "-Dy") count as the same switch. An empty value, given apart or attached, is treated as no
    // value.
    const Case cases[] = {
        {true, {"--format", "f.vkf", "--tcp", "h:1", "--tcp", "h:2"}, "--tcp is given twice"},
        {false,
         {"--format", "f.vkf", "--tcp", "h:1", "--in", "a", "--in", "b"},
         "--in is given twice"},
        {true, {"--format", "f.vkf", "--format=g.vkf", "--tcp", "h:1"}, "--format is given twice"},
        {true, {"-d", "x", "-Dy", "--format", "f.vkf", "--tcp", "h:1"}, "-d is given twice"},
        {false,
         {"--format", "f.vkf", "--tcp", "h:1", "--in", "a", "--force", "--force"},
         "--force is given twice"},
        {true, {"--format", "f.vkf", "--tcp", "h:1", "--out", ""}, "--out needs a value"},
        {true, {"--format", "f.vkf", "--tcp", "h:1", "--out="}, "--out needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const std::string error = refusal([&] { vk::parseExchangeOptions(c.reading, c.args); });
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // The station parser takes --tcp several times, once per board, so this list must be accepted.
    const Args station{"--format", "f.vkf", "--in", "s.fmc", "--tcp", "h:1", "--tcp", "h:2"};
    EXPECT_EQ(refusal([&] { vk::parseStationOptions(station); }), "");
    // Adding a second --in to the accepted station list must turn it into a refusal that names
    // --in.
    Args twice = station;
    twice.insert(twice.end(), {"--in", "t.fmc"});
    EXPECT_NE(refusal([&] { vk::parseStationOptions(twice); }).find("--in is given twice"),
              std::string::npos);
}

TEST(CommandLine, VerifyAndItsSwitchesBelongToTheirCommands) {
    using vk::ExchangeCommand;
    // base has no --in, so each case adds what its command needs.
    const Args base{"--format", "f.vkf", "--tcp", "h:1"};
    struct Case {
        ExchangeCommand command;
        Args extra;
        const char* error; // nullptr: accepted
    };
    // --json belongs to Verify, and to Write only together with --verify. --partial and --out are
    // refused for Verify, and --json is unknown to Read.
    const Case cases[] = {
        {ExchangeCommand::Verify, {"--in", "s", "--json"}, nullptr},
        {ExchangeCommand::Verify, {}, "--in SNAPSHOT is missing"},
        {ExchangeCommand::Verify, {"--out", "s"}, "unknown argument"},
        {ExchangeCommand::Verify, {"--in", "s", "--partial"}, "unknown argument"},
        {ExchangeCommand::Verify, {"--in", "s", "--verify"}, "unknown argument"},
        {ExchangeCommand::Write, {"--in", "s", "--verify", "--json"}, nullptr},
        {ExchangeCommand::Write, {"--in", "s", "--json"}, "--json needs --verify"},
        {ExchangeCommand::Read, {"--json"}, "unknown argument"},
    };
    for (const Case& c : cases) {
        Args args = base;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        SCOPED_TRACE(::testing::PrintToString(args));
        // This overload takes the command itself instead of the reading flag used by the earlier
        // tests.
        const std::string error = refusal([&] { vk::parseExchangeOptions(c.command, args); });
        if (c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
    }
}

} // namespace
