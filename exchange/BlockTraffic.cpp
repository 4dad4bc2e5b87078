#include "exchange/BlockTraffic.h"

namespace vk {

void BlockTraffic::record(const BlockTrafficEvent& event) {
    Record& r = m_records[event.block];
    switch (event.kind) {
    case BlockTrafficEvent::Kind::Request:
        if (!event.read) {
            r.lastWritten = event.bytes;
            r.writeConfirmed = false;
        }
        break;
    case BlockTrafficEvent::Kind::Answer:
        if (event.known && event.read)
            r.lastRead = event.bytes;
        else if (event.known && r.lastWritten)
            r.writeConfirmed = true;
        break;
    case BlockTrafficEvent::Kind::GiveUp:
        break;
    }
    if (!event.line.empty()) {
        r.lines.push_back(event.line);
        if (r.lines.size() > kLinesKept)
            r.lines.pop_front();
    }
}

const BlockTraffic::Record* BlockTraffic::find(int32_t block) const {
    const auto it = m_records.find(block);
    return it == m_records.end() ? nullptr : &it->second;
}

} // namespace vk
