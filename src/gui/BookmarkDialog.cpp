/*
 * Two dialogs over bookmarks. TfrmAddBookmark edits one name and path. TfrmBookmark shows a list
 * whose rules live in a TBookmarkEditor. The list window asks for new or changed rows through
 * askEntry_, which by default runs TfrmAddBookmark modally and returns its entry or nullopt. Every
 * change goes to the editor, and ShowRows rebuilds the tree from editor_.Rows(). Edit and Delete
 * enabling comes from the editor, which the event filter tells the selection count after mouse or
 * key releases.
 */
#include "gui/BookmarkDialog.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/Guarded.h"
#include "gui/QtText.h"

namespace quillon {

namespace {

// Makes a button owned by owner, named for lookup by object name, and appends it to the row.
QPushButton* AddButton(QWidget* owner, QBoxLayout* row, const char* text, const char* name) {
    auto* button = new QPushButton(QString::fromUtf8(text), owner);
    button->setObjectName(name);
    row->addWidget(button);
    return button;
}

// Builds a line edit that starts with text. Its label's & mnemonic reaches the box through
// setBuddy.
QLineEdit* AddBox(QWidget* owner, QFormLayout* form, const char* label, const char* name,
                  const std::string& text) {
    auto* box = new QLineEdit(ToQString(text), owner);
    box->setObjectName(name);
    auto* caption = new QLabel(QString::fromUtf8(label), owner);
    caption->setBuddy(box);
    // The label's text without its colon names the box for screen readers.
    QString accessible = caption->text();
    // chop(1) drops the last character, so each label must end in its colon: "书签名称:" becomes
    // "书签名称".
    accessible.chop(1);
    box->setAccessibleName(accessible);
    form->addRow(caption, box);
    return box;
}

std::optional<Bookmark> AskWithDialog(QWidget* parent, const QString& title,
                                      const Bookmark& start) {
    TfrmAddBookmark dialog(title, start, parent);
    // A cancelled or closed dialog yields nullopt. Only an accepted one returns the boxes'
    // contents.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Entered();
}

}  // namespace

TfrmAddBookmark::TfrmAddBookmark(const QString& title, const Bookmark& bookmark, QWidget* parent)
    : QDialog(parent) {
    setObjectName("TfrmAddBookmark");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    txtName_ = AddBox(this, form, "书签名称:", "txtName", bookmark.name);
    txtPath_ = AddBox(this, form, "路径名称:", "txtPath", bookmark.directory);
    lblError_ = new QLabel(this);
    lblError_->setObjectName("lblError");
    lblError_->hide();
    layout->addWidget(lblError_);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    row->addStretch(1);
    btnOk_ = AddButton(this, row, "确定(&O)", "btnOk");
    // Enter presses OK, which still runs the name check before accepting.
    btnOk_->setDefault(true);
    auto* cancel = AddButton(this, row, "取消(&N)", "btnCancel");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOk_, &QPushButton::clicked, this, Guarded([this] { OkClicked(); }));
    // A change in either box re-checks completeness, so OK stays disabled while the entry fails
    // the editor's rule.
    for (QLineEdit* box : {txtName_, txtPath_})
        connect(box, &QLineEdit::textChanged, this, Guarded([this] { UpdateEnabling(); }));
    UpdateEnabling();
    txtName_->setFocus();
}

Bookmark TfrmAddBookmark::Entered() const {
    return Bookmark{FromQString(txtName_->text()), FromQString(txtPath_->text())};
}

void TfrmAddBookmark::UpdateEnabling() {
    const Bookmark entered = Entered();
    // BookmarkEntryComplete decides from both texts whether OK may be pressed.
    btnOk_->setEnabled(BookmarkEntryComplete(entered.name, entered.directory));
}

void TfrmAddBookmark::OkClicked() {
    // A name the file could not give back as typed is refused here, where it can be corrected.
    const std::string error = BookmarkNameError(Entered().name);
    // A non-empty message means refusal: the dialog stays open, shows the message and puts focus
    // back on the name.
    if (!error.empty()) {
        lblError_->setText(ToQString(error));
        lblError_->show();
        txtName_->setFocus();
        return;
    }
    accept();
}

