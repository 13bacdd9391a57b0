// The "FTP 服务器" button and its menu of groups and sites: one click connects to a site.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "gui/Guarded.h"
#include "gui/MainWindow.h"
#include "gui/QtText.h"
#include "gui/SiteDialog.h"
#include "gui/SiteGroupDialog.h"
#include "platform/Text.h"
#include "session/MainForm.h"
#include "sites/SitesMenu.h"

namespace quillon {

void MainWindow::BuildSitesButton() {
    groupMenu_ = new QMenu(btnServerList_);
    groupMenu_->setObjectName("GroupMenu");
    // The button opens the menu just below itself, from the mouse or from the keyboard.
    btnServerList_->setMenu(groupMenu_);
    const QString name = QStringLiteral("FTP 服务器");
    btnServerList_->setAccessibleName(name);
    btnServerList_->setToolTip(name);
    connect(groupMenu_, &QMenu::aboutToShow, this, Guarded([this] { RebuildSitesMenu(); }));
    RebuildSitesMenu();
}

void MainWindow::RebuildSitesMenu() {
    for (QMenu* group : groupMenu_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        group->deleteLater();
    groupMenu_->clear();
    for (const TSitesMenuGroup& group : controller_->SitesMenu()) {
        // A group name is shown as it is, "&" included.
        QMenu* submenu = groupMenu_->addMenu(ToQString(EscapeAmpersands(group.caption)));
        // A menu taller than the screen is laid out in columns by Qt itself, each as high as
        // the screen allows; a bar of our own would only split a column.
        for (std::size_t k = 0; k < group.siteCaptions.size(); ++k) {
            QAction* site = submenu->addAction(ToQString(group.siteCaptions[k]));
            const int position = group.position;
            connect(site, &QAction::triggered, this, Guarded([this, site, position] {
                        controller_->ConnectToMenuSite(FromQString(site->text()), position);
                        UpdateControls();
                    }));
        }
    }
}

void MainWindow::AddCurrentSite() {
    std::vector<std::string> groups;
    for (const TSitesMenuGroup& group : controller_->SitesMenu()) groups.push_back(group.caption);
    TfrmSiteGroup dialog(
        groups,
        [this](const std::string& group, const std::string& name, std::string& error) {
            return controller_->AddCurrentSite(group, name, error);
        },
        this);
    if (dialog.exec() == QDialog::Accepted) RebuildSitesMenu();
}

void MainWindow::OpenSiteManager(bool editCurrent) {
    SiteStore* store = controller_->Sites();
    if (!store) return;
    TfrmSite dialog(
        *store, settings_->autoSave, [this] { RebuildSitesMenu(); }, TfrmSite::Mode::Manage,
        nullptr, this);
    if (editCurrent) {
        dialog.Manager().ShowSite(controller_->SiteGroupPosition(), controller_->CurrentSite());
        dialog.ShowState();
    }
    if (siteDialogHook_) siteDialogHook_(dialog);
    if (!dialog.Finished()) dialog.exec();
    controller_->SiteManagerClosed();
    if (dialog.SiteToConnect())
        controller_->ConnectToSite(*dialog.SiteToConnect(), dialog.Manager().SelectedGroup());
    UpdateControls();
}

bool MainWindow::ChooseTargetSite() {
    SiteStore* store = controller_->Sites();
    if (!store) return false;
    TfrmSite dialog(
        *store, settings_->autoSave, [] {}, TfrmSite::Mode::ChooseTarget, nullptr, this);
    if (siteDialogHook_) siteDialogHook_(dialog);
    if (!dialog.Finished()) dialog.exec();
    if (!dialog.Target()) return false;
    controller_->UploadToChosenSite(dialog.Target()->site, dialog.Target()->remoteDirectory);
    UpdateControls();
    return true;
}

}  // namespace quillon
