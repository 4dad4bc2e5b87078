#pragma once
// The files of a read, write or verify, checked before anything is read from or sent to a
// board: the snapshot that read replaces must be a file that may be replaced and none of the
// command's own files, and no input may be the log file that the command appends to.
#include "cli/ExchangeOptions.h"

#include "params/EnvironmentLookup.h"
#include "params/LogFile.h"

#include <optional>

#include <string>
#include <vector>

namespace vk {

// One line per problem with the files of `options` for `command`, the log file being `logPath`;
// empty when there is none. Names are compared as files (device and inode, through any link or
// spelling), not as texts.
std::vector<std::string> exchangeFileProblems(ExchangeCommand command,
                                              const ExchangeOptions& options,
                                              const std::string& logPath);

// The log file of the documents folder the window resolves from its "-d" switch, `documents`.
LogFile exchangeLogFile(const std::optional<std::string>& documents, const EnvironmentLookup& env);

} // namespace vk
