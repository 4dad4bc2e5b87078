#pragma once
// Reads the documents folder again into the form list (ComboBox2) each time the list is shown
// or about to open (a click, F4, Alt+Down or Alt+Up): a format file deleted since is not offered,
// one added since is. The chosen entry and a typed name stay.
#include <QObject>

#include <functional>
#include <string>

class QComboBox;

namespace vk {

class FormatFileListRefresh : public QObject {
    Q_OBJECT
public:
    // `folder` gives the documents folder at the time of each refresh. Watches `box`, which
    // outlives this object or is its parent.
    FormatFileListRefresh(QComboBox* box, std::function<std::string()> folder,
                          QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* m_box;
    std::function<std::string()> m_folder;
};

} // namespace vk
