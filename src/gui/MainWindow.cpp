#include "gui/MainWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/PaneItemModel.h"
#include "gui/QtText.h"
#include "gui/WinConsole.h"
#include "session/MainForm.h"

namespace quillon {

namespace {

// Minimum widths of the pane columns: name, size, date, attributes.
constexpr int kColumnWidths[] = {100, 70, 110, 65};

}  // namespace

MainWindow::MainWindow(EventLoop& loop, Settings& settings, SiteStore* sites,
                       ConnectionHistory* history, const std::string& dataDirectory,
                       QWidget* parent)
    : QMainWindow(parent), ui_(*this), history_(history) {
    setWindowTitle(ToQString(kProgramTitle));
    applicationTitle_ = ToQString(kProgramTitle);
    controller_ = std::make_unique<TfrmMain>(loop, ui_, settings, sites, history, dataDirectory);
    TfrmMain& main = *controller_;
    main.LocalView.Columns = {"文件名", "大小", "日期"};
    main.RemoteView.Columns = {"文件名", "大小", "日期", "属性"};
    // The panes order their rows like the list views they stand for: by the clicked column.
    main.LocalView.AutoSort = true;
    main.RemoteView.AutoSort = true;
    main.LocalView.Resort();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    setCentralWidget(central);
    BuildQuickConnectBar();
    BuildPanes();
    BuildStatusBar();
    ConnectControllerHooks();
    main.State = ssDisconnected;
    ReloadHistory();
    ShowFields();
    UpdateControls();
    resize(900, 640);
}

MainWindow::~MainWindow() {
    // The pane models read lists the controller owns, and the controller reports to this window:
    // both go before the widgets do.
    delete localPane_;
    delete remotePane_;
    delete localModel_;
    delete remoteModel_;
    delete console_;
    console_ = nullptr;
    controller_.reset();
}

void MainWindow::BuildQuickConnectBar() {
    auto* bar = new QWidget(centralWidget());
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    btnServerList_ = new QPushButton(QStringLiteral("FTP 服务器"), bar);
    btnServerList_->setObjectName("btnServerList");
    txtFTPServer_ = new QComboBox(bar);
    txtFTPServer_->setObjectName("txtFTPServer");
    txtFTPServer_->setEditable(true);
    // Enter connects; it must not also add the typed text to the history list.
    txtFTPServer_->setInsertPolicy(QComboBox::NoInsert);
    txtFTPServer_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    txtUser_ = new QLineEdit(bar);
    txtUser_->setObjectName("txtUser");
    txtPass_ = new QLineEdit(bar);
    txtPass_->setObjectName("txtPass");
    txtPass_->setEchoMode(QLineEdit::Password);
    txtPort_ = new QLineEdit(bar);
    txtPort_->setObjectName("txtPort");
    txtPort_->setMaximumWidth(60);
    btnConnect_ = new QPushButton(bar);
    btnConnect_->setObjectName("btnConnect");
    btnConnect_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    btnDisconnect_ = new QPushButton(bar);
    btnDisconnect_->setObjectName("btnDisconnect");
    btnDisconnect_->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    btnAbort_ = new QPushButton(bar);
    btnAbort_->setObjectName("btnAbort");
    btnAbort_->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    row->addWidget(btnServerList_);
    row->addWidget(txtFTPServer_, 3);
    row->addWidget(txtUser_, 1);
    row->addWidget(txtPass_, 1);
    row->addWidget(txtPort_);
    row->addWidget(btnConnect_);
    row->addWidget(btnDisconnect_);
    row->addWidget(btnAbort_);
    centralWidget()->layout()->addWidget(bar);

    TfrmMain& main = *controller_;
    // Only the user's typing counts: filling the box from the controller must not clear fields.
    connect(txtFTPServer_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        controller_->ServerTextEdited(FromQString(text));
        ShowFields();
        UpdateControls();
    });
    connect(txtFTPServer_, &QComboBox::activated, this, [this](int index) {
        controller_->ServerTextEdited(FromQString(txtFTPServer_->itemText(index)));
        controller_->SelectedHistory = index;
        ShowFields();
        UpdateControls();
    });
    auto fieldEdited = [this, &main](std::string QuickConnectFields::*field) {
        return [this, &main, field](const QString& text) {
            main.Fields.*field = FromQString(text);
            main.ConnectionChanged = true;
            UpdateControls();
        };
    };
    connect(txtUser_, &QLineEdit::textEdited, this, fieldEdited(&QuickConnectFields::user));
    connect(txtPass_, &QLineEdit::textEdited, this, fieldEdited(&QuickConnectFields::password));
    connect(txtPort_, &QLineEdit::textEdited, this, fieldEdited(&QuickConnectFields::port));
    auto enter = [this] {
        controller_->QuickConnectEnter();
        // A new quick connection goes to the top of the server box's list.
        ReloadHistory();
        UpdateControls();
    };
    connect(txtFTPServer_->lineEdit(), &QLineEdit::returnPressed, this, enter);
    connect(txtUser_, &QLineEdit::returnPressed, this, enter);
    connect(txtPass_, &QLineEdit::returnPressed, this, enter);
    connect(txtPort_, &QLineEdit::returnPressed, this, enter);
    connect(btnConnect_, &QPushButton::clicked, this, [this] {
        controller_->btnConnectClick();
        ReloadHistory();
        UpdateControls();
    });
    connect(btnDisconnect_, &QPushButton::clicked, this, [this] {
        controller_->Disconnect();
        UpdateControls();
    });
    connect(btnAbort_, &QPushButton::clicked, this, [this] {
        controller_->Abort();
        UpdateControls();
    });
}

