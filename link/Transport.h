#pragma once
// A link that carries configuration messages to the board and its answers back. One subclass
// per backend. Signals are delivered on the thread the transport lives on (the GUI thread).
#include "exchange/HidData.h"

#include <QObject>
#include <QString>

namespace vk {

class Transport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Transport() override = default;

    // Starts connecting; the outcome comes later as connected() or errorOccurred().
    virtual void open() = 0;

    // Closes the link at once. Emits nothing; messages not yet delivered are dropped.
    virtual void close() = 0;

    // True while messages can be sent.
    virtual bool isOpen() const = 0;

    // Sends bytes 0..7 of `message` (byte 8 never travels). While the link is not open nothing
    // is sent and nothing is reported: the read/write cycle's time-outs deal with it.
    virtual void send(const THidData& message) = 0;

signals:
    // The link is up.
    void connected();
    // One answer: bytes 0..7 as received, byte 8 zero. In the order the peer sent them.
    void received(vk::THidData message);
    // An open link was lost without close() being called (for instance the peer closed it).
    void disconnected();
    // The link could not be made or failed; `reason` is a text for the user.
    void errorOccurred(QString reason);
};

} // namespace vk
