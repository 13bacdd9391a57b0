/*
 * Builds the queue save dialog from a TQueueSaveDialogState and saves its own copy of the queue
 * entries through SaveQueueFromDialog. The constructor builds every control first, and Fill then
 * loads the initial state. After that, each toggle of the format choice or anonymous box, and each
 * edit of the file name, runs UpdateEnabling, which enables the host fields and Save from what the
 * controls hold. SaveClicked reads the controls back through State and hands them to the core with
 * the typed path, closing only on success. The path prompt goes through chooser_, which is the
 * native save dialog unless SetPathChooser replaced it.
 */
#include "gui/QueueDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

#include "gui/FileFilter.h"
#include "gui/Guarded.h"
#include "gui/QtText.h"

namespace quillon {

namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Default PathChooser. QFileDialog returns an empty string when the person cancels, and Browse
// treats that as no answer. The core's filter text is converted by QtFileFilter first.
QString NativeSaveDialog(QWidget* parent, const QString& title, const std::string& filter) {
    return QFileDialog::getSaveFileName(parent, title, QString(), QtFileFilter(filter));
}

// Appends one labelled row. rowCount() is taken before adding anything and gives the next free
// row, with the caption in column 0 and the box in column 1. The buddy lets the caption's
// &-accelerator move focus to the box.
QLineEdit* AddField(QGridLayout* grid, QWidget* owner, const char* label, const char* name) {
    const int row = grid->rowCount();
    auto* box = new QLineEdit(owner);
    box->setObjectName(name);
    auto* caption = new QLabel(Utf8(label), owner);
    caption->setBuddy(box);
    grid->addWidget(caption, row, 0);
    grid->addWidget(box, row, 1);
    return box;
}

}  // namespace

TfrmQueue::TfrmQueue(const TQueueSaveDialogState& initial, std::vector<TQueueEntry> entries,
                     QWidget* parent)
    : QDialog(parent), entries_(std::move(entries)), chooser_(NativeSaveDialog) {
    setObjectName("TfrmQueue");
    setWindowTitle(Utf8(kSaveQueueCaption));
    auto* layout = new QVBoxLayout(this);
    // Fill and UpdateEnabling touch controls from every Build step, so all Build steps run before
    // Fill. The signals connected during building first fire inside Fill, once every control
    // exists.
    BuildHostFields(layout);
    BuildFormatChoice(layout);
    BuildFileName(layout);
    BuildAdvanced(layout);
    BuildButtons(layout);
    Fill(initial);
    txtPathname_->setFocus();
}

void TfrmQueue::BuildHostFields(QVBoxLayout* layout) {
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    txtHost_ = AddField(grid, this, "主机(&H):", "txtHost");
    txtPort_ = AddField(grid, this, "端口(&P):", "txtPort");
    txtUser_ = AddField(grid, this, "用户名(&U):", "txtUser");
    txtPass_ = AddField(grid, this, "密码(&W):", "txtPass");
    txtPass_->setEchoMode(QLineEdit::Password);
    chkAnonymous_ = new QCheckBox(Utf8(kAnonymousCaption), this);
    chkAnonymous_->setObjectName("chkAnonymous");
    grid->addWidget(chkAnonymous_, grid->rowCount(), 1);
    connect(chkAnonymous_, &QCheckBox::toggled, this, Guarded([this] { UpdateEnabling(); }));
}

void TfrmQueue::BuildFormatChoice(QVBoxLayout* layout) {
    rdoQSQ_ = new QRadioButton(Utf8(kSaveWithHostCaption), this);
    rdoQSQ_->setObjectName("rdoQSQ");
    rdoQQF_ = new QRadioButton(Utf8(kSaveWithoutHostCaption), this);
    rdoQQF_->setObjectName("rdoQQF");
    layout->addWidget(rdoQSQ_);
    layout->addWidget(rdoQQF_);
    // The two share this dialog as parent, so Qt makes them one exclusive choice.
    connect(rdoQSQ_, &QRadioButton::toggled, this, Guarded([this] { UpdateEnabling(); }));
}

void TfrmQueue::BuildFileName(QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    txtPathname_ = new QLineEdit(this);
    txtPathname_->setObjectName("txtPathname");
    auto* caption = new QLabel(Utf8("文件名(&F):"), this);
    caption->setBuddy(txtPathname_);
    btnBrowse_ = new QPushButton(Utf8("..."), this);
    btnBrowse_->setObjectName("btnBrowse");
    // Not auto-default, so Enter in the name box still presses Save, the one default button.
    btnBrowse_->setAutoDefault(false);
    row->addWidget(caption);
    row->addWidget(txtPathname_, 1);
    row->addWidget(btnBrowse_);
    connect(txtPathname_, &QLineEdit::textChanged, this, Guarded([this] { UpdateEnabling(); }));
    connect(btnBrowse_, &QPushButton::clicked, this, Guarded([this] { Browse(); }));
}

void TfrmQueue::BuildAdvanced(QVBoxLayout* layout) {
    grpAdvanced_ = new QWidget(this);
    grpAdvanced_->setObjectName("grpAdvanced");
    auto* inner = new QVBoxLayout(grpAdvanced_);
    inner->setContentsMargins(0, 0, 0, 0);
    cboDial_ = new QComboBox(grpAdvanced_);
    cboDial_->setObjectName("cboDial");
    chkHangup_ = new QCheckBox(Utf8(kHangUpCaption), grpAdvanced_);
    chkHangup_->setObjectName("chkHangup");
    chkClose_ = new QCheckBox(Utf8(kCloseCaption), grpAdvanced_);
    chkClose_->setObjectName("chkClose");
    inner->addWidget(cboDial_);
    inner->addWidget(chkHangup_);
    inner->addWidget(chkClose_);
    // The advanced panel starts folded and ToggleAdvanced shows it. Its values are still loaded by
    // Fill and read by State while hidden.
    grpAdvanced_->hide();
    layout->addWidget(grpAdvanced_);
}

