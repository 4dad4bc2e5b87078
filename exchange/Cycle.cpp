#include "exchange/Cycle.h"

#include "base/IntegerConversion.h"
#include "base/IoError.h"
#include "base/PrintableText.h"
#include "exchange/LogLines.h"
#include "format/BlockRequestCheck.h"
#include "format/ItemModel.h"
#include "format/WriteRule.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vk {

namespace {

void addOnce(std::vector<int32_t>& blocks, int32_t block) {
    if (std::find(blocks.begin(), blocks.end(), block) == blocks.end())
        blocks.push_back(block);
}

// A read empties every value it may take from the board before it starts, those of fields in
// hidden group boxes too: a group that a selector shows during the read then shows what its
// block sent, or nothing when the block stays silent, never a value typed or loaded before.
void emptyReadFields(FormState& form) {
    form.Clear_Fields();
    const auto& items = form.items();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].HIDDEN || !isStoredItem(items[i]))
            continue;
        switch (items[i].control) {
        case ValueControl::Edit:
            form.setText(i, "");
            break;
        case ValueControl::Check:
            form.setChecked(i, false);
            break;
        case ValueControl::List:
            form.setSelected(i, -1);
            break;
        case ValueControl::None:
            break;
        }
    }
}

// "Not all fields are filled: " and the fields, at most ten of them named.
std::string notFilledText(const std::vector<std::string>& fields) {
    constexpr size_t kNamed = 10;
    std::string text = "Not all fields are filled: ";
    for (size_t i = 0; i < fields.size() && i < kNamed; ++i)
        text += (i == 0 ? "" : "; ") + fields[i];
    if (fields.size() > kNamed)
        text += "; and " + std::to_string(fields.size() - kNamed) + " more";
    return text;
}

} // namespace

double worstCaseCycleMs(const FormState& form) {
    const FormatSettings& settings = form.model().settings;
    const double requests = std::max(1.0, static_cast<double>(settings.REC_REPEAT) + 2.0);
    const double interval = static_cast<double>(std::max(kSmallestTickMs, settings.timerInterval));
    const double blocks = static_cast<double>(form.model().blocks.size());
    return (2.0 * blocks * 2.0 * requests + 1.0) * interval;
}

ExchangeCycle::ExchangeCycle(FormState& form, CycleHooks hooks, MessageSink* messages)
    : m_form(form), m_hooks(std::move(hooks)), m_sink(messages), m_messages(form) {
    m_published = m_status;
}

void ExchangeCycle::start(bool read) {
    m_sendRequest = 1;
    m_blockRequests = 0;
    m_timeoutCount = 0;
    m_request = read;
    m_rereading = false;
    m_bytesOnly = false;
    m_rereadPositions.clear();
    m_givenUp.clear();
    m_valueless.clear();
    m_sent.clear();
    m_answered.clear();
    m_itemsRead.assign(m_form.items().size(), false);
    m_logErrorReported = false;
    // A read or write runs alone: a write started during a read would send what the read has
    // just emptied, and a read started during a write would cut the write short. Both buttons
    // wait for the end.
    m_status.readEnabled = false;
    m_status.writeEnabled = false;
    m_status.message = read ? "Reading data" : "Writing data";
    m_status.messageVisible = true;
    m_form.disp_enable(false);
    publish(true);
}

bool ExchangeCycle::refused() {
    const std::optional<std::string> refusal = exchangeRefusal(m_form.model());
    if (refusal && m_sink)
        m_sink->showMessage(*refusal, "Error");
    return refusal.has_value();
}

void ExchangeCycle::startRead() {
    if (refused())
        return;
    m_messages.setPartialWrite(std::nullopt);
    m_form.Clear_Errors();
    emptyReadFields(m_form);
    start(true);
}

bool ExchangeCycle::startWrite() {
    if (!canStartWrite())
        return false;
    // The marks of the last cycle go; a value outside its range stays red, sent or not.
    std::vector<size_t> red;
    for (size_t i = 0; i < m_form.items().size(); ++i)
        if (m_form.value(i).mark == Mark::Red)
            red.push_back(i);
    m_form.Clear_Errors();
    for (const size_t i : red)
        m_form.EditOnChange(i);
    start(false);
    return true;
}

