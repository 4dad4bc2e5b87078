// Jobs on a board through the exchange session, over a fake link: what each job does one cycle
// after the other, and the verdict it ends with, which every front end prints.
#include "device/BoardJob.h"
#include "files/Snapshot.h"
#include "tests/support/FakeLink.h"
#include "tests/support/FormFixtures.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/RecordingSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using vk::BoardJob;
using vk::ExchangeSession;
using vk::JobRequest;
using vk::JobVerdict;
using vk::test::FakeLink;

constexpr int kWaitMs = 10000; // only bounds a broken test

const char* const kThreeBlocks = R"(!C2
[Main]
>1
A:val1:1:0:100:1
>2
B:val2:1:0:1000:2
>3
C:val1:1:0:1000:3
)";

// The values the jobs write: A 5, B 600, C 9.
const char* const kSnapshot = "$01, 1, 0,\"A\",5\r\n$02, 1, 0,\"B\",600\r\n$03, 1, 0,\"C\",9\r\n";

class BoardJobTest : public ::testing::Test {
protected:
    bool m_application = (vk::test::ensureCoreApplication(), true);
    vk::test::RecordingSink sink;
    vk::FormState form{&sink};
    std::unique_ptr<ExchangeSession> session;
    FakeLink* link = nullptr;
    vk::SnapshotLoadResult loaded;

    void SetUp() override {
        vk::test::loadForm(form, kThreeBlocks);
        vk::ExchangeSessionSettings settings;
        // A block is asked again after two ticks ("!C2"); the ticks leave an answer time to
        // arrive on a loaded machine, where a timer may come before the answer's event (Windows).
        settings.tickIntervalMs = 20;
        session = std::make_unique<ExchangeSession>(form, &sink, std::move(settings));
        auto owned = std::make_unique<FakeLink>();
        link = owned.get();
        link->memory[1] = {42};
        link->memory[2] = {0x01, 0x2C};
        link->memory[3] = {7};
        bool up = false;
        QObject::connect(session.get(), &ExchangeSession::linkUp, [&up] { up = true; });
        session->connectLink(std::move(owned));
        ASSERT_TRUE(vk::test::waitFor([&up] { return up; }, kWaitMs));
        QObject::disconnect(session.get(), &ExchangeSession::linkUp, nullptr, nullptr);
    }

    JobRequest writeRequest(bool readBack) {
        loaded = vk::loadSnapshot(form, kSnapshot);
        EXPECT_TRUE(loaded.ok()) << loaded.error;
        JobRequest request;
        request.kind = JobRequest::Kind::Write;
        request.loaded = &loaded;
        request.readBack = readBack;
        return request;
    }

    // Runs `job` to its end; the verdict, or none when it did not start.
    std::optional<JobVerdict> run(BoardJob& job) {
        std::optional<JobVerdict> ended;
        QObject::connect(&job, &BoardJob::ended,
                         [&ended](const JobVerdict& verdict) { ended = verdict; });
        if (!job.start(true))
            return std::nullopt;
        EXPECT_TRUE(vk::test::waitFor([&ended] { return ended.has_value(); }, kWaitMs));
        return ended;
    }
};

