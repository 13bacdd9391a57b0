/*
 * Top-level window over one browse session. The session holds the rows, log and path list. The
 * window forwards double-clicks, path choices and menu commands to it. The session reports back
 * through the TBrowseListener overrides, which update the status line, log view, model, path box
 * or error dialog. RowsChanged refills the path box under a flag that the activation handler
 * checks. Closing deletes the window, and the destructor removes the log view before the session
 * is destroyed.
 */
#include "gui/BrowseServerWindow.h"

#include <algorithm>

#include <QComboBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include "gui/Guarded.h"
#include "gui/PaneItemModel.h"
#include "gui/QtText.h"
#include "gui/WinConsole.h"
#include "platform/Paths.h"
#include "session/MainForm.h"

namespace quillon {

TfrmBrowseServer::TfrmBrowseServer(TfrmMain& main, const Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window),
      session_(std::make_unique<TBrowseSession>(main.Loop(), main, settings, *this, "")) {
    setObjectName("TfrmBrowseServer");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ToQString(session_->Title()));
    // Default way to show errors, replaceable through SetErrorShower.
    showError_ = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };
    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    commands_ = menuBar->addMenu(QString::fromUtf8("命令(&C)"));
    commands_->setObjectName("Commands1");
    pathBox_ = new QComboBox(this);
    pathBox_->setObjectName("BrowsePathBox");
    layout->addWidget(pathBox_);
    auto* split = new QSplitter(Qt::Vertical, this);
    layout->addWidget(split, 1);
    browse_ = new QTreeView(split);
    browse_->setObjectName("Browse");
    browse_->setRootIsDecorated(false);
    browse_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The selectLine setting chooses whole-row or single-cell selection.
    browse_->setSelectionBehavior(settings.selectLine ? QAbstractItemView::SelectRows
                                                      : QAbstractItemView::SelectItems);
    model_ = new PaneItemModel(session_->Rows(), TRowSource::Remote, this);
    browse_->setModel(model_);
    console_ = new TWinConsole(session_->Console(), split);
    console_->setObjectName("Memo1");
    status_ = new QLabel(this);
    status_->setObjectName("StatusBar");
    layout->addWidget(status_);
    BuildMenus();
    connect(browse_, &QTreeView::doubleClicked, this,
            Guarded([this](const QModelIndex& index) { session_->DoubleClick(index.row()); }));
    connect(pathBox_, &QComboBox::activated, this, Guarded([this](int index) {
                // The flag keeps this handler out while RowsChanged refills the box. A negative
                // index means no item.
                if (!fillingPathBox_ && index >= 0)
                    session_->ChangeDir(FromQString(pathBox_->itemText(index)));
            }));
    resize(560, 460);
}

TfrmBrowseServer::~TfrmBrowseServer() {
    // The log control holds on to the session's log store; it goes first, while the store is
    // there (the children would otherwise be deleted after the session).
    delete console_;
    console_ = nullptr;
}

void TfrmBrowseServer::BuildMenus() {
    popup_ = new QMenu(this);
    popup_->setObjectName("PopupBrowse");
    struct Item {
        const char* name;
        const char* caption;
        std::function<void()> run;
    };
    // Queue and View read the selection or the current row when triggered, not when the menu is
    // built.
    const Item items[] = {
        {"mnuQueue", "添加到队列(&Q)", [this] { session_->QueueRows(SelectedRows()); }},
        {"popView", "查看(&V)", [this] { session_->ViewRow(browse_->currentIndex().row()); }},
        {"mnuChangeDir", "更改目录(&D)...", [this] { ChangeDirPrompt(); }},
        {"mnuClose", "断开(&L)", [this] { session_->CloseSession(); }},
    };
    // Each command is added to both the Commands menu and the popup under the same object name,
    // which UpdateMenus uses to find them.
    for (const Item& item : items) {
        for (QMenu* menu : {commands_, popup_}) {
            QAction* action = menu->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(item.name);
            connect(action, &QAction::triggered, this, Guarded(item.run));
        }
    }
    commands_->addSeparator();
    QAction* close = commands_->addAction(QString::fromUtf8("关闭(&X)"));
    close->setObjectName("popExit");
    connect(close, &QAction::triggered, this, Guarded([this] { this->close(); }));
    browse_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(browse_, &QWidget::customContextMenuRequested, this, Guarded([this](const QPoint& at) {
                // Enabling is refreshed just before either menu shows, because the selection and
                // session state change without telling the menus.
                UpdateMenus();
                popup_->popup(browse_->viewport()->mapToGlobal(at));
            }));
    connect(commands_, &QMenu::aboutToShow, this, Guarded([this] { UpdateMenus(); }));
}

void TfrmBrowseServer::UpdateMenus() {
    const bool selection = !SelectedRows().empty();
    for (QMenu* menu : {commands_, popup_}) {
        for (QAction* action : menu->actions()) {
            // Queue and View need at least one selected row. Change Directory needs a session that
            // is logged in and not busy.
            if (action->objectName() == "mnuQueue" || action->objectName() == "popView")
                action->setEnabled(selection);
            if (action->objectName() == "mnuChangeDir")
                action->setEnabled(!session_->Busy() && session_->LoggedIn());
        }
    }
}

std::vector<std::size_t> TfrmBrowseServer::SelectedRows() const {
    std::vector<std::size_t> rows;
    for (const QModelIndex& index : browse_->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(index.row()));
    // selectedRows returns rows in selection order; sorting hands the session ascending indexes.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TfrmBrowseServer::ChangeDirPrompt() {
    bool ok = false;
    const QString path =
        QInputDialog::getText(this, QString::fromUtf8("更改目录"), QString::fromUtf8("新建目录"),
                              QLineEdit::Normal, ToQString(session_->CurrentPath()), &ok);
    // Cancelling or an empty answer changes nothing. Otherwise the path gets a trailing separator
    // before the change.
    if (ok && !path.isEmpty()) session_->ChangeDir(IncludeTrailingSeparator(FromQString(path)));
}

void TfrmBrowseServer::Open() {
    session_->Open();
}

void TfrmBrowseServer::StatusChanged(const std::string& text) {
    status_->setText(ToQString(text));
}

void TfrmBrowseServer::ConsoleLineAdded() {
    console_->LineAdded();
}

void TfrmBrowseServer::RowsChanged() {
    model_->Reload();
    // Set during the refill so that the activated handler does not change directory.
    fillingPathBox_ = true;
    pathBox_->clear();
    for (const std::string& item : session_->PathItems()) pathBox_->addItem(ToQString(item));
    // Selects the first path item, or none when the list is empty.
    pathBox_->setCurrentIndex(pathBox_->count() > 0 ? 0 : -1);
    fillingPathBox_ = false;
    // The name, size and date columns start at 150, 85 and 85 pixels and grow to their rows.
    const int widths[] = {150, 85, 85, 0};
    for (int column = 0; column < model_->columnCount(); ++column) {
        browse_->resizeColumnToContents(column);
        // For example, a name column whose contents fit in 120 pixels is widened to 150, while one
        // needing 200 keeps 200.
        browse_->setColumnWidth(column, std::max(widths[column], browse_->columnWidth(column)));
    }
}

void TfrmBrowseServer::ShowError(const std::string& text) {
    showError_(ToQString(text));
}

void TfrmBrowseServer::CloseRequested() {
    close();
}

void TfrmBrowseServer::ViewFile(const std::string& localFile) {
    // The fetched local file goes back to the session, which shows it.
    session_->ShowFetchedFile(localFile);
}

}  // namespace quillon
