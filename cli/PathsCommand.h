#pragma once
// "velmarko paths [-d DIR] [-i PATH]": shows the documents folder, the configuration folder
// and the ini file name as the window would resolve them, as one JSON object.
#include "params/EnvironmentLookup.h"

#include <ostream>
#include <string>
#include <vector>

namespace vk {

// args are the arguments after "paths". "-dDIR"/"-iPATH" as the window takes them, or with the
// value as the next argument. Creates the folders start-up creates. Prints
// {"documents": DOCPATH, "config": CONFIGPATH, "ini": CONFIGFILE} to out and returns 0;
// returns 2 with a message on err for an unknown argument.
int runPathsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The same with the environment given by env.
int runPathsCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                    std::ostream& out, std::ostream& err);

} // namespace vk
