/*
 * Shows and drives a TSiteManager, which holds the site state; the dialog displays it and reports
 * input. Every user action runs through Act, which calls the manager and then ShowState to redraw
 * every control. While ShowState runs, showing_ is set, and Act and the handlers ignore the
 * signals that setting controls fires. Manage mode shows the whole editor. ChooseTarget mode keeps
 * only the group and site lists, with the two group buttons acting as OK and Cancel. Every way of
 * closing goes through Finish.
 */
#include "gui/SiteDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/Guarded.h"
#include "gui/QtText.h"
#include "platform/Text.h"
#include "session/CommandTable.h"

namespace quillon {

namespace {

QString Text(const char* text) {
    return QString::fromUtf8(text);
}

// Message and input boxes over the dialog.
class DialogAsker final : public TSiteAsker {
  public:
    // Used when the constructor gets no asker; owner_ is the parent of every box it opens.
    explicit DialogAsker(QWidget* owner) : owner_(owner) {}
    void Error(const std::string& text) override {
        QMessageBox::critical(owner_, QApplication::applicationName(), ToQString(text));
    }
    void Information(const std::string& text) override {
        QMessageBox::information(owner_, QApplication::applicationName(), ToQString(text));
    }
    bool Confirm(const std::string& text, bool warning) override {
        // A warning confirmation defaults to No, so Enter doesn't agree to it. A plain question
        // keeps Qt's default button.
        const auto buttons = QMessageBox::Yes | QMessageBox::No;
        const QString title = QApplication::applicationName();
        const auto answer =
            warning ? QMessageBox::warning(owner_, title, ToQString(text), buttons, QMessageBox::No)
                    : QMessageBox::question(owner_, title, ToQString(text), buttons);
        return answer == QMessageBox::Yes;
    }
    std::optional<std::string> InputBox(const std::string& caption,
                                        const std::string& prompt) override {
        QInputDialog dialog(owner_);
        dialog.setWindowTitle(ToQString(caption));
        dialog.setLabelText(ToQString(prompt));
        dialog.setOkButtonText(Text("确定(&O)"));
        dialog.setCancelButtonText(Text("取消(&N)"));
        // Cancel gives nullopt, which keeps an empty answer apart from no answer.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return FromQString(dialog.textValue());
    }

