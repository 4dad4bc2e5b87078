#include "cli/BoardCommand.h"

#include "cli/ArgumentReader.h"
#include "cli/CommandApplication.h"

#include "base/IoError.h"
#include "exchange/Codec.h"
#include "format/FormatParser.h"
#include "format/IntegerConversion.h"
#include "sim/BoardServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace vk {
namespace {

const char* const kUsage =
    "usage: velmarko board [--listen HOST:PORT] [--format FILE] [--verbose] [failure modes]\n"
    "\n"
    "Runs a simulated board on TCP until it gets SIGINT or SIGTERM. The board holds blocks\n"
    "0 to 127 of six value bytes each: zeros, or the defaults that FILE gives its items.\n"
    "It answers every request frame as the board does; a write request stores the block.\n"
    "\n"
    "  --listen HOST:PORT   address to listen on (default 127.0.0.1:10001; port 0: any free\n"
    "                       port). The address it listens on is printed as\n"
    "                       \"listening on HOST:PORT\".\n"
    "  --format FILE        format description file whose item defaults fill the blocks\n"
    "  --verbose            one line per connection, request and answer on stdout\n"
    "\n"
    "Failure modes (any combination):\n"
    "  --silent-blocks LIST the blocks of LIST (numbers separated by commas) ignore every\n"
    "                       request: no answer, nothing stored\n"
    "  --drop RATE          each answer is lost with probability RATE (0 to 1); the request\n"
    "                       is still carried out\n"
    "  --seed N             seed of the losses of --drop (default 1): same seed, same losses\n"
    "  --delay MS           each answer is sent MS milliseconds late (the tool waits one tick\n"
    "                       of its timer, 100 ms by default)\n"
    "  --wrong-block        byte 7 of each answer names the next block byte\n"
    "  --wrong-marker       byte 0 of each answer is F1 instead of F0\n"
    "  --block-55           byte 7 of each answer is 55, the value the tool drops\n"
    "  --split              each answer frame is written in two parts\n"
    "  --close-after N      the connection is closed after the answer to the N-th request\n"
    "                       (counting every request since the start)\n"
    "\n"
    "Exit status: 0 after SIGINT or SIGTERM, 1 when it cannot listen, 2 for a usage error or\n"
    "a format file that cannot be read.\n";

struct BoardOptions {
    std::string host = BoardServer::kDefaultHost;
    uint16_t port = BoardServer::kDefaultPort;
    std::string formatFile;
    bool verbose = false;
    BoardSettings settings;
};

int32_t numberArgument(const std::string& option, const std::string& value, int32_t min,
                       int32_t max) {
    const std::optional<int32_t> number = toInt32(value);
    if (!number || *number < min || *number > max)
        throw UsageError(option + " needs a number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not \"" + value + "\"");
    return *number;
}

double rateArgument(const std::string& option, const std::string& value) {
    char* end = nullptr;
    const double rate = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || !(rate >= 0.0 && rate <= 1.0))
        throw UsageError(option + " needs a number from 0 to 1, not \"" + value + "\"");
    return rate;
}

std::set<int32_t> blockListArgument(const std::string& option, const std::string& value) {
    std::set<int32_t> blocks;
    std::size_t start = 0;
    while (start <= value.size()) {
        const std::size_t comma = std::min(value.find(',', start), value.size());
        blocks.insert(numberArgument(option, value.substr(start, comma - start), 0,
                                     BoardModel::kBlockCount - 1));
        start = comma + 1;
    }
    return blocks;
}

// HOST:PORT; an empty host is the default host.
void endpointArgument(const std::string& value, BoardOptions& options) {
    const HostAndPort endpoint = hostAndPortArgument("--listen", value);
    options.host = endpoint.host.empty() ? BoardServer::kDefaultHost : endpoint.host;
    options.port = static_cast<uint16_t>(endpoint.port);
}

// Throws UsageError. Returns nullopt for --help.
std::optional<BoardOptions> parseOptions(const std::vector<std::string>& args) {
    BoardOptions options;
    ArgumentReader reader(args);
    while (reader.next()) {
        const std::string& option = reader.option();
        const auto flag = [&](BoardFailure failure) {
            reader.noValue();
            options.settings.failures.insert(failure);
        };
        const auto value = [&] { return reader.value(); };
        if (option == "-h" || option == "--help")
            return std::nullopt;
        else if (option == "--listen")
            endpointArgument(value(), options);
        else if (option == "--format")
            options.formatFile = value();
        else if (option == "--verbose") {
            reader.noValue();
            options.verbose = true;
        } else if (option == "--silent-blocks") {
            options.settings.silentBlocks = blockListArgument(option, value());
            options.settings.failures.insert(BoardFailure::SilentBlocks);
        } else if (option == "--drop") {
            options.settings.dropRate = rateArgument(option, value());
            options.settings.failures.insert(BoardFailure::DropAnswers);
        } else if (option == "--seed")
            options.settings.seed = static_cast<uint64_t>(
                numberArgument(option, value(), 0, std::numeric_limits<int32_t>::max()));
        else if (option == "--delay") {
            options.settings.delayMs =
                numberArgument(option, value(), 0, std::numeric_limits<int32_t>::max());
            options.settings.failures.insert(BoardFailure::DelayAnswers);
        } else if (option == "--wrong-block")
            flag(BoardFailure::WrongBlock);
        else if (option == "--wrong-marker")
            flag(BoardFailure::WrongMarker);
        else if (option == "--block-55")
            flag(BoardFailure::BlockByte55);
        else if (option == "--split")
            flag(BoardFailure::SplitFrames);
        else if (option == "--close-after") {
            options.settings.closeAfterRequests =
                numberArgument(option, value(), 1, std::numeric_limits<int32_t>::max());
            options.settings.failures.insert(BoardFailure::CloseAfter);
        } else
            reader.unknown();
    }
    return options;
}

