#include "device/ExchangeSession.h"

#include "base/MessageSink.h"
#include "device/UsbDeviceEntry.h"
#include "exchange/UnfinishedRead.h"
#include "exchange/WriteChecks.h"
#include "format/BlockRequestCheck.h"
#include "hid/THidDevice.h"
#include "net/TcpTransport.h"

#include <algorithm>
#include <utility>

namespace vk {

ExchangeSession::ExchangeSession(FormState& form, MessageSink* messages,
                                 ExchangeSessionSettings settings, QObject* parent)
    : QObject(parent), m_form(form), m_messages(messages), m_settings(std::move(settings)),
      m_cycle(form, cycleHooks(), messages), m_ticks(this), m_answerWait(this) {
    m_cycle.setTrafficObserver([this](const BlockTrafficEvent& event) {
        m_traffic.record(event);
        if (m_expected)
            m_verifyTraffic.record(event);
        emit trafficRecorded(event);
    });
    m_ticks.setObjectName(m_settings.tickTimerName);
    m_ticks.setTimerType(m_settings.tickTimerType);
    setTickInterval(m_settings.tickIntervalMs);
    connect(&m_ticks, &QTimer::timeout, this, [this] { step(Step::Tick, [this] { tick(); }); });
    m_answerWait.setSingleShot(true);
    m_answerWait.setTimerType(Qt::PreciseTimer);
    connect(&m_answerWait, &QTimer::timeout, this, [this] {
        if (m_cycle.running() && m_cycle.fast())
            step(Step::Tick, [this] { tick(); });
    });
    connect(&m_connection, &ConnectionManager::linkUp, this, [this] {
        m_linkWasUp = true;
        step(Step::LinkUp, [this] { emit linkUp(); });
    });
    connect(&m_connection, &ConnectionManager::received, this, [this](const THidData& message) {
        step(Step::Answer, [this, &message] { m_cycle.HandleData(message); });
    });
    connect(&m_connection, &ConnectionManager::linkLost, this, &ExchangeSession::onLinkLost);
}

ExchangeSession::~ExchangeSession() {
    m_ticks.stop();
    m_answerWait.stop();
}

CycleHooks ExchangeSession::cycleHooks() {
    CycleHooks hooks;
    hooks.send_data = [this](const THidData& message) { sendRequest(message); };
    hooks.LOG = [this](const std::string& line) {
        emit logged(line);
        if (m_logWriter)
            m_logWriter(line);
    };
    hooks.statusChanged = [this](const CycleStatus& status) { emit statusChanged(status); };
    return hooks;
}

UsbBoards& ExchangeSession::usbBoards() {
    if (!m_usb) {
        m_usb = std::make_unique<UsbBoards>(
            m_settings.hidPlatform ? m_settings.hidPlatform() : makeHidPlatform(), m_messages);
        connect(m_usb.get(), &UsbBoards::deviceChange, this, &ExchangeSession::deviceChange);
    }
    return *m_usb;
}

DeviceList ExchangeSession::scanDevices(int32_t VELMARKODEV, int32_t VELMARKOPROD) {
    return usbBoards().scan(VELMARKODEV, VELMARKOPROD);
}

ConnectionState::RebuildEffect ExchangeSession::onListRebuild() {
    const ConnectionState::RebuildEffect effect = m_connection.onListRebuild();
    if (effect == ConnectionState::RebuildEffect::DeviceGone)
        lost(ConnectionState::Link::Usb, std::string());
    return effect;
}

ExchangeSession::Connect ExchangeSession::connectTcp(const QString& host, int32_t port) {
    // A new client for every connect; the previous link goes with its connection.
    return connectLink(std::make_unique<TTCP_Client>(host, port), ConnectionState::Link::Tcp);
}

ExchangeSession::Connect ExchangeSession::connectLink(std::unique_ptr<Transport> link,
                                                      ConnectionState::Link kind) {
    newLink();
    return m_connection.connectLink(std::move(link), kind) ? Connect::Connected : Connect::Failed;
}

ExchangeSession::Connect ExchangeSession::connectUsb(const UsbDeviceEntry& entry) {
    UsbBoards& usb = usbBoards();
    newLink();
    if (!m_connection.openLink(usb.link(entry.number), ConnectionState::Link::Usb))
        return Connect::Failed;
    const int32_t vendor = usb.device().GETVENDORID();
    const int32_t device = usb.device().GETPRODUCTID();
    if (!isBoardApplication(vendor, device)) {
        m_connection.disconnectLink();
        if (m_messages)
            m_messages->showMessage(kNotTheBoardText, kNotTheBoardTitle);
        return Connect::NotTheBoard;
    }
    m_connection.acceptLink(vendor, device);
    return Connect::Connected;
}

void ExchangeSession::disconnect() {
    m_connection.disconnectLink();
    newLink();
    stop("disconnected");
}

void ExchangeSession::newLink() {
    m_cycle.forgetRoundTrips();
    m_linkAsked = true;
    m_linkWasUp = false;
    m_lost = false;
    m_lostKind = ConnectionState::Link::None;
    m_lostReason.clear();
}

void ExchangeSession::setTickInterval(int milliseconds) {
    // An interval of 0 or less would fire the timer without pause, or stop a read for good.
    m_tickIntervalMs = std::max(kSmallestTickMs, milliseconds);
    m_ticks.setInterval(m_tickIntervalMs);
}

void ExchangeSession::startTicks() {
    const bool wasTicking = m_ticks.isActive();
    m_ticks.start();
    // The answer-driven cycle sends its first request at once, not on the first tick. Ticks that
    // only start again (a format file's new interval) take no step: a request on its way keeps
    // its wait, and a form being rebuilt is not walked half made.
    if (!wasTicking && m_active && m_cycle.fast())
        step(Step::Tick, [this] { tick(); });
}

void ExchangeSession::stopTicks() {
    m_ticks.stop();
    m_answerWait.stop();
}

void ExchangeSession::tick() {
    m_cycle.tick();
}

void ExchangeSession::sendRequest(const THidData& message) {
    if (m_lost) {
        // The request is kept back and the cycle ends once this step is done. A block asked for
        // the first time was never sent.
        if (!m_keptBack && m_cycle.sentBlocks().size() > m_sentBeforeLoss)
            m_keptBack = m_cycle.sentBlocks().back();
        m_endForLoss = true;
        return;
    }
    m_connection.send(message);
    // A request of the answer-driven cycle waits for its answer as long as the link's round
    // trips ask, at most one whole interval: the tick ends a wait of one interval, the answer
    // wait a shorter one (and its request, sent again, restarts the tick).
    if (m_cycle.fast() && m_ticks.isActive()) {
        m_ticks.start();
        const int wait = m_cycle.answerWaitMs(m_tickIntervalMs);
        if (wait < m_tickIntervalMs)
            m_answerWait.start(wait);
        else
            m_answerWait.stop();
    }
    m_sentBeforeLoss = m_cycle.sentBlocks().size();
}

void ExchangeSession::onLinkLost(ConnectionState::Link kind, const QString& reason,
                                 bool wasShownConnected) {
    if (m_active && !m_linkWasUp) {
        // The link never came up: no answer can be on its way and nothing was sent.
        m_lostKind = kind;
        m_lostReason = reason.toStdString();
        m_cycle.stop();
        finish(ExchangeResult::End::LinkLost, m_lostReason);
    } else if (m_linkWasUp) {
        lost(kind, reason.toStdString());
    }
    emit linkLost(kind, reason, wasShownConnected);
}

void ExchangeSession::lost(ConnectionState::Link kind, const std::string& reason) {
    if (m_lost)
        return;
    m_lost = true;
    m_lostKind = kind;
    m_lostReason = reason;
    // The steps the ticks would take, taken now: an answer that came in before the loss is
    // evaluated, and the cycle ends at its next request, or at its end when it needs none. A
    // bound keeps a cycle that could go on without a request (none can) from holding this up.
    const std::size_t bound = 4 * (m_form.model().blocks.size() + 2);
    for (std::size_t i = 0; m_active && i < bound; ++i)
        step(Step::Tick, [this] { tick(); });
}

void ExchangeSession::step(Step kind, const std::function<void()>& body) {
    const auto run = [this, &body] {
        body();
        settle();
    };
    if (m_stepScope)
        m_stepScope(kind, run);
    else
        run();
}

void ExchangeSession::settle() {
    if (!m_active)
        return;
    if (m_endForLoss) {
        m_cycle.stop();
        finish(ExchangeResult::End::LinkLost, m_lostReason);
    } else if (!m_cycle.running()) {
        finish(ExchangeResult::End::Completed, std::string());
    }
}

void ExchangeSession::began(ExchangeResult::Kind kind) {
    m_active = true;
    m_kind = kind;
    m_endForLoss = false;
    m_sentBeforeLoss = 0;
    m_keptBack.reset();
    if (kind != ExchangeResult::Kind::Verify) {
        m_expected.reset();
        m_bytesMeant.clear();
    }
    // The answer-driven cycle sends its first request at once, not on the next tick.
    if (m_cycle.fast() && m_ticks.isActive())
        step(Step::Tick, [this] { tick(); });
}

bool ExchangeSession::read() {
    if (linkGone() || m_active)
        return false;
    const bool refused = exchangeRefusal(m_form.model()).has_value();
    m_cycle.startRead(); // says why in a box when refused
    if (refused)
        return false;
    began(ExchangeResult::Kind::Read);
    return true;
}

WriteStart ExchangeSession::write(const WriteRequest& request) {
    WriteStart start;
    if (linkGone()) {
        start.refusal = WriteStart::Refusal::NotConnected;
        return start;
    }
    if (m_active) {
        start.refusal = WriteStart::Refusal::Busy;
        return start;
    }
    if (request.source) {
        start.sourceProblems = snapshotSourceProblems(m_form, *request.source, request.fromBoard);
        // Two lines for one field: which one the user meant is not for the write to guess.
        if (!request.force)
            start.conflicts = snapshotConflicts(m_form, *request.source);
        if (!start.sourceProblems.empty() || !start.conflicts.empty()) {
            start.refusal = WriteStart::Refusal::Sources;
            return start;
        }
    }
    const PartialWrite* before = m_cycle.messages().partialWrite();
    std::optional<PartialWrite> previous = before ? std::optional(*before) : std::nullopt;
    m_cycle.messages().setPartialWrite(request.partial);
    const auto refuse = [&](WriteStart::Refusal refusal) {
        m_cycle.messages().setPartialWrite(std::move(previous));
        start.refusal = refusal;
        return start;
    };
    // A field not filled is named with the snapshot line its value came from.
    if (request.source) {
        const SnapshotLoadResult* source = request.source;
        m_cycle.setValueOrigin([source](size_t item) {
            int line = 0;
            for (const SnapshotLoadResult::LineUse& use : source->lines)
                if (std::find(use.items.begin(), use.items.end(), item) != use.items.end())
                    line = use.line;
            return line > 0 ? ", snapshot line " + std::to_string(line) : std::string();
        });
    }
    const bool filled = m_cycle.canStartWrite();
    m_cycle.setValueOrigin(nullptr);
    if (!filled)
        return refuse(WriteStart::Refusal::Form);
    if (!request.force) {
        start.valueProblems = request.partial ? partialWriteValueProblems(m_form, *request.partial)
                                              : writeValueProblems(m_form);
        WriteValueFaults faults =
            writeValueFaults(m_form, request.partial ? &*request.partial : nullptr);
        start.beyondBytes = std::move(faults.beyondBytes);
        start.outOfRange = std::move(faults.outOfRange);
        if (!start.beyondBytes.empty() || (!start.outOfRange.empty() && !request.outOfRangeAllowed))
            return refuse(WriteStart::Refusal::Values);
    }
    if (request.checkOnly) {
        m_cycle.messages().setPartialWrite(std::move(previous));
        return start;
    }
    // What the write is meant to do, taken before it starts: the values and the blocks that
    // carry them.
    auto written = detachedCopy(m_form);
    std::vector<int32_t> plan;
    for (const int32_t block : m_form.model().blocks)
        if (m_cycle.messages().buildRequest(block, false).send &&
            std::find(plan.begin(), plan.end(), block) == plan.end())
            plan.push_back(block);
    if (!m_cycle.startWrite())
        return refuse(WriteStart::Refusal::Form);
    m_written = std::move(written);
    m_writePlan = std::move(plan);
    m_lastWritePartial = request.partial.has_value();
    began(ExchangeResult::Kind::Write);
    return start;
}

std::unique_ptr<FormState> ExchangeSession::detachedCopy(const FormState& form) {
    auto copy = std::make_unique<FormState>(form);
    // A copy for comparing alone: no view, listener or box follows it.
    copy->setObserver(nullptr);
    copy->setValueListener(nullptr);
    copy->setMessageSink(nullptr);
    return copy;
}

bool ExchangeSession::verify(const FormState& expected, const std::vector<bool>& given) {
    return startVerify(expected, given, {});
}

bool ExchangeSession::verifyWrite() {
    // Every value of a shown item was written; a partial write meant to keep every other byte
    // of its blocks as the board held it. The values meant are those the write started with,
    // never what came into the form during or after it.
    const FormState& meant = m_written ? *m_written : m_form;
    return startVerify(meant, std::vector<bool>(meant.items().size(), true),
                       m_lastWritePartial ? m_traffic.confirmedWrites()
                                          : std::map<int32_t, THidData>{});
}

bool ExchangeSession::startVerify(const FormState& expected, const std::vector<bool>& given,
                                  std::map<int32_t, THidData> bytesMeant) {
    if (linkGone() || m_active)
        return false;
    if (exchangeRefusal(m_form.model())) {
        m_cycle.startRead(); // says why in a box
        return false;
    }
    // Copied before the read empties the form, which may be `expected` itself.
    m_expected = detachedCopy(expected);
    m_expectedGiven = given;
    m_bytesMeant = std::move(bytesMeant);
    m_verifyTraffic.clear();
    m_cycle.startRead();
    began(ExchangeResult::Kind::Verify);
    return true;
}

bool ExchangeSession::readBlockBytes(const std::vector<int32_t>& blocks) {
    if (linkGone() || m_active || !m_cycle.readBlockBytes(blocks))
        return false;
    began(ExchangeResult::Kind::BlockBytes);
    return true;
}

void ExchangeSession::autoReadTick() {
    const bool idle = !m_cycle.running();
    m_cycle.autoReadTick(usbDeviceConnected());
    if (idle && m_cycle.running())
        began(ExchangeResult::Kind::Read);
}

void ExchangeSession::stop(const std::string& reason) {
    if (!m_active)
        return;
    m_cycle.stop();
    finish(ExchangeResult::End::Stopped, reason);
}

void ExchangeSession::finish(ExchangeResult::End end, const std::string& reason) {
    ExchangeResult result;
    result.kind = m_kind;
    result.end = end;
    result.reason = reason;
    if (end == ExchangeResult::End::LinkLost)
        result.link = m_lostKind;
    result.givenUp = m_cycle.givenUpBlocks();
    result.valueless = m_cycle.valuelessBlocks();
    result.unread = m_cycle.unreadBlocks();
    result.sent = m_cycle.sentBlocks();
    if (m_keptBack)
        std::erase(result.sent, *m_keptBack);
    result.answered = m_cycle.answeredBlocks();
    result.itemsRead = m_cycle.itemsRead();
    const bool writing = m_kind == ExchangeResult::Kind::Write;
    if (writing && end == ExchangeResult::End::Completed) {
        const std::vector<int32_t> sent = m_cycle.sentBlocks();
        const auto has = [](const std::vector<int32_t>& list, int32_t block) {
            return std::find(list.begin(), list.end(), block) != list.end();
        };
        for (const int32_t block : m_writePlan)
            if (!has(sent, block) && !has(result.givenUp, block))
                result.unsent.push_back(block);
    }
    if (!result.complete())
        result.unfinished = writing ? unfinishedWriteLines(m_written ? *m_written : m_form,
                                                           result.sent, result.answered)
                                    : unfinishedReadLines(m_form, result.answered);
    if (m_expected && result.complete() && result.valueless.empty()) {
        result.differences =
            compareFields({*m_expected, m_expectedGiven}, {m_form, result.itemsRead});
        result.byteDifferences = blockByteDifferences(m_bytesMeant, m_verifyTraffic.readBytes());
    }
    m_active = false;
    m_endForLoss = false;
    m_keptBack.reset();
    m_expected.reset();
    m_bytesMeant.clear();
    // Last: a handler may start the next cycle.
    emit finished(result);
}

std::function<HidPlatform()> hidPlatformSelectedBy(EnvironmentLookup env) {
    return [env = std::move(env)] { return makeHidPlatform(env(kHidSimulationVariable)); };
}

} // namespace vk
