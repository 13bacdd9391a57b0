/*
 * A modal dialog that edits one local file in a plain text widget, with menus for re-upload,
 * print, abort, edit commands, word wrap and search. Load must run before exec: it fills the text
 * and records whether the file's lines end in CR LF. mnuReuploadClick writes the text back
 * atomically, restoring CR LF, then sets reupload_ and accepts. Every other way out goes through
 * reject, which asks ConfirmAbort unless reupload_ is set. UpdateEditItems recomputes which edit
 * and search items are enabled whenever the selection, the clipboard or the search text changes.
 */
#include "gui/EditorWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include "gui/QtText.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace quillon {

TfrmEditor::TfrmEditor(std::string file, QWidget* parent)
    : QDialog(parent), file_(std::move(file)) {
    setObjectName("frmEditor");
    setWindowTitle(QString::fromUtf8("编辑:") + NameToQString(std::string(ExtractFileName(file_))));
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName("Memo");
    memo_->setAccessibleName(QString::fromUtf8("编辑器"));
    memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo_);
    BuildMenus();
    resize(640, 480);
    // The default question is a Yes/No box, and only Yes returns true, so closing the box counts
    // as No and the editor stays open.
    ConfirmAbort = [this] {
        return QMessageBox::question(this, QString::fromUtf8("编辑器"),
                                     QString::fromUtf8("你确定你要中断吗 ?"),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    // The input box is pre-filled with the last search text. Cancel yields an empty string, which
    // mnuFindClick treats as no search.
    AskFindText = [this] {
        return QInputDialog::getText(this, QString::fromUtf8("查找"), QString::fromUtf8("查找:"),
                                     QLineEdit::Normal, findText_);
    };
    // copyAvailable fires when a selection appears or vanishes, and the clipboard signal covers
    // paste. Either one re-evaluates the enabled items.
    connect(memo_, &QPlainTextEdit::copyAvailable, this, [this] { UpdateEditItems(); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { UpdateEditItems(); });
    // At the start there is no selection and findText_ is empty, so cut, copy, clear and find next
    // start disabled; paste depends on what the clipboard already holds.
    UpdateEditItems();
}

// Creates the action under its object name and shortcut and connects it to a member slot. The
// pointer is returned so callers can keep items whose enabled state changes later.
QAction* TfrmEditor::Add(QMenu* menu, const char* name, const char* caption,
                         const QKeySequence& keys, void (TfrmEditor::*slot)()) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(name);
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void TfrmEditor::BuildMenus() {
    auto* bar = new QMenuBar(this);
    // The bar goes into the vertical layout built in the constructor, above the text, so
    // BuildMenus must run after that layout exists.
    layout()->setMenuBar(bar);
    QMenu* file = bar->addMenu(QString::fromUtf8("文件(&F)"));
    Add(file, "mnuReupload", "重新上传(&R)", QKeySequence(), &TfrmEditor::mnuReuploadClick);
    Add(file, "mnuPrint", "打印(&P)...", QKeySequence::Print, &TfrmEditor::mnuPrintClick);
    file->addSeparator();
    Add(file, "mnuAbort", "中断(&A)", QKeySequence(), &TfrmEditor::mnuAbortClick);
    QMenu* edit = bar->addMenu(QString::fromUtf8("编辑(&E)"));
    // Cut, copy, paste and select all call the text widget's own slots directly; only clear goes
    // through a member slot.
    cut_ = edit->addAction(QString::fromUtf8("剪切(&T)"), QKeySequence::Cut, memo_,
                           &QPlainTextEdit::cut);
    copy_ = edit->addAction(QString::fromUtf8("复制(&C)"), QKeySequence::Copy, memo_,
                            &QPlainTextEdit::copy);
    paste_ = edit->addAction(QString::fromUtf8("粘贴(&P)"), QKeySequence::Paste, memo_,
                             &QPlainTextEdit::paste);
    clear_ = Add(edit, "mnuClear", "清除(&L)", QKeySequence::Delete, &TfrmEditor::mnuClearClick);
    edit->addSeparator();
    edit->addAction(QString::fromUtf8("全选(&A)"), QKeySequence::SelectAll, memo_,
                    &QPlainTextEdit::selectAll);
    wordWrap_ =
        Add(edit, "mnuWordWrap", "自动换行(&W)", QKeySequence(), &TfrmEditor::mnuWordWrapClick);
    wordWrap_->setCheckable(true);
    QMenu* search = bar->addMenu(QString::fromUtf8("搜索(&S)"));
    Add(search, "mnuFind", "查找(&F)...", QKeySequence::Find, &TfrmEditor::mnuFindClick);
    findNext_ = Add(search, "mnuFindNext", "查找下一个(&N)", QKeySequence::FindNext,
                    &TfrmEditor::mnuFindNextClick);
    cut_->setObjectName("mnuCut");
    copy_->setObjectName("mnuCopy");
    paste_->setObjectName("mnuPaste");
    for (QAction* action : {cut_, copy_, paste_, clear_})
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
}

bool TfrmEditor::Load(std::string& error) {
    std::string bytes;
    // A read failure leaves the text empty, and the message names the file.
    if (!ReadWholeFile(file_, bytes)) {
        error = "无法读取 " + file_;
        return false;
    }
    // A single CR LF anywhere marks the whole file, so "a\r\nb\nc" is written back with both
    // breaks as CR LF.
    crlf_ = bytes.find("\r\n") != std::string::npos;
    memo_->setPlainText(NameToQString(bytes));
    // Filling the widget is not an edit by the user, so the document starts unmodified.
    memo_->document()->setModified(false);
    return true;
}

void TfrmEditor::UpdateEditItems() {
    const bool selection = memo_->textCursor().hasSelection();
    cut_->setEnabled(selection);
    copy_->setEnabled(selection);
    clear_->setEnabled(selection);
    // Paste is offered only while the clipboard holds non-empty text.
    paste_->setEnabled(!QApplication::clipboard()->text().isEmpty());
    findNext_->setEnabled(!findText_.isEmpty());
}

void TfrmEditor::ShowError(const QString& text) {
    QMessageBox::critical(this, QString::fromUtf8("编辑器"), text);
}

void TfrmEditor::mnuReuploadClick() {
    std::string error;
    QString text = memo_->toPlainText();
    // Every line break in the widget's text is widened, so "a\nb" is written as "a\r\nb".
    if (crlf_) text.replace(QChar('\n'), QStringLiteral("\r\n"));
    // On failure the error is shown and the dialog stays open, so the user can try again or abort.
    if (!WriteFileAtomically(file_, NameFromQString(text), 0600, false, error)) {
        ShowError(ToQString(error));
        return;
    }
    // reupload_ is set before accept so that Reupload() reports the save and reject never asks the
    // abort question.
    reupload_ = true;
    accept();
}

void TfrmEditor::mnuPrintClick() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // The text is printed only when the print dialog is accepted.
    if (dialog.exec() == QDialog::Accepted) memo_->print(&printer);
}

void TfrmEditor::mnuAbortClick() {
    reject();
}

void TfrmEditor::reject() {
    // The abort item, Esc and the title bar's close all arrive here. With reupload_ set, or with
    // no ConfirmAbort, the dialog closes without asking; a "No" keeps it open.
    if (!reupload_ && ConfirmAbort && !ConfirmAbort()) return;
    QDialog::reject();
}

void TfrmEditor::mnuClearClick() {
    // The cursor copy still refers to the widget's document, so removing its selection edits the
    // text.
    memo_->textCursor().removeSelectedText();
}

void TfrmEditor::mnuWordWrapClick() {
    // A checkable action toggles before triggered is emitted, so isChecked already gives the new
    // state.
    const bool wrap = wordWrap_->isChecked();
    memo_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // Wrapped lines never need the horizontal bar.
    memo_->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void TfrmEditor::mnuFindClick() {
    const QString text = AskFindText ? AskFindText() : QString();
    // An empty answer, including Cancel, keeps the previous search text.
    if (text.isEmpty()) return;
    findText_ = text;
    // Find next is enabled now that findText_ is non-empty, before the first search runs.
    UpdateEditItems();
    mnuFindNextClick();
}

void TfrmEditor::mnuFindNextClick() {
    if (findText_.isEmpty()) return;
    // find searches forward from the cursor and selects the hit.
    if (memo_->find(findText_)) return;
    // Past the end the search goes on from the top; without a hit the cursor stays put.
    const QTextCursor where = memo_->textCursor();
    // The starting cursor is kept so it can be restored when the second search from the top also
    // fails.
    QTextCursor start = where;
    start.movePosition(QTextCursor::Start);
    memo_->setTextCursor(start);
    if (memo_->find(findText_)) return;
    memo_->setTextCursor(where);
    QMessageBox::information(this, QString::fromUtf8("查找"),
                             QString::fromUtf8("找不到 ") + findText_);
}

}  // namespace quillon