  private:
    QWidget* owner_;
};

// UseGlobal is shown as the partial state of a three-way box. SwitchOf reverses the mapping, so a
// round trip keeps the value.
Qt::CheckState CheckStateOf(SiteSwitch value) {
    switch (value) {
        case SiteSwitch::On:
            return Qt::Checked;
        case SiteSwitch::Off:
            return Qt::Unchecked;
        case SiteSwitch::UseGlobal:
            break;
    }
    return Qt::PartiallyChecked;
}

SiteSwitch SwitchOf(const QCheckBox* box) {
    switch (box->checkState()) {
        case Qt::Checked:
            return SiteSwitch::On;
        case Qt::Unchecked:
            return SiteSwitch::Off;
        case Qt::PartiallyChecked:
            break;
    }
    return SiteSwitch::UseGlobal;
}

// Sets a box's text without moving the cursor of a box being typed in.
void ShowText(QLineEdit* box, const std::string& text) {
    const QString value = ToQString(text);
    // Writing only on a difference matters because setText moves the cursor to the end; an
    // unchanged box keeps its cursor.
    if (box->text() != value) box->setText(value);
}

// Returns the chosen path with 1 for the text-file filter or 2 for the old settings file. A
// cancelled dialog returns an empty path, which ImportClicked treats as no import.
std::pair<QString, int> ChooseImportFile(QWidget* parent) {
    // The patterns are the names' bracketed ends; Qt's own dialog matches them without case.
    const QString text = Text("文本文档(*.txt)");
    const QString old = Text("Quillon 1.X 文件(Quillon.ini)");
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("txt");
    dialog.setNameFilters({text, old});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // The number follows the name filter chosen in the dialog, not the file's own name.
    return {dialog.selectedFiles().front(), dialog.selectedNameFilter() == old ? 2 : 1};
}

}  // namespace

TfrmSite::TfrmSite(SiteStore& store, bool autoSave, std::function<void()> rebuildSitesMenu,
                   Mode mode, TSiteAsker* asker, QWidget* parent)
    : QDialog(parent), mode_(mode), importChooser_(ChooseImportFile) {
    setObjectName("TfrmSite");
    // With no asker passed, the dialog makes its own DialogAsker and keeps it in ownAsker_.
    if (!asker) {
        ownAsker_ = std::make_unique<DialogAsker>(this);
        asker = ownAsker_.get();
    }
    manager_ = std::make_unique<TSiteManager>(store, *asker, autoSave, std::move(rebuildSitesMenu));
    setWindowTitle(Text(mode == Mode::Manage ? "站点管理器" : "目标站点"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    layout->addLayout(left);
    // The lists are created here before being placed. BuildSiteMenu and BuildCommentMenu come
    // later because their menus are parented on SiteList_ and SiteMemo_.
    BuildLists();
    left->addWidget(GroupList_);
    left->addWidget(SiteList_, 1);
    tabSiteInfo_ = new QTabWidget(this);
    tabSiteInfo_->setObjectName("tabSiteInfo");
    tabSiteInfo_->addTab(BuildGeneralPage(), Text("常规"));
    tabSiteInfo_->addTab(BuildAdvancedPage(), Text("高级"));
    tabSiteInfo_->addTab(BuildStatisticsPage(), Text("站点状态"));
    auto* right = new QVBoxLayout;
    layout->addLayout(right, 1);
    right->addWidget(tabSiteInfo_, 1);
    // The buttons are created here and placed in the rows below.
    BuildButtons();
    auto* groupRow = new QHBoxLayout;
    for (QPushButton* b : {btnAddGroup_, btnDeleteGroup_, btnImportSite_}) groupRow->addWidget(b);
    left->addLayout(groupRow);
    auto* siteRow = new QHBoxLayout;
    for (QPushButton* b : {btnAddSite_, btnCloneSite_, btnDeleteSite_}) siteRow->addWidget(b);
    left->addLayout(siteRow);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    for (QPushButton* b : {btnConnect_, btnSave_, btnExit_}) bottom->addWidget(b);
    right->addLayout(bottom);
    BuildSiteMenu();
    BuildCommentMenu();
    // Manage mode opens the editor. The chooser opens the manager for choosing and then hides the
    // editing controls.
    if (mode == Mode::Manage) {
        manager_->Open();
    } else {
        manager_->OpenChooser();
        ArrangeForChooser();
    }
    // First draw of the manager's state, once every control exists.
    ShowState();
}

TfrmSite::~TfrmSite() = default;

void TfrmSite::BuildLists() {
    GroupList_ = new QComboBox(this);
    GroupList_->setObjectName("GroupList");
    GroupList_->setAccessibleName(Text("站点组"));
    // activated fires only for the user's choice, not for setCurrentIndex in ShowLists, so a
    // redraw doesn't re-enter GroupChosen.
    connect(GroupList_, &QComboBox::activated, this, Guarded([this](int index) {
                Act([index](TSiteManager& m) { m.GroupChosen(index); });
            }));
    SiteList_ = new QListWidget(this);
    SiteList_->setObjectName("SiteList");
    SiteList_->setAccessibleName(Text("站点"));
    SiteList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SiteList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SiteList_, &QListWidget::itemSelectionChanged, this,
            Guarded([this] { SitesSelected(); }));
    connect(SiteList_, &QListWidget::itemDoubleClicked, this,
            Guarded([this] { SiteDoubleClicked(); }));
    // Filtered for the Delete key in eventFilter.
    SiteList_->installEventFilter(this);
}

QLineEdit* TfrmSite::TextBox(const char* name, TSiteField field) {
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    // textEdited fires only for typing, not for setText in ShowText, so drawing a value isn't
    // reported back as an edit. Each keystroke sends the field's whole text.
    connect(box, &QLineEdit::textEdited, this, Guarded([this, field](const QString& text) {
                Act([&](TSiteManager& m) { m.Edit(field, FromQString(text)); });
            }));
    return box;
}

QCheckBox* TfrmSite::ThreeWayBox(const char* name, const char* caption) {
    QCheckBox* box = TwoWayBox(name, caption);
    // Tristate adds the partial state that stands for UseGlobal.
    box->setTristate(true);
    return box;
}

QCheckBox* TfrmSite::TwoWayBox(const char* name, const char* caption) {
    auto* box = new QCheckBox(Text(caption), this);
    box->setObjectName(name);
    // stateChanged also fires when ShowEditor sets the box; OptionsEdited ignores it while
    // showing_ is set.
    connect(box, &QCheckBox::stateChanged, this, Guarded([this] { OptionsEdited(); }));
    return box;
}

namespace {

void AddRow(QFormLayout* form, const char* caption, QWidget* control) {
    auto* label = new QLabel(QString::fromUtf8(caption));
    label->setBuddy(control);
    // The caption without its accelerator and colon also names the control for screen readers.
    QString name = ToQString(PlainCaption(caption));
    // A trailing colon is dropped from the accessible name.
    if (name.endsWith(':')) name.chop(1);
    control->setAccessibleName(name);
    form->addRow(label, control);
}

}  // namespace

QWidget* TfrmSite::BuildGeneralPage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    txtSiteName_ = new QLineEdit(this);
    txtSiteName_->setObjectName("txtSiteName");
    // The name changes only through the R button, which asks the manager to rename.
    txtSiteName_->setReadOnly(true);
    btnRename_ = new QPushButton(Text("R"), this);
    btnRename_->setObjectName("btnRename");
    btnRename_->setAccessibleName(Text("重命名站点"));
    btnRename_->setToolTip(Text("重命名站点"));
    connect(btnRename_, &QPushButton::clicked, this,
            Guarded([this] { Act([](TSiteManager& m) { m.RenameSite(); }); }));
    // A small button beside its box, as wide as its text.
    const int small = btnRename_->fontMetrics().horizontalAdvance("...") * 3;
    btnRename_->setMaximumWidth(small);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(txtSiteName_, 1);
    nameRow->addWidget(btnRename_);
    auto* label = new QLabel(Text("站点名称:"), page);
    label->setBuddy(txtSiteName_);
    txtSiteName_->setAccessibleName(Text("站点名称"));
    form->addRow(label, nameRow);
    txtServer_ = TextBox("txtServer", TSiteField::Server);
    AddRow(form, "FTP 服务器(&S):", txtServer_);
    txtPort_ = TextBox("txtPort", TSiteField::Port);
    AddRow(form, "端口(&P):", txtPort_);
    txtUsername_ = TextBox("txtUsername", TSiteField::User);
    AddRow(form, "用户名(&U):", txtUsername_);
    chkAnonymous_ = new QCheckBox(Text("匿名(&Y)"), this);
    chkAnonymous_->setObjectName("chkAnonymous");
    // clicked fires only on a user click, so ShowEditor's setChecked doesn't call SetAnonymous;
    // the same holds for the save-password box.
    connect(chkAnonymous_, &QCheckBox::clicked, this,
            Guarded([this](bool on) { Act([on](TSiteManager& m) { m.SetAnonymous(on); }); }));
    form->addRow(QString(), chkAnonymous_);
    txtPassword_ = TextBox("txtPassword", TSiteField::Password);
    // Needed for the Shift+Ctrl right-click reveal in eventFilter.
    txtPassword_->installEventFilter(this);
    AddRow(form, "密码(&W):", txtPassword_);
    chkSavePass_ = new QCheckBox(Text(kSavePasswordCaption), this);
    chkSavePass_->setObjectName("chkSavePass");
    connect(chkSavePass_, &QCheckBox::clicked, this,
            Guarded([this](bool on) { Act([on](TSiteManager& m) { m.SetSavePassword(on); }); }));
    form->addRow(QString(), chkSavePass_);
    txtLocalPath_ = TextBox("txtLocalPath", TSiteField::LocalPath);
    btnBrowse_ = new QPushButton(Text("..."), this);
    btnBrowse_->setObjectName("btnBrowse");
    btnBrowse_->setAccessibleName(Text("选择本地路径"));
    btnBrowse_->setMaximumWidth(small);
    connect(btnBrowse_, &QPushButton::clicked, this, Guarded([this] { BrowseLocalPath(); }));
    auto* localRow = new QHBoxLayout;
    localRow->addWidget(txtLocalPath_, 1);
    localRow->addWidget(btnBrowse_);
    auto* localLabel = new QLabel(Text("本地路径(&L):"), page);
    localLabel->setBuddy(txtLocalPath_);
    txtLocalPath_->setAccessibleName(Text("本地路径"));
    form->addRow(localLabel, localRow);
    txtRemotePath_ = TextBox("txtRemotePath", TSiteField::RemotePath);
    AddRow(form, "远程路径(&R):", txtRemotePath_);
    SiteMemo_ = new QPlainTextEdit(this);
    SiteMemo_->setObjectName("SiteMemo");
    SiteMemo_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SiteMemo_, &QPlainTextEdit::textChanged, this, Guarded([this] {
                // setPlainText in ShowEditor also fires textChanged. This check returns before
                // converting the whole comment, although Act would ignore it too.
                if (showing_) return;
                Act([this](TSiteManager& m) {
                    m.Edit(TSiteField::Comment, FromQString(SiteMemo_->toPlainText()));
                });
            }));
    AddRow(form, "注释(&M):", SiteMemo_);
    return page;
}

