#pragma once
// TfrmEditor: the built-in editor, used when no external editor is set up. It edits one local
// file; "重新上传" saves it and closes with the answer that it is to be stored on the server
// again, anything else closes (after asking) without storing. Bytes that are not UTF-8 travel
// through the editor unchanged, so a file is never damaged by being opened.
#include <QDialog>
#include <QString>
#include <functional>
#include <string>

class QAction;
class QPlainTextEdit;

namespace quillon {

class TfrmEditor : public QDialog {
    Q_OBJECT
  public:
    TfrmEditor(std::string file, QWidget* parent = nullptr);
    // Reads the file into the editor; false (with why) when it cannot be read.
    bool Load(std::string& error);
    // The user chose "重新上传" and the file was saved.
    bool Reupload() const { return reupload_; }

    QPlainTextEdit* Memo() const { return memo_; }
    // The question before closing without the re-upload; true closes. Tests answer it.
    std::function<bool()> ConfirmAbort;
    // What find asks for the text to look for (Cancel: nullopt-like empty). Tests answer it.
    std::function<QString()> AskFindText;

  public slots:
    void reject() override;

  private:
    void BuildMenus();
    QAction* Add(QMenu* menu, const char* name, const char* caption, const QKeySequence& keys,
                 void (TfrmEditor::*slot)());
    void mnuReuploadClick();
    void mnuPrintClick();
    void mnuAbortClick();
    void mnuClearClick();
    void mnuWordWrapClick();
    void mnuFindClick();
    void mnuFindNextClick();
    void UpdateEditItems();
    void ShowError(const QString& text);

    std::string file_;
    // The file's lines end in CR LF: the editor shows them as plain line breaks, and they are
    // written back as they came.
    bool crlf_ = false;
    QPlainTextEdit* memo_ = nullptr;
    QAction* cut_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* paste_ = nullptr;
    QAction* clear_ = nullptr;
    QAction* wordWrap_ = nullptr;
    QAction* findNext_ = nullptr;
    QString findText_;
    bool reupload_ = false;
};

}  // namespace quillon
