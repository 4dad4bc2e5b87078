#pragma once
// The form list (ComboBox2): the format files of the documents folder. Each entry carries its
// file name as the folder gave it, so that a name that is not valid UTF-8 shows with a
// replacement character but still opens. It fills and reads the box the window made.
#include <string>

class QComboBox;

namespace vk {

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

private:
    QComboBox* m_box;
};

} // namespace vk