QWidget* TfrmSite::BuildAdvancedPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    cboServerType_ = new QComboBox(this);
    cboServerType_->setObjectName("cboServerType");
    // Items follow the order of ServerTypeListNames, so the index is what o.serverType holds.
    for (const char* name : ServerTypeListNames()) cboServerType_->addItem(Text(name));
    connect(cboServerType_, &QComboBox::activated, this, Guarded([this] { OptionsEdited(); }));
    AddRow(form, "服务器类型(&T):", cboServerType_);
    txtAccount_ = TextBox("txtAccount", TSiteField::Account);
    AddRow(form, "帐号(&C):", txtAccount_);
    txtTimeout_ = TextBox("txtTimeout", TSiteField::Timeout);
    AddRow(form, "超时(秒)(&I):", txtTimeout_);
    txtRetry_ = TextBox("txtRetry", TSiteField::Retry);
    AddRow(form, "重试(&E):", txtRetry_);
    txtLocalFilter_ = TextBox("txtLocalFilter", TSiteField::LocalFilter);
    AddRow(form, "本地过滤(&F):", txtLocalFilter_);
    txtRemoteFilter_ = TextBox("txtRemoteFilter", TSiteField::RemoteFilter);
    AddRow(form, "远程过滤(&G):", txtRemoteFilter_);
    grpTransMode_ = new QComboBox(this);
    grpTransMode_->setObjectName("grpTransMode");
    // Four items, whose index is what o.transferMode holds.
    for (const char* mode : {"ASCII", "二进制", "自动", "(用户预设)"})
        grpTransMode_->addItem(Text(mode));
    connect(grpTransMode_, &QComboBox::activated, this, Guarded([this] { OptionsEdited(); }));
    AddRow(form, "传输模式:", grpTransMode_);
    auto* boxes = new QGridLayout;
    layout->addLayout(boxes);
    chkAntiIdle_ = ThreeWayBox("chkAntiIdle", "防止空闲断线");
    chkLog_ = ThreeWayBox("chkLog", "记录会话日志");
    chkShowhidden_ = ThreeWayBox("chkShowhidden", "显示隐藏文件");
    chkRestoreState_ = ThreeWayBox("chkRestoreState", "恢复中断的传输");
    chkUsePasv_ = ThreeWayBox("chkUsePasv", "被动模式");
    chkUseAppe_ = ThreeWayBox("chkUseAppe", "使用 APPE 续传");
    chkResume_ = ThreeWayBox("chkResume", "站点支持续传");
    chkRenameExt_ = TwoWayBox("chkRenameExt", "重命名扩展名");
    chkSKey_ = TwoWayBox("chkSKey", "S/Key 登录");
    chkDisableProxy_ = TwoWayBox("chkDisableProxy", "不使用代理");
    QCheckBox* all[] = {chkAntiIdle_, chkLog_,         chkShowhidden_, chkRestoreState_,
                        chkUsePasv_,  chkUseAppe_,     chkResume_,     chkRenameExt_,
                        chkSKey_,     chkDisableProxy_};
    // Two boxes per row: ten boxes give five rows, with box 9 at row 4, column 1. The first seven
    // boxes are three-way and the last three are two-way.
    for (int i = 0; i < 10; ++i) boxes->addWidget(all[i], i / 2, i % 2);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmSite::BuildStatisticsPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    const char* captions[] = {
        "全部连接:", "上次连接:", "上传文件:", "下载文件:", "上传字节:", "下载字节:"};
    const char* names[] = {"lblConnects",  "lblLastConnect", "lblFilesUp",
                           "lblFilesDown", "lblBytesUp",     "lblBytesDown"};
    // The order of the six labels matches the values array in ShowStatistics.
    for (int i = 0; i < 6; ++i) {
        statistics_[i] = new QLabel(page);
        statistics_[i]->setObjectName(names[i]);
        AddRow(form, captions[i], statistics_[i]);
    }
    btnResetStats_ = new QPushButton(Text("重置(&R)"), page);
    btnResetStats_->setObjectName("btnResetStats");
    connect(btnResetStats_, &QPushButton::clicked, this,
            Guarded([this] { Act([](TSiteManager& m) { m.ResetStatistics(); }); }));
    layout->addWidget(btnResetStats_, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return page;
}

