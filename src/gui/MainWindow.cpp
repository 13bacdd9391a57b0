/*
 * Main window of the desktop program. It builds the quick-connect row, two file panes, the log
 * console, the queue, the status bar, menus, toolbar and tray. Each pane stacks a details tree and
 * an icon list that share one model and one selection. User actions go to the TfrmMain controller
 * through Guarded handlers, usually followed by UpdateControls. Notifications come back through
 * GuiUserInterface, attached in the constructor and detached in the destructor. One event filter
 * carries keys, drops and resizes. RestoreLayout loads the layout, the first show applies the
 * splitter sizes, and an accepted close saves it.
 */
#include "gui/MainWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStorageInfo>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/Guarded.h"
#include "gui/PaneItemModel.h"
#include "gui/ProgressPanel.h"
#include "gui/QtText.h"
#include "gui/QueueItemModel.h"
#include "gui/RowDrag.h"
#include "gui/WinConsole.h"
#include "session/CommandTable.h"
#include "session/MainForm.h"
#include "ui/CountPanel.h"
#include "ui/PathBox.h"

namespace quillon {

namespace {

// Minimum widths of the pane columns: name, size, date, attributes. (They also cover the smaller
// minimums the automatic sizing must keep: 65, 100 and 50.)
constexpr int kColumnWidths[] = {100, 70, 110, 65};

// Settings files from the old program name a font this system does not have.
constexpr const char* kClassicFontName = "MS Sans Serif";
// QComboBox::addItem stores its data argument under Qt::UserRole, so itemData with this role reads
// back the path given to addItem in both path boxes.
constexpr int kPathRole = Qt::UserRole;

// The row an event on the pane refers to; -1 for none.
long FocusedRow(const QAbstractItemView* pane) {
    // An invalid current index gives -1, which the controller receives as "no row".
    return pane->currentIndex().isValid() ? pane->currentIndex().row() : -1;
}

// The box's pane, its path box and its count panel, one above the other.
QWidget* PaneColumn(QWidget* parent, QComboBox* box, QWidget* pane, QLabel* count) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(box);
    // Stretch factor 1 lets the pane take all spare height, while the path box and count panel
    // keep their natural heights.
    layout->addWidget(pane, 1);
    layout->addWidget(count);
    return column;
}

}  // namespace

MainWindow::MainWindow(TfrmMain& controller, GuiUserInterface& ui, Settings& settings,
                       ConnectionHistory* history, QWidget* parent)
    : QMainWindow(parent),
      ui_(ui),
      history_(history),
      controller_(&controller),
      settings_(&settings) {
    setWindowTitle(ToQString(kProgramTitle));
    applicationTitle_ = ToQString(kProgramTitle);
    // Attaching first lets the notifications the controller sends during construction reach this
    // window.
    ui_.Attach(this);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    setCentralWidget(central);
    BuildQuickConnectBar();
    // The panes must exist before the status bar: it installs a filter on the local pane's parent,
    // and its first layout reads panes_.
    BuildPanes();
    BuildStatusBar();
    BuildMenus();
    BuildToolbar();
    BuildTray();
    WatchClipboard();
    NameWindowParts();
    ReloadHistory();
    ShowFields();
    UpdateControls();
    resize(900, 640);
    // Sizes the local columns in the window's font and fills the path box and count panel, which
    // the controller's first reading of the local pane happened too early to reach.
    ApplySettings(settings);
}

MainWindow::~MainWindow() {
    // The controller outlives the window: from here on its notifications reach nothing.
    ui_.Attach(nullptr);
    QObject::disconnect(focusWatch_);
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
    // The three command buttons carry icons only; their names and tooltips come from
    // NameQuickConnectControls.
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
    NameQuickConnectControls();

    // Only the user's typing counts: filling the box from the controller must not clear fields.
    connect(txtFTPServer_->lineEdit(), &QLineEdit::textEdited, this,
            Guarded([this](const QString& text) {
                // After the user types, the controller rewrites its fields, and ShowFields shows
                // its user, password and port without touching the server box.
                controller_->ServerTextEdited(FromQString(text));
                ShowFields();
                UpdateControls();
            }));
    // Picking an entry from the list hands both its index and its text to the controller.
    connect(txtFTPServer_, &QComboBox::activated, this, Guarded([this](int index) {
                controller_->HistoryChosen(index, FromQString(txtFTPServer_->itemText(index)));
                ShowFields();
                UpdateControls();
            }));
    // Completion fills the box with a history entry without an edit signal. The entry is then
    // chosen as if picked from the list, so that the box and the controller agree on it and the
    // login and port typed next are typed over the entry's (typing on in the box undoes it).
    connect(txtFTPServer_->completer(), qOverload<const QString&>(&QCompleter::highlighted), this,
            Guarded([this](const QString& text) {
                // An exact match is required. Completion text that is not one of the entries gives
                // -1 and is ignored.
                const int index = txtFTPServer_->findText(text, Qt::MatchExactly);
                if (index < 0) return;
                controller_->HistoryChosen(index, FromQString(text));
                ShowFields();
                UpdateControls();
            }));
    // One handler per field; the field is captured by value, so each box reports its own field.
    auto fieldEdited = [this](TfrmMain::TQuickField field) {
        return [this, field](const QString& text) {
            controller_->QuickFieldEdited(field, FromQString(text));
            UpdateControls();
        };
    };
    connect(txtUser_, &QLineEdit::textEdited, this,
            Guarded(fieldEdited(TfrmMain::TQuickField::User)));
    connect(txtPass_, &QLineEdit::textEdited, this,
            Guarded(fieldEdited(TfrmMain::TQuickField::Password)));
    connect(txtPort_, &QLineEdit::textEdited, this,
            Guarded(fieldEdited(TfrmMain::TQuickField::Port)));
    // One Enter handler is shared by all four boxes, so Enter anywhere in the row connects.
    auto enter = Guarded([this] {
        controller_->QuickConnectEnter();
        UpdateControls();
    });
    connect(txtFTPServer_->lineEdit(), &QLineEdit::returnPressed, this, enter);
    connect(txtUser_, &QLineEdit::returnPressed, this, enter);
    connect(txtPass_, &QLineEdit::returnPressed, this, enter);
    connect(txtPort_, &QLineEdit::returnPressed, this, enter);
    // The buttons run the same named commands as the menu items, so their behaviour and enabled
    // rules match.
    connect(btnConnect_, &QPushButton::clicked, this, Guarded([this] {
                controller_->Execute("mnuConnect");
                UpdateControls();
            }));
    connect(btnDisconnect_, &QPushButton::clicked, this, Guarded([this] {
                controller_->Execute("mnuDisconnect");
                UpdateControls();
            }));
    connect(btnAbort_, &QPushButton::clicked, this, Guarded([this] {
                controller_->Execute("mnuAbort");
                UpdateControls();
            }));
}

