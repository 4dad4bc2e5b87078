#pragma once
// The one application object of the window tests, an ErrorReportingApplication, created before
// the first test and destroyed after the last; readable failure output for a few value types.
#include "app/ErrorReportingApplication.h"
#include "app/RecordingUserDialogs.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <ostream>

namespace vk::test {

ErrorReportingApplication& testApplication();

} // namespace vk::test

namespace vk {
inline void PrintTo(const RecordingUserDialogs::Message& message, std::ostream* out) {
    *out << "{\"" << message.text << "\", \"" << message.title << "\"}";
}
} // namespace vk

inline void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << "x" << size.height();
}
inline void PrintTo(const QPoint& point, std::ostream* out) {
    *out << "(" << point.x() << ", " << point.y() << ")";
}
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << "(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height()
         << ")";
}