void TfrmSite::BuildButtons() {
    auto button = [this](const char* name, const char* caption, auto call) {
        auto* b = new QPushButton(Text(caption), this);
        b->setObjectName(name);
        // No button here is auto-default, so Enter presses only the one set as default: Connect in
        // manage mode, OK in chooser mode.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, Guarded(call));
        return b;
    };
    btnAddGroup_ = button("btnAddGroup", "添加组(&D)", [this] {
        // In chooser mode this button serves as OK.
        if (mode_ == Mode::ChooseTarget) return ChooserOk();
        Act([](TSiteManager& m) { m.AddGroup(); });
    });
    btnDeleteGroup_ = button("btnDeleteGroup", "删除组(&E)", [this] {
        // In chooser mode this button serves as Cancel and closes without a target.
        if (mode_ == Mode::ChooseTarget) return Finish(QDialog::Rejected);
        Act([](TSiteManager& m) { m.DeleteGroup(); });
    });
    btnImportSite_ = button("btnImportSite", "导入(&I)", [this] { ImportClicked(); });
    btnAddSite_ =
        button("btnAddSite", "添加站点", [this] { Act([](TSiteManager& m) { m.AddSite(); }); });
    btnCloneSite_ =
        button("btnCloneSite", "克隆站点", [this] { Act([](TSiteManager& m) { m.CloneSite(); }); });
    btnDeleteSite_ = button("btnDeleteSite", "删除站点",
                            [this] { Act([](TSiteManager& m) { m.DeleteSites(); }); });
    btnConnect_ = button("btnConnect", "连接(&O)", [this] { ConnectClicked(); });
    // Exit goes through the overridden reject, and so through Finish.
    btnExit_ = button("btnExit", "退出(&X)", [this] { reject(); });
    btnSave_ = button("btnSave", "应用(&A)", [this] { Act([](TSiteManager& m) { m.Save(); }); });
    btnConnect_->setDefault(true);
}