void MainWindow::NameQuickConnectControls() {
    // The buttons show icons only, and the boxes have no labels: screen readers and tooltips need
    // the names.
    const std::pair<QWidget*, const char*> names[] = {
        {txtFTPServer_, "服务器地址"},
        {txtUser_, "用户名"},
        {txtPass_, "密码"},
        {txtPort_, "端口"},
        {btnConnect_, FindCommand("mnuConnect")->caption},
        {btnDisconnect_, FindCommand("mnuDisconnect")->caption},
        {btnAbort_, FindCommand("mnuAbort")->caption},
    };
    for (const auto& [widget, caption] : names) {
        const QString plain = ToQString(PlainCaption(caption));
        widget->setAccessibleName(plain);
        widget->setToolTip(plain);
        // The boxes have no label beside them: the name shows inside an empty box instead.
        if (auto* box = qobject_cast<QLineEdit*>(widget)) box->setPlaceholderText(plain);
    }
}

void MainWindow::BuildPanes() {
    TfrmMain& main = *controller_;
    // Builds one pane's model and tree. The initial widths index kColumnWidths by column, so the
    // model may have at most its four columns.
    auto makePane = [this](const TQuillListView& view, TRowSource source, PaneItemModel*& model,
                           QTreeView*& pane, const char* name) {
        model = new PaneItemModel(view, source, this);
        pane = new QTreeView(this);
        pane->setObjectName(name);
        pane->setModel(model);
        pane->setDragEnabled(true);
        pane->setRootIsDecorated(false);
        pane->setUniformRowHeights(true);
        pane->setSelectionMode(QAbstractItemView::ExtendedSelection);
        pane->setAllColumnsShowFocus(true);
        pane->header()->setSectionsClickable(true);
        pane->header()->setStretchLastSection(false);
        for (int column = 0; column < model->columnCount(); ++column)
            pane->header()->resizeSection(column, kColumnWidths[column]);
        // With kColumnWidths[1] at 70, no column can be dragged below 65.
        pane->header()->setMinimumSectionSize(kColumnWidths[1] - 5);
        const bool remote = source == TRowSource::Remote;
        // Header clicks pass the pane side and the column to the controller; the tree does no
        // sorting of its own.
        connect(pane->header(), &QHeaderView::sectionClicked, this,
                Guarded([this, remote](int column) {
                    controller_->PaneColumnClicked(remote, column);
                }));
    };
    makePane(main.Panes().LocalView, TRowSource::Local, localModel_, localPane_, "LocalView");
    makePane(main.Panes().RemoteView, TRowSource::Remote, remoteModel_, remotePane_, "RemoteView");
    // Because the icon views share these selection models, these handlers also report selections
    // made in the icon views.
    connect(localPane_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded([this](const QItemSelection&, const QItemSelection&) {
                PaneSelectionChanged(localPane_, controller_->Panes().LocalView, localCount_);
            }));
    connect(remotePane_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded([this](const QItemSelection&, const QItemSelection&) {
                PaneSelectionChanged(remotePane_, controller_->Panes().RemoteView, remoteCount_);
            }));

    localPathBox_ = new QComboBox(this);
    localPathBox_->setObjectName("LocalPathBox");
    remotePathBox_ = new QComboBox(this);
    remotePathBox_->setObjectName("RemotePathBox");
    localCount_ = new QLabel(this);
    localCount_->setObjectName("PanelLocalCount");
    remoteCount_ = new QLabel(this);
    remoteCount_->setObjectName("PanelRemoteCount");
    for (QTreeView* pane : {localPane_, remotePane_}) {
        // Keys arrive at the pane, while mouse and resize events arrive at its viewport, so both
        // are filtered.
        pane->installEventFilter(this);
        pane->viewport()->installEventFilter(this);
        connect(pane, &QAbstractItemView::doubleClicked, this,
                Guarded([this, pane](const QModelIndex&) { PaneDoubleClicked(pane); }));
    }
    // The icon and list styles show the same rows and selection as the details view.
    auto makeIconView = [this](QTreeView* details, QListView*& icons, QStackedWidget*& stack,
                               const char* name) {
        icons = new QListView(this);
        icons->setObjectName(name);
        // Sharing the model and the selection model keeps rows and selection the same when the
        // style switches between the tree and the list.
        icons->setModel(details->model());
        icons->setSelectionModel(details->selectionModel());
        icons->setSelectionMode(QAbstractItemView::ExtendedSelection);
        icons->setDragEnabled(true);
        icons->setResizeMode(QListView::Adjust);
        icons->installEventFilter(this);
        connect(icons, &QAbstractItemView::doubleClicked, this,
                Guarded([this, icons](const QModelIndex&) { PaneDoubleClicked(icons); }));
        stack = new QStackedWidget(this);
        // Page 0 of the stack is the details tree and page 1 the icon list; SetViewStyle switches
        // between them.
        stack->addWidget(details);
        stack->addWidget(icons);
    };
    makeIconView(localPane_, localIcons_, localStack_, "LocalIcons");
    makeIconView(remotePane_, remoteIcons_, remoteStack_, "RemoteIcons");
    // activated fires only for the user's choices, not when the box is refilled in code.
    connect(localPathBox_, &QComboBox::activated, this,
            Guarded([this](int index) { LocalPathChosen(index); }));
    connect(remotePathBox_, &QComboBox::activated, this,
            Guarded([this](int index) { RemotePathChosen(index); }));

    console_ = new TWinConsole(main.Console(), this);
    console_->setObjectName("Memo1");
    console_->SelectColor = QColor(0, 255, 0);
    main.MarkLogLinks(true);
    // Links clicked in the log are handled by UrlClicked.
    console_->OnUrlClick = [this](const std::string& url) { UrlClicked(url); };

    panes_ = new QSplitter(Qt::Horizontal, this);
    panes_->setObjectName("PaneSplitter");
    panes_->addWidget(PaneColumn(panes_, localPathBox_, localStack_, localCount_));
    panes_->addWidget(PaneColumn(panes_, remotePathBox_, remoteStack_, remoteCount_));

    BuildQueueView();
    // All five lists accept drops. Drag events reach the filter through their viewports, where
    // DropEvent tells the targets apart.
    for (QAbstractItemView* list :
         {static_cast<QAbstractItemView*>(queue_), static_cast<QAbstractItemView*>(remotePane_),
          static_cast<QAbstractItemView*>(remoteIcons_),
          static_cast<QAbstractItemView*>(localPane_),
          static_cast<QAbstractItemView*>(localIcons_)}) {
        list->setAcceptDrops(true);
        list->viewport()->setAcceptDrops(true);
        list->viewport()->installEventFilter(this);
    }
    bottom_ = new QSplitter(Qt::Horizontal, this);
    bottom_->setObjectName("QueueSplitter");
    bottom_->addWidget(console_);
    bottom_->addWidget(queue_);

    vertical_ = new QSplitter(Qt::Vertical, this);
    vertical_->setObjectName("ConsoleSplitter");
    vertical_->addWidget(panes_);
    vertical_->addWidget(bottom_);
    // The panes take three parts of the height, and the log and queue row takes one.
    vertical_->setStretchFactor(0, 3);
    vertical_->setStretchFactor(1, 1);
    centralWidget()->layout()->addWidget(vertical_);
}

