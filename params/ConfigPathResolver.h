#pragma once
// Resolution of the configuration and documents folders from the command line, the
// environment and the user's documents folder.
#include "params/CmdParams.h"
#include "params/ConfigPaths.h"
#include "params/EnvironmentLookup.h"

#include <string>
#include <vector>

namespace vk {

// Name of the tool's own folder, made under the home folder (configuration) and under the
// user's documents folder.
inline constexpr const char* kToolFolderName = "Velmarko";

// GET_CMD_PARAMS, GET_DOC_PATH and GET_CONFIG_PATH in this order. args[0] is the program.
// May create the default configuration folder and the documents folder (one level each;
// failures are ignored). Never throws for a missing or unusable folder.
ConfigPaths GET_CONF(const std::vector<std::string>& args, const EnvironmentLookup& env);

// The user's documents folder before the tool's folder is added ("" when unknown).
std::string GET_DOC_PATH(const EnvironmentLookup& env);

// CONFIGFILE, CONFIGPATH and the final DOCPATH from the switches, the variables
// "velmarkoconf", "velmarkodoc", "homedrive", "homepath" (HOME when both are empty) and
// DOCPATH, the result of GET_DOC_PATH. Creates folders as GET_CONF does.
ConfigPaths GET_CONFIG_PATH(const CmdParams& params, const EnvironmentLookup& env,
                            const std::string& DOCPATH);

} // namespace vk
