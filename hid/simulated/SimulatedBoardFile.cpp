/*
 * Turns the JSON board file into VirtualBoard records and keeps the simulated backend in step with
 * it. parseBoardFile checks each "devices" entry with small readers that throw BoardError with a
 * "devices[i]" location. The first error drops every board and becomes the returned text.
 * SimulatedBoardFile watches the file and its folder. On a change it reloads, passes the boards to
 * setBoards and emits deviceNodesChanged, or else emits sourceProblem and leaves the backend's
 * boards as they were. It installs the backend's unplug callback when it is built and removes it
 * when it is destroyed.
 */
#include "hid/simulated/SimulatedBoardFile.h"

#include "base/IoError.h"
#include "format/FormatParser.h"
#include "sim/BoardFormValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <set>

namespace vk {
namespace {

// A board file larger than this is not a board file.
constexpr qint64 kMaxFileBytes = 1 << 20;

// Thrown by fail and caught only in parseBoardFile, which turns it into the error text.
struct BoardError {
    std::string text;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw BoardError{where + ": " + what};
}

// A 16-bit id: a number, or a text of hexadecimal digits with an optional "0x".
uint16_t idValue(const QJsonObject& object, const char* key, const std::string& where) {
    // A number must be whole and within 0 to 65535. A text such as "0x046D" or "046d" is read as
    // hexadecimal once the prefix is removed. A missing key has its own message, and any other
    // value, null included, falls through to the last fail.
    const QJsonValue value = object.value(key);
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number >= 0 && number <= 0xFFFF && number == static_cast<int>(number))
            return static_cast<uint16_t>(number);
    } else if (value.isString()) {
        QString text = value.toString();
        if (text.startsWith("0x", Qt::CaseInsensitive))
            text = text.mid(2);
        bool ok = false;
        const uint number = text.toUInt(&ok, 16);
        if (ok && !text.isEmpty() && number <= 0xFFFF)
            return static_cast<uint16_t>(number);
    } else if (value.isUndefined()) {
        fail(where, std::string("no \"") + key + "\"");
    }
    fail(where, std::string("\"") + key + "\" is not a 16-bit id");
}

QString textValue(const QJsonObject& object, const char* key, const std::string& where) {
    const QJsonValue value = object.value(key);
    // A missing key is not a string either, so every key read here is required, while an empty
    // text passes.
    if (!value.isString())
        fail(where, std::string("\"") + key + "\" must be a text");
    return value.toString();
}

int32_t numberValue(const QJsonObject& object, const char* key, int32_t fallback, int32_t low,
                    int32_t high, const std::string& where) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return fallback;
    // A present value that is not a number fails through isDouble, and 64.5 fails the whole-number
    // test.
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number < low || number > high ||
        number != static_cast<int32_t>(number))
        fail(where, std::string("\"") + key + "\" must be a whole number from " +
                        std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int32_t>(number);
}

bool flagValue(const QJsonObject& object, const char* key, const std::string& where) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return false;
    if (!value.isBool())
        fail(where, std::string("\"") + key + "\" must be true or false");
    return value.toBool();
}

VirtualBoard boardFrom(const QJsonObject& object, const QString& folder, const std::string& where) {
    VirtualBoard board;
    board.vendorId = idValue(object, "vendor_id", where);
    board.productId = idValue(object, "product_id", where);
    board.product = textValue(object, "product", where).toStdString();
    board.serial = textValue(object, "serial", where).toStdString();
    const QString format = textValue(object, "format", where);
    board.caps.INPUTREPORTBYTELENGTH =
        numberValue(object, "input_report_length", kDefaultReportLength, 0, 4096, where);
    board.caps.OUTPUTREPORTBYTELENGTH =
        numberValue(object, "output_report_length", kDefaultReportLength, 0, 4096, where);
    char defaultPath[32];
    // Ids of at most four hex digits keep the text within 14 characters, so 32 is enough. Vendor
    // 0x1234, product 0x5678 and serial "A1" give "sim/1234:5678/A1".
    std::snprintf(defaultPath, sizeof defaultPath, "sim/%04X:%04X/", board.vendorId,
                  board.productId);
    board.path = object.contains("path") ? textValue(object, "path", where).toStdString()
                                         : defaultPath + board.serial;
    const QJsonValue faultsValue = object.value("faults");
    if (!faultsValue.isUndefined() && !faultsValue.isObject())
        fail(where, "\"faults\" must be an object");
    const QJsonObject faults = faultsValue.toObject();
    const std::string faultsWhere = where + ".faults";
    // Unknown fault names are rejected, so a misspelt fault cannot go unnoticed.
    for (const QString& key : faults.keys())
        if (key != "refuses_open" && key != "no_serial" && key != "removed_after" &&
            key != "answer_delay_ms")
            fail(faultsWhere, "unknown fault \"" + key.toStdString() + "\"");
    board.refusesOpen = flagValue(faults, "refuses_open", faultsWhere);
    board.hasSerial = !flagValue(faults, "no_serial", faultsWhere);
    // 0 leaves the board plugged whatever the request count, since the backend unplugs only for
    // values above 0.
    board.removedAfterRequests = numberValue(faults, "removed_after", 0, 0, 1 << 30, faultsWhere);
    board.answerDelayMs = numberValue(faults, "answer_delay_ms", 0, 0, 600000, faultsWhere);
    // An empty format leaves the board's model as built. A relative one is looked up in the board
    // file's folder, and a load error is reported under the board's location.
    if (!format.isEmpty()) {
        const QString formatPath =
            QFileInfo(format).isAbsolute() ? format : QDir(folder).filePath(format);
        try {
            FormState form;
            form.load(loadFormatFile(formatPath.toStdString(), FormatSettings{}));
            putFormValues(form, board.model);
        } catch (const IoError& e) {
            fail(where, e.what());
        }
    }
    return board;
}

} // namespace