// SIGINT and SIGTERM end the event loop: the handler only writes a byte into a socket pair,
// which the loop watches (the one thing a signal handler may safely do).
int g_stopSignalFd = -1;

extern "C" void onStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_stopSignalFd, &byte, 1);
}

class StopOnSignals {
public:
    explicit StopOnSignals(QEventLoop& loop) {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds) != 0)
            return;
        g_stopSignalFd = m_fds[0];
        m_notifier = std::make_unique<QSocketNotifier>(m_fds[1], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, &loop, [this, &loop] {
            char byte;
            [[maybe_unused]] const ssize_t got = ::read(m_fds[1], &byte, 1);
            loop.quit();
        });
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
        m_installed = true;
    }
    ~StopOnSignals() {
        if (!m_installed)
            return;
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
        g_stopSignalFd = -1;
        m_notifier.reset();
        ::close(m_fds[0]);
        ::close(m_fds[1]);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

private:
    int m_fds[2] = {-1, -1};
    bool m_installed = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
};

} // namespace

void putFormValues(const FormState& form, BoardModel& board) {
    std::map<int32_t, THidData> messages;
    for (int32_t block = 0; block < BoardModel::kBlockCount; ++block) {
        const BoardModel::TBlock bytes = board.block(block);
        THidData message{};
        std::copy(bytes.begin(), bytes.end(), message.begin() + 1);
        messages[block] = message;
    }
    const std::vector<TItem>& items = form.items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TItem& item = items[i];
        const ItemValue& value = form.value(i);
        if (!itemFitsMessage(item) || item.BLOCKNUM < 0 || item.BLOCKNUM >= BoardModel::kBlockCount)
            continue;
        THidData& message = messages[item.BLOCKNUM];
        switch (item.control) {
        case ValueControl::Edit:
            if (const std::optional<int32_t> number = toInt32(value.text))
                WRITEVAL(message, *number, item.BLOCKPOS, item.SIZE);
            break;
        case ValueControl::Check:
            if (item.BYTEPOS >= 0 && item.BYTEPOS <= 7) {
                const auto mask = static_cast<uint8_t>(1u << item.BYTEPOS);
                uint8_t& byte = message[static_cast<std::size_t>(item.BLOCKPOS)];
                byte = value.checked ? static_cast<uint8_t>(byte | mask)
                                     : static_cast<uint8_t>(byte & ~mask);
            }
            break;
        case ValueControl::List:
            if (item.BLOCKPOS != -1 && value.selected >= 0)
                WRITEVAL(message, value.selected, item.BLOCKPOS, 1);
            break;
        case ValueControl::None:
            break;
        }
    }
    for (const auto& [block, message] : messages)
        board.setBlockFromMessage(block, message);
}

int runBoardCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<BoardOptions> options;
    try {
        options = parseOptions(args);
    } catch (const UsageError& e) {
        err << "velmarko board: " << e.text() << "\n" << kUsage;
        return 2;
    }
    if (!options) {
        out << kUsage;
        return 0;
    }

    const std::unique_ptr<QCoreApplication> application = applicationForTheRun();
    BoardServer server(options->settings);
    if (!options->formatFile.empty()) {
        try {
            FormState form;
            form.load(loadFormatFile(options->formatFile, FormatSettings{}));
            for (const ParseIssue& issue : form.model().issues)
                if (issue.severity == ParseIssue::Severity::Error)
                    err << "velmarko board: " << options->formatFile << " line " << issue.line
                        << ": " << issue.message << "\n";
            putFormValues(form, server.model());
        } catch (const IoError& e) {
            err << "velmarko board: " << e.what() << "\n";
            return 2;
        }
    }
    if (!server.listen(QString::fromStdString(options->host), options->port)) {
        err << "velmarko board: cannot listen on " << options->host << ":" << options->port << ": "
            << server.errorString().toStdString() << "\n";
        return 1;
    }
    if (options->verbose)
        server.setLog(&out);

    QEventLoop loop;
    const StopOnSignals stop(loop);
    out << "listening on " << server.serverAddress().toString().toStdString() << ":"
        << server.serverPort() << std::endl;
    loop.exec();
    server.close();
    return 0;
}

} // namespace vk
