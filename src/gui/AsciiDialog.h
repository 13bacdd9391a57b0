#pragma once
// The list of masks whose files travel in ASCII mode, and whether names without an extension do
// too. Edits stay in the dialog until OK writes them to the settings file and the settings record.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace quillon {

class IniFile;
struct Settings;

class TfrmASCII final : public QDialog {
    Q_OBJECT

  public:
    // Shows settings.asciiMasks and settings.asciiNoExtensions; both must outlive the dialog.
    TfrmASCII(Settings& settings, IniFile& settingsFile, QWidget* parent = nullptr);

  private:
    void BuildList(QVBoxLayout* layout);
    void BuildButtons(QVBoxLayout* layout);
    void UpdateEnabling();
    void AddClicked();
    void DeleteClicked();
    void OkClicked();

    Settings& settings_;
    IniFile& settingsFile_;
    QListWidget* ExtensionList_ = nullptr;
    QLineEdit* txtExtension_ = nullptr;
    QPushButton* btnAdd_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
    QCheckBox* chkAsciiNoExtensions_ = nullptr;
};

}  // namespace quillon
