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

TEST(CmdParams, ValueIsCutAt255Characters) {
    const std::string longValue(300, 'a');
    CmdParams params;
    params.GET_CMD_PARAMS({"prog", "-d" + longValue});
    EXPECT_EQ(params.GET_CMD_PARAM('d', ""), longValue.substr(0, 255));
}

} // namespace