void TfrmQueue::BuildButtons(QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    btnAdvanced_ = new QPushButton(Utf8(kAdvancedClosedCaption), this);
    btnAdvanced_->setObjectName("btnAdvanced");
    btnAdvanced_->setAutoDefault(false);
    btnSave_ = new QPushButton(Utf8("保存(&S)"), this);
    btnSave_->setObjectName("btnSave");
    btnSave_->setDefault(true);
    btnCancel_ = new QPushButton(Utf8("取消(&N)"), this);
    btnCancel_->setObjectName("btnCancel");
    btnCancel_->setAutoDefault(false);
    row->addWidget(btnAdvanced_);
    row->addStretch(1);
    row->addWidget(btnSave_);
    row->addWidget(btnCancel_);
    connect(btnAdvanced_, &QPushButton::clicked, this, Guarded([this] { ToggleAdvanced(); }));
    connect(btnSave_, &QPushButton::clicked, this, Guarded([this] { SaveClicked(); }));
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmQueue::Fill(const TQueueSaveDialogState& initial) {
    const TSiteQueueHost& host = initial.host;
    txtHost_->setText(ToQString(host.host));
    txtPort_->setText(ToQString(host.port));
    txtUser_->setText(ToQString(host.user));
    txtPass_->setText(ToQString(host.password));
    chkAnonymous_->setChecked(host.anonymous);
    (initial.withHostData ? rdoQSQ_ : rdoQQF_)->setChecked(true);
    for (const std::string& entry : initial.dialEntries) cboDial_->addItem(ToQString(entry));
    // A dial entry that is not in the list falls back to the first item. For example, entries
    // {"A","B"} with host.dialEntry "C" give findText -1, so index 0 is chosen, which is "A".
    const int chosen = cboDial_->findText(ToQString(host.dialEntry));
    cboDial_->setCurrentIndex(chosen >= 0 ? chosen : 0);
    chkHangup_->setChecked(host.hangUpAfter);
    chkClose_->setChecked(host.quitAfter);
    // The setChecked calls above already ran UpdateEnabling through the toggled connections when a
    // box actually changed. This call covers the case where nothing changed, such as anonymous
    // already being unchecked.
    UpdateEnabling();
}

void TfrmQueue::SetPathChooser(PathChooser chooser) {
    chooser_ = std::move(chooser);
}

TQueueSaveDialogState TfrmQueue::State() const {
    TQueueSaveDialogState state;
    state.withHostData = rdoQSQ_->isChecked();
    // The host fields count as enabled exactly when host data is saved, which is the same
    // condition UpdateEnabling uses.
    state.hostFieldsEnabled = state.withHostData;
    // Every combo item goes back, not only the chosen one, so the returned state can refill the
    // dialog.
    state.dialEntries.reserve(static_cast<size_t>(cboDial_->count()));
    for (int i = 0; i < cboDial_->count(); ++i)
        state.dialEntries.push_back(FromQString(cboDial_->itemText(i)));
    TSiteQueueHost& host = state.host;
    host.host = FromQString(txtHost_->text());
    host.port = FromQString(txtPort_->text());
    host.user = FromQString(txtUser_->text());
    host.password = FromQString(txtPass_->text());
    host.anonymous = chkAnonymous_->isChecked();
    host.dialEntry = FromQString(cboDial_->currentText());
    host.hangUpAfter = chkHangup_->isChecked();
    host.quitAfter = chkClose_->isChecked();
    return state;
}

void TfrmQueue::UpdateEnabling() {
    const bool hostData = rdoQSQ_->isChecked();
    // User and password need host data and no anonymous login. With the site-queue format chosen
    // and anonymous checked, host, port and the anonymous box stay enabled while user and password
    // are disabled.
    const bool login = hostData && !chkAnonymous_->isChecked();
    txtHost_->setEnabled(hostData);
    txtPort_->setEnabled(hostData);
    chkAnonymous_->setEnabled(hostData);
    txtUser_->setEnabled(login);
    txtPass_->setEnabled(login);
    // Save needs only a non-empty file name. The host fields are not checked here.
    btnSave_->setEnabled(!txtPathname_->text().isEmpty());
}

void TfrmQueue::ToggleAdvanced() {
    // isHidden is read before the switch, so true means the panel is about to open.
    const bool open = grpAdvanced_->isHidden();
    grpAdvanced_->setVisible(open);
    btnAdvanced_->setText(Utf8(open ? kAdvancedOpenCaption : kAdvancedClosedCaption));
    // Resizes the dialog to fit the panel's new visibility, so closing it shrinks the window back.
    adjustSize();
}

void TfrmQueue::Browse() {
    // The filter follows the chosen format, so switching the radio buttons changes what the file
    // prompt offers.
    const char* filter = rdoQSQ_->isChecked() ? kSiteQueueFileFilter : kQueueFileFilter;
    const QString path = chooser_(this, Utf8(kSaveQueueCaption), filter);
    // An empty answer is a cancel and leaves the typed name as it was.
    if (!path.isEmpty()) txtPathname_->setText(path);
}

void TfrmQueue::SaveClicked() {
    std::string errorText;
    // State() is read at the moment of the click, so edits made after opening count. On success
    // the dialog closes as Accepted.
    if (SaveQueueFromDialog(State(), FromQString(txtPathname_->text()), entries_, errorText)) {
        accept();
        return;
    }
    // On failure the dialog stays open and shows the core's errorText, so the person can change
    // the name and try again.
    QMessageBox::critical(this, QApplication::applicationName(), ToQString(errorText));
}

}  // namespace quillon