void TfrmSite::BuildSiteMenu() {
    siteMenu_ = new QMenu(SiteList_);
    siteMenu_->setObjectName("SiteMenu");
    moveMenu_ = siteMenu_->addMenu(Text("移到"));
    moveMenu_->setObjectName("mnuMoveTo");
    // Delete is added last, because ShowLists enables it as siteMenu_->actions().back(). Any
    // further actions must go before it.
    QAction* remove = siteMenu_->addAction(Text("删除"));
    remove->setObjectName("mnuDeleteSite");
    connect(remove, &QAction::triggered, this,
            Guarded([this] { Act([](TSiteManager& m) { m.DeleteSites(); }); }));
    connect(SiteList_, &QListWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint& at) {
                // Redraws before the menu pops up so that the delete item's enabled state is
                // current.
                ShowState();
                siteMenu_->popup(SiteList_->viewport()->mapToGlobal(at));
            }));
}

void TfrmSite::BuildCommentMenu() {
    commentMenu_ = new QMenu(SiteMemo_);
    commentMenu_->setObjectName("CommentMenu");
    // Connects straight to the memo's slots. Clearing fires textChanged, which sends the empty
    // comment to the manager.
    connect(commentMenu_->addAction(Text("复制(&C)")), &QAction::triggered, SiteMemo_,
            &QPlainTextEdit::copy);
    connect(commentMenu_->addAction(Text("粘贴(&P)")), &QAction::triggered, SiteMemo_,
            &QPlainTextEdit::paste);
    connect(commentMenu_->addAction(Text("清除(&L)")), &QAction::triggered, SiteMemo_,
            &QPlainTextEdit::clear);
    connect(SiteMemo_, &QPlainTextEdit::customContextMenuRequested, this,
            Guarded([this](const QPoint& at) { commentMenu_->popup(SiteMemo_->mapToGlobal(at)); }));
}

