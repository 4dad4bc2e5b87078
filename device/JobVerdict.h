#pragma once
// How a job on a board ended: a read, a write (with its read before and its read back) or a
// verify, judged once from its cycles, so that the window, velmarko and the station say and
// count the same. A job passes only when every block it was to deal with was read with values
// (a read) or confirmed (a write), nothing stopped it, and a read back found what was meant.
#include "device/ExchangeResult.h"
#include "device/WriteStart.h"
#include "format/FormState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vk {

struct JobVerdict {
    enum class Status {
        Done,        // every step to its end, every block read with values or confirmed
        Refused,     // a write's check refused it before anything was sent (`refusal`)
        NotAnswered, // a block given up, answered without values, not read or never sent; the
                     // link lost, the job stopped or its time limit passed
        Differs,     // verify, read back: every block read, and values differ (`last`)
    };
    // The step the job ended in.
    enum class Step { Read, Verify, PreRead, BytesRead, Write, ReadBack };
    // What ended it early.
    enum class Stop { None, LinkLost, TimeLimit, Stopped };

    Status status = Status::Done;
    Step step = Step::Read;
    Stop stop = Stop::None;
    // LinkLost: the link's reason (empty when the peer closed it or the board went away);
    // TimeLimit, Stopped: why.
    std::string stopReason;
    ConnectionState::Link link = ConnectionState::Link::None; // LinkLost: the link that went
    // Refused: the write's own refusal (its kind and problems), or `planProblems` when the
    // partial write's plan or sources refused it.
    WriteStart refusal;
    std::vector<std::string> planProblems;
    // "Device not responding to request $12", one per block given up in the last step.
    std::vector<std::string> givenUpLines;
    // What the step left undone, said after the stop: the blocks read and not read, confirmed,
    // sent without confirmation and never sent, answered without values, not read, and the
    // bytes of a partial write's read back that differ.
    std::vector<std::string> lines;
    // The blocks that failed: not read, not confirmed, never sent, or read back different.
    std::vector<int32_t> failedBlocks;
    // A write: the blocks it was to send, and how many of them the board confirmed.
    std::vector<int32_t> written;
    int64_t confirmed = 0;
    // The last step's cycle: the values a read took (itemsRead) and a comparison's differences.
    ExchangeResult last;

    bool passed() const { return status == Status::Done; }
    // Every fact of the verdict on one line, "; " between them: the stop, the blocks given up,
    // the lines and the differences ("\"Speed\" ($05) written 1200, board 1100").
    std::string summary() const;
};

// The blocks a write of `form` sends, in the order of the file's block lines.
std::vector<int32_t> writtenBlocks(const FormState& form);

// A read step (a read, a verify's read, a partial write's read before it, a read back) that
// ended as `result` says, stopped as `stop` says. `answeredBefore` adds the blocks read by an
// earlier step of the same job (a read of block bytes follows the read before a partial write).
JobVerdict readVerdict(const FormState& form, const ExchangeResult& result, JobVerdict::Step step,
                       JobVerdict::Stop stop, const std::string& stopReason,
                       const std::vector<int32_t>& answeredBefore = {});

// A write that ended as `result` says (every block it was to send confirmed, none left out).
JobVerdict writeVerdict(const FormState& form, const ExchangeResult& result, JobVerdict::Stop stop,
                        const std::string& stopReason);

// A verify or a read back that read every block with values: Differs when a field or (after a
// partial write) a byte differs from what was meant.
JobVerdict comparisonVerdict(const ExchangeResult& result, JobVerdict::Step step);

// A write refused by its checks: nothing was sent.
JobVerdict refusedVerdict(const WriteStart& refusal, std::vector<std::string> planProblems = {});

} // namespace vk
