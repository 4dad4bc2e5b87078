#pragma once
// The message of the window's status bar: one message per action, kept until the next one
// replaces it. The status tips of menus and controls do not clear it (they are swallowed on their
// way to the window). A message wider than the bar ends in "…" and the whole text is the bar's
// tooltip; the cut follows the bar's width.
#include <QObject>
#include <QString>

#include <string>

class QMainWindow;
class QStatusBar;

namespace vk {

class StatusMessage : public QObject {
    Q_OBJECT
public:
    // `window` must have its status bar made, and outlive this (a child of it).
    explicit StatusMessage(QMainWindow& window);

    // Shows `text`; empty clears the message.
    void show(const std::string& text);
    // The whole text of the message shown, however it is cut.
    const QString& text() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();

    QMainWindow& m_window;
    QStatusBar& m_bar;
    QString m_text;
};

} // namespace vk
