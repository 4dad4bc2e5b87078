/*
 * Checks the files named by a read, write or verify against one another and against the log file,
 * before anything touches a board, and finds that log file from the "-d" switch.
 * exchangeFileProblems collects one message per clash instead of throwing, so the caller can show
 * them all at once. exchangeLogFile builds a command line of the program name plus the "-d" value
 * and hands it with the environment to GET_CONF, so the log file is found from the same folder the
 * configuration resolves.
 */
#include "cli/ExchangeFiles.h"

#include "base/AtomicSave.h"
#include "base/FileIdentity.h"
#include "base/IoError.h"
#include "params/ConfigPathResolver.h"

namespace vk {

std::vector<std::string> exchangeFileProblems(ExchangeCommand command,
                                              const ExchangeOptions& options,
                                              const std::string& logPath) {
    std::vector<std::string> problems;
    const auto quoted = [](const std::string& path) { return "\"" + path + "\""; };
    // Every command appends to the log, so the format file is checked against it whatever the
    // command.
    if (isSameFile(options.formatFile, logPath))
        problems.push_back("--format " + quoted(options.formatFile) +
                           " is the log file, which the command writes to");
    // Write and verify only read their --in file, so their one possible clash is with the log; the
    // replacement checks below are for read alone.
    if (command != ExchangeCommand::Read) {
        if (isSameFile(options.snapshot, logPath))
            problems.push_back("--in " + quoted(options.snapshot) +
                               " is the log file, which the command writes to");
        return problems;
    }
    // parseExchangeOptions empties the snapshot for "-" and "/dev/stdout", so an empty name here
    // means no file will be replaced.
    if (options.snapshot.empty())
        return problems; // standard output
    const std::string out = "--out " + quoted(options.snapshot);
    // The format file is tested first, so a --out that is both the format file and the log file
    // gets only the format-file message.
    if (isSameFile(options.snapshot, options.formatFile))
        problems.push_back(out + " is the format file: it is not replaced by a snapshot");
    else if (isSameFile(options.snapshot, logPath))
        problems.push_back(out + " is the log file: it is not replaced by a snapshot");
    else {
        try {
            // An empty reason means the file may be replaced; kReadOnlyReason gets its own
            // message, and any other reason counts as not a regular file. An IoError from the
            // check becomes one more problem line.
            const std::string reason = replaceRefusal(options.snapshot);
            if (reason == kReadOnlyReason)
                problems.push_back(out + " " + reason + ": it is not replaced");
            else if (!reason.empty())
                problems.push_back(out + " " + reason + ": only a regular file is replaced (" +
                                   "\"--out -\" or no --out writes to standard output)");
        } catch (const IoError& error) {
            problems.push_back(error.what());
        }
    }
    return problems;
}

LogFile exchangeLogFile(const std::optional<std::string>& documents, const EnvironmentLookup& env) {
    std::vector<std::string> commandLine{"velmarko"};
    if (documents)
        commandLine.push_back("-d" + *documents);
    return LogFile(GET_CONF(commandLine, env).DOCPATH);
}

} // namespace vk
