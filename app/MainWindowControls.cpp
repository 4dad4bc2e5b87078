#include "app/MainWindowControls.h"

#include "app/ChangedMarker.h"
#include "app/FormView.h"
#include "app/StatusLine.h"
#include "device/ConnectionState.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>

#include <algorithm>

namespace vk {
namespace {

constexpr const char* kDeviceListText = "USB devices";
// The narrowest client area the layout ever gives the window (the connect button's right edge
// plus 10).
constexpr int kNarrowestClientWidth = 397;
constexpr int kProgressHeight = 5; // a slim bar in the gap between L_Msg and the group boxes

template <typename Widget>
Widget* place(Widget* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

QFrame* legendShape(QWidget* parent, const char* name, const QRect& geometry, const QColor& fill) {
    auto* shape = place(new QFrame(parent), name, geometry);
    shape->setFrameStyle(QFrame::Box | QFrame::Plain);
    shape->setLineWidth(1);
    shape->setAutoFillBackground(true);
    QPalette palette = shape->palette();
    palette.setColor(QPalette::Window, fill);
    palette.setColor(QPalette::WindowText, Qt::black);
    shape->setPalette(palette);
    return shape;
}

QComboBox* comboBox(QWidget* parent, const char* name, const QRect& geometry, const QString& text) {
    auto* box = place(new QComboBox(parent), name, geometry);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setEditText(text);
    return box;
}

// Bold with a 29-pixel character height; a fallback font wider than the design's is made
// smaller until both captions fit between the label's left and the narrowest window's right
// edge, so that the text is never cut off.
void fitMessageFont(QLabel* message, QFont font) {
    font.setBold(true);
    const int room = kNarrowestClientWidth - message->x();
    int captionWidth = 0;
    for (int pixels = 29; pixels >= 12; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        captionWidth = std::max(metrics.horizontalAdvance(QStringLiteral("Reading data")),
                                metrics.horizontalAdvance(QStringLiteral("Writing data")));
        if (captionWidth + 2 <= room)
            break;
    }
    message->setFont(font);
    message->resize(std::max(message->width(), captionWidth + 2), message->height());
    QPalette palette = message->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    message->setPalette(palette);
}

QAction* action(QMenu* menu, const QString& text, const char* name) {
    QAction* added = menu->addAction(text);
    added->setObjectName(QLatin1String(name));
    return added;
}

QMenu* menu(QMainWindow* window, const QString& title, const char* name) {
    QMenu* added = window->menuBar()->addMenu(title);
    added->setObjectName(QLatin1String(name));
    return added;
}

} // namespace

void MainWindowControls::setupUi(QMainWindow* window) {
    window->setObjectName(QStringLiteral("Form1"));
    window->setWindowTitle(QStringLiteral("Form1"));
    // The design font where it exists; a font of similar width elsewhere, at the same
    // 12-pixel size (9 points at 96 dpi), so that the texts fit the design geometry.
    QFont font = window->font();
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans Condensed"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(12);
    window->setFont(font);

    // The client area keeps the size the layout gives it; the scroll area around it shows all
    // of it while the window fits the screen, and scrolls it when it does not.
    m_scroll = new QScrollArea(window);
    m_scroll->setObjectName(QStringLiteral("FormScrollArea"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_client = new QWidget;
    m_client->setObjectName(QStringLiteral("ClientArea"));
    m_client->resize(kClientWidth, kClientHeight);
    m_scroll->setWidget(m_client);
    // The wire panel, when shown, goes to the right of the form.
    auto* central = new QWidget(window);
    central->setObjectName(QStringLiteral("CentralArea"));
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_scroll, 1);
    window->setCentralWidget(central);

    ComboBox1 = comboBox(m_client, "ComboBox1", {24, 8, 240, 23}, QLatin1String(kDeviceListText));
    B_connect = place(new QPushButton(QLatin1String(ConnectionState::CONN_B[0]), m_client),
                      "B_connect", {291, 8, 96, 28});
    B_read = place(new QPushButton(QStringLiteral("Read"), m_client), "B_read", {32, 72, 75, 27});
    B_write =
        place(new QPushButton(QStringLiteral("Write"), m_client), "B_write", {120, 72, 75, 27});
    B_write->setDefault(true);
    // A main window has no default button of its own: Enter presses "Write" from anywhere in
    // the window, as in a dialog.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), window);
        QObject::connect(enter, &QShortcut::activated, B_write, [write = B_write] {
            if (write->isVisible() && write->isEnabled())
                write->click();
        });
    }
    B_Edit = place(new QPushButton(QStringLiteral("Edit format"), m_client), "B_Edit",
                   {291, 37, 96, 27});
    B_Edit->hide();
    ComboBox2 = comboBox(m_client, "ComboBox2", {24, 36, 240, 23}, QStringLiteral("ComboBox2"));
    ComboBox2->hide();
    Edit1 = place(new QLineEdit(QStringLiteral("Edit1"), m_client), "Edit1", {206, 72, 154, 23});
    Edit1->hide();

    Version = place(new QLabel(QStringLiteral("Version 0.0.0 by Quillamor"), m_client), "Version",
                    {8, 224, 155, 15});
    Shape1 = legendShape(m_client, "Shape1", {176, 222, 31, 17}, Qt::yellow);
    Label1 =
        place(new QLabel(QStringLiteral("Not received"), m_client), "Label1", {208, 224, 67, 15});
    Shape2 = legendShape(m_client, "Shape2", {288, 221, 31, 17}, Qt::red);
    Label2 =
        place(new QLabel(QStringLiteral("Out of range"), m_client), "Label2", {320, 224, 67, 15});
    m_changedShape = legendShape(m_client, "ChangedShape", {400, 221, 31, 17}, Qt::white);
    (new ChangedMarker(m_changedShape, m_changedShape->rect()))->show();
    m_changedCaption = place(new QLabel(QStringLiteral("Changed, not written"), m_client),
                             "ChangedCaption", {432, 224, 67, 15});
    Shape3 =
        legendShape(m_client, "Shape3", {512, 221, 31, 17}, FormView::markColor(Mark::Differs));
    Label3 = place(new QLabel(QStringLiteral("Differs from file"), m_client), "Label3",
                   {544, 224, 67, 15});
    // Each comes with the first mark of its kind.
    for (QWidget* entry :
         {static_cast<QWidget*>(m_changedShape), static_cast<QWidget*>(m_changedCaption),
          static_cast<QWidget*>(Shape3), static_cast<QWidget*>(Label3)})
        entry->hide();
    const std::pair<QWidget*, QString> meanings[] = {
        {Shape1, StatusLine::meaning(Mark::Yellow)},
        {Label1, StatusLine::meaning(Mark::Yellow)},
        {Shape2, StatusLine::meaning(Mark::Red)},
        {Label2, StatusLine::meaning(Mark::Red)},
        {m_changedShape, StatusLine::changedMeaning()},
        {m_changedCaption, StatusLine::changedMeaning()},
        {Shape3, StatusLine::meaning(Mark::Differs)},
        {Label3, StatusLine::meaning(Mark::Differs)},
    };
    for (const auto& [entry, meaning] : meanings)
        entry->setToolTip(meaning);

    L_Msg =
        place(new QLabel(QStringLiteral("Reading data"), m_client), "L_Msg", {204, 64, 181, 40});
    const QRect messageDesign = L_Msg->geometry(); // the progress bar stays inside it
    fitMessageFont(L_Msg, font);
    Progress = place(new QProgressBar(m_client), "Progress",
                     {messageDesign.left(), messageDesign.bottom() + 1 - kProgressHeight,
                      messageDesign.width(), kProgressHeight});
    Progress->setTextVisible(false);
    Progress->setFormat(QStringLiteral("Block %v of %m"));
    Progress->hide();

    window->menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = menu(window, QStringLiteral("File"), "MenuItem1");
    MenuItem2 = action(file, QStringLiteral("Save"), "MenuItem2");
    MenuItem3 = action(file, QStringLiteral("Load"), "MenuItem3");
    CompareItem = action(file, QStringLiteral("Compare…"), "CompareItem");
    MigrateItem = action(file, QStringLiteral("Migrate…"), "MigrateItem");
    MenuItem4 = action(file, QStringLiteral("Exit"), "MenuItem4");
    QMenu* edit = menu(window, QStringLiteral("Edit"), "EditMenu");
    MenuRevertField = action(edit, QStringLiteral("Revert field"), "MenuRevertField");
    MenuRevertAll = action(edit, QStringLiteral("Revert all"), "MenuRevertAll");
    MenuUndo = action(edit, QStringLiteral("Undo"), "MenuUndo");
    MenuUndo->setShortcut(QKeySequence::Undo);
    for (QAction* takeBack : {MenuRevertField, MenuRevertAll, MenuUndo})
        takeBack->setEnabled(false);
    edit->addSeparator();
    m_findAction = action(edit, QStringLiteral("Find\u2026"), "FindAction");
    m_findAction->setShortcut(QKeySequence::Find);
    QMenu* view = menu(window, QStringLiteral("View"), "ViewMenu");
    m_wireViewAction = action(view, QStringLiteral("Wire view"), "WireViewAction");
    m_wireViewAction->setCheckable(true);
    m_stationAction = action(view, QStringLiteral("Production station\u2026"), "StationAction");
    QMenu* options = menu(window, QStringLiteral("Options"), "OptionsMenu");
    FastExchangeItem = action(options, QStringLiteral("Fast exchange"), "FastExchangeItem");
    FastExchangeItem->setCheckable(true);
}

} // namespace vk
