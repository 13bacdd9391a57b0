#pragma once
// The duplicate dialog: the file to transfer already exists at its target. It shows both files
// and answers overwrite, resume, rename, skip, skip all, overwrite all or cancel; with the
// countdown on it answers overwrite by itself after 30 seconds.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "transfer/DuplicateDialog.h"

class QLabel;
class QPushButton;
class QTimer;

namespace quillon {

class TfrmResume final : public QDialog {
    Q_OBJECT

  public:
    using NameAsker = std::function<std::optional<std::string>(const std::string& initial)>;

    explicit TfrmResume(const TDuplicateFacts& facts, QWidget* parent = nullptr);
    // Tests answer the rename prompt here instead of an input box.
    void SetNameAsker(NameAsker asker) { askName_ = std::move(asker); }

    TDuplicateChoice Choice() const { return choice_; }
    // The new name after "重命名(&E)".
    const std::string& NewName() const { return newName_; }
    // One second of the countdown (the timer calls it; tests too).
    void Tick();

  private:
    QPushButton* AddButton(const char* name, const char* caption, TDuplicateChoice choice);
    void Answer(TDuplicateChoice choice);
    void RenameClicked();

    TDuplicateFacts facts_;
    TDuplicateChoice choice_ = TDuplicateChoice::Cancel;
    std::string newName_;
    NameAsker askName_;
    QLabel* lblTimer_ = nullptr;
    QTimer* timer_ = nullptr;
    int ticks_ = 0;
};

}  // namespace quillon
