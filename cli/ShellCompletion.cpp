#include "cli/ShellCompletion.h"

#include "cli/CommandUsage.h"
#include "cli/UsageText.h"

#include <algorithm>
#include <utility>

namespace vk {
namespace {

// What the values of the switches are, by name: the same name takes the same kind of value
// in every command.
CompletionValue switchValue(const UsageSwitch& usage) {
    if (usage.value.empty())
        return CompletionValue::None;
    static const std::pair<const char*, CompletionValue> kKinds[] = {
        {"--format", CompletionValue::FormatFile},
        {"--from", CompletionValue::FormatFile},
        {"--to", CompletionValue::FormatFile},
        {"--in", CompletionValue::SnapshotFile},
        {"--out", CompletionValue::SnapshotFile},
        {"-d", CompletionValue::Folder},
        {"-i", CompletionValue::File},
        {"--record", CompletionValue::File},
        {"--tcp", CompletionValue::Endpoint},
        {"--listen", CompletionValue::Endpoint},
        {"--serial", CompletionValue::Serial},
        {"--path", CompletionValue::UsbPath},
    };
    for (const auto& [name, kind] : kKinds)
        if (usage.name == name)
            return kind;
    return CompletionValue::Other;
}

// The operands after the switches: check's format file, diff's and migrate's snapshots.
CompletionValue operandValue(CommandName command) {
    switch (command) {
    case CommandName::Check:
        return CompletionValue::FormatFile;
    case CommandName::Diff:
    case CommandName::Migrate:
        return CompletionValue::SnapshotFile;
    default:
        return CompletionValue::None;
    }
}

// The start of a switch's description, up to its first clause's end, for the one line a
// completion menu gives it.
std::string shortHelp(const std::string& help) {
    std::size_t end = help.size();
    for (const char* stop : {"; ", ": ", " (", ", "})
        end = std::min(end, help.find(stop));
    std::string text = help.substr(0, end);
    if (text.size() > 60) {
        text.resize(60);
        text.resize(text.find_last_of(' ') == std::string::npos ? 60 : text.find_last_of(' '));
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == ','))
        text.pop_back();
    return text;
}

// What a value is called where a completion names it.
std::string valueName(CompletionValue value) {
    switch (value) {
    case CompletionValue::FormatFile:
        return "format file";
    case CompletionValue::SnapshotFile:
        return "snapshot file";
    case CompletionValue::Folder:
        return "folder";
    case CompletionValue::File:
        return "file";
    case CompletionValue::Endpoint:
        return "endpoint";
    case CompletionValue::Serial:
        return "serial number";
    case CompletionValue::UsbPath:
        return "interface path";
    case CompletionValue::None:
    case CompletionValue::Other:
        break;
    }
    return "value";
}

// The kind as the bash script's helper names it.
std::string bashKind(CompletionValue value) {
    switch (value) {
    case CompletionValue::FormatFile:
        return "vkf";
    case CompletionValue::SnapshotFile:
        return "fmc";
    case CompletionValue::Folder:
        return "folder";
    case CompletionValue::File:
        return "file";
    case CompletionValue::Endpoint:
        return "endpoint";
    case CompletionValue::Serial:
        return "serial";
    case CompletionValue::UsbPath:
        return "path";
    case CompletionValue::Other:
        return "none";
    case CompletionValue::None:
        break;
    }
    return "";
}

// Text inside single quotes of a POSIX shell.
std::string singleQuoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

const char* const kBashHelpers = R"bash(# bash completion of velmarko.
# Made from velmarko's usage texts by velmarko-docs at build time; do not edit.

# The words of "$@" that start with "$1".
_velmarko_matching() {
    local cur=$1 word
    shift
    for word in "$@"; do
        [[ $word == "$cur"* ]] && printf '%s\n' "$word"
    done
}

# The values of a kind that start with "$2": format or snapshot files and folders, folders,
# files, the simulator's endpoints, or the serial numbers or interface paths of the USB boards
# that "velmarko devices --json" lists (through the format file "$3" when one is given).
_velmarko_values() {
    local kind=$1 cur=$2 format=$3 program=$4
    case $kind in
    vkf | fmc)
        compgen -d -- "$cur"
        compgen -f -X "!*.$kind" -- "$cur"
        ;;
    folder) compgen -d -- "$cur" ;;
    file) compgen -f -- "$cur" ;;
    endpoint) _velmarko_matching "$cur" 127.0.0.1:10001 '[::1]:10001' ;;
    serial | path)
        local args=(devices --json) values
        [[ -n $format ]] && args+=(--format "$format")
        mapfile -t values < <("$program" "${args[@]}" 2>/dev/null |
            grep -o "\"$kind\": *\"[^\"]*\"" | sed 's/^"[a-z]*": *"//; s/"$//')
        _velmarko_matching "$cur" "${values[@]}"
        ;;
    esac
}

