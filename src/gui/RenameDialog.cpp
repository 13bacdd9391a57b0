/*
 * Edits the rename rules as a two-column list of local and remote extensions. The constructor
 * parses each stored rule text into a row. Add appends the pair typed in the boxes, Delete removes
 * the selected rows, and UpdateEnabling keeps both buttons in step with the boxes and the
 * selection. Nothing leaves the list until OK, which joins each row as "local,remote", writes the
 * list to the settings file and then replaces settings.renameRules. Cancel drops every edit.
 */
#include "gui/RenameDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "gui/DialogButtons.h"
#include "gui/Guarded.h"
#include "gui/QtText.h"
#include "platform/IniFile.h"
#include "settings/Settings.h"
#include "settings/SettingsLists.h"
#include "transfer/RenameRules.h"

namespace quillon {

namespace {

// Places the caption and box side by side. The box takes the spare width, and the caption's
// accelerator focuses it.
QLineEdit* AddBox(QWidget* owner, QHBoxLayout* row, const char* label, const char* name) {
    auto* box = new QLineEdit(owner);
    box->setObjectName(name);
    auto* caption = new QLabel(QString::fromUtf8(label), owner);
    caption->setBuddy(box);
    row->addWidget(caption);
    row->addWidget(box, 1);
    return box;
}

}  // namespace

TfrmRename::TfrmRename(Settings& settings, IniFile& settingsFile, QWidget* parent)
    : QDialog(parent), settings_(settings), settingsFile_(settingsFile) {
    setObjectName("TfrmRename");
    setWindowTitle(QString::fromUtf8("重命名类型"));
    auto* layout = new QVBoxLayout(this);
    BuildList(layout);
    BuildEditor(layout);
    const TDialogButtons buttons = AddOkCancelHelp(*this, *layout);
    // OK goes through OkClicked, which stores the rules and only then accepts.
    connect(buttons.ok, &QPushButton::clicked, this, Guarded([this] { OkClicked(); }));
    for (const std::string& text : settings.renameRules) {
        const TRenameRule rule = ParseRenameRule(text);
        AddRow(ToQString(rule.local), ToQString(rule.remote));
    }
    // Runs after the rows are added. No row is selected yet and the boxes are empty, so both Add
    // and Delete start disabled.
    UpdateEnabling();
    txtLocal_->setFocus();
}

void TfrmRename::BuildList(QVBoxLayout* layout) {
    RenameList_ = new QTreeWidget(this);
    RenameList_->setObjectName("RenameList");
    RenameList_->setColumnCount(2);
    RenameList_->setHeaderLabels({QString::fromUtf8("本地"), QString::fromUtf8("远程")});
    RenameList_->setRootIsDecorated(false);
    // Extended selection lets a single Delete remove several rows.
    RenameList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(RenameList_, 1);
    connect(RenameList_, &QTreeWidget::itemSelectionChanged, this,
            Guarded([this] { UpdateEnabling(); }));
}

void TfrmRename::BuildEditor(QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    txtLocal_ = AddBox(this, row, "本地(&L):", "txtLocal");
    txtRemote_ = AddBox(this, row, "远程(&R):", "txtRemote");
    btnAdd_ = new QPushButton(QString::fromUtf8("添加(&A)"), this);
    btnAdd_->setObjectName("btnAdd");
    // Enter in either box adds the pair rather than closing the dialog half-edited.
    btnAdd_->setDefault(true);
    btnDelete_ = new QPushButton(QString::fromUtf8("删除(&D)"), this);
    btnDelete_->setObjectName("btnDelete");
    row->addWidget(btnAdd_);
    row->addWidget(btnDelete_);
    connect(txtLocal_, &QLineEdit::textChanged, this, Guarded([this] { UpdateEnabling(); }));
    connect(txtRemote_, &QLineEdit::textChanged, this, Guarded([this] { UpdateEnabling(); }));
    connect(btnAdd_, &QPushButton::clicked, this, Guarded([this] { AddClicked(); }));
    connect(btnDelete_, &QPushButton::clicked, this, Guarded([this] { DeleteClicked(); }));
}

void TfrmRename::AddRow(const QString& local, const QString& remote) {
    // The tree is the item's parent and owns it. Duplicates are not checked, so the same pair can
    // appear twice.
    new QTreeWidgetItem(RenameList_, QStringList{local, remote});
}

void TfrmRename::UpdateEnabling() {
    // Add needs both sides, so a half-filled pair can't be stored.
    btnAdd_->setEnabled(!txtLocal_->text().isEmpty() && !txtRemote_->text().isEmpty());
    btnDelete_->setEnabled(!RenameList_->selectedItems().isEmpty());
}

void TfrmRename::AddClicked() {
    AddRow(txtLocal_->text(), txtRemote_->text());
    // Clearing the boxes fires textChanged, which disables Add again until both are filled.
    txtLocal_->clear();
    txtRemote_->clear();
}

void TfrmRename::DeleteClicked() {
    // Deleting an item removes it from the tree. UpdateEnabling runs afterwards instead of relying
    // on a selection signal.
    qDeleteAll(RenameList_->selectedItems());
    UpdateEnabling();
}

void TfrmRename::OkClicked() {
    std::vector<std::string> rules;
    rules.reserve(static_cast<size_t>(RenameList_->topLevelItemCount()));
    for (int i = 0; i < RenameList_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = RenameList_->topLevelItem(i);
        // Local comes first, then a comma, then remote; for example, "txt" and "TXT" become
        // "txt,TXT".
        rules.push_back(FromQString(row->text(0)) + "," + FromQString(row->text(1)));
    }
    // The file is written from rules before they are moved into the record; moving first would
    // leave rules empty for the write.
    WriteRenameRules(settingsFile_, rules);
    settings_.renameRules = std::move(rules);
    accept();
}

}  // namespace quillon
