// The panes' pop-up menus, the rows and selection the controller changed behind the lists, and
// the switches that show or hide the window's parts (toolbar, queue, information panel).
#include <QAbstractItemView>
#include <QItemSelection>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QToolBar>
#include <QTreeView>

#include "gui/Guarded.h"
#include "gui/MainWindow.h"
#include "gui/PaneItemModel.h"
#include "gui/QtText.h"
#include "session/CommandTable.h"
#include "session/MainForm.h"

namespace quillon {

void MainWindow::BuildPaneMenus() {
    for (const bool remote : {false, true}) {
        auto* menu = new QMenu(this);
        menu->setObjectName(remote ? "RemotePopupMenu" : "LocalPopupMenu");
        const unsigned char which = remote ? kRemotePopup : kLocalPopup;
        TCommandMenu group = TCommandMenu::None;
        for (const TCommand& command : Commands()) {
            if (!(command.popups & which)) continue;
            // The menu bar's grouping shows here too.
            if ((command.separatorBefore || command.menu != group) && !menu->isEmpty())
                menu->addSeparator();
            group = command.menu;
            QAction* action = CommandAction(command);
            menu->addAction(action);
            // A pane's shortcut works in the panes only: elsewhere the key is the focused
            // control's own (Ctrl+A in the queue or a text box selects there).
            if (!action->shortcut().isEmpty()) {
                action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
                for (QWidget* list :
                     {static_cast<QWidget*>(localPane_), static_cast<QWidget*>(localIcons_),
                      static_cast<QWidget*>(remotePane_), static_cast<QWidget*>(remoteIcons_)})
                    if (!list->actions().contains(action)) list->addAction(action);
            }
        }
        (remote ? remoteMenu_ : localMenu_) = menu;
        // Commands that need rows or a selection follow the pane at once, so that their
        // shortcuts work and the menu bar shows them right.
        PaneItemModel* model = remote ? remoteModel_ : localModel_;
        connect(model, &QAbstractItemModel::modelReset, this,
                Guarded([this] { UpdateCommands(); }));
        QTreeView* details = remote ? remotePane_ : localPane_;
        QListView* icons = remote ? remoteIcons_ : localIcons_;
        connect(details->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                Guarded([this] { UpdateCommands(); }));
        for (QAbstractItemView* list :
             {static_cast<QAbstractItemView*>(details), static_cast<QAbstractItemView*>(icons)}) {
            list->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(list, &QWidget::customContextMenuRequested, this,
                    Guarded([this, remote, list](const QPoint& position) {
                        ShowPaneMenu(remote, list, position);
                    }));
        }
    }
}

void MainWindow::ShowPaneMenu(bool remote, QAbstractItemView* list, const QPoint& position) {
    // The menu's commands act on the pane it was opened on, focused or not.
    controller_->PaneUsed(remote);
    UpdateCommands();
    PanePopupMenu(remote)->popup(list->viewport()->mapToGlobal(position));
}

void MainWindow::PaneRowsChanged(bool remote) {
    PaneItemModel* model = remote ? remoteModel_ : localModel_;
    QTreeView* pane = remote ? remotePane_ : localPane_;
    const TQuillListView& view = controller_->Panes().View(remote);
    const std::vector<std::size_t> selected = view.SelectedIndexes();
    model->Reload();
    QItemSelection selection;
    const int lastColumn = model->columnCount() - 1;
    for (std::size_t row : selected) {
        const int at = static_cast<int>(row);
        selection.select(model->index(at, 0), model->index(at, lastColumn));
    }
    // One change for the whole selection: the list copies it back to the controller as it is.
    pane->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    PaneSelectionChanged(pane, view, remote ? remoteCount_ : localCount_);
}

bool MainWindow::InfoPanelShown() const {
    return !localCount_->isHidden();
}

void MainWindow::SetInfoPanelShown(bool shown) {
    localCount_->setVisible(shown);
    remoteCount_->setVisible(shown);
    layout_.showInfoPanel = shown;
}

bool MainWindow::ViewSwitchChecked(TViewAction action) const {
    switch (action) {
        case TViewAction::ShowToolbar:
            return toolbar_ && !toolbar_->isHidden();
        case TViewAction::ShowQueue:
            return !queue_->isHidden();
        case TViewAction::ShowInfoPanel:
            return InfoPanelShown();
        default:
            return false;
    }
}

void MainWindow::ToggleViewSwitch(TViewAction action) {
    const bool shown = !ViewSwitchChecked(action);
    switch (action) {
        case TViewAction::ShowToolbar:
            toolbar_->setVisible(shown);
            layout_.showToolbar = shown;
            break;
        case TViewAction::ShowQueue:
            queue_->setVisible(shown);
            layout_.showQueue = shown;
            break;
        case TViewAction::ShowInfoPanel:
            SetInfoPanelShown(shown);
            break;
        default:
            break;
    }
}

}  // namespace quillon
