#pragma once
// The bookmark editor of the current site (TfrmBookmark) and the small dialog that adds or edits
// one of its rows (TfrmAddBookmark). The list's rules are the core's TBookmarkEditor; the window
// hands the confirmed list to the controller.
#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "settings/BookmarkEditor.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace quillon {

class TfrmAddBookmark final : public QDialog {
    Q_OBJECT

  public:
    // title: "添加书签" or "编辑书签"; the boxes start with bookmark.
    TfrmAddBookmark(const QString& title, const Bookmark& bookmark, QWidget* parent = nullptr);

    Bookmark Entered() const;
    QPushButton* OkButton() const { return btnOk_; }

  private:
    void UpdateEnabling();
    void OkClicked();

    QLineEdit* txtName_ = nullptr;
    QLineEdit* txtPath_ = nullptr;
    QLabel* lblError_ = nullptr;
    QPushButton* btnOk_ = nullptr;
};

class TfrmBookmark final : public QDialog {
    Q_OBJECT

  public:
    // Asks for a new or changed row: the small dialog's title and its starting values; nullopt
    // when cancelled. Tests answer without a dialog.
    using EntryAsker =
        std::function<std::optional<Bookmark>(const QString& title, const Bookmark& start)>;

    explicit TfrmBookmark(std::vector<Bookmark> bookmarks, QWidget* parent = nullptr);

    // The rows as they stand (what OK confirms).
    const std::vector<Bookmark>& Bookmarks() const { return editor_.Rows(); }
    void SetEntryAsker(EntryAsker asker) { askEntry_ = std::move(asker); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowRows();
    void UpdateEnabling();
    void AddClicked();
    void EditClicked();
    void DeleteClicked();

    TBookmarkEditor editor_;
    EntryAsker askEntry_;
    QTreeWidget* BookList_ = nullptr;
    QPushButton* btnAdd_ = nullptr;
    QPushButton* btnEdit_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
};

}  // namespace quillon
