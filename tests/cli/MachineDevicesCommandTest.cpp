// "velmarko devices" of a build without Qt: the machine's own devices, with the TCP entry last,
// and a plain word on standard error when VELMARKO_HID_SIM asks for simulated boards, which need
// the Qt build. Ids that no device has keep the machine's devices out of the output.
#include "cli/DeviceListCommand.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

Outcome devices(const std::vector<std::string>& args, const std::string& simulation) {
    std::ostringstream out, err;
    Outcome outcome;
    outcome.code = vk::runMachineDevicesCommand(
        args,
        [simulation](const std::string& name) {
            return name == "VELMARKO_HID_SIM" ? simulation : std::string();
        },
        out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

TEST(MachineDevicesCommand, ListsTheMachinesDevicesWithTheTcpEntryLast) {
    vk::test::TempFolder folder;
    const std::string format = folder.dir() + "nobody.vkf";
    vk::test::writeFile(format, "@Nobody\n!V$FFFE\n!P$FFFE\n[Drive]\n>1\nSpeed:val1:1:0:100:5\n");
    const std::string notFollowed = "velmarko devices: VELMARKO_HID_SIM is not followed: "
                                    "simulated boards need the build of velmarko with Qt";
    for (const std::string& simulation : {std::string(), folder.dir() + "boards.json"}) {
        SCOPED_TRACE(simulation);
        Outcome got = devices({"--format", format}, simulation);
        EXPECT_EQ(got.code, 0) << got.err;
        EXPECT_EQ(got.out, "Tcp connection\n");
        EXPECT_EQ(got.err.find(notFollowed) != std::string::npos, !simulation.empty()) << got.err;
        EXPECT_NE(got.err.find("no USB board found"), std::string::npos) << got.err;

        got = devices({"--format", format, "--json"}, simulation);
        EXPECT_EQ(got.code, 0) << got.err;
        EXPECT_EQ(got.out,
                  "[\n  {\"number\": 1, \"text\": \"Tcp connection\", \"tcp\": true}\n]\n");
    }
    // Without a filter every device of the machine comes first; the TCP entry stays last.
    const Outcome all = devices({}, "");
    EXPECT_EQ(all.code, 0) << all.err;
    ASSERT_GE(all.out.size(), std::string("Tcp connection\n").size());
    EXPECT_EQ(all.out.substr(all.out.size() - 15), "Tcp connection\n");
    EXPECT_EQ(devices({"--usb", "1"}, "").code, 2);
}

} // namespace