TfrmBookmark::TfrmBookmark(std::vector<Bookmark> bookmarks, QWidget* parent)
    : QDialog(parent), editor_(std::move(bookmarks)) {
    setObjectName("TfrmBookmark");
    setWindowTitle(QString::fromUtf8("书签"));
    // Default asker, replaceable through SetEntryAsker. It parents the small dialog to this list
    // window.
    askEntry_ = [this](const QString& title, const Bookmark& start) {
        return AskWithDialog(this, title, start);
    };
    auto* layout = new QHBoxLayout(this);
    BookList_ = new QTreeWidget(this);
    BookList_->setObjectName("BookList");
    BookList_->setAccessibleName(QString::fromUtf8("书签"));
    BookList_->setColumnCount(2);
    BookList_->setHeaderLabels({QString::fromUtf8("名称"), QString::fromUtf8("路径")});
    BookList_->setRootIsDecorated(false);
    BookList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Mouse releases arrive at the viewport and key releases at the tree itself, so the filter
    // watches both.
    BookList_->viewport()->installEventFilter(this);
    BookList_->installEventFilter(this);
    layout->addWidget(BookList_, 1);
    auto* buttons = new QVBoxLayout;
    layout->addLayout(buttons);
    btnAdd_ = AddButton(this, buttons, "添加(&A)", "btnAdd");
    btnEdit_ = AddButton(this, buttons, "编辑(&E)", "btnEdit");
    btnDelete_ = AddButton(this, buttons, "删除(&D)", "btnDelete");
    buttons->addStretch(1);
    auto* ok = AddButton(this, buttons, "确定(&O)", "btnOk");
    ok->setDefault(true);
    auto* cancel = AddButton(this, buttons, "取消(&N)", "btnCancel");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAdd_, &QPushButton::clicked, this, Guarded([this] { AddClicked(); }));
    connect(btnEdit_, &QPushButton::clicked, this, Guarded([this] { EditClicked(); }));
    connect(btnDelete_, &QPushButton::clicked, this, Guarded([this] { DeleteClicked(); }));
    ShowRows();
}

bool TfrmBookmark::eventFilter(QObject* watched, QEvent* event) {
    // Edit and Delete follow the rows picked with the mouse, or with the keyboard for those who
    // cannot use one.
    const bool released =
        (watched == BookList_->viewport() && event->type() == QEvent::MouseButtonRelease) ||
        (watched == BookList_ && event->type() == QEvent::KeyRelease);
    if (released) {
        // The editor learns only how many rows are selected, and only on a release, not on every
        // selection change.
        editor_.ListReleased(static_cast<size_t>(BookList_->selectedItems().size()));
        UpdateEnabling();
    }
    // The base handler gets every event, so the filter never consumes one.
    return QDialog::eventFilter(watched, event);
}

void TfrmBookmark::ShowRows() {
    // Clearing drops the items and their selection, so enabling is read again from the editor
    // afterwards.
    BookList_->clear();
    for (const Bookmark& row : editor_.Rows())
        new QTreeWidgetItem(BookList_, QStringList{ToQString(row.name), ToQString(row.directory)});
    UpdateEnabling();
}

void TfrmBookmark::UpdateEnabling() {
    btnEdit_->setEnabled(editor_.EditAndDeleteEnabled());
    btnDelete_->setEnabled(editor_.EditAndDeleteEnabled());
}

void TfrmBookmark::AddClicked() {
    if (auto entered = askEntry_(QString::fromUtf8("添加书签"), Bookmark{})) {
        editor_.Add(std::move(*entered));
        ShowRows();
    }
}

void TfrmBookmark::EditClicked() {
    const QModelIndex focused = BookList_->currentIndex();
    // With no current row, the editor is told the edit is done without asking, and the buttons
    // re-read its state.
    if (!focused.isValid()) {
        editor_.EditDone();
        UpdateEnabling();
        return;
    }
    // currentIndex is the focused row, which need not be selected. Its row number indexes
    // editor_.Rows() because ShowRows adds the rows in that order.
    const auto row = static_cast<size_t>(focused.row());
    if (auto entered = askEntry_(QString::fromUtf8("编辑书签"), editor_.Rows()[row])) {
        editor_.Replace(row, std::move(*entered));
    } else {
        // A cancelled edit still tells the editor the edit has ended.
        editor_.EditDone();
    }
    ShowRows();
    // After the rebuild, focus returns to the edited row; NoUpdate leaves the selection empty.
    BookList_->setCurrentItem(BookList_->topLevelItem(static_cast<int>(row)), 0,
                              QItemSelectionModel::NoUpdate);
}

void TfrmBookmark::DeleteClicked() {
    std::vector<size_t> rows;
    for (QTreeWidgetItem* item : BookList_->selectedItems())
        rows.push_back(static_cast<size_t>(BookList_->indexOfTopLevelItem(item)));
    editor_.Delete(std::move(rows));
    ShowRows();
}

}  // namespace quillon