void MainWindow::BuildStatusBar() {
    // Panel 0 is the left panel, panel 1 the stretching one, and panels 2 and 3 show elapsed time
    // and time left during a run.
    for (int i = 0; i < 4; ++i) {
        statusLabels_[i] = new QLabel(this);
        statusLabels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        statusLabels_[i]->setMinimumWidth(0);
    }
    // The transfer-mode switch stays at the right end whatever the panels left of it do.
    pnlTransferMode_ = new QToolButton(this);
    pnlTransferMode_->setObjectName("pnlTransferMode");
    pnlTransferMode_->setAutoRaise(true);
    pnlTransferMode_->setToolTip(QStringLiteral("传输模式(点击此处更改)"));
    pnlTransferMode_->setAccessibleDescription(QStringLiteral("传输模式"));
    connect(pnlTransferMode_, &QToolButton::clicked, this,
            Guarded([this] { controller_->TransferModeClicked(); }));
    ShowTransferMode();
    // A permanent widget sits to the right of every normal one, so the mode switch keeps the right
    // end.
    statusBar()->addPermanentWidget(pnlTransferMode_);
    progress_ = new ProgressPanel(this);
    // Left to right the bar reads panel 0, panel 1 (stretch 1), progress, panel 2, panel 3. In a
    // run panel 1 is hidden and the progress panel shows in its place.
    statusBar()->addWidget(statusLabels_[0]);
    statusBar()->addWidget(statusLabels_[1], 1);
    statusBar()->addWidget(progress_);
    statusBar()->addWidget(statusLabels_[2]);
    statusBar()->addWidget(statusLabels_[3]);
    // Outside a run panel 0 is as wide as the local pane, whatever moves it.
    localPane_->parentWidget()->installEventFilter(this);
    // The bar starts in its idle layout, with the progress and time panels hidden.
    HideTransferDisplay();
}