TEST_F(BoardJobTest, EachJobEndsWithItsVerdict) {
    struct Case {
        const char* name;
        JobRequest::Kind kind;
        bool readBack;
        int silentBlock;         // 0: every block answers
        bool keepsWrites;        // false: the board confirms a write and keeps nothing
        std::size_t closesAfter; // the link goes after this many requests; 0: never
        JobVerdict::Status status;
        JobVerdict::Step step;
        JobVerdict::Stop stop;
        std::vector<int32_t> failed;
        int64_t confirmed;
        std::vector<std::string> lines; // given up, then the lines
    };
    const std::vector<Case> cases = {
        {"read, every block answered",
         JobRequest::Kind::Read,
         false,
         0,
         true,
         0,
         JobVerdict::Status::Done,
         JobVerdict::Step::Read,
         JobVerdict::Stop::None,
         {},
         0,
         {}},
        {"read, a block silent",
         JobRequest::Kind::Read,
         false,
         2,
         true,
         0,
         JobVerdict::Status::NotAnswered,
         JobVerdict::Step::Read,
         JobVerdict::Stop::None,
         {2},
         0,
         {"Device not responding to request $02"}},
        {"read, the link lost",
         JobRequest::Kind::Read,
         false,
         0,
         true,
         2,
         JobVerdict::Status::NotAnswered,
         JobVerdict::Step::Read,
         JobVerdict::Stop::LinkLost,
         {2, 3},
         0,
         {}},
        {"write and read back",
         JobRequest::Kind::Write,
         true,
         0,
         true,
         0,
         JobVerdict::Status::Done,
         JobVerdict::Step::ReadBack,
         JobVerdict::Stop::None,
         {},
         3,
         {}},
        {"write, a block silent",
         JobRequest::Kind::Write,
         true,
         3,
         true,
         0,
         JobVerdict::Status::NotAnswered,
         JobVerdict::Step::Write,
         JobVerdict::Stop::None,
         {3},
         2,
         {"Device not responding to request $03", "blocks confirmed by the board: $01 $02",
          "blocks sent without confirmation: $03"}},
        {"write, the link lost",
         JobRequest::Kind::Write,
         false,
         0,
         true,
         2,
         JobVerdict::Status::NotAnswered,
         JobVerdict::Step::Write,
         JobVerdict::Stop::LinkLost,
         {2, 3},
         1,
         {"blocks confirmed by the board: $01", "blocks sent without confirmation: $02",
          "blocks never sent: $03"}},
        {"a board that confirms and keeps nothing",
         JobRequest::Kind::Write,
         true,
         0,
         false,
         0,
         JobVerdict::Status::Differs,
         JobVerdict::Step::ReadBack,
         JobVerdict::Stop::None,
         {1, 2, 3},
         3,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        link->silent = {};
        if (c.silentBlock)
            link->silent.insert(c.silentBlock);
        link->keepsWrites = c.keepsWrites;
        link->closesAfter = c.closesAfter;
        JobRequest request;
        if (c.kind == JobRequest::Kind::Write)
            request = writeRequest(c.readBack);
        BoardJob job(*session, request);
        const std::optional<JobVerdict> verdict = run(job);
        ASSERT_TRUE(verdict.has_value());
        EXPECT_EQ(verdict->status, c.status);
        EXPECT_EQ(verdict->step, c.step);
        EXPECT_EQ(verdict->stop, c.stop);
        EXPECT_EQ(verdict->failedBlocks, c.failed);
        EXPECT_EQ(verdict->confirmed, c.confirmed);
        std::vector<std::string> lines = verdict->givenUpLines;
        lines.insert(lines.end(), verdict->lines.begin(), verdict->lines.end());
        EXPECT_EQ(lines, c.lines);
        if (c.status == JobVerdict::Status::Differs) {
            // The values meant, against the board's: what the write sent, not what came back.
            ASSERT_EQ(verdict->last.differences.size(), 3u);
            EXPECT_EQ(verdict->last.differences[1].first, "600");
            EXPECT_EQ(verdict->last.differences[1].second, "300");
            EXPECT_NE(verdict->summary().find("\"B\" ($02) meant 600, board 300"),
                      std::string::npos)
                << verdict->summary();
        }
        EXPECT_FALSE(session->running());
    }
}

// One job at a time: a second job started while one runs is refused and sends nothing, and the
// first goes on to its end.
TEST_F(BoardJobTest, ASecondJobWhileOneRunsIsRefused) {
    BoardJob first(*session, writeRequest(true));
    std::optional<JobVerdict> firstEnded;
    QObject::connect(&first, &BoardJob::ended,
                     [&firstEnded](const JobVerdict& verdict) { firstEnded = verdict; });
    ASSERT_TRUE(first.start(true));
    const std::size_t sent = link->requests.size();

    BoardJob second(*session, JobRequest{});
    EXPECT_FALSE(second.start(true));
    ASSERT_TRUE(second.done());
    EXPECT_EQ(second.verdict().status, JobVerdict::Status::Refused);
    EXPECT_EQ(second.verdict().refusal.refusal, vk::WriteStart::Refusal::Busy);
    EXPECT_EQ(link->requests.size(), sent);

    ASSERT_TRUE(vk::test::waitFor([&firstEnded] { return firstEnded.has_value(); }, kWaitMs));
    EXPECT_TRUE(firstEnded->passed());
    EXPECT_EQ(link->memory[2][1], 0x58); // 600
}

// A write its checks refuse ends before it starts: nothing is sent, and the verdict says why.
TEST_F(BoardJobTest, ARefusedWriteSendsNothing) {
    JobRequest request = writeRequest(false);
    form.setText(vk::test::itemIndex(form, "A"), "101"); // outside 0 to 100
    BoardJob job(*session, request);
    EXPECT_FALSE(job.start(true));
    EXPECT_EQ(job.verdict().status, JobVerdict::Status::Refused);
    EXPECT_EQ(job.verdict().refusal.refusal, vk::WriteStart::Refusal::Values);
    EXPECT_NE(job.verdict().summary().find("101 lies outside its range 0 to 100"),
              std::string::npos);
    vk::test::waitFor([] { return false; }, 20);
    EXPECT_TRUE(link->requests.empty());
}

// A board that never answers holds no job past its time limit: the verdict names the blocks read
// and those not.
TEST_F(BoardJobTest, TheTimeLimitEndsAJob) {
    link->autoAnswer = false;
    session->setTickInterval(1000); // a read of 24 s when nothing answers
    JobRequest request;
    request.timeLimitSeconds = 1;
    BoardJob job(*session, request);
    const std::optional<JobVerdict> verdict = run(job);
    ASSERT_TRUE(verdict.has_value());
    EXPECT_EQ(verdict->stop, JobVerdict::Stop::TimeLimit);
    EXPECT_EQ(verdict->stopReason, "did not end within 1 s");
    EXPECT_EQ(verdict->lines, (std::vector<std::string>{"blocks not read: $01 $02 $03"}));
    EXPECT_FALSE(session->running());
}

} // namespace