bool ExchangeCycle::canStartWrite() {
    if (refused())
        return false;
    const auto& items = m_form.items();
    const PartialWrite* partial = m_messages.partialWrite();
    std::vector<std::string> unfilled;
    for (size_t i = 0; i < items.size(); ++i) {
        // A partial write sends only the named items' values; the rest go back as the board
        // sent them, whatever the form makes of them.
        if (!m_form.inVisibleGroup(i) || (partial && !partial->isNamed(i)))
            continue;
        const ItemValue& value = m_form.value(i);
        // A lone sign or prefix passes the number test but is no number: it counts as empty,
        // as does any text the integer conversion refuses.
        std::string problem;
        if (items[i].control == ValueControl::Edit &&
            (!ISSIGNEDNUMBER(value.text) || !toInt32(value.text).has_value()))
            problem = value.text.empty()
                          ? "is empty"
                          : "holds " + quotedForMessage(value.text) + ", which is not a number";
        else if (items[i].control == ValueControl::List && value.selected < 0)
            problem = "has no entry chosen";
        if (problem.empty())
            continue;
        const std::string origin = m_valueOrigin ? m_valueOrigin(i) : std::string();
        unfilled.push_back("\"" + items[i].label + "\" (block " +
                           blockNumberText(items[i].BLOCKNUM) + origin + ") " + problem);
    }
    if (unfilled.empty())
        return true;
    if (m_sink)
        m_sink->showMessage(notFilledText(unfilled), "Warning");
    return false;
}

void ExchangeCycle::stop() {
    if (m_sendRequest == 0)
        return;
    m_transmitted = false;
    m_messages.discardAnswer();
    finishSteps();
    publish();
}

bool ExchangeCycle::readBlockBytes(const std::vector<int32_t>& blocks) {
    std::vector<uint32_t> positions;
    std::vector<int32_t> taken;
    const auto& all = m_form.model().blocks;
    for (size_t p = 0; p < all.size(); ++p) {
        const auto has = [&](const std::vector<int32_t>& list) {
            return std::find(list.begin(), list.end(), all[p]) != list.end();
        };
        if (has(blocks) && !has(taken)) {
            taken.push_back(all[p]);
            positions.push_back(static_cast<uint32_t>(p + 1));
        }
    }
    if (positions.empty())
        return false;
    m_messages.setPartialWrite(std::nullopt);
    m_form.Clear_Errors();
    start(true);
    // The walk over chosen positions that a second pass of a read takes, and no second pass
    // after it.
    m_bytesOnly = true;
    m_rereading = true;
    m_rereadPositions = positions;
    m_sendRequest = positions.front();
    publish();
    return true;
}

void ExchangeCycle::finishSteps() {
    m_sendRequest = 0;
    m_status.writeEnabled = true;
    m_status.readEnabled = true;
    m_status.messageVisible = false;
    m_form.disp_enable(true);
}

void ExchangeCycle::nextPosition() {
    m_blockRequests = 0;
    if (!m_rereading) {
        ++m_sendRequest;
        return;
    }
    const auto next =
        std::upper_bound(m_rereadPositions.begin(), m_rereadPositions.end(), m_sendRequest);
    m_sendRequest =
        next == m_rereadPositions.end() ? static_cast<uint32_t>(blockCount() + 1) : *next;
}

void ExchangeCycle::advance() {
    nextPosition();
    if (m_sendRequest > blockCount() && !startReread())
        finishSteps();
}

std::vector<int32_t> ExchangeCycle::unreadBlocks() const {
    std::vector<int32_t> blocks;
    if (!m_request || m_bytesOnly)
        return blocks;
    const auto& items = m_form.items();
    for (size_t i = 0; i < items.size(); ++i) {
        const TItem& item = items[i];
        // A list of group choices takes no value from the board.
        const bool fromBoard = isStoredItem(item);
        const bool read = i < m_itemsRead.size() && m_itemsRead[i];
        if (!fromBoard || read || !m_form.inVisibleGroup(i))
            continue;
        const auto has = [&](const std::vector<int32_t>& list) {
            return std::find(list.begin(), list.end(), item.BLOCKNUM) != list.end();
        };
        if (!has(m_givenUp) && !has(m_valueless))
            addOnce(blocks, item.BLOCKNUM);
    }
    return blocks;
}

bool ExchangeCycle::startReread() {
    if (!m_request || m_rereading)
        return false;
    m_rereading = true;
    const std::vector<int32_t> unread = unreadBlocks();
    const auto& blocks = m_form.model().blocks;
    std::vector<int32_t> taken;
    for (size_t p = 0; p < blocks.size(); ++p) {
        const bool wanted = std::find(unread.begin(), unread.end(), blocks[p]) != unread.end();
        if (wanted && std::find(taken.begin(), taken.end(), blocks[p]) == taken.end()) {
            taken.push_back(blocks[p]);
            m_rereadPositions.push_back(static_cast<uint32_t>(p + 1));
        }
    }
    if (m_rereadPositions.empty())
        return false;
    m_sendRequest = m_rereadPositions.front();
    m_blockRequests = 0;
    return true;
}