void MainWindow::LayoutStatusBar() {
    // Resize events can arrive before the status bar is built; until then there is nothing to lay
    // out.
    if (!statusLabels_[0]) return;
    if (!transferDisplay_) {
        const QList<int> sizes = panes_->sizes();
        // When idle, panel 0 matches the local pane's splitter share: a local pane 450 wide makes
        // the panel 450 wide.
        statusLabels_[0]->setFixedWidth(sizes.isEmpty() ? 0 : std::max(sizes[0], 0));
        return;
    }
    // Wider panels when the screen is not at 96 dots per inch, where the texts take more room.
    const int w = logicalDpiX() == 96 ? 110 : 120;
    // A panel whose text needs more room grows to fit it, and stays so for the run: the rate and
    // times change every second, and panels that shrank back would make the bar jump.
    QWidget* panels[3] = {progress_, statusLabels_[2], statusLabels_[3]};
    // At 96 dpi the least widths are 150 for progress, 115 for elapsed and 110 for time left.
    const int least[3] = {w + 40, w + 5, w};
    int taken = 0;
    for (int i = 0; i < 3; ++i) {
        // A width only grows during a run; ShowTransferDisplay resets it to zero for the next run.
        fittedWidths_[i] = std::max({fittedWidths_[i], least[i], TextWidth(i)});
        panels[i]->setFixedWidth(fittedWidths_[i]);
        taken += fittedWidths_[i];
    }
    // Panel 0 gets what is left. With a 900-wide window and 150+115+110 taken, it is 900-375-30 =
    // 495, and never below 0.
    statusLabels_[0]->setFixedWidth(std::max(width() - taken - 30, 0));
}

int MainWindow::TextWidth(int panel) const {
    if (panel == 0) {
        // The panel writes its text 2 pixels in; as much again keeps it clear of the edge.
        return progress_->fontMetrics().horizontalAdvance(progress_->RateText()) + 4;
    }
    // Panel 1 is the label at index 2 and panel 2 the one at index 3. An empty label adds nothing,
    // so the least width decides.
    const QLabel* label = statusLabels_[panel + 1];
    return label->text().isEmpty() ? 0 : label->sizeHint().width();
}

void MainWindow::ShowTransferDisplay() {
    // A second call during a run is ignored, so the widths fitted so far are kept.
    if (transferDisplay_) return;
    transferDisplay_ = true;
    fittedWidths_ = {};
    statusLabels_[1]->hide();
    progress_->show();
    statusLabels_[2]->show();
    statusLabels_[3]->show();
    LayoutStatusBar();
}

void MainWindow::HideTransferDisplay() {
    // No early return here: besides ending a run, this also sets the idle state from
    // BuildStatusBar.
    transferDisplay_ = false;
    progress_->SetProgress(0, QString());
    progress_->hide();
    statusLabels_[2]->clear();
    statusLabels_[3]->clear();
    statusLabels_[2]->hide();
    statusLabels_[3]->hide();
    statusLabels_[1]->show();
    LayoutStatusBar();
}

void MainWindow::ResetFileProgress() {
    progress_->SetProgress(0, QString());
    // Outside a run only the progress panel is reset; the labels keep their idle texts.
    if (!transferDisplay_) return;
    statusLabels_[1]->clear();
    statusLabels_[2]->clear();
    statusLabels_[3]->clear();
}

void MainWindow::ShowFileProgress(int percent, const QString& rateText, const QString& elapsed,
                                  const QString& timeLeft) {
    // The progress panel is always updated; the time labels only during a run, which then
    // relayouts to fit their text.
    progress_->SetProgress(percent, rateText);
    if (!transferDisplay_) return;
    statusLabels_[2]->setText(elapsed);
    statusLabels_[3]->setText(timeLeft);
    LayoutStatusBar();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayoutStatusBar();
}

void MainWindow::ShowTransferMode() {
    pnlTransferMode_->setText(ToQString(controller_->TransferModeText()));
}

void MainWindow::ShowRewrittenFields() {
    txtFTPServer_->setEditText(ToQString(controller_->QuickFields().server));
    ShowFields();
    UpdateControls();
}

void MainWindow::SetViewStyle(bool remote, int style) {
    QTreeView* details = remote ? remotePane_ : localPane_;
    QListView* icons = remote ? remoteIcons_ : localIcons_;
    QStackedWidget* stack = remote ? remoteStack_ : localStack_;
    // Out-of-range styles are clamped first, for example 7 to 3, and the clamped value is what is
    // stored in layout_.
    style = std::clamp(style, 0, 3);
    (remote ? layout_.remoteIcon : layout_.localIcon) = style;
    if (style == kViewDetails) {
        stack->setCurrentWidget(details);
        return;
    }
    // Large icons are 32 pixels; the small icon and list styles use 16.
    const int extent = style == kViewLargeIcons ? 32 : 16;
    icons->setIconSize(QSize(extent, extent));
    if (style == kViewLargeIcons) {
        icons->setViewMode(QListView::IconMode);
        icons->setFlow(QListView::LeftToRight);
        icons->setGridSize(QSize(96, 64));
    } else if (style == kViewSmallIcons) {
        icons->setViewMode(QListView::ListMode);
        icons->setFlow(QListView::LeftToRight);
        icons->setGridSize(QSize(160, 20));
    } else {
        // The list style fills columns top to bottom, then left to right.
        icons->setViewMode(QListView::ListMode);
        icons->setFlow(QListView::TopToBottom);
        icons->setGridSize(QSize());
    }
    icons->setWrapping(true);
    // Changing the mode resets dragging and dropping: rows stay in listing order and are dragged
    // to other lists.
    icons->setMovement(QListView::Static);
    icons->setDragEnabled(true);
    icons->viewport()->setAcceptDrops(true);
    // The icon list is shown only after it is fully set up for the new style.
    stack->setCurrentWidget(icons);
}

