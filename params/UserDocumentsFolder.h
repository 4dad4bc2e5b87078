#pragma once
// The user's documents folder as the desktop records it: the XDG user directories, or on
// Windows the shell's known folder for Documents.
#include "params/EnvironmentLookup.h"

#include <string>

namespace vk {

// The documents folder: XDG_DOCUMENTS_DIR from the environment, else the XDG_DOCUMENTS_DIR
// line of $XDG_CONFIG_HOME/user-dirs.dirs (default $HOME/.config) with $HOME expanded, else
// $HOME/Documents. On Windows the shell's known folder for Documents (which the user may have
// moved), whatever `env` holds. The empty string when none of these can be found. Nothing is
// created.
std::string userDocumentsFolder(const EnvironmentLookup& env);

// The XDG_DOCUMENTS_DIR entry of the text of a user-dirs.dirs file, $HOME replaced by home;
// the last entry counts. The empty string when there is none, or when it is neither absolute
// nor relative to a non-empty home.
std::string documentsEntryOfUserDirs(const std::string& text, const std::string& home);

} // namespace vk