void TfrmSite::ArrangeForChooser() {
    btnAddSite_->hide();
    btnCloneSite_->hide();
    btnDeleteSite_->hide();
    btnImportSite_->hide();
    tabSiteInfo_->hide();
    btnConnect_->hide();
    btnSave_->hide();
    btnExit_->hide();
    // The two group buttons stay visible and stand in for OK and Cancel, matching their handlers
    // in BuildButtons.
    btnAddGroup_->setText("OK");
    btnDeleteGroup_->setText("Cancel");
    // Enter confirms the choice instead of pressing the hidden Connect button.
    btnConnect_->setDefault(false);
    btnAddGroup_->setDefault(true);
    SiteList_->setFixedHeight(264);
    setFixedWidth(194);
}

// ---- showing the manager's state --------------------------------------------------------------

void TfrmSite::Act(const std::function<void(TSiteManager&)>& call) {
    // Signals fired while ShowState sets controls arrive here too. Ignoring them keeps a redraw
    // from being taken as user input.
    if (showing_) return;
    call(*manager_);
    // Every action is followed by a full redraw, so the controls always reflect the manager after
    // each action.
    ShowState();
}

void TfrmSite::ShowState() {
    // Set for the whole redraw; the handlers check it, and Act returns while it holds.
    showing_ = true;
    ShowLists();
    // In chooser mode only the lists are visible, so only they are drawn.
    if (mode_ == Mode::Manage) {
        ShowEditor();
        ShowButtons();
        ShowStatistics();
    }
    showing_ = false;
}

namespace {

// Refills a list only when its names changed, so that typing elsewhere keeps its scroll position.
template <class List>
bool SameNames(const List* list, const std::vector<std::string>& names) {
    // Compares the size first, then each name. A list with equal names is left alone, keeping its
    // scroll position and current item.
    if (list->count() != static_cast<int>(names.size())) return false;
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i) != ToQString(names[static_cast<size_t>(i)])) return false;
    return true;
}

// The site list's items read like a combo box's, for SameNames.
struct SiteListItems {
    // Not owned; the adapter lives only for one SameNames call.
    const QListWidget* list;
    int count() const { return list->count(); }
    QString itemText(int i) const { return list->item(i)->text(); }
};

}  // namespace

void TfrmSite::ShowLists() {
    const TSiteManager& m = *manager_;
    if (!SameNames(GroupList_, m.Groups())) {
        GroupList_->clear();
        for (const auto& group : m.Groups()) GroupList_->addItem(ToQString(group));
        // The move menu lists the same groups, so it is rebuilt together with the group list. Each
        // action captures its group index i.
        moveMenu_->clear();
        for (int i = 0; i < static_cast<int>(m.Groups().size()); ++i) {
            // Ampersands are escaped so that a group name containing & shows it literally instead
            // of making an accelerator.
            QAction* target = moveMenu_->addAction(ToQString(EscapeAmpersands(m.Groups()[i])));
            connect(target, &QAction::triggered, this,
                    Guarded([this, i] { Act([i](TSiteManager& mm) { mm.MoveSites(i); }); }));
        }
    }
    // Set on every draw, since the chosen group can change while the names stay the same.
    GroupList_->setCurrentIndex(m.SelectedGroup());
    const SiteListItems items{SiteList_};
    if (!SameNames(&items, m.Sites())) {
        SiteList_->clear();
        for (const auto& site : m.Sites()) SiteList_->addItem(ToQString(site));
    }
    // Selection is copied from the manager row by row. The itemSelectionChanged this fires is
    // ignored because showing_ is set.
    for (int row = 0; row < SiteList_->count(); ++row) {
        const bool selected = std::find(m.SelectedSites().begin(), m.SelectedSites().end(),
                                        static_cast<size_t>(row)) != m.SelectedSites().end();
        SiteList_->item(row)->setSelected(selected);
    }
    // Moves the current row to the first selected site without changing the selection just set.
    if (!m.SelectedSites().empty())
        SiteList_->setCurrentRow(static_cast<int>(m.SelectedSites().front()),
                                 QItemSelectionModel::NoUpdate);
    siteMenu_->actions().back()->setEnabled(m.DeleteMenuEnabled());
}

