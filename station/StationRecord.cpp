#include "station/StationRecord.h"

#include <chrono>
#include <cstdio>
#include <random>

namespace vk {

bool matchesFilter(const StationRecordFilter& filter, const StationRecordEntry& entry) {
    if (filter.serial && entry.serial != *filter.serial)
        return false;
    // The record's times are all of one form, so that their order is the order of their texts.
    if (filter.since && entry.time < *filter.since)
        return false;
    return !filter.passed || entry.passed == *filter.passed;
}

std::string newStationRunId() {
    std::random_device random;
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    char text[64];
    std::snprintf(text, sizeof text, "%08x%08x-%llx", random(), random(),
                  static_cast<unsigned long long>(now));
    return text;
}

} // namespace vk
