#include "station/StationRecordLine.h"

#include "base/JsonString.h"

#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace vk {
namespace {

// The values of a flat JSON object: the texts of its strings, and the other values (numbers,
// true, false, null, arrays) as they are written.
struct RecordObject {
    std::map<std::string, std::string> texts;
    std::map<std::string, std::string> others;
};

// Reads the flat JSON object of one record line. Enough for the lines the station writes and
// strict enough that a torn line is no object.
class RecordLineReader {
public:
    explicit RecordLineReader(std::string_view text) : m_text(text) {}

    std::optional<RecordObject> read() {
        RecordObject texts;
        space();
        if (!take('{'))
            return std::nullopt;
        space();
        if (take('}'))
            return end(texts);
        for (;;) {
            std::string key;
            space();
            if (!string(key))
                return std::nullopt;
            space();
            if (!take(':'))
                return std::nullopt;
            space();
            if (peek() == '"') {
                std::string value;
                if (!string(value))
                    return std::nullopt;
                texts.others.erase(key);
                texts.texts[key] = std::move(value);
            } else {
                const std::size_t start = m_at;
                if (!otherValue())
                    return std::nullopt;
                texts.texts.erase(key);
                texts.others[key] = std::string(m_text.substr(start, m_at - start));
            }
            space();
            if (take('}'))
                return end(texts);
            if (!take(','))
                return std::nullopt;
        }
    }

private:
    std::optional<RecordObject> end(RecordObject& texts) {
        space();
        if (m_at != m_text.size())
            return std::nullopt;
        return std::move(texts);
    }
    char peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }
    bool take(char c) {
        if (peek() != c || m_at >= m_text.size())
            return false;
        ++m_at;
        return true;
    }
    void space() {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' ||
                                        m_text[m_at] == '\r' || m_text[m_at] == '\n'))
            ++m_at;
    }
    static void appendUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    bool hex4(uint32_t& code) {
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = peek();
            uint32_t digit = 0;
            if (c >= '0' && c <= '9')
                digit = static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<uint32_t>(c - 'A' + 10);
            else
                return false;
            ++m_at;
            code = code * 16 + digit;
        }
        return true;
    }
    bool string(std::string& out) {
        if (!take('"'))
            return false;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            const char escaped = peek();
            ++m_at;
            switch (escaped) {
            case '"':
            case '\\':
            case '/':
                out += escaped;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                uint32_t code = 0;
                if (!hex4(code))
                    return false;
                if (code >= 0xD800 && code <= 0xDBFF && take('\\') && take('u')) {
                    uint32_t low = 0;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, code);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }
    bool otherValue() {
        if (take('[')) {
            space();
            if (take(']'))
                return true;
            for (;;) {
                space();
                if (peek() == '"') {
                    std::string ignored;
                    if (!string(ignored))
                        return false;
                } else if (!otherValue()) {
                    return false;
                }
                space();
                if (take(']'))
                    return true;
                if (!take(','))
                    return false;
            }
        }
        for (const std::string_view word : {"true", "false", "null"})
            if (m_text.substr(m_at, word.size()) == word) {
                m_at += word.size();
                return true;
            }
        const std::size_t start = m_at;
        while (m_at < m_text.size() &&
               std::string_view("+-.0123456789eE").find(m_text[m_at]) != std::string_view::npos)
            ++m_at;
        return m_at > start;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

} // namespace

std::string stationRecordLine(const StationRecordEntry& entry) {
    std::ostringstream line;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f",
                  std::isfinite(entry.seconds) ? entry.seconds : 0.0);
    line << "{\"time\": " << jsonString(entry.time)
         << ", \"station\": " << jsonString(entry.station)
         << ", \"serial\": " << jsonString(entry.serial) << ", \"path\": " << jsonString(entry.path)
         << ", \"vendor_id\": " << entry.vendorId << ", \"product_id\": " << entry.productId
         << ", \"format\": " << jsonString(entry.format)
         << ", \"snapshot\": " << jsonString(entry.snapshot)
         << ", \"snapshot_sha256\": " << jsonString(entry.snapshotSha256)
         << ", \"result\": " << (entry.passed ? "\"pass\"" : "\"fail\"")
         << ", \"blocks\": " << entry.blocks
         << ", \"failed_blocks\": " << failedBlocksText(entry.failedBlocks)
         << ", \"verify\": " << (entry.verify ? "true" : "false") << ", \"seconds\": " << seconds
         << "}\n";
    return line.str();
}