int MainWindow::ViewStyle(bool remote) const {
    return remote ? layout_.remoteIcon : layout_.localIcon;
}

void MainWindow::PaneDoubleClicked(QAbstractItemView* pane) {
    // The row is -1 when nothing has focus, and the controller decides what that means.
    const long row = FocusedRow(pane);
    if (pane == remotePane_ || pane == remoteIcons_) {
        controller_->RemoteDoubleClick(row);
    } else {
        controller_->LocalDoubleClick(row);
    }
}

bool MainWindow::DropEvent(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // Only drag enter, drag move and drop are handled here; false lets every other event continue.
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    const bool toQueue = watched == queue_->viewport();
    const bool toRemote = watched == remotePane_->viewport() || watched == remoteIcons_->viewport();
    const bool toLocal = watched == localPane_->viewport() || watched == localIcons_->viewport();
    if (!toQueue && !toRemote && !toLocal) return false;
    auto* drop = static_cast<QDropEvent*>(event);
    // Rows dragged from the program's own lists go to the queue handler or the pane handler
    // depending on the target.
    if (auto rows = ReadDraggedRows(drop->mimeData())) {
        if (toQueue) return RowsDropEvent(*rows, drop);
        return PaneRowsDropEvent(toRemote, static_cast<QWidget*>(watched), *rows, drop);
    }
    if (toLocal) {
        // Files from the desktop are already local.
        drop->ignore();
        return true;
    }
    // Anything else dropped on the queue or the remote pane is treated as files from outside the
    // program.
    return FileDropEvent(toQueue, drop);
}

bool MainWindow::FileDropEvent(bool toQueue, QDropEvent* drop) {
    std::vector<std::string> paths;
    if (drop->mimeData()->hasUrls()) {
        for (const QUrl& url : drop->mimeData()->urls())
            // Names stay the bytes the file system has, whatever their encoding.
            if (url.isLocalFile())
                paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    // The queue takes any non-empty set of local files; the remote pane also needs the
    // controller's consent.
    const bool accepted = !paths.empty() && (toQueue || controller_->RemoteAcceptsDrops());
    if (!accepted) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // Drag enter and move are accepted with the copy action so the cursor shows a copy; only the
    // drop itself acts.
    if (drop->type() != QEvent::Drop) return true;
    if (toQueue) {
        // Queueing files is done at once, inside the drop.
        controller_->QueueFilesDropped(paths);
    } else {
        // An upload run may ask questions (modal dialogs): not inside the drag's own loop.
        QTimer::singleShot(0, this, Guarded([this, paths] {
                               controller_->FilesDropped(TfrmMain::TDropTarget::RemotePane, paths);
                           }));
    }
    return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Keys and drops reach the controller from here, inside Qt's event delivery.
    try {
        return FilterEvent(watched, event);
    } catch (...) {
        ReportException("window event", std::current_exception());
        // After a failure the event counts as consumed, so it is not handled a second time.
        return true;
    }
}

bool MainWindow::FilterEvent(QObject* watched, QEvent* event) {
    // Drag events are handled first, for every watched object.
    if (DropEvent(watched, event)) return true;
    // Delete in the queue is taken before the queue widget sees it and runs the queue's delete
    // command.
    if (watched == queue_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        RunQueueCommand([](TfrmMain& main) { main.QueueDelete(); });
        return true;
    }
    if (event->type() == QEvent::Resize && watched == localPane_->parentWidget()) {
        LayoutStatusBar();
        // Returning false lets the parent widget handle its own resize as usual.
        return false;
    }
    // The viewport, not the pane: its size is final once the scroll bars are laid out. (Only
    // resizes look at the panes, which may be half destroyed when the window goes.)
    if (event->type() == QEvent::Resize &&
        (watched == localPane_->viewport() || watched == remotePane_->viewport())) {
        const bool local = watched == localPane_->viewport();
        // The name column is refitted only for panes whose columns size themselves.
        if (local ? settings_->localAutoSize : settings_->remoteAutoSize)
            FitNameColumn(local ? localPane_ : remotePane_);
        return false;
    }
    const bool remote = watched == remotePane_ || watched == remoteIcons_;
    const bool local = watched == localPane_ || watched == localIcons_;
    if ((!remote && !local) || event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* pane = static_cast<QAbstractItemView*>(watched);
    TfrmMain& main = *controller_;
    // Both Return and the keypad Enter open the focused row.
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (remote) {
                main.RemoteEnter(FocusedRow(pane));
            } else {
                main.LocalEnter(FocusedRow(pane));
            }
            // The key is consumed, so the view's own Enter and Backspace handling is skipped.
            return true;
        case Qt::Key_Backspace:
            if (remote) {
                main.RemoteBackspace();
            } else {
                main.LocalBackspace();
            }
            return true;
        default:
            return QMainWindow::eventFilter(watched, event);
    }
}

void MainWindow::AutoSizeColumns(QTreeView* pane, const TQuillListView& view) {
    // Asking the view to fit its columns lays out every row: seconds for a large listing. The
    // widest text is almost always among the longest, so only those are measured.
    constexpr std::size_t kMeasured = 64;
    const QFontMetrics metrics(pane->font());
    const int margins =
        2 * pane->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pane) + 8;
    // Byte length stands in for rendered width when choosing which rows to measure.
    std::vector<std::pair<std::size_t, std::size_t>> lengths;  // (byte length, row)
    lengths.reserve(view.Count());
    for (int column = 0; column < static_cast<int>(view.Columns.size()); ++column) {
        lengths.clear();
        for (std::size_t row = 0; row < view.Count(); ++row) {
            const TPaneRow& item = view.Row(row);
            const std::string& text = column == 0 ? item.Caption : item.SubItem(column - 1);
            lengths.emplace_back(text.size(), row);
        }
        // A 1000-row listing measures 64 rows per column; a 10-row one measures all 10.
        const std::size_t measured = std::min(kMeasured, lengths.size());
        // Sorting pairs in descending order brings the longest texts to the front; ties go to the
        // higher row number.
        std::partial_sort(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(measured),
                          lengths.end(), std::greater<>());
        // Measuring starts from the header's size hint, so every column keeps room for its title.
        int widest = pane->header()->sectionSizeHint(column);
        for (std::size_t i = 0; i < measured; ++i) {
            const TPaneRow& item = view.Row(lengths[i].second);
            const std::string& text = column == 0 ? item.Caption : item.SubItem(column - 1);
            widest = std::max(widest, metrics.horizontalAdvance(ToQString(text)) + margins);
        }
        // The name column also makes room for the icon: its width plus 4, or 20 when the icon size
        // is zero.
        if (column == 0) widest += pane->iconSize().width() > 0 ? pane->iconSize().width() + 4 : 20;
        // No column ends up narrower than its minimum in kColumnWidths.
        pane->header()->resizeSection(column, std::max(widest, kColumnWidths[column]));
    }
    FitNameColumn(pane);
}