void TfrmSite::ShowEditor() {
    const TSiteManager& m = *manager_;
    const TSiteEditor& e = m.Editor();
    // The tabs are hidden whenever the manager shows no editor.
    tabSiteInfo_->setVisible(m.EditorShown());
    ShowText(txtSiteName_, e.name);
    ShowText(txtServer_, e.server);
    ShowText(txtPort_, e.port);
    ShowText(txtUsername_, e.user);
    ShowText(txtPassword_, e.password);
    ShowText(txtLocalPath_, e.localPath);
    ShowText(txtRemotePath_, e.remotePath);
    // Applies the same only-if-changed rule as ShowText, so the memo keeps its cursor while
    // typing.
    if (SiteMemo_->toPlainText() != ToQString(e.comment))
        SiteMemo_->setPlainText(ToQString(e.comment));
    ShowText(txtAccount_, e.account);
    ShowText(txtTimeout_, e.timeout);
    ShowText(txtRetry_, e.retry);
    ShowText(txtLocalFilter_, e.localFilter);
    ShowText(txtRemoteFilter_, e.remoteFilter);
    txtPassword_->setEchoMode(m.PasswordMasked() ? QLineEdit::Password : QLineEdit::Normal);
    chkAnonymous_->setChecked(e.anonymous);
    txtUsername_->setEnabled(m.LoginEnabled());
    txtPassword_->setEnabled(m.LoginEnabled());
    // The save-password box appears only while the login fields are in use, and its caption comes
    // from the manager.
    chkSavePass_->setVisible(m.LoginEnabled());
    chkSavePass_->setText(Text(m.SavePasswordCaption()));
    chkSavePass_->setChecked(e.savePassword);
    const SiteOptionControls& o = e.options;
    const std::pair<QCheckBox*, SiteSwitch> threeWay[] = {
        {chkAntiIdle_, o.antiIdle},     {chkLog_, o.log},
        {chkShowhidden_, o.showHidden}, {chkRestoreState_, o.restoreState},
        {chkUsePasv_, o.usePasv},       {chkUseAppe_, o.useAppe},
        {chkResume_, o.resume}};
    // Each three-way box maps UseGlobal to the partial state.
    for (const auto& [box, value] : threeWay) box->setCheckState(CheckStateOf(value));
    chkRenameExt_->setChecked(o.renameExtensions);
    chkSKey_->setChecked(o.sKey);
    chkDisableProxy_->setChecked(o.disableProxy);
    // Both combo indexes come straight from the option values, matching the item order set up in
    // BuildAdvancedPage.
    cboServerType_->setCurrentIndex(o.serverType);
    grpTransMode_->setCurrentIndex(o.transferMode);
}

void TfrmSite::ShowButtons() {
    const TSiteManager& m = *manager_;
    btnSave_->setVisible(m.SaveShown());
    btnSave_->setEnabled(m.SaveEnabled());
    btnConnect_->setEnabled(m.ConnectEnabled());
    btnDeleteSite_->setEnabled(m.DeleteSiteEnabled());
    btnDeleteGroup_->setEnabled(m.DeleteGroupEnabled());
    // Clone is enabled whenever the editor is shown.
    btnCloneSite_->setEnabled(m.EditorShown());
}

void TfrmSite::ShowStatistics() {
    const TSiteStatisticsView v = manager_->Statistics();
    const std::string* values[] = {&v.connects,  &v.lastConnect, &v.filesUp,
                                   &v.filesDown, &v.bytesUp,     &v.bytesDown};
    for (int i = 0; i < 6; ++i) statistics_[i]->setText(ToQString(*values[i]));
}

// ---- the user's input -------------------------------------------------------------------------

