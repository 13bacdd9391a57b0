// The main window outside itself: hidden into the notification area, and watching the clipboard
// for FTP addresses copied in other programs.
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

#include "gui/Guarded.h"
#include "gui/MainWindow.h"
#include "gui/QtText.h"
#include "gui/WinConsole.h"
#include "session/CommandTable.h"
#include "session/MainForm.h"

namespace quillon {

namespace {

// Notification areas cut longer tips or refuse them.
constexpr int kLongestTrayTip = 63;

}  // namespace

QString MainWindow::TrayTip(const QString& title) {
    QString tip = title;
    int characters = 0;
    for (int i = 0; i < tip.size(); ++i) {
        if (tip[i].isLowSurrogate()) continue;
        if (++characters > kLongestTrayTip) {
            tip.truncate(i);
            break;
        }
    }
    return tip;
}

void MainWindow::BuildTray() {
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    tray_ = new QSystemTrayIcon(icon, this);
    tray_->setObjectName("TrayIcon");
    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName("TrayMenu");
    AddCommands(trayMenu_, TCommandMenu::Tray);
    tray_->setContextMenu(trayMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this,
            Guarded([this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick) RestoreFromTray();
            }));
    trayAvailable_ = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
}

void MainWindow::HideToTray() {
    if (hiddenToTray_) return;
    if (!trayAvailable_()) {
        showMinimized();
        return;
    }
    tray_->setToolTip(TrayTip(applicationTitle_));
    tray_->show();
    hiddenToTray_ = true;
    hide();
}

void MainWindow::RestoreFromTray() {
    if (!hiddenToTray_) return;
    hiddenToTray_ = false;
    showNormal();
    raise();
    activateWindow();
    tray_->hide();
    console_->viewport()->update();
}

void MainWindow::SetApplicationTitle(const QString& title) {
    applicationTitle_ = title;
    // The tip follows the title while the window is hidden: it shows a run's progress there.
    if (hiddenToTray_) tray_->setToolTip(TrayTip(title));
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || !settings_->hide) return;
    // Hidden from the loop: the window manager is still minimising the window now.
    QTimer::singleShot(0, this, Guarded([this] {
                           if (isMinimized() && trayAvailable_()) HideToTray();
                       }));
}

void MainWindow::WatchClipboard() {
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, Guarded([this] {
                ClipboardChanged(QGuiApplication::applicationState() == Qt::ApplicationActive);
            }));
}

void MainWindow::ClipboardChanged(bool copiedHere) {
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) return;
    controller_->ClipboardTextCopied(FromQString(text), copiedHere);
}

}  // namespace quillon
