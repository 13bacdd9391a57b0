/*
 * Dialog that edits the ASCII-mode mask list and the no-extension flag. The constructor builds the
 * list and side buttons, then fills the list from the settings record. Add and Delete change only
 * the list widget. UpdateEnabling enables Add only while text is typed and Delete only while rows
 * are selected. OkClicked reads the rows back in order, writes both values to the settings file
 * inside one batch, then updates the record and accepts. Cancel rejects without writing anything.
 */
#include "gui/AsciiDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "gui/DialogButtons.h"
#include "gui/Guarded.h"
#include "gui/QtText.h"
#include "platform/IniFile.h"
#include "settings/Settings.h"
#include "settings/SettingsLists.h"

namespace quillon {

TfrmASCII::TfrmASCII(Settings& settings, IniFile& settingsFile, QWidget* parent)
    : QDialog(parent), settings_(settings), settingsFile_(settingsFile) {
    setObjectName("TfrmASCII");
    setWindowTitle(QString::fromUtf8("ASCII 类型"));
    auto* layout = new QVBoxLayout(this);
    BuildList(layout);
    chkAsciiNoExtensions_ =
        new QCheckBox(QString::fromUtf8("使用ASCII模式传输未知类型的文件"), this);
    chkAsciiNoExtensions_->setObjectName("chkAsciiNoExtensions");
    chkAsciiNoExtensions_->setChecked(settings.asciiNoExtensions);
    layout->addWidget(chkAsciiNoExtensions_);
    // Built after BuildList, because BuildButtons makes btnAdd_ the default button and so needs it
    // to exist already.
    BuildButtons(layout);
    for (const std::string& mask : settings.asciiMasks) ExtensionList_->addItem(ToQString(mask));
    // Run once the list is filled, so the buttons start out matching an empty box and no
    // selection.
    UpdateEnabling();
    txtExtension_->setFocus();
}

void TfrmASCII::BuildList(QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    ExtensionList_ = new QListWidget(this);
    ExtensionList_->setObjectName("ExtensionList");
    ExtensionList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    row->addWidget(ExtensionList_, 1);

    auto* side = new QVBoxLayout;
    row->addLayout(side);
    txtExtension_ = new QLineEdit(this);
    txtExtension_->setObjectName("txtExtension");
    auto* caption = new QLabel(QString::fromUtf8("扩展名(&E):"), this);
    caption->setBuddy(txtExtension_);
    btnAdd_ = new QPushButton(QString::fromUtf8("添加(&A)"), this);
    btnAdd_->setObjectName("btnAdd");
    btnDelete_ = new QPushButton(QString::fromUtf8("删除(&D)"), this);
    btnDelete_->setObjectName("btnDelete");
    side->addWidget(caption);
    side->addWidget(txtExtension_);
    side->addWidget(btnAdd_);
    side->addWidget(btnDelete_);
    side->addStretch(1);

    // Both a text change and a selection change re-evaluate the two buttons.
    connect(txtExtension_, &QLineEdit::textChanged, this, Guarded([this] { UpdateEnabling(); }));
    connect(ExtensionList_, &QListWidget::itemSelectionChanged, this,
            Guarded([this] { UpdateEnabling(); }));
    connect(btnAdd_, &QPushButton::clicked, this, Guarded([this] { AddClicked(); }));
    connect(btnDelete_, &QPushButton::clicked, this, Guarded([this] { DeleteClicked(); }));
}

void TfrmASCII::BuildButtons(QVBoxLayout* layout) {
    const TDialogButtons buttons = AddOkCancelHelp(*this, *layout);
    // Enter in the mask box adds the mask rather than closing the dialog half-edited.
    btnAdd_->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, Guarded([this] { OkClicked(); }));
}

void TfrmASCII::UpdateEnabling() {
    // An empty box keeps Add disabled, so an empty mask is never added. A mask already in the list
    // is not checked for and is added again.
    btnAdd_->setEnabled(!txtExtension_->text().isEmpty());
    btnDelete_->setEnabled(!ExtensionList_->selectedItems().isEmpty());
}

void TfrmASCII::AddClicked() {
    // Clearing the box fires textChanged, which disables Add again.
    ExtensionList_->addItem(txtExtension_->text());
    txtExtension_->clear();
}

void TfrmASCII::DeleteClicked() {
    qDeleteAll(ExtensionList_->selectedItems());
    // Called here too, so Delete ends disabled once its rows are gone.
    UpdateEnabling();
}

void TfrmASCII::OkClicked() {
    std::vector<std::string> masks;
    masks.reserve(static_cast<size_t>(ExtensionList_->count()));
    for (int i = 0; i < ExtensionList_->count(); ++i)
        masks.push_back(FromQString(ExtensionList_->item(i)->text()));
    const bool noExtensions = chkAsciiNoExtensions_->isChecked();
    {
        // The batch is scoped to the two writes, so it ends at the closing brace, before the
        // in-memory record changes.
        IniFile::Batch batch(settingsFile_);
        WriteAsciiMasks(settingsFile_, masks);
        WriteAsciiNoExtensions(settingsFile_, noExtensions);
    }
    // The masks keep their text as typed; the "*" before a bare ".ext" comes at the next load.
    settings_.asciiMasks = std::move(masks);
    settings_.asciiNoExtensions = noExtensions;
    accept();
}

}  // namespace quillon