void TfrmSite::OptionsEdited() {
    // Drawing the options fires stateChanged for every box, so those calls are ignored here.
    if (showing_) return;
    // Starts from the manager's current options so that fields with no control keep their values.
    // Every control is then read, not just the one that changed; for example, a partially checked
    // chkUsePasv becomes UseGlobal.
    SiteOptionControls o = manager_->Editor().options;
    o.antiIdle = SwitchOf(chkAntiIdle_);
    o.log = SwitchOf(chkLog_);
    o.showHidden = SwitchOf(chkShowhidden_);
    o.restoreState = SwitchOf(chkRestoreState_);
    o.usePasv = SwitchOf(chkUsePasv_);
    o.useAppe = SwitchOf(chkUseAppe_);
    o.resume = SwitchOf(chkResume_);
    o.renameExtensions = chkRenameExt_->isChecked();
    o.sKey = chkSKey_->isChecked();
    o.disableProxy = chkDisableProxy_->isChecked();
    o.serverType = cboServerType_->currentIndex();
    o.transferMode = grpTransMode_->currentIndex();
    Act([&o](TSiteManager& m) { m.SetOptions(o); });
}

void TfrmSite::SitesSelected() {
    if (showing_) return;
    // Rows are collected in ascending order.
    std::vector<size_t> rows;
    for (int row = 0; row < SiteList_->count(); ++row)
        if (SiteList_->item(row)->isSelected()) rows.push_back(static_cast<size_t>(row));
    Act([&rows](TSiteManager& m) {
        // Press comes before click, for every change of selection.
        m.SiteListPressed();
        m.SitesClicked(rows);
    });
}

void TfrmSite::SiteDoubleClicked() {
    // In chooser mode a double-click acts as OK. In manage mode it connects only when Connect
    // would be enabled.
    if (mode_ == Mode::ChooseTarget)
        ChooserOk();
    else if (manager_->ConnectEnabled())
        ConnectClicked();
}

void TfrmSite::ConnectClicked() {
    // The manager decides whether there is a site to connect. The state is redrawn either way, and
    // the dialog accepts only when a site came back; otherwise it stays open.
    siteToConnect_ = manager_->Connect();
    ShowState();
    if (siteToConnect_) Finish(QDialog::Accepted);
}

void TfrmSite::ChooserOk() {
    target_ = manager_->ChooseTarget();
    // With no target, the chooser stays open.
    if (target_) Finish(QDialog::Accepted);
}

void TfrmSite::ImportClicked() {
    const auto [path, filter] = importChooser_(this);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty()) return;
    // NameFromQString turns any escaped non-UTF-8 bytes in the path back into those bytes.
    Act([&](TSiteManager& m) { m.Import(NameFromQString(path), filter); });
}

void TfrmSite::BrowseLocalPath() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, Text("选择本地路径:"), txtLocalPath_->text());
    if (folder.isEmpty()) return;
    // NameFromQString is used here as well, as for imports.
    Act([&](TSiteManager& m) { m.Edit(TSiteField::LocalPath, NameFromQString(folder)); });
}

// ---- closing ----------------------------------------------------------------------------------

void TfrmSite::Finish(int result) {
    // Several routes reach Finish: Exit, Esc, the title bar and the chooser's buttons. The flag
    // lets the manager hear Exit or Close only once, while done still runs each time.
    if (!finished_) {
        finished_ = true;
        // Only rejecting in manage mode calls Exit. Accepting, or cancelling the chooser, calls
        // Close.
        if (result == QDialog::Rejected && mode_ == Mode::Manage)
            manager_->Exit();
        else
            manager_->Close();
    }
    done(result);
}

void TfrmSite::reject() {
    // Esc and Exit: a changed site is saved or dropped as the user says.
    Finish(QDialog::Rejected);
}

void TfrmSite::closeEvent(QCloseEvent* event) {
    Finish(QDialog::Rejected);
    // The close is accepted after Finish has told the manager.
    event->accept();
}

bool TfrmSite::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPassword_ && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const auto both = Qt::ShiftModifier | Qt::ControlModifier;
        // Requires the right button with both Shift and Ctrl held; other modifiers are allowed.
        // Returning true consumes the press.
        if (press->button() == Qt::RightButton && (press->modifiers() & both) == both) {
            Act([](TSiteManager& m) { m.RevealPassword(); });
            return true;
        }
    }
    // Delete on the site list removes the selected sites only in manage mode and only when the
    // menu's delete would be enabled. Otherwise the key passes on to the list.
    if (watched == SiteList_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && mode_ == Mode::Manage &&
        manager_->DeleteMenuEnabled()) {
        Act([](TSiteManager& m) { m.DeleteSites(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace quillon