void ExchangeCycle::giveUp(int32_t block, Mark mark) {
    const auto& items = m_form.items();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].BLOCKNUM == block)
            m_form.setMark(i, mark);
    m_givenUp.push_back(block);
    advance();
}

void ExchangeCycle::missingAnswer(int32_t block) {
    if (m_timeoutCount > m_form.model().settings.REC_REPEAT) {
        giveUp(block, m_warnColor);
        m_timeoutCount = 0;
        const std::string line = notRespondingLogLine(block);
        log(line);
        trace(BlockTrafficEvent::Kind::GiveUp, block, THidData{}, false, line);
    } else if (m_timeoutCount < INT32_MAX) {
        ++m_timeoutCount;
    }
}

void ExchangeCycle::tick() {
    if (m_sendRequest == 0)
        return;
    if (m_transmitted)
        evaluate();
    else
        sendStep();
    // The answer-driven cycle's request waited as long as the link needs: it goes out again at
    // once, or the next block's does.
    if (m_fast)
        sendNext();
    publish();
}

void ExchangeCycle::sendNext() {
    // Blocks without a shown item are skipped until a request goes out or the blocks are used
    // up.
    while (m_sendRequest != 0 && !m_transmitted)
        sendStep();
}

std::chrono::steady_clock::time_point ExchangeCycle::now() const {
    return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

int ExchangeCycle::answerWaitMs(int tickMs) const {
    // The block's last request: its missing answer gives the block up.
    if (m_timeoutCount > m_form.model().settings.REC_REPEAT)
        return tickMs;
    return static_cast<int>(std::ceil(m_roundTrips.resendWaitMs(tickMs)));
}

void ExchangeCycle::forgetRoundTrips() {
    m_roundTrips.clear();
    m_echoesDue = 0;
}

bool ExchangeCycle::evaluate() {
    const auto& blocks = m_form.model().blocks;
    m_warnColor = m_request ? Mark::Yellow : Mark::SkyBlue;
    m_status.legend = m_warnColor;
    m_status.legendCaption = m_request ? "Not received" : "Not confirmed";
    m_transmitted = false;
    // A new format with fewer blocks may have come in since the request went out; the next
    // tick then ends the cycle.
    if (m_sendRequest > blocks.size())
        return false;
    const int32_t block = blocks[m_sendRequest - 1];
    if (!m_messages.DATARECEIVED()) {
        if (m_fast)
            m_roundTrips.backOff();
        missingAnswer(block);
        return false;
    }
    const THidData answer = m_messages.RECEIVED_DATA();
    const std::string line = receivedLogLine(answer);
    log(line);
    const DecodeResult result =
        m_bytesOnly ? m_messages.decodeBytes(block) : m_messages.decode(block, m_request);
    trace(BlockTrafficEvent::Kind::Answer, block, answer, result.known, line);
    if (m_fast && result.known) {
        // Only the answer to a request sent once tells the round trip: after a resend it may
        // answer either. The other requests' answers are still on their way.
        if (m_blockRequests == 1)
            m_roundTrips.addSample(
                std::chrono::duration<double, std::milli>(m_answerAt - m_sentAt).count());
        m_echoesDue = std::max(0, m_blockRequests - 1);
        m_echoByte = answer[7];
    }
    if (result.taken)
        m_timeoutCount = 0;
    // An answer for another block counts as a missing one, so that a board that
    // keeps answering for another block cannot hold the cycle for ever.
    // The tick after the last block's answer ends the cycle.
    if (result.known && m_request && !result.taken)
        m_valueless.push_back(block);
    if (m_request)
        for (const size_t item : result.items)
            if (item < m_itemsRead.size())
                m_itemsRead[item] = true;
    if (!result.known) {
        missingAnswer(block);
        return false;
    }
    addOnce(m_answered, block);
    nextPosition();
    return true;
}

void ExchangeCycle::sendStep() {
    const auto& blocks = m_form.model().blocks;
    // The end of the blocks; a read first goes over the blocks again whose shown items a
    // selector change during the read left without a value.
    if (m_sendRequest > blocks.size() && !startReread()) {
        finishSteps();
        m_messages.discardAnswer();
        return;
    }
    const int32_t block = blocks[m_sendRequest - 1];
    if (blockRequestFault(block, m_form.model().settings.READOFFSET)) {
        // Never sent, also when a format file came in during the cycle: the board would take
        // the request for another one (a read without its flag writes zeros).
        giveUp(block, m_request ? Mark::Yellow : Mark::SkyBlue);
        return;
    }
    BlockRequest request = m_messages.buildRequest(block, m_request);
    // A read of block bytes asks for its blocks whether or not the form shows them.
    request.send = request.send || m_bytesOnly;
    m_messages.discardAnswer();
    if (request.send && (request.unconvertible || request.boardBytesMissing)) {
        // A value that is no number is never written as some other number, and a partial
        // write never guesses the bytes it is to keep: the block is not written and its items
        // show "Not confirmed".
        m_status.legend = Mark::SkyBlue;
        m_status.legendCaption = "Not confirmed";
        giveUp(block, Mark::SkyBlue);
    } else if (!request.send) {
        advance();
    } else {
        addOnce(m_sent, block);
        ++m_blockRequests;
        m_lastRequestByte = request.message[7];
        m_sentAt = now();
        if (m_hooks.send_data)
            m_hooks.send_data(request.message);
        m_transmitted = true;
        const std::string line =
            requestLogLine(request.message, static_cast<int32_t>(m_sendRequest));
        log(line);
        trace(BlockTrafficEvent::Kind::Request, block, request.message, false, line);
    }
}

void ExchangeCycle::autoReadTick(bool usbConnected) {
    const int32_t repeatTime = m_form.model().settings.REPEAT_TIME;
    // A format file whose requests would not do as asked gets no automatic read; Read says why.
    if (!usbConnected || repeatTime <= 0 || exchangeRefusal(m_form.model()))
        return;
    if (m_count >= repeatTime) {
        if (running())
            return; // due: waits for the running cycle to end
        m_count = 0;
        startRead();
    }
    ++m_count;
}

void ExchangeCycle::HandleData(const THidData& data) {
    // The answer to another request of the block taken last, which the answer-driven cycle sent
    // again: that block is done, and the answer is not the awaited block's.
    if (m_echoesDue > 0 && data[0] == kMarker && data[7] == m_echoByte &&
        !(m_transmitted && m_lastRequestByte == m_echoByte)) {
        --m_echoesDue;
        return;
    }
    if (!m_messages.HandleData(data))
        return;
    m_answerAt = now();
    if (m_sendRequest > blockCount()) {
        if (!startReread())
            finishSteps();
    } else if (m_fast && m_transmitted && evaluate()) {
        // The steps the following ticks would take, taken now.
        sendNext();
    }
    publish();
}

void ExchangeCycle::resetControls(bool buttonsEnabled) {
    m_status.readEnabled = buttonsEnabled;
    m_status.writeEnabled = buttonsEnabled;
    m_status.messageVisible = false;
    publish();
}

void ExchangeCycle::log(const std::string& line) {
    if (!m_hooks.LOG)
        return;
    try {
        m_hooks.LOG(line);
    } catch (const IoError& error) {
        // Reported once per cycle, after the step is complete; the cycle carries on.
        if (!m_logErrorReported) {
            m_logErrorReported = true;
            m_pendingLogError = error.what();
        }
    }
}

void ExchangeCycle::trace(BlockTrafficEvent::Kind kind, int32_t block, const THidData& bytes,
                          bool known, const std::string& line) {
    if (m_traffic)
        m_traffic(BlockTrafficEvent{kind, block, m_request, bytes, known, line});
}

void ExchangeCycle::publish(bool hideEndpoint) {
    m_status.running = running();
    m_status.reading = m_request;
    m_status.position = m_sendRequest;
    m_status.blockCount = blockCount();
    m_status.hideEndpoint = false;
    const bool changed = hideEndpoint || !(m_status == m_published);
    m_published = m_status;
    if (changed && m_hooks.statusChanged) {
        CycleStatus reported = m_status;
        reported.hideEndpoint = hideEndpoint;
        m_hooks.statusChanged(reported);
    }
    // Shown last: a message box may run an event loop that ticks the cycle again.
    if (m_pendingLogError) {
        const std::string text = std::move(*m_pendingLogError);
        m_pendingLogError.reset();
        if (m_sink)
            m_sink->showMessage(text, "Error");
    }
}

} // namespace vk
