/*
 * Runs the simulated board until a stop signal. readCommandOptions parses the arguments; when it
 * yields no options, the status it set is returned. A BoardServer is built from the parsed
 * settings and, with --format, filled with the item defaults of that file. The server then listens
 * and is served from a local QEventLoop that StopSignals ends. Three things are kept in order: the
 * application object before the server, the listen call before the address is printed, and
 * loop.exec() before close().
 */
#include "cli/BoardCommand.h"

#include "cli/ArgumentReader.h"
#include "cli/BoardOptions.h"
#include "cli/CommandApplication.h"
#include "cli/CommandUsage.h"
#include "cli/StopSignals.h"

#include "base/IoError.h"
#include "exchange/Messages.h"
#include "format/FormatParser.h"
#include "sim/BoardServer.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace vk {

int runBoardCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    int status = 0;
    const std::optional<BoardOptions> options = readCommandOptions(
        CommandName::Board, [&] { return parseBoardOptions(args); }, out, err, status);
    if (!options)
        return status;

    // Declared before the server and the loop, so, as locals are destroyed in reverse order, the
    // application outlives both. It is null when the process already has an application, and the
    // command then runs inside that one.
    const std::unique_ptr<QCoreApplication> application = applicationForTheRun();
    BoardServer server(options->settings);
    if (!options->formatFile.empty()) {
        try {
            FormState form;
            // Errors and warnings of the format file are printed but do not stop the run; the
            // form's values still fill the board. Only an IoError, a file that cannot be read,
            // ends the command with status 2.
            form.load(loadFormatFile(options->formatFile, FormatSettings{}));
            for (const std::string& line : formatErrorLines(form.model(), options->formatFile))
                err << "velmarko board: " << line << "\n";
            putFormValues(form, server.model());
        } catch (const IoError& e) {
            err << "velmarko board: " << e.what() << "\n";
            return 2;
        }
    }
    // On failure the server's own error text is added and the status is 1, before any logging or
    // signal handling is set up.
    if (!server.listen(QString::fromStdString(options->host), options->port)) {
        err << "velmarko board: cannot listen on " << options->host << ":" << options->port << ": "
            << server.errorString().toStdString() << "\n";
        return 1;
    }
    if (options->verbose)
        server.setLog(&out);
    // The lambda holds err by reference; err outlives the connection, which ends when the server
    // is destroyed at the end of this function.
    QObject::connect(&server, &BoardServer::acceptingPaused, [&err](const QString& reason) {
        err << "velmarko board: cannot accept a connection (" << reason.toStdString()
            << "; out of file descriptors or memory): trying again every "
            << BoardServer::kAcceptPauseMs << " ms" << std::endl;
    });

    QEventLoop loop;
    // Ctrl+C and SIGTERM end the event loop.
    const StopSignals stop;
    QObject::connect(&stop, &StopSignals::stopRequested, &loop, [&loop] { loop.quit(); });
    // Uses serverAddress() and serverPort() rather than the options, so a request for port 0
    // prints the port actually in use.
    out << "listening on " << server.serverAddress().toString().toStdString() << ":"
        << server.serverPort() << std::endl;
    loop.exec();
    // Reached only after a stop signal quits the loop; the status is then always 0.
    server.close();
    return 0;
}

} // namespace vk
