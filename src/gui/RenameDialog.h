#pragma once
// The rename rules: pairs of extensions, local and remote. Edits stay in the dialog until OK
// writes them to the settings file and the settings record.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

namespace quillon {

class IniFile;
struct Settings;

class TfrmRename final : public QDialog {
    Q_OBJECT

  public:
    // Shows settings.renameRules; settings and settingsFile must outlive the dialog.
    TfrmRename(Settings& settings, IniFile& settingsFile, QWidget* parent = nullptr);

  private:
    void BuildList(QVBoxLayout* layout);
    void BuildEditor(QVBoxLayout* layout);
    void AddRow(const QString& local, const QString& remote);
    void UpdateEnabling();
    void AddClicked();
    void DeleteClicked();
    void OkClicked();

    Settings& settings_;
    IniFile& settingsFile_;
    QTreeWidget* RenameList_ = nullptr;
    QLineEdit* txtLocal_ = nullptr;
    QLineEdit* txtRemote_ = nullptr;
    QPushButton* btnAdd_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
};

}  // namespace quillon