namespace {

int64_t wholeNumber(const std::string& text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

} // namespace

std::string failedBlocksText(const std::vector<int32_t>& blocks) {
    std::string text = "[";
    for (std::size_t i = 0; i < blocks.size(); ++i)
        text += (i ? ", " : "") + std::to_string(blocks[i]);
    return text + "]";
}

std::vector<int32_t> failedBlocksFrom(std::string_view text) {
    std::vector<int32_t> blocks;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_of("-0123456789", at);
        if (start == std::string_view::npos)
            break;
        std::size_t end = text.find_first_not_of("-0123456789", start);
        if (end == std::string_view::npos)
            end = text.size();
        const int64_t block = wholeNumber(std::string(text.substr(start, end - start)));
        if (block >= INT32_MIN && block <= INT32_MAX)
            blocks.push_back(static_cast<int32_t>(block));
        at = end;
    }
    return blocks;
}

std::optional<StationRecordEntry> parseStationRecordLine(std::string_view line) {
    const auto object = RecordLineReader(line).read();
    if (!object)
        return std::nullopt;
    const auto text = [&](const char* key) {
        const auto found = object->texts.find(key);
        return found == object->texts.end() ? std::string() : found->second;
    };
    const auto other = [&](const char* key) {
        const auto found = object->others.find(key);
        return found == object->others.end() ? std::string() : found->second;
    };
    const std::string result = text("result");
    if (result != "pass" && result != "fail")
        return std::nullopt;
    StationRecordEntry entry;
    entry.time = text("time");
    entry.station = text("station");
    entry.serial = text("serial");
    entry.path = text("path");
    const int64_t vendor = wholeNumber(other("vendor_id"));
    const int64_t product = wholeNumber(other("product_id"));
    entry.vendorId = vendor >= 0 && vendor <= 0xFFFF ? static_cast<uint16_t>(vendor) : 0;
    entry.productId = product >= 0 && product <= 0xFFFF ? static_cast<uint16_t>(product) : 0;
    entry.format = text("format");
    entry.snapshot = text("snapshot");
    entry.snapshotSha256 = text("snapshot_sha256");
    entry.passed = result == "pass";
    entry.blocks = wholeNumber(other("blocks"));
    entry.failedBlocks = failedBlocksFrom(other("failed_blocks"));
    entry.verify = other("verify") == "true";
    const std::string seconds = other("seconds");
    double value = 0;
    const auto [end, error] =
        std::from_chars(seconds.data(), seconds.data() + seconds.size(), value);
    entry.seconds = error == std::errc() && std::isfinite(value) ? value : 0;
    (void)end;
    return entry;
}

std::optional<RecordedPass> recordedPass(std::string_view line) {
    const auto entry = parseStationRecordLine(line);
    if (!entry || !entry->passed || entry->serial.empty())
        return std::nullopt;
    return RecordedPass{entry->serial, entry->time, entry->path, entry->station};
}

std::map<std::string, RecordedPass> recordedPasses(std::string_view text) {
    std::map<std::string, RecordedPass> passes;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (auto pass = recordedPass(text.substr(start, end - start)))
            passes[pass->serial] = std::move(*pass);
        start = end + 1;
    }
    return passes;
}

std::string isoUtcTime(int64_t secondsSinceEpoch) {
    using namespace std::chrono;
    const sys_seconds time{seconds{secondsSinceEpoch}};
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

} // namespace vk
