#pragma once
// Reads the options of a velmarko command: "--name VALUE", "--name=VALUE" and flags.
#include <cstddef>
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
    // up). Throws UsageError when there is none.
    std::string value();
    // Throws UsageError when a value was attached to an option that takes none.
    void noValue() const;
    // Treats the current argument as "-X" followed directly by its value ("-dDIR").
    void attachAfter(std::size_t prefixLength);
    [[noreturn]] void unknown() const;

private:
    const std::vector<std::string>& m_args;
    std::size_t m_index = 0;
    bool m_started = false;
    std::string m_option;
    std::optional<std::string> m_attached;
};

// "HOST:PORT" split at the first ":" (without one, the text is the port); the port must be a
// number from 0 to 65535. Throws UsageError naming `option`.
struct HostAndPort {
    std::string host;
    int32_t port = 0;
};
HostAndPort hostAndPortArgument(const std::string& option, const std::string& value);

} // namespace vk