BoardFileContents parseBoardFile(const QByteArray& text, const QString& folder) {
    BoardFileContents contents;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        // The offset is counted in bytes from the start of the text.
        contents.error = "not JSON: " + error.errorString().toStdString() + " at byte " +
                         std::to_string(error.offset);
        return contents;
    }
    if (!document.isObject() || !document.object().value("devices").isArray()) {
        contents.error = "expected an object with a \"devices\" array";
        return contents;
    }
    try {
        const QJsonArray devices = document.object().value("devices").toArray();
        std::set<std::string> paths;
        for (qsizetype i = 0; i < devices.size(); ++i) {
            const std::string where = "devices[" + std::to_string(i) + "]";
            if (!devices[i].isObject())
                fail(where, "must be an object");
            VirtualBoard board = boardFrom(devices[i].toObject(), folder, where);
            // The backend tells boards apart by path, so two boards with the same ids and serial
            // and no "path" collide here.
            if (!paths.insert(board.path).second)
                fail(where, "another board has the path \"" + board.path +
                                "\"; give one of them its own \"path\"");
            contents.boards.push_back(std::move(board));
        }
    } catch (const BoardError& e) {
        // Any error gives no boards at all, not even the ones parsed before it.
        contents.boards.clear();
        contents.error = e.text;
    }
    return contents;
}

SimulatedBoardFile::SimulatedBoardFile(const QString& path, SimulatedHidBackend& backend,
                                       QObject* parent)
    : DeviceChangeNotifier(parent), m_path(QFileInfo(path).absoluteFilePath()), m_backend(backend) {
    // The folder too: an editor or a script that replaces the file ends the file's own watch.
    m_watcher.addPath(QFileInfo(m_path).absolutePath());
    // A missing file cannot be watched, so onChanged adds it once a folder change shows that it
    // exists.
    if (QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SimulatedBoardFile::onChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &SimulatedBoardFile::onChanged);
    // A board that unplugs itself does so inside a write: report it from the event loop.
    m_backend.setUnplugCallback([this] {
        // Because the call is queued, the signal is emitted from this object's event loop after
        // the write has returned; the backend calls this outside its lock.
        QMetaObject::invokeMethod(this, &DeviceChangeNotifier::deviceNodesChanged,
                                  Qt::QueuedConnection);
    });
}

SimulatedBoardFile::~SimulatedBoardFile() {
    // The callback captures this, so it must be gone before this object is.
    m_backend.setUnplugCallback(nullptr);
}

bool SimulatedBoardFile::exists() const {
    return QFileInfo::exists(m_path);
}

std::string SimulatedBoardFile::load() {
    QFile file(m_path);
    // A missing file unplugs every board and counts as success.
    if (!file.exists()) {
        m_backend.setBoards({});
        return "";
    }
    if (!file.open(QIODevice::ReadOnly))
        return m_path.toStdString() + ": " + file.errorString().toStdString();
    // The size is checked before reading, and the read is capped at the same limit.
    if (file.size() > kMaxFileBytes)
        return m_path.toStdString() + ": larger than a board file can be";
    const BoardFileContents contents =
        parseBoardFile(file.read(kMaxFileBytes), QFileInfo(m_path).absolutePath());
    if (!contents.error.empty())
        return m_path.toStdString() + ": " + contents.error;
    m_backend.setBoards(contents.boards);
    return "";
}

void SimulatedBoardFile::onChanged() {
    // Replacing the file drops its watch, so the watch is added again whenever the file is there
    // but not watched.
    if (QFileInfo::exists(m_path) && !m_watcher.files().contains(m_path))
        m_watcher.addPath(m_path);
    const std::string error = load();
    if (!error.empty()) {
        qWarning("%s", error.c_str());
        emit sourceProblem(error);
        return;
    }
    emit deviceNodesChanged();
}

} // namespace vk
