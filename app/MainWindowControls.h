#pragma once
// The fixed controls of the main window and its menu, held as a generated form class holds its
// widgets: raw pointers to widgets the window owns, each named by its objectName(). The window
// connects them to its handlers; the group boxes of the form are not among them.
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QWidget;

namespace vk {

struct MainWindowControls {
    // Design size of the client area below the menu bar.
    static constexpr int kClientWidth = 406;
    static constexpr int kClientHeight = 245;

    // Creates the controls and the menu in `window`, which owns them, names the window "Form1"
    // and gives it the design font. Enter presses B_write from anywhere in the window. Each
    // legend entry (shape and caption) says in its tooltip what its mark means.
    void setupUi(QMainWindow* window);

    QScrollArea* m_scroll = nullptr; // holds m_client
    QWidget* m_client = nullptr;     // the fixed controls and the group boxes of the form
    QComboBox* ComboBox1 = nullptr;  // the device list
    QPushButton* B_connect = nullptr;
    QPushButton* B_read = nullptr;
    QPushButton* B_write = nullptr;
    QPushButton* B_Edit = nullptr;
    QComboBox* ComboBox2 = nullptr; // the form list: the format files of the documents folder
    QLineEdit* Edit1 = nullptr;     // the TCP endpoint
    QLabel* Version = nullptr;
    QFrame* Shape1 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Shape2 = nullptr;
    QLabel* Label2 = nullptr;
    // Legend of the changed mark ("Changed, not written"): a field's face with the violet
    // triangle the changed fields show; shown from the first changed mark.
    QFrame* m_changedShape = nullptr;
    QLabel* m_changedCaption = nullptr;
    QFrame* Shape3 = nullptr; // legend of "Differs from file", shown from the first comparison
    QLabel* Label3 = nullptr;
    QLabel* L_Msg = nullptr;
    QProgressBar* Progress = nullptr;    // block position of a running cycle, under L_Msg
    QAction* MenuItem2 = nullptr;        // File > Save
    QAction* MenuItem3 = nullptr;        // File > Load
    QAction* MenuItem4 = nullptr;        // File > Exit
    QAction* CompareItem = nullptr;      // File > Compare…
    QAction* MigrateItem = nullptr;      // File > Migrate…
    QAction* FastExchangeItem = nullptr; // Options > Fast exchange
    QAction* MenuRevertField = nullptr;  // Edit > Revert field
    QAction* MenuRevertAll = nullptr;    // Edit > Revert all
    QAction* MenuUndo = nullptr;         // Edit > Undo
    QAction* m_findAction = nullptr;     // Edit > Find…
    QAction* m_wireViewAction = nullptr; // View > Wire view
    QAction* m_stationAction = nullptr;  // View > Production station…
};

} // namespace vk
