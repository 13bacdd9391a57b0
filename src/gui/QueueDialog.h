#pragma once
// The queue save dialog: host data and after-run actions for a site-queue file, or a plain queue
// file, written by the core when Save is pressed.
#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "transfer/QueueEntry.h"
#include "transfer/QueueSaveDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QWidget;

namespace quillon {

class TfrmQueue final : public QDialog {
    Q_OBJECT

  public:
    // Asks for the file to save to: title and filter as the core words them ("a|*.x|b|*.y").
    // An empty answer means the person cancelled.
    using PathChooser =
        std::function<QString(QWidget* parent, const QString& title, const std::string& filter)>;

    // initial: what InitialQueueSaveDialog made of the main window's state. entries: the queue
    // as it is now; the dialog saves this copy.
    TfrmQueue(const TQueueSaveDialogState& initial, std::vector<TQueueEntry> entries,
              QWidget* parent = nullptr);

    // Replaces the native save dialog (tests answer without one).
    void SetPathChooser(PathChooser chooser);

    // The choices as the controls hold them now.
    TQueueSaveDialogState State() const;

  private:
    void BuildHostFields(QVBoxLayout* layout);
    void BuildFormatChoice(QVBoxLayout* layout);
    void BuildFileName(QVBoxLayout* layout);
    void BuildAdvanced(QVBoxLayout* layout);
    void BuildButtons(QVBoxLayout* layout);
    void Fill(const TQueueSaveDialogState& initial);
    void UpdateEnabling();
    void ToggleAdvanced();
    void Browse();
    void SaveClicked();

    std::vector<TQueueEntry> entries_;
    PathChooser chooser_;
    QLineEdit* txtHost_ = nullptr;
    QLineEdit* txtPort_ = nullptr;
    QLineEdit* txtUser_ = nullptr;
    QLineEdit* txtPass_ = nullptr;
    QCheckBox* chkAnonymous_ = nullptr;
    QRadioButton* rdoQSQ_ = nullptr;
    QRadioButton* rdoQQF_ = nullptr;
    QLineEdit* txtPathname_ = nullptr;
    QPushButton* btnBrowse_ = nullptr;
    QPushButton* btnSave_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnAdvanced_ = nullptr;
    QWidget* grpAdvanced_ = nullptr;
    QComboBox* cboDial_ = nullptr;
    QCheckBox* chkHangup_ = nullptr;
    QCheckBox* chkClose_ = nullptr;
};

}  // namespace quillon
