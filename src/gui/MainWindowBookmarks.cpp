// The bookmark menu's items of the current site, and the bookmark editor.
#include <QAction>
#include <QMenu>

#include "gui/BookmarkDialog.h"
#include "gui/Guarded.h"
#include "gui/MainWindow.h"
#include "gui/QtText.h"
#include "platform/Text.h"
#include "session/CommandTable.h"
#include "session/MainForm.h"
#include "sites/SitesMenu.h"

namespace quillon {

void MainWindow::BuildBookmarksMenu(QMenu* menu) {
    bookmarksMenu_ = menu;
    connect(menu, &QMenu::aboutToShow, this, Guarded([this] { PrepareBookmarksMenu(); }));
    PrepareBookmarksMenu();
}

void MainWindow::PrepareBookmarksMenu() {
    controller_->PrepareBookmarkMenu();
    UpdateCommands();
    // The add and edit commands come from the command table; what follows them is the site's.
    qsizetype fixed = 0;
    for (const TCommand& command : Commands())
        if (command.menu == TCommandMenu::Bookmarks) ++fixed;
    const QList<QAction*> actions = bookmarksMenu_->actions();
    for (qsizetype i = fixed; i < actions.size(); ++i) {
        bookmarksMenu_->removeAction(actions[i]);
        if (actions[i]->parent() == bookmarksMenu_) actions[i]->deleteLater();
    }
    const auto& items = controller_->Bookmarks().Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const BookmarkMenuItem& item = items[i];
        if (item.kind == BookmarkMenuItemKind::Add || item.kind == BookmarkMenuItemKind::Edit)
            continue;
        if (item.kind == BookmarkMenuItemKind::Separator) {
            bookmarksMenu_->addSeparator();
            continue;
        }
        // A bookmark's "&" is part of its name, not an accelerator.
        const bool home = item.kind == BookmarkMenuItemKind::Home;
        auto* action = bookmarksMenu_->addAction(
            ToQString(home ? item.caption : EscapeAmpersands(item.caption)));
        action->setObjectName(
            home ? QStringLiteral("mnuHomeDirectory")
                 : QStringLiteral("mnuBookmark%1").arg(i - BookmarkMenu::kFixedItems + 1));
        action->setEnabled(item.enabled);
        action->setToolTip(ToQString(item.directory));
        connect(action, &QAction::triggered, this, Guarded([this, i] {
                    controller_->GoToBookmark(i);
                    UpdateControls();
                }));
    }
}

void MainWindow::EditBookmarks() {
    // The site is taken now: the session may change while the dialog is open.
    const std::string site = controller_->CurrentSite();
    TfrmBookmark dialog(controller_->SiteBookmarks(), this);
    if (dialog.exec() == QDialog::Accepted) controller_->BookmarksEdited(site, dialog.Bookmarks());
    PrepareBookmarksMenu();
}

}  // namespace quillon
