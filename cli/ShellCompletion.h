#pragma once
// The completions of velmarko for bash, zsh and fish, made from its usage texts
// (cli/CommandUsage.h): the commands, each command's switches, and what each switch takes.
#include <string>
#include <vector>

namespace vk {

// What a switch's value, or a command's operand, is completed from.
enum class CompletionValue {
    None,         // a flag: no value
    FormatFile,   // files ending in .vkf, and folders
    SnapshotFile, // files ending in .fmc, and folders
    Folder,
    File,
    Endpoint, // the board simulator's endpoints
    Serial,   // the serial numbers "velmarko devices --json" lists
    UsbPath,  // the interface paths "velmarko devices --json" lists
    Other,    // a number, a list, a rate: nothing to offer
};

struct CompletionSwitch {
    std::string name; // "--format", "-d"
    CompletionValue value = CompletionValue::None;
    std::string help; // a few words
    bool repeatable = false;
};

struct CompletionCommand {
    std::string word;    // "read"
    std::string summary; // what it does
    std::vector<CompletionSwitch> switches;
    CompletionValue operands = CompletionValue::None;
};

// Every command, in the overview's order, with the switches its usage names and "--help".
std::vector<CompletionCommand> completionCommands();

// The completion scripts: for bash-completion's folder (named "velmarko"), for zsh's
// (named "_velmarko") and for fish's (named "velmarko.fish").
std::string bashCompletion();
std::string zshCompletion();
std::string fishCompletion();

} // namespace vk