void MainWindow::FitNameColumn(QTreeView* pane) {
    QHeaderView* header = pane->header();
    int others = 0;
    // Adds up the widths of every column after the name column.
    for (int column = 1; column < header->count(); ++column) others += header->sectionSize(column);
    // Rows that overflow bring a scroll bar that is not laid out yet: leave room for it.
    const bool overflow = pane->model()->rowCount() * std::max(pane->sizeHintForRow(0), 1) >
                          pane->viewport()->height();
    const int scrollBar = overflow && !pane->verticalScrollBar()->isVisible()
                              ? pane->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                              : 0;
    // The name column takes the viewport width less the scroll bar, a 4-pixel margin and the other
    // columns. For example 600 - 0 - 4 - 245 = 351.
    const int room = pane->viewport()->width() - scrollBar - 4 - others;
    // The name column only grows here; a smaller room leaves it as it is.
    if (room > header->sectionSize(0)) header->resizeSection(0, room);
}

void MainWindow::LocalFilled() {
    TfrmMain& main = *controller_;
    localModel_->Reload();
    if (settings_->localAutoSize) AutoSizeColumns(localPane_, main.Panes().LocalView);
    ShowLocalPathBox();
    localCount_->setText(
        ToQString(FullCountText(main.Panes().LocalView, main.Panes().LocalCounts.Folders,
                                main.SessionOptions().localFilter)));
}

void MainWindow::RemoteFilled() {
    TfrmMain& main = *controller_;
    remoteModel_->Reload();
    // An empty remote listing is not auto-sized, so the columns keep their last widths.
    if (settings_->remoteAutoSize && !main.Panes().RemoteView.Empty())
        AutoSizeColumns(remotePane_, main.Panes().RemoteView);
    ShowRemotePathBox();
    // A cleared pane (disconnected) has nothing to count.
    if (main.Panes().RemoteView.Empty() && main.RemoteDirectory().empty()) {
        remoteCount_->clear();
        return;
    }
    remoteCount_->setText(
        ToQString(FullCountText(main.Panes().RemoteView, main.Panes().Remote.Counts.Folders,
                                main.Panes().RemoteRules.FilterMask)));
}

void MainWindow::ShowLocalPathBox() {
    const std::string& directory = controller_->LocalDirectory();
    localPathBox_->clear();
    // Only absolute paths fill the box; otherwise it stays empty.
    if (directory.empty() || directory.front() != '/') return;
    int current = -1;
    for (const TLocalPathItem& item : LocalPathItems(directory)) {
        // Each level indents two spaces. The free space of the current directory's volume is
        // appended to the top item when freeSpace is on and the volume can be read.
        QString text = QString(item.Indent * 2, QLatin1Char(' ')) + ToQString(item.Path);
        if (item.Indent == 0 && settings_->freeSpace) {
            const QStorageInfo storage(ToQString(directory));
            if (storage.isValid()) text += ToQString(FreeSpaceText(storage.bytesAvailable()));
        }
        localPathBox_->addItem(text, ToQString(item.Path));
        // If no item is marked current, the index stays -1 and the box shows no selection.
        if (item.Current) current = localPathBox_->count() - 1;
    }
    localPathBox_->setCurrentIndex(current);
}

void MainWindow::ShowRemotePathBox() {
    const TPathBox& box = controller_->Panes().Remote.PathBox;
    remotePathBox_->clear();
    for (const std::string& item : box.Items)
        remotePathBox_->addItem(ToQString(item), ToQString(item));
    // The remote box copies the controller's path box as it is, items and index alike, with each
    // item also stored as its path.
    remotePathBox_->setCurrentIndex(box.ItemIndex);
}

