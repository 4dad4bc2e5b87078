#include "params/CmdParams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vk::CmdParams;

struct SwitchCase {
    std::vector<std::string> args; // without the program
    std::string d;                 // GET_CMD_PARAM('d', "<none>")
    std::string i;                 // GET_CMD_PARAM('i', "<none>")
};

TEST(CmdParams, SwitchTable) {
    const SwitchCase cases[] = {
        {{}, "<none>", "<none>"},
        {{"-d/work"}, "/work", "<none>"},
        {{"-D/work"}, "/work", "<none>"},
        {{"-I/cfg/site.ini"}, "<none>", "/cfg/site.ini"},
        {{"-d/a", "-d/b"}, "/b", "<none>"},
        {{"-d/a", "-d"}, "", "<none>"},  // a lone switch counts, with an empty value
        {{"-d", "/work"}, "", "<none>"}, // the value is never taken from the next argument
#ifdef _WIN32
        {{"/d/work", "/I/cfg"}, "/work", "/cfg"}, // "/" starts a switch there, as "-" does
        {{"/dC:\\work", "-iC:/cfg/site.ini"}, "C:\\work", "C:/cfg/site.ini"},
#else
        {{"/d/work", "/i/cfg"}, "<none>", "<none>"}, // "/" starts a path, not a switch
#endif
        {{"d/work", "-", "", "-x/y", "-e", "-fpump.vkf"}, "<none>", "<none>"},
        {{"--d"}, "<none>", "<none>"},
        {{"-d/a", "-i/c", "-d/b"}, "/b", "/c"},
    };
    for (const SwitchCase& c : cases) {
        std::vector<std::string> args{"/usr/bin/velmarkoset"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CmdParams params;
        params.GET_CMD_PARAMS(args);
        const std::string where = ::testing::PrintToString(c.args);
        EXPECT_EQ(params.GET_CMD_PARAM('d', "<none>"), c.d) << where;
        EXPECT_EQ(params.GET_CMD_PARAM('i', "<none>"), c.i) << where;
    }
}

TEST(CmdParams, ProgramIsNotExaminedAndOrderIsKept) {
    CmdParams params;
    params.GET_CMD_PARAMS({"-dprogram", "-I/c", "-d/x"});
    ASSERT_EQ(params.CMD_PARAMS().size(), 2u);
    EXPECT_EQ(params.CMD_PARAMS()[0].ID, 'i');
    EXPECT_EQ(params.CMD_PARAMS()[1].ID, 'd');
    EXPECT_EQ(params.CMD_PARAMS()[1].VALUE, "/x");
}

// A folder name is taken whole or refused: a cut one names another folder, and may end in the
// middle of a UTF-8 character.
TEST(CmdParams, ValueLongerThan255BytesIsRefusedNotCut) {
    const std::string longest(255, 'a');
    CmdParams params;
    params.GET_CMD_PARAMS({"prog", "-d" + longest});
    EXPECT_EQ(params.GET_CMD_PARAM('d', ""), longest);

    std::string umlauts;
    for (int i = 0; i < 129; ++i)
        umlauts += "\xC3\xA4"; // 258 bytes
    for (const std::string& value : {std::string(256, 'a'), umlauts}) {
        try {
            params.GET_CMD_PARAMS({"prog", "-ishort", "-D" + value});
            ADD_FAILURE() << "a value of " << value.size() << " bytes was taken";
        } catch (const vk::SwitchValueTooLong& error) {
            EXPECT_EQ(
                std::string(error.what()),
                "-d: the folder name is " + std::to_string(value.size()) +
                    " bytes long, and a folder switch takes at most 255; nothing was cut off");
        }
        EXPECT_TRUE(params.CMD_PARAMS().empty());
    }
}

} // namespace
