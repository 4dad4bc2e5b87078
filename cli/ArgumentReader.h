#pragma once
// Reads the options of a velmarko command: "--name VALUE", "--name=VALUE" and flags, and the
// numbers and endpoints they carry, checked without wrapping.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vk {

// A wrong command line; its text goes to standard error before the usage.
class UsageError {
public:
    explicit UsageError(std::string text) : m_text(std::move(text)) {}
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

class ArgumentReader {
public:
    explicit ArgumentReader(const std::vector<std::string>& args) : m_args(args) {}

    // Moves to the next argument; false when there is none left.
    bool next();
    // The current option's name, without an "=VALUE" attached to it.
    const std::string& option() const { return m_option; }
    // The current argument as given.
    const std::string& argument() const { return m_args[m_index]; }
    // The option's value: the text after "=", or else the next argument (which is then used
    // up). Throws UsageError when there is none, or when the next argument is itself a switch
    // (begins with "-" and a character other than a digit): "-d -i/x" gives "-d" no value, it
    // does not take "-i/x" as a folder. Such a value is given as "--name=VALUE".
    // Each switch is taken once: value() and noValue() throw UsageError for a switch given
    // before ("-d" and "-D" are one switch), unless it is allowed to repeat.
    // A documents folder ("-d") longer than a folder switch takes is a usage error.
    std::string value();
    // Throws UsageError when a value was attached to an option that takes none.
    void noValue();
    // `option` may be given more than once (each time with a value of its own).
    void allowRepeated(std::string option) { m_repeatable.push_back(std::move(option)); }
    // Treats the current argument as "-X" followed directly by its value ("-dDIR").
    void attachAfter(std::size_t prefixLength);
    // Takes "-dDIR" and "-DDIR" as the documents folder's switch with its value attached, as
    // the window takes them.
    void attachDocumentsFolder();
    [[noreturn]] void unknown() const;

private:
    // Throws UsageError when the current switch was taken before.
    void takeOnce();
    // value() without the check of a folder's length.
    std::string rawValue();

    const std::vector<std::string>& m_args;
    std::vector<std::string> m_taken;
    std::vector<std::string> m_repeatable;
    std::size_t m_index = 0;
    bool m_started = false;
    std::string m_option;
    std::optional<std::string> m_attached;
};

// `value` as a whole number from `min` to `max` in the tool's notation, never wrapped: a text
// beyond the range, however long, is refused. Throws UsageError naming `option` and the range.
int64_t numberArgument(const std::string& option, const std::string& value, int64_t min,
                       int64_t max);

// What an endpoint is for: connecting needs a host and a port from 1 to 65535; listening may
// leave the host out (the caller's default) and take port 0 (any free port).
enum class EndpointUse { Connect, Listen };

// "HOST:PORT", or "[IPV6]:PORT" for an IPv6 address. Throws UsageError naming `option`.
struct HostAndPort {
    std::string host; // without brackets; empty when left out (Listen only)
    uint16_t port = 0;
};
HostAndPort hostAndPortArgument(const std::string& option, const std::string& value,
                                EndpointUse use);

} // namespace vk