# COMPREPLY from the candidates "${@:2}" for the word "$1" as typed. Readline replaces only the
# part of the word after its last ":" or "=" (those of COMP_WORDBREAKS), so when it completes a
# line the candidates lose what comes before that.
_velmarko_reply() {
    local word=$1 prefix= c head candidate
    shift
    if [[ -n ${COMP_LINE-} ]]; then
        for c in : =; do
            [[ $COMP_WORDBREAKS == *"$c"* && $word == *"$c"* ]] || continue
            head=${word%"$c"*}$c
            ((${#head} > ${#prefix})) && prefix=$head
        done
    fi
    COMPREPLY=()
    for candidate in "$@"; do
        COMPREPLY+=("${candidate#"$prefix"}")
    done
}

_velmarko() {
    local words cword
    if [[ -n ${COMP_LINE-} ]]; then
        # The words as typed, split at blanks only: readline splits at ":" and "=" as well,
        # which endpoints, interface paths and "--name=VALUE" hold.
        local line=${COMP_LINE:0:COMP_POINT}
        read -ra words <<<"$line"
        [[ -z $line || $line == *[[:space:]] ]] && words+=("")
        cword=$((${#words[@]} - 1))
    else
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    fi
    local cur=${words[cword]} prev= program=${words[0]/#\~/$HOME} candidates i
    ((cword > 0)) && prev=${words[cword - 1]}
    command -v "$program" >/dev/null 2>&1 || program=velmarko
    COMPREPLY=()
    if ((cword <= 1)); then
        mapfile -t candidates < <(_velmarko_matching "$cur" @COMMANDS@ --help --version)
        _velmarko_reply "$cur" "${candidates[@]}"
        return 0
    fi
    # The switch whose value is being typed: "--name VALUE" or "--name=VALUE".
    local command=${words[1]} switch= value=$cur name= format=
    if [[ $cur == -*=* ]]; then
        switch=${cur%%=*}
        value=${cur#*=}
        name=$switch=
    elif [[ $prev == -* ]]; then
        switch=$prev
    fi
    for ((i = 2; i < cword; i++)); do
        case ${words[i]} in
        --format) format=${words[i + 1]} ;;
        --format=*) format=${words[i]#--format=} ;;
        esac
    done
    local switches= kind= operands=
    case $command in
)bash";

const char* const kBashEnd = R"bash(    *) return 0 ;;
    esac
    if [[ -n $kind && $kind != none ]]; then
        case $kind in vkf | fmc | folder | file) compopt -o filenames 2>/dev/null ;; esac
        mapfile -t candidates < <(_velmarko_values "$kind" "$value" "$format" "$program")
        _velmarko_reply "$cur" "${candidates[@]/#/$name}"
    elif [[ -n $kind ]]; then
        return 0 # a number or a list: nothing to offer
    elif [[ $cur == -* ]]; then
        mapfile -t candidates < <(_velmarko_matching "$cur" $switches)
        _velmarko_reply "$cur" "${candidates[@]}"
    elif [[ -n $operands ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t candidates < <(_velmarko_values "$operands" "$cur" "$format" "$program")
        _velmarko_reply "$cur" "${candidates[@]}"
    fi
    return 0
}

complete -F _velmarko velmarko
)bash";

const char* const kZshStart = R"zsh(#compdef velmarko
# zsh completion of velmarko.
# Made from velmarko's usage texts by velmarko-docs at build time; do not edit.

# The serial numbers ("serial") or interface paths ("path") of the USB boards that
# "velmarko devices --json" lists, through the format file given on the line.
_velmarko_devices() {
  local -a values format
  local at=${words[(I)--format]}
  (( at )) && format=(--format ${words[at+1]})
  values=(${(f)"$($_velmarko_program devices --json $format 2>/dev/null |
    grep -o "\"$1\": *\"[^\"]*\"" | sed 's/^"[a-z]*": *"//; s/"$//')"})
  compadd -a values
}

_velmarko_endpoints() {
  compadd -- 127.0.0.1:10001 '[::1]:10001'
}

_velmarko() {
  local _velmarko_program=${~words[1]}
  (( $+commands[$_velmarko_program] )) || [[ -x $_velmarko_program ]] || _velmarko_program=velmarko
  if (( CURRENT == 2 )); then
    local -a commands
    commands=(
)zsh";

const char* const kZshMiddle = R"zsh(    )
    _describe -t commands 'velmarko command' commands
    [[ $PREFIX == -* ]] && compadd -- --help --version
    return
  fi
  local command=${words[2]}
  shift words
  (( CURRENT-- ))
  case $command in
)zsh";

std::string zshAction(CompletionValue value) {
    switch (value) {
    case CompletionValue::FormatFile:
        return "_files -g \"*.vkf(-.)\"";
    case CompletionValue::SnapshotFile:
        return "_files -g \"*.fmc(-.)\"";
    case CompletionValue::Folder:
        return "_files -/";
    case CompletionValue::File:
        return "_files";
    case CompletionValue::Endpoint:
        return "_velmarko_endpoints";
    case CompletionValue::Serial:
        return "_velmarko_devices serial";
    case CompletionValue::UsbPath:
        return "_velmarko_devices path";
    case CompletionValue::None:
    case CompletionValue::Other:
        break;
    }
    return " ";
}

// The explanation inside the brackets of an option of zsh's _arguments.
std::string zshExplanation(const std::string& help) {
    std::string out;
    for (const char c : help) {
        if (c == '[' || c == ']' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string zshOptionWord(const CompletionSwitch& s) {
    std::string word = s.repeatable ? "*" : "";
    word += s.name;
    if (s.value != CompletionValue::None)
        word += s.name.starts_with("--") ? "=" : "+";
    if (!s.help.empty())
        word += "[" + zshExplanation(s.help) + "]";
    if (s.value != CompletionValue::None)
        word += ":" + valueName(s.value) + ":" + zshAction(s.value);
    return singleQuoted(word);
}

// A word inside single quotes of fish.
std::string fishQuoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

std::string fishValues(CompletionValue value) {
    switch (value) {
    case CompletionValue::FormatFile:
        return " -x -a '(__fish_complete_suffix .vkf)'";
    case CompletionValue::SnapshotFile:
        return " -x -a '(__fish_complete_suffix .fmc)'";
    case CompletionValue::Folder:
        return " -x -a '(__fish_complete_directories)'";
    case CompletionValue::File:
        return " -r -F";
    case CompletionValue::Endpoint:
        return " -x -a \"127.0.0.1:10001 '[::1]:10001'\"";
    case CompletionValue::Serial:
        return " -x -a '(__velmarko_devices serial)'";
    case CompletionValue::UsbPath:
        return " -x -a '(__velmarko_devices path)'";
    case CompletionValue::Other:
        return " -x";
    case CompletionValue::None:
        break;
    }
    return "";
}

const char* const kFishStart = R"fish(# fish completion of velmarko.
# Made from velmarko's usage texts by velmarko-docs at build time; do not edit.

# The serial numbers ("serial") or interface paths ("path") of the USB boards that
# "velmarko devices --json" lists, through the format file given on the line.
function __velmarko_devices --argument-names key
    set -l tokens (commandline -opc)
    set -l format
    if set -l at (contains -i -- --format $tokens)
        set format --format $tokens[(math $at + 1)]
    end
    set -l program $tokens[1]
    command -q $program; or set program velmarko
    $program devices --json $format 2>/dev/null | string match -ra "\"$key\": *\"[^\"]*\"" |
        string replace -r '^"[a-z]+": *"(.*)"$' '$1'
end

complete -c velmarko -f
complete -c velmarko -n __fish_use_subcommand -l help -d 'print the help'
complete -c velmarko -n __fish_use_subcommand -l version -d 'print the version'
)fish";

} // namespace

std::vector<CompletionCommand> completionCommands() {
    std::vector<CompletionCommand> commands;
    for (const CommandName command : kCommands) {
        CompletionCommand entry{
            commandWord(command), commandSummary(command), {}, operandValue(command)};
        for (const UsageSwitch& usage : usageSwitches(commandUsage(command))) {
            const CompletionValue value = switchValue(usage);
            const std::string help = shortHelp(usage.help);
            entry.switches.push_back(
                {usage.name, value, help.empty() ? valueName(value) : help, usage.repeatable});
        }
        entry.switches.push_back({"--help", CompletionValue::None, "print the usage", false});
        commands.push_back(entry);
    }
    return commands;
}

std::string bashCompletion() {
    const std::vector<CompletionCommand> commands = completionCommands();
    std::string words;
    for (const CompletionCommand& command : commands)
        words += (words.empty() ? "" : " ") + command.word;
    std::string script = kBashHelpers;
    script.replace(script.find("@COMMANDS@"), 10, words);
    for (const CompletionCommand& command : commands) {
        std::string switches;
        std::string values;
        for (const CompletionSwitch& s : command.switches) {
            switches += (switches.empty() ? "" : " ") + s.name;
            if (s.value != CompletionValue::None)
                values += "        " + s.name + ") kind=" + bashKind(s.value) + " ;;\n";
        }
        script += "    " + command.word + ")\n        switches=" + singleQuoted(switches) + "\n";
        if (command.operands != CompletionValue::None)
            script += "        operands=" + bashKind(command.operands) + "\n";
        if (!values.empty())
            script += "        case $switch in\n" + values + "        esac\n";
        script += "        ;;\n";
    }
    return script + kBashEnd;
}

std::string zshCompletion() {
    const std::vector<CompletionCommand> commands = completionCommands();
    std::string script = kZshStart;
    for (const CompletionCommand& command : commands)
        script += "      " + singleQuoted(command.word + ":" + command.summary) + "\n";
    script += kZshMiddle;
    for (const CompletionCommand& command : commands) {
        script += "  (" + command.word + ")\n    _arguments -s";
        for (const CompletionSwitch& s : command.switches)
            script += " \\\n      " + zshOptionWord(s);
        if (command.operands != CompletionValue::None)
            script += " \\\n      " + singleQuoted("*:" + valueName(command.operands) + ":" +
                                                   zshAction(command.operands));
        script += "\n    ;;\n";
    }
    return script + "  esac\n}\n\n_velmarko \"$@\"\n";
}

std::string fishCompletion() {
    std::string script = kFishStart;
    const std::vector<CompletionCommand> commands = completionCommands();
    for (const CompletionCommand& command : commands)
        script += "complete -c velmarko -n __fish_use_subcommand -a " + command.word + " -d " +
                  fishQuoted(command.summary) + "\n";
    for (const CompletionCommand& command : commands) {
        const std::string condition = " -n '__fish_seen_subcommand_from " + command.word + "'";
        script += "\n";
        for (const CompletionSwitch& s : command.switches) {
            const std::string option =
                s.name.starts_with("--") ? " -l " + s.name.substr(2) : " -s " + s.name.substr(1);
            script += "complete -c velmarko" + condition + option + fishValues(s.value) + " -d " +
                      fishQuoted(s.help) + "\n";
        }
        if (command.operands != CompletionValue::None)
            script +=
                "complete -c velmarko" + condition + fishValues(command.operands).substr(3) + "\n";
    }
    return script;
}

} // namespace vk
