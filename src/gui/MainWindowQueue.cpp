// The main window's transfer queue: its list, pop-up menu, Delete key and drops. The commands and
// their rules are the controller's; the window hands over the list's selection before each
// command and shows the controller's selection after it.
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelection>
#include <QMenu>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

#include "gui/FileFilter.h"
#include "gui/Guarded.h"
#include "gui/MainWindow.h"
#include "gui/PaneItemModel.h"
#include "gui/QueueDialog.h"
#include "gui/QueueItemModel.h"
#include "gui/RowDrag.h"
#include "session/CommandTable.h"
#include "session/MainForm.h"
#include "transfer/QueueSaveDialog.h"

namespace quillon {

namespace {

QString NativeQueueFileChooser(QWidget* parent, const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

}  // namespace

void MainWindow::BuildQueueView() {
    queueModel_ = new QueueItemModel(controller_->Queue(), this);
    queue_ = new QTreeView(this);
    queue_->setObjectName("Queue");
    queue_->setModel(queueModel_);
    queue_->setRootIsDecorated(false);
    queue_->setUniformRowHeights(true);
    queue_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    queue_->setSelectionBehavior(QAbstractItemView::SelectRows);
    queue_->setDragEnabled(true);
    queue_->installEventFilter(this);
    // The controller keeps the queue's selection too, so that a change of the entries (a row
    // added from a pane, a transfer done) shows the rows that were selected before.
    connect(queue_->selectionModel(), &QItemSelectionModel::selectionChanged, this, Guarded([this] {
                if (restoringQueueSelection_) return;
                controller_->QueueSelect(QueueViewSelection());
                UpdateCommands();
            }));
    queue_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(queue_, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint& position) { ShowQueueMenu(position); }));
    queueFileChooser_ = NativeQueueFileChooser;
    BuildQueueMenu();
}

void MainWindow::BuildQueueMenu() {
    queueMenu_ = new QMenu(this);
    queueMenu_->setObjectName("QueueMenu");
    AddCommands(queueMenu_, TCommandMenu::Queue);
}

void MainWindow::SetQueueFileChooser(QueueFileChooser chooser) {
    queueFileChooser_ = std::move(chooser);
}

void MainWindow::ShowQueueMenu(const QPoint& position) {
    UpdateQueueMenu();
    queueMenu_->popup(queue_->viewport()->mapToGlobal(position));
}

void MainWindow::UpdateQueueMenu() {
    controller_->QueueSelect(QueueViewSelection());
    UpdateCommands();
}

void MainWindow::RunQueueCommand(const std::function<void(TfrmMain&)>& command) {
    controller_->QueueSelect(QueueViewSelection());
    command(*controller_);
    RestoreQueueSelection();
}

std::vector<size_t> MainWindow::QueueViewSelection() const {
    std::vector<size_t> rows;
    for (const QModelIndex& index : queue_->selectionModel()->selectedRows())
        rows.push_back(static_cast<size_t>(index.row()));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void MainWindow::RestoreQueueSelection() {
    QItemSelection selection;
    const int lastColumn = queueModel_->columnCount() - 1;
    for (size_t row : controller_->Queue().SelectedRows()) {
        const int r = static_cast<int>(row);
        selection.select(queueModel_->index(r, 0), queueModel_->index(r, lastColumn));
    }
    restoringQueueSelection_ = true;
    queue_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    restoringQueueSelection_ = false;
}

void MainWindow::ReloadQueue() {
    queueModel_->Reload();
    RestoreQueueSelection();
    for (int column = 0; column < queueModel_->columnCount(); ++column)
        queue_->resizeColumnToContents(column);
    UpdateCommands();
}

void MainWindow::SaveQueue() {
    // The dialog writes the file itself; nothing in the window changes afterwards.
    TfrmQueue dialog(controller_->QueueSaveDialogStart(), controller_->Queue().Entries(), this);
    dialog.exec();
}

void MainWindow::LoadQueue() {
    const QString path =
        queueFileChooser_(this, QString::fromUtf8(kLoadQueueTitle), QtFileFilter(kLoadQueueFilter));
    if (path.isEmpty()) return;
    // The file's content tells a queue file from a site-queue file, whichever filter was chosen; a
    // site-queue file connects to its own server and runs there.
    controller_->Execute("RunQueueFile", {QFile::encodeName(path).toStdString(), {}});
}

bool MainWindow::RowsDropEvent(const TDraggedRows& rows, QDropEvent* drop) {
    if (rows.source == TRowSource::Queue) return QueueRowDropped(rows, drop);
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (drop->type() != QEvent::Drop) return true;
    const bool remote = rows.source == TRowSource::Remote;
    SelectPaneRows(remote ? remotePane_ : localPane_, rows.rows);
    controller_->AddSelectionToQueue(remote);
    return true;
}

bool MainWindow::PaneRowsDropEvent(bool toRemote, QWidget* viewport, const TDraggedRows& rows,
                                   QDropEvent* drop) {
    const bool fromRemote = rows.source == TRowSource::Remote;
    auto* view = qobject_cast<QAbstractItemView*>(viewport->parentWidget());
    const int onto = view ? view->indexAt(drop->position().toPoint()).row() : -1;
    // Within a pane, a row dragged onto itself goes nowhere.
    const bool ontoItself = toRemote == fromRemote &&
                            std::find(rows.rows.begin(), rows.rows.end(), onto) != rows.rows.end();
    if (rows.source == TRowSource::Queue || ontoItself ||
        !controller_->PaneTakesRows(toRemote, fromRemote, onto)) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(toRemote == fromRemote ? Qt::MoveAction : Qt::CopyAction);
    drop->accept();
    if (drop->type() != QEvent::Drop) return true;
    SelectPaneRows(fromRemote ? remotePane_ : localPane_, rows.rows);
    // The run may ask about a file that exists (a modal dialog): not inside the drag's own loop.
    QTimer::singleShot(0, this, Guarded([this, toRemote, fromRemote, onto] {
                           controller_->RowsDroppedOnPane(toRemote, fromRemote, onto);
                       }));
    return true;
}

bool MainWindow::QueueRowDropped(const TDraggedRows& rows, QDropEvent* drop) {
    // One row at a time moves; the controller decides whether this drop may move it.
    const int onto = queue_->indexAt(drop->position().toPoint()).row();
    const int from = rows.rows.front();
    if (rows.rows.size() != 1 || onto < 0 || onto == from) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (drop->type() != QEvent::Drop) return true;
    bool moved = false;
    RunQueueCommand([&](TfrmMain& main) {
        moved = main.QueueDrag(static_cast<size_t>(from), static_cast<size_t>(onto));
    });
    if (!moved) drop->ignore();
    return true;
}

void MainWindow::SelectPaneRows(QTreeView* pane, const std::vector<int>& rows) {
    std::vector<int> current;
    for (const QModelIndex& index : pane->selectionModel()->selectedIndexes())
        current.push_back(index.row());
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end()), current.end());
    if (current == rows) return;
    QItemSelection selection;
    QAbstractItemModel* model = pane->model();
    for (int row : rows)
        if (row < model->rowCount())
            selection.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
    pane->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

}  // namespace quillon
