#pragma once
// TfrmPref: the preferences dialog. Its plain controls are built from the core's table of
// preference controls (settings/PreferenceControls.h); the list editors, the viewer choice, the
// font and the sound tests are its own. OK checks every number box first: a value its key cannot
// hold is refused with a message and the dialog stays open on that box.
#include <QDialog>
#include <QFont>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "settings/PreferenceControls.h"
#include "settings/Preferences.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QButtonGroup;

namespace quillon {

class TfrmPref final : public QDialog {
    Q_OBJECT

  public:
    // values: what the controls show; paneFont: the local pane's font, shown on the sample panel.
    TfrmPref(const TPreferenceValues& values, const QFont& paneFont, QWidget* parent = nullptr);

    // What the controls held when OK was accepted.
    const TPreferenceValues& Values() const { return values_; }
    QFont ChosenFont() const;

    // What the browse buttons, the font button and the sound tests do; tests answer without the
    // desktop's dialogs. The chooser returns an empty text when cancelled.
    using Chooser = std::function<QString(TPreferenceChooser kind, const QString& title)>;
    using FontChooser = std::function<std::optional<QFont>(const QFont& current)>;
    using SoundTest = std::function<void(int choice, const std::string& wavFile)>;
    void SetChooser(Chooser chooser) { chooser_ = std::move(chooser); }
    void SetFontChooser(FontChooser chooser) { fontChooser_ = std::move(chooser); }
    void SetSoundTest(SoundTest test) { soundTest_ = std::move(test); }

    void accept() override;

  private:
    QBoxLayout* PageLayout(TPreferencePage page);
    QBoxLayout* GroupLayout(TPreferencePage page, const char* group);
    void AddControl(const TPreferenceControl& control);
    void AddTextBox(const TPreferenceControl& control, QBoxLayout* layout);
    void AddChoice(const TPreferenceControl& control, QBoxLayout* layout);
    void AddRadios(const TPreferenceControl& control, QBoxLayout* layout);
    QPushButton* AddBrowseButton(QLineEdit* box, TPreferenceChooser kind, QBoxLayout* row);
    void AddViewerChoice();
    void AddFontChooser();
    void AddSkipEditor();
    void AddEditorList();
    void AddSoundTests();
    void AddNoProxyList();
    void UpdateEnabling();
    // Reads every control into values_; the first refusal of a number box, else empty.
    std::string CollectValues(QWidget*& refused);
    void CollectLists();

    TPreferenceValues values_;
    QTabWidget* pages_ = nullptr;
    std::map<int, QBoxLayout*> pageLayouts_;
    std::map<std::pair<int, std::string>, QBoxLayout*> groupLayouts_;
    std::map<std::string, QWidget*> controls_;
    // The row of each drop-down list, where a button beside it goes.
    std::map<std::string, QBoxLayout*> choiceRows_;
    std::map<std::string, QButtonGroup*> radioGroups_;
    QRadioButton* radViewer_ = nullptr;
    QRadioButton* radDefault_ = nullptr;
    QLabel* pnlFont_ = nullptr;
    QLineEdit* txtSkipName_ = nullptr;
    QListWidget* SkipList_ = nullptr;
    QPushButton* btnAddSkip_ = nullptr;
    QPushButton* btnDeleteSkip_ = nullptr;
    QTreeWidget* EditorList_ = nullptr;
    QLineEdit* txtEditExtension_ = nullptr;
    QLineEdit* txtEditEditor_ = nullptr;
    QPushButton* btnAddEditor_ = nullptr;
    QPushButton* btnDelEditor_ = nullptr;
    QPlainTextEdit* MemoProxy_ = nullptr;
    Chooser chooser_;
    FontChooser fontChooser_;
    SoundTest soundTest_;
};

}  // namespace quillon
