/*
 * Fills and reads the combo box of format files, each entry holding its name's raw bytes as item
 * data. fill rebuilds the list, refresh rebuilds it keeping the chosen entry and any typed text,
 * nameToEdit decides what opens, and entryNamingBoard searches the entries' files.
 */
#include "app/FormatFileListBox.h"

#include "app/FormatFileList.h"
#include "app/UserDialogs.h"
#include "device/DeviceSelection.h"
#include "files/FormatFileEdit.h"

#include <QByteArray>
#include <QComboBox>

#include <exception>

namespace vk {

void FormatFileListBox::fill(const std::string& FOLDER, const std::string& SELECTED) {
    m_box->clear();
    // The typed text is cleared as well, so the box starts empty before the new entries go in.
    m_box->clearEditText();
    int chosen = -1;
    for (const std::string& name : formatFileNames(FOLDER)) {
        if (name == SELECTED)
            chosen = m_box->count();
        m_box->addItem(QString::fromStdString(name), QByteArray::fromStdString(name));
    }
    m_box->setCurrentIndex(chosen);
}

void FormatFileListBox::refresh(const std::string& FOLDER) {
    const int chosen = m_box->currentIndex();
    const QString text = m_box->currentText();
    // Typed means no entry is chosen, or the text no longer equals the chosen entry's text: chosen
    // "a.vkf" with text "ab" counts as typed.
    const bool typed = chosen < 0 || m_box->itemText(chosen) != text;
    // The chosen file's raw bytes are passed, so it stays chosen only if the folder still lists
    // it.
    fill(FOLDER, chosen >= 0 ? fileAt(chosen) : std::string());
    // fill() cleared the text, so a typed name is put back after the rebuild.
    if (typed && m_box->isEditable())
        m_box->setEditText(text);
}

std::string FormatFileListBox::fileAt(int entry) const {
    return m_box->itemData(entry).toByteArray().toStdString();
}

std::string FormatFileListBox::nameToEdit() {
    const int chosen = m_box->currentIndex();
    if (chosen >= 0 && m_box->itemText(chosen) == m_box->currentText())
        return fileAt(chosen);
    // The typed text is turned into a file name, and the box then shows that name.
    std::string name = formatFileNameFor(m_box->currentText().toStdString());
    m_box->setEditText(QString::fromStdString(name));
    return name;
}

int FormatFileListBox::entryNamingBoard(const std::string& FOLDER, int32_t vendor, int32_t device,
                                        UserDialogs& dialogs) const {
    int found = -1;
    try {
        // The loop runs through all entries, so a later match replaces an earlier one; a throw
        // ends it, but `found` keeps the match seen before.
        for (int i = 0; i < m_box->count(); ++i)
            if (device_sel(FOLDER + fileAt(i), vendor, device))
                found = i;
    } catch (const std::exception& error) {
        dialogs.showError(error.what());
    }
    return found;
}

} // namespace vk