void MainWindow::PaneSelectionChanged(QTreeView* pane, const TQuillListView& view, QLabel* panel) {
    // Without full-row selection only single cells are selected: any cell selects its row.
    std::vector<std::size_t> rows;
    // With row selection every cell of a selected row is listed, so a row can appear once per
    // column.
    for (const QModelIndex& index : pane->selectionModel()->selectedIndexes())
        rows.push_back(static_cast<std::size_t>(index.row()));
    // Which pane this is is decided by the view's address.
    controller_->SelectPaneRows(&view == &controller_->Panes().RemoteView, rows);
    panel->setText(ToQString(SelectionCountText(view)));
}

void MainWindow::LocalPathChosen(int index) {
    const QString path = localPathBox_->itemData(index, kPathRole).toString();
    // When the controller accepts the folder, focus moves to the pane. Otherwise the box is
    // rebuilt to show the folder the pane is still in.
    if (controller_->LocalPathChosen(FromQString(path))) {
        localPane_->setFocus();
    } else {
        ShowLocalPathBox();
    }
}

void MainWindow::RemotePathChosen(int index) {
    controller_->RemotePathChosen(
        FromQString(remotePathBox_->itemData(index, kPathRole).toString()));
    // Until the server has agreed, the box shows where the pane still is.
    remotePathBox_->setCurrentIndex(controller_->Panes().Remote.PathBox.ItemIndex);
}

void MainWindow::ShowFields() {
    const QuickConnectFields& fields = controller_->QuickFields();
    // The server box keeps the user's cursor: only the other fields are rewritten.
    txtUser_->setText(ToQString(fields.user));
    txtPass_->setText(ToQString(fields.password));
    txtPort_->setText(ToQString(fields.port));
}

void MainWindow::ReloadHistory() {
    if (!history_) return;
    // clear() also empties the edit text, so the typed text is saved and put back after the list
    // is rebuilt.
    const QString current = txtFTPServer_->currentText();
    txtFTPServer_->clear();
    for (const std::string& item : history_->Items()) txtFTPServer_->addItem(ToQString(item));
    txtFTPServer_->setEditText(current);
}

QString MainWindow::StatusPanel(int panel) const {
    // A panel number outside 0..3 gives an empty string.
    if (panel < 0 || panel >= 4) return QString();
    return statusLabels_[panel]->text();
}

void MainWindow::SetStatusPanel(int panel, const QString& text) {
    // Panel 1 keeps its text during a run too; the progress bar is drawn in its place.
    if (panel < 0 || panel >= 4) return;
    statusLabels_[panel]->setText(text);
    // Only the time panels are fitted to their text, so only a change to them during a run needs a
    // relayout.
    if (transferDisplay_ && panel >= 2) LayoutStatusBar();
}

void MainWindow::AppendLastLogLine() {
    // The controller may still log while it shuts down, after the console is gone.
    if (console_) console_->LineAdded();
}

void MainWindow::ClearLogView() {
    if (console_) console_->Clear();
}

QString MainWindow::LogText() const {
    const auto text = controller_->Console().CopyAllText();
    // When the console has no text to give, the result is empty.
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
    // The buttons follow the same rules as the menu items of their commands.
    const std::pair<QPushButton*, const char*> buttons[] = {
        {btnConnect_, "mnuConnect"}, {btnDisconnect_, "mnuDisconnect"}, {btnAbort_, "mnuAbort"}};
    for (const auto& [button, name] : buttons) button->setEnabled(FindCommand(name)->enabled(main));
    // Remote folders can be chosen only while connected.
    remotePathBox_->setEnabled(main.Connected());
    // A run changes the local folder as it goes: a folder chosen meanwhile would be left at once.
    localPathBox_->setEnabled(!main.TransferInProgress());
    UpdateCommands();
}

