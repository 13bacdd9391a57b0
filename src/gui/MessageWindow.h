#pragma once
// The server-message window: a non-modal window that shows the server's login or directory
// messages (and, with the option box hidden, a raw directory listing) in a read-only memo. Its OK
// button applies the do-not-show-again box, remembers the window's size and releases the window.
#include <QWidget>
#include <string>
#include <vector>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace quillon {

class IniFile;
struct Settings;

class TfrmMessageWindow final : public QWidget {
    Q_OBJECT

  public:
    // Kind flags: which setting the do-not-show-again box switches off.
    static constexpr int kDirectoryMessages = 0;  // "MessageWin"
    static constexpr int kLoginMessages = 1;      // "ShowMessages"

    // settingsFile may be null: OK then changes only the settings in memory. The window deletes
    // itself when closed.
    TfrmMessageWindow(Settings& settings, IniFile* settingsFile, QWidget* parent = nullptr);

    // Replaces the caption, the option box's text, the kind and the lines; the option box starts
    // unticked, so a tick given to earlier messages never applies to other ones.
    void Fill(const QString& caption, const QString& optionText, int kind,
              const std::vector<std::string>& lines);
    // A window that offers no option, such as the raw listing.
    void HideOption();

    int Kind() const { return kind_; }
    QPlainTextEdit* Memo() const { return memo_; }
    QWidget* BottomPanel() const { return panel_; }
    QCheckBox* OptionBox() const { return chkOption_; }
    QPushButton* OkButton() const { return btnOK_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void PlaceBottomControls();
    void btnOKClick();

    Settings& settings_;
    IniFile* settingsFile_;
    int kind_ = kLoginMessages;
    QPlainTextEdit* memo_ = nullptr;
    QWidget* panel_ = nullptr;
    QCheckBox* chkOption_ = nullptr;
    QPushButton* btnOK_ = nullptr;
};

}  // namespace quillon
