/*
 * Keeps the 128 six-byte blocks and answers one request at a time. handleRequest counts the
 * request and stores a write's bytes unless a failure mode forbids it. It then builds the answer
 * from the stored block, and the enabled failure modes rewrite its marker or block byte. Setting
 * the settings restarts the random sequence from their seed, so answer losses repeat for one seed.
 */
#include "sim/BoardModel.h"

#include <algorithm>
#include <utility>

namespace vk {

namespace {

constexpr uint8_t kReadFlag = 0x80;
constexpr uint8_t kWrongMarker = 0xF1;

// Both name lookups walk this table, so a mode missing from it has an empty name and no name maps
// to it.
constexpr std::pair<BoardFailure, std::string_view> kFailureNames[] = {
    {BoardFailure::SilentBlocks, "silent-blocks"}, {BoardFailure::DropAnswers, "drop"},
    {BoardFailure::DelayAnswers, "delay"},         {BoardFailure::WrongBlock, "wrong-block"},
    {BoardFailure::WrongMarker, "wrong-marker"},   {BoardFailure::BlockByte55, "block-55"},
    {BoardFailure::NoReadFlag, "no-read-flag"},    {BoardFailure::SplitFrames, "split"},
    {BoardFailure::CloseAfter, "close-after"},     {BoardFailure::NoStore, "no-store"},
    {BoardFailure::ReadFlagAlways, "read-flag"},
};

bool validBlock(int32_t number) {
    return number >= 0 && number < BoardModel::kBlockCount;
}

} // namespace

std::string_view boardFailureName(BoardFailure failure) {
    for (const auto& [mode, name] : kFailureNames)
        if (mode == failure)
            return name;
    return {};
}

std::optional<BoardFailure> boardFailureFromName(std::string_view name) {
    for (const auto& [mode, modeName] : kFailureNames)
        if (modeName == name)
            return mode;
    return std::nullopt;
}

BoardModel::BoardModel(BoardSettings settings) {
    setSettings(settings);
}

void BoardModel::setSettings(const BoardSettings& settings) {
    m_settings = settings;
    // Reseeding here means settings with the same seed lose the same answers again, counted from
    // the next request.
    m_randomState = settings.seed;
}

double BoardModel::nextRandom() {
    uint64_t z = (m_randomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits scaled by 2^-53 fit a double exactly, which keeps the result below 1.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

BoardModel::TBlock BoardModel::block(int32_t number) const {
    return validBlock(number) ? m_blocks[static_cast<std::size_t>(number)] : TBlock{};
}

bool BoardModel::setBlock(int32_t number, const TBlock& bytes) {
    if (!validBlock(number))
        return false;
    m_blocks[static_cast<std::size_t>(number)] = bytes;
    return true;
}

bool BoardModel::setBlockFromMessage(int32_t number, const THidData& message) {
    TBlock bytes{};
    std::copy_n(message.begin() + 1, kValueBytes, bytes.begin());
    return setBlock(number, bytes);
}

BoardReply BoardModel::handleRequest(const THidData& request) {
    BoardReply reply;
    ++m_requestCount;
    const BoardSettings& s = m_settings;
    // This is decided before the marker check, so a request with a wrong marker still counts
    // towards closeAfterRequests and can cause the close.
    reply.closeAfter = s.has(BoardFailure::CloseAfter) && m_requestCount == s.closeAfterRequests;
    if (request[0] != kMarker)
        return reply;

    const uint8_t blockByte = request[7];
    // Masking off the top bit keeps number within 0..127, so the array index below needs no other
    // check.
    const int32_t number = blockByte & 0x7F;
    if (s.has(BoardFailure::SilentBlocks) && s.silentBlocks.count(number) != 0)
        return reply;
    // For example, block byte 0x05 stores bytes 1..6 in block 5, while 0x85 only reads block 5.
    if ((blockByte & kReadFlag) == 0 && !s.has(BoardFailure::NoStore))
        setBlockFromMessage(number, request);
    // The write is already stored, so a lost answer still leaves the write done. A random number
    // is drawn only while DropAnswers is on.
    if (s.has(BoardFailure::DropAnswers) && nextRandom() < s.dropRate)
        return reply;

    THidData answer{};
    answer[0] = kMarker;
    const TBlock& bytes = m_blocks[static_cast<std::size_t>(number)];
    std::copy(bytes.begin(), bytes.end(), answer.begin() + 1);
    answer[7] = blockByte;
    if (s.has(BoardFailure::WrongBlock)) {
        // For example, 0x7F becomes 0x80, and 0x54 would give kDroppedBlockByte, so it becomes
        // 0x56.
        answer[7] = static_cast<uint8_t>(blockByte + 1);
        if (answer[7] == kDroppedBlockByte)
            answer[7] = static_cast<uint8_t>(answer[7] + 1);
    }
    if (s.has(BoardFailure::WrongMarker))
        answer[0] = kWrongMarker;
    if (s.has(BoardFailure::NoReadFlag))
        answer[7] = static_cast<uint8_t>(answer[7] & ~kReadFlag);
    if (s.has(BoardFailure::ReadFlagAlways))
        answer[7] = static_cast<uint8_t>(answer[7] | kReadFlag);
    // This runs last among the byte-7 modes, so it overrides WrongBlock and both read-flag modes.
    if (s.has(BoardFailure::BlockByte55))
        answer[7] = kDroppedBlockByte;
    reply.answer = answer;
    reply.delayMs = s.has(BoardFailure::DelayAnswers) ? std::max(0, s.delayMs) : 0;
    reply.splitFrame = s.has(BoardFailure::SplitFrames);
    return reply;
}

} // namespace vk
