#pragma once
// The form list (ComboBox2): the format files of the documents folder. Each entry carries its
// file name as the folder gave it, so that a name that is not valid UTF-8 shows with a
// replacement character but still opens. It fills and reads the box the window made.
#include <cstdint>
#include <string>

class QComboBox;

namespace vk {

class UserDialogs;

class FormatFileListBox {
public:
    explicit FormatFileListBox(QComboBox* box) : m_box(box) {}

    // Empties the list and fills it with the format files of FOLDER; SELECTED (a file name
    // without folder) becomes the chosen entry when present, else none is chosen.
    void fill(const std::string& FOLDER, const std::string& SELECTED);
    // Fills the list again from FOLDER as it is now: the chosen entry stays chosen while its
    // file is there, and a name typed into the list stays typed.
    void refresh(const std::string& FOLDER);
    // The file name (no folder) of an entry, byte for byte as listed.
    std::string fileAt(int entry) const;
    // The file name to open in the editor: the chosen entry's, or, when a name was typed (the
    // list's text differs from the chosen entry's), the name it stands for, which then
    // becomes the list's text.
    std::string nameToEdit();
    // The last entry whose file in FOLDER names the board `vendor`, `device` (device_sel); -1
    // for none. The first file that cannot be read or names it by no number ends the search,
    // said in a box of `dialogs`: a file found before it is the answer all the same.
    int entryNamingBoard(const std::string& FOLDER, int32_t vendor, int32_t device,
                         UserDialogs& dialogs) const;

private:
    QComboBox* m_box;
};

} // namespace vk
