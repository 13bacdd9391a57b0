// What screen readers call the window's parts, and the order Tab walks them in: the quick-connect
// bar, each pane below its path box, then the log and the queue.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include "gui/MainWindow.h"
#include "gui/WinConsole.h"

namespace quillon {

void MainWindow::NameWindowParts() {
    // Lists and boxes without a visible label have only these names to go by.
    const std::pair<QWidget*, const char*> names[] = {
        {localPane_, "本地文件"},   {localIcons_, "本地文件"},   {remotePane_, "远程文件"},
        {remoteIcons_, "远程文件"}, {localPathBox_, "本地路径"}, {remotePathBox_, "远程路径"},
        {queue_, "传输队列"},       {console_, "日志"},          {toolbar_, "工具栏"},
    };
    for (const auto& [widget, name] : names) widget->setAccessibleName(QString::fromUtf8(name));
    // The count lines and the transfer-mode switch are read by what they show; a fixed name
    // would hide it. What they are about goes into the description.
    localCount_->setAccessibleDescription(QString::fromUtf8("本地信息"));
    remoteCount_->setAccessibleDescription(QString::fromUtf8("远程信息"));
    if (auto* styles = toolbar_->findChild<QToolButton*>("ViewStyleButton"))
        styles->setAccessibleName(styles->toolTip());

    QWidget* const chain[] = {btnServerList_, txtFTPServer_, txtUser_,       txtPass_,
                              txtPort_,       btnConnect_,   btnDisconnect_, btnAbort_,
                              localPathBox_,  localPane_,    localIcons_,    remotePathBox_,
                              remotePane_,    remoteIcons_,  console_,       queue_};
    for (std::size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace quillon