void MainWindow::RestoreLayout(IniFile& file, bool firstRun) {
    layoutFile_ = &file;
    layout_ = LoadWindowLayout(file);
    // The stored geometry is applied only when the stored window state is non-zero; otherwise the
    // constructor's size stays.
    if (layout_.windowState != 0)
        setGeometry(layout_.left, layout_.top, layout_.width, layout_.height);
    // On a first run, or without a stored remote width, the remote pane and the queue each get
    // half the window width: 450 of 900.
    if (firstRun || layout_.remoteSize <= 0) {
        layout_.remoteSize = layout_.width / 2;
        layout_.queueSize = layout_.width / 2;
    }
    // A hidden splitter has no room to share out yet: the sizes wait for the first show.
    splitPending_ = true;
    // A visible window applies the sizes now; otherwise showEvent does it.
    if (isVisible()) ApplySplitterSizes();
    TfrmMain& main = *controller_;
    main.ApplyMenuStates(layout_.showLinks, layout_.resolveFile);
    main.ApplySortState(layout_.sortLocalColumn, layout_.sortLocalAscend, layout_.sortRemoteColumn,
                        layout_.sortRemoteAscend);
    localModel_->Reload();
    // Widths the user set are kept only for panes that do not size their columns themselves.
    auto setWidths = [](QTreeView* pane, std::initializer_list<int> widths) {
        int column = 0;
        // Widths are kept at least 1. The local pane is given three widths, so its attribute
        // column keeps its current width.
        for (int width : widths) pane->header()->resizeSection(column++, std::max(width, 1));
    };
    if (!settings_->localAutoSize)
        setWidths(localPane_,
                  {layout_.localNameWidth, layout_.localSizeWidth, layout_.localDateWidth});
    if (!settings_->remoteAutoSize)
        setWidths(remotePane_, {layout_.remoteNameWidth, layout_.remoteSizeWidth,
                                layout_.remoteDateWidth, layout_.remoteAttrWidth});
    SetViewStyle(false, layout_.localIcon);
    SetViewStyle(true, layout_.remoteIcon);
    queue_->setVisible(layout_.queueVisible);
    toolbar_->setVisible(layout_.showToolbar);
    SetInfoPanelShown(layout_.showInfoPanel);
    // A stored state of 2 or more maximizes the window on top of the geometry set above.
    if (layout_.windowState >= 2) setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::ApplySplitterSizes() {
    splitPending_ = false;
    const int width = std::max(panes_->width(), 2);
    // Each side keeps at least 1 pixel: a stored remote size of 2000 in a 900-wide splitter
    // becomes 899, leaving 1 for the local side.
    const int remote = std::clamp(layout_.remoteSize, 1, width - 1);
    panes_->setSizes({width - remote, remote});
    const int height = std::max(vertical_->height(), 2);
    const int console = std::clamp(layout_.serverSize, 1, height - 1);
    vertical_->setSizes({height - console, console});
    const int bottomWidth = std::max(bottom_->width(), 2);
    const int queue = std::clamp(layout_.queueSize, 1, bottomWidth - 1);
    bottom_->setSizes({bottomWidth - queue, queue});
    LayoutStatusBar();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The first show after RestoreLayout applies the sizes, once the splitters have real widths.
    if (splitPending_) ApplySplitterSizes();
}

void MainWindow::SaveLayout() {
    // Without a prior RestoreLayout there is no file to write to, and nothing is saved.
    if (!layoutFile_) return;
    layout_.resolveFile = controller_->Panes().RemoteRules.ResolveFile;
    layout_.showLinks = controller_->Panes().RemoteRules.ShowLinks;
    // The normal geometry is the size before maximising or minimising, so a maximised window is
    // saved with its restore size.
    const QRect frame = normalGeometry();
    layout_.left = frame.left();
    layout_.top = frame.top();
    layout_.width = frame.width();
    layout_.height = frame.height();
    const QList<int> paneSizes = panes_->sizes();
    if (paneSizes.size() == 2) layout_.remoteSize = paneSizes[1];
    const QList<int> consoleSizes = vertical_->sizes();
    if (consoleSizes.size() == 2) layout_.serverSize = consoleSizes[1];
    const QList<int> queueSizes = bottom_->sizes();
    // A hidden queue keeps the last size it had while shown.
    if (queueSizes.size() == 2 && queue_->isVisible()) layout_.queueSize = queueSizes[1];
    // isHidden reads the widget's own hide flag, which still holds once the window itself is no
    // longer visible.
    layout_.queueVisible = !queue_->isHidden();
    layout_.showToolbar = !toolbar_->isHidden();
    const TfrmMain& main = *controller_;
    layout_.sortLocalColumn = main.Panes().LocalView.SortColumn();
    layout_.sortLocalAscend = main.Panes().LocalView.Ascending();
    layout_.sortRemoteColumn = main.Panes().RemoteView.SortColumn();
    layout_.sortRemoteAscend = main.Panes().RemoteView.Ascending();
    layout_.localNameWidth = localPane_->header()->sectionSize(0);
    layout_.localSizeWidth = localPane_->header()->sectionSize(1);
    layout_.localDateWidth = localPane_->header()->sectionSize(2);
    layout_.remoteNameWidth = remotePane_->header()->sectionSize(0);
    layout_.remoteSizeWidth = remotePane_->header()->sectionSize(1);
    layout_.remoteDateWidth = remotePane_->header()->sectionSize(2);
    layout_.remoteAttrWidth = remotePane_->header()->sectionSize(3);
    WindowCloseState close;
    close.isActiveWindow = isActiveWindow();
    close.showState = isMinimized()   ? WindowShowState::Minimised
                      : isMaximized() ? WindowShowState::Maximised
                                      : WindowShowState::Normal;
    SaveWindowLayout(*layoutFile_, layout_, close, settings_->localAutoSize,
                     settings_->remoteAutoSize);
}

void MainWindow::ApplySettings(const Settings& settings) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The system font is used when the setting names the classic font or the default font; any
    // other family replaces it, and a positive size replaces the size too.
    if (settings.fontName != kClassicFontName && settings.fontName != Settings{}.fontName) {
        font.setFamily(ToQString(settings.fontName));
        if (settings.fontSize > 0) font.setPointSize(settings.fontSize);
    }
    // Only a changed font is set again: setting it re-lays out every list and the log.
    const QFont current = localPane_->font();
    // The local pane's font stands for all four widgets, which are always set together.
    if (font.family() != current.family() || font.pointSize() != current.pointSize())
        for (QWidget* widget :
             {static_cast<QWidget*>(localPane_), static_cast<QWidget*>(remotePane_),
              static_cast<QWidget*>(console_), static_cast<QWidget*>(statusBar())})
            widget->setFont(font);
    for (QTreeView* pane : {localPane_, remotePane_}) {
        pane->header()->setHidden(settings.hideHeader);
        // Full-row selection follows the selectLine setting.
        pane->setSelectionBehavior(settings.selectLine ? QAbstractItemView::SelectRows
                                                       : QAbstractItemView::SelectItems);
    }
    controller_->ApplyOrdering(settings.alphaSort);
    // Another font needs other column widths.
    LocalFilled();
    RemoteFilled();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // When the controller refuses the close, the event is ignored and the window stays. On
    // acceptance the layout is saved before the session ends.
    if (controller_->CloseQuery()) {
        SaveLayout();
        controller_->EndSession();
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace quillon