void MainWindow::BuildPanes() {
    TfrmMain& main = *controller_;
    auto makePane = [this](TQuillListView& view, PaneItemModel*& model, QTreeView*& pane,
                           const char* name) {
        model = new PaneItemModel(view, this);
        pane = new QTreeView(this);
        pane->setObjectName(name);
        pane->setModel(model);
        pane->setRootIsDecorated(false);
        pane->setUniformRowHeights(true);
        pane->setSelectionMode(QAbstractItemView::ExtendedSelection);
        pane->setAllColumnsShowFocus(true);
        pane->header()->setSectionsClickable(true);
        pane->header()->setStretchLastSection(false);
        for (int column = 0; column < model->columnCount(); ++column)
            pane->header()->resizeSection(column, kColumnWidths[column]);
        pane->header()->setMinimumSectionSize(kColumnWidths[1] - 5);
        connect(pane->header(), &QHeaderView::sectionClicked, model, &PaneItemModel::ColumnClicked);
    };
    makePane(main.LocalView, localModel_, localPane_, "LocalView");
    makePane(main.RemoteView, remoteModel_, remotePane_, "RemoteView");

    console_ = new TWinConsole(main.Memo1, this);
    console_->setObjectName("Memo1");
    console_->SelectColor = QColor(0, 255, 0);
    main.Memo1.URLText.Enabled = true;
    main.Memo1.URLText.Clickable = true;
    console_->OnUrlClick = [this](const std::string& url) { UrlClicked(url); };

    auto* panes = new QSplitter(Qt::Horizontal, this);
    panes->addWidget(localPane_);
    panes->addWidget(remotePane_);
    auto* vertical = new QSplitter(Qt::Vertical, this);
    vertical->addWidget(panes);
    vertical->addWidget(console_);
    vertical->setStretchFactor(0, 3);
    vertical->setStretchFactor(1, 1);
    centralWidget()->layout()->addWidget(vertical);
}

void MainWindow::BuildStatusBar() {
    for (int i = 0; i < 2; ++i) {
        statusPanels_[i] = new QLabel(this);
        statusBar()->addWidget(statusPanels_[i], i == 0 ? 1 : 2);
    }
}

void MainWindow::ConnectControllerHooks() {
    TfrmMain& main = *controller_;
    main.OnRemoteListingDone = [this] { remoteModel_->Reload(); };
    main.OnRemotePaneCleared = [this] { remoteModel_->Reload(); };
    main.OnLocalPaneReread = [this] { localModel_->Reload(); };
}

void MainWindow::ShowFields() {
    const QuickConnectFields& fields = controller_->Fields;
    // The server box keeps the user's cursor: only the other fields are rewritten.
    txtUser_->setText(ToQString(fields.user));
    txtPass_->setText(ToQString(fields.password));
    txtPort_->setText(ToQString(fields.port));
}

void MainWindow::ReloadHistory() {
    if (!history_) return;
    const QString current = txtFTPServer_->currentText();
    txtFTPServer_->clear();
    for (const std::string& item : history_->Items()) txtFTPServer_->addItem(ToQString(item));
    txtFTPServer_->setEditText(current);
}

QString MainWindow::StatusPanel(int panel) const {
    if (panel < 0 || panel >= 2) return QString();
    return statusPanels_[panel]->text();
}

void MainWindow::SetStatusPanel(int panel, const QString& text) {
    if (panel >= 0 && panel < 2) statusPanels_[panel]->setText(text);
    UpdateControls();
}

void MainWindow::AppendLastLogLine() {
    // The controller may still log while it shuts down, after the console is gone.
    if (!console_) return;
    console_->LineAdded();
    UpdateControls();
}

void MainWindow::ClearLogView() {
    if (console_) console_->Clear();
}

QString MainWindow::LogText() const {
    const auto text = controller_->Memo1.CopyAllText();
    return text ? ToQString(*text) : QString();
}

void MainWindow::UrlClicked(const std::string& url) {
    // An FTP address is meant for this program: it goes into the server box, ready to connect.
    if (url.rfind("ftp://", 0) == 0) {
        txtFTPServer_->setEditText(ToQString(url));
        controller_->ServerTextEdited(url);
        ShowFields();
        UpdateControls();
        txtFTPServer_->setFocus();
        return;
    }
    QString target = ToQString(url);
    if (url.rfind("www.", 0) == 0) {
        target.prepend("http://");
    } else if (url.rfind("ftp.", 0) == 0) {
        target.prepend("ftp://");
    } else if (url.find('@') != std::string::npos && url.rfind("mailto:", 0) != 0) {
        target.prepend("mailto:");
    }
    QDesktopServices::openUrl(QUrl(target));
}

void MainWindow::UpdateControls() {
    const TfrmMain& main = *controller_;
    const bool idleOrOff =
        main.State == ssDisconnected || main.State == ssIdle || main.State == ssStarting;
    btnConnect_->setEnabled(!txtFTPServer_->currentText().isEmpty() && !main.ScriptRunning);
    btnDisconnect_->setEnabled(main.State != ssDisconnected && main.State != ssStarting);
    btnAbort_->setEnabled(!idleOrOff);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!controller_ || controller_->CloseQuery())
        event->accept();
    else
        event->ignore();
}

}  // namespace quillon
