#include "params/LogFile.h"

#include "base/IoError.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace vk::test;

TEST(LogFile, AppendsLinesWithCrLfAcrossInstances) {
    TempFolder tmp;
    writeFile(tmp.dir() + "velmarkoset.log", "earlier run\r\n");
    vk::LogFile(tmp.dir()).LOG("Block 3 not received");
    const vk::LogFile log(tmp.dir());
    log.LOG("");
    log.LOG("last");
    EXPECT_EQ(readFile(tmp.dir() + "velmarkoset.log"),
              "earlier run\r\nBlock 3 not received\r\n\r\nlast\r\n");
}

TEST(LogFile, CreatesMissingFile) {
    TempFolder tmp;
    vk::LogFile(tmp.dir()).LOG("first");
    EXPECT_EQ(readFile(tmp.dir() + "velmarkoset.log"), "first\r\n");
}

TEST(LogFile, FailureRaisesIoErrorNamingTheFile) {
    TempFolder tmp;
    const vk::LogFile log(tmp.dir() + "missing/");
    try {
        log.LOG("line");
        FAIL() << "no IoError";
    } catch (const vk::IoError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(tmp.dir() + "missing/velmarkoset.log"), std::string::npos) << what;
        EXPECT_NE(what.find("No such file or directory"), std::string::npos) << what;
    }
}

} // namespace
