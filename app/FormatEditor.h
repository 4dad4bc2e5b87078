#pragma once
// The format editor window: a plain text editor for a format file of the documents folder,
// shown modally by the main window's "Edit format" button, its title naming the file. "Save"
// keeps the previous version as ".old" and writes the text; "Cancel" writes nothing. Cancel,
// Escape and the window's close button ask before they throw away text that differs from the
// text opened or last saved. Under the text, the parser's errors and warnings for the text
// being edited, refreshed shortly after typing stops; a double-click on one selects its line.
// The check never stops a save.
#include "app/UserDialogs.h"
#include "format/ItemModel.h"

#include <QDialog>

#include <string>
#include <vector>

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenuBar;
class QTimer;

namespace vk {

class LineNumberMemo;

class TF_Form_Edit : public QDialog {
    Q_OBJECT
public:
    // Size of the client area below the menu bar.
    static constexpr int kClientWidth = 483;
    static constexpr int kClientHeight = 382;
    // How long typing must pause before the text is checked again.
    static constexpr int kCheckDelayMs = 300;
    // The findings list's line when the text has neither errors nor warnings.
    static constexpr const char* kNoFindingsText = "No errors or warnings";
    // Titles of the box of a failed save and of the question before edited text is thrown away.
    static constexpr const char* kSaveFailedTitle = "Save failed";
    static constexpr const char* kDiscardTitle = "Unsaved changes";

    explicit TF_Form_Edit(UserDialogs& dialogs, QWidget* parent = nullptr);

    // Full path of the file being edited; set by the main window before the editor is shown.
    std::string FORMNAME;

    LineNumberMemo* memo() const { return Memo1; }
    QListWidget* findingsList() const { return m_findings; }
    // The findings of the last check of the text, in line order.
    const std::vector<ParseIssue>& findings() const { return m_issues; }

public slots:
    // Loads FORMNAME into the memo when the file exists and names it in the title. A file that
    // cannot be read is reported and the memo keeps its text. What the memo then shows counts
    // as the text opened.
    void FormActivate();
    // Save: backup, write, close with the result Accepted. A write that fails is reported with
    // the file's name and the reason, and the editor stays open with its text.
    void MenuItem1Click();
    // Cancel: close with the result Rejected; nothing is written.
    void MenuItem2Click();
    // Cancel, Escape and the close button end here: edited text is thrown away only when the
    // user agrees; otherwise the editor stays open.
    void reject() override;
    // Checks the memo's text now and shows the findings.
    void checkText();

protected:
    // The file is loaded each time the editor opens, not each time the focus comes back to it
    // (from its own error box, or from another program): that would put the file over the
    // text being edited.
    void showEvent(QShowEvent* event) override;

private:
    void loadFile();
    void showFindings();
    void findingChosen(QListWidgetItem* item);
    // The memo's text as the bytes of the file, in the encoding it was loaded in.
    std::string memoBytes() const;
    // The name of FORMNAME's file, without its folder, as the user reads it.
    QString fileName() const;

    UserDialogs& m_dialogs;
    QMenuBar* MainMenu1 = nullptr;
    QAction* MenuItem1 = nullptr; // Save
    QAction* MenuItem2 = nullptr; // Cancel
    LineNumberMemo* Memo1 = nullptr;
    QListWidget* m_findings = nullptr;
    QTimer* m_checkTimer = nullptr;
    std::vector<ParseIssue> m_issues;
    // The text as opened or last saved; the memo's text is edited while it differs.
    QString m_openedText;
    // The file last loaded was no valid UTF-8 and was read byte for byte as Latin-1; it is
    // written back the same way, so that bytes the user did not touch stay as they were.
    bool m_latin1 = false;
};

} // namespace vk
