#pragma once
// The login prompt: asks for the user name and password of a site that does not store them, or
// for the answer to a one-time-password challenge.
#include <QDialog>

#include "session/UserInterface.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace quillon {

class LoginDialog final : public QDialog {
    Q_OBJECT

  public:
    // text: the site name (the caption), or in challenge mode the server's challenge. user: the
    // stored user; "?" stands for none.
    LoginDialog(const std::string& text, LoginPromptMode mode, const std::string& user,
                QWidget* parent = nullptr);

    // Runs the dialog modally; ok is false when it was cancelled.
    LoginPromptResult Ask();

  private:
    LoginPromptMode mode_;
    std::string givenUser_;
    QLabel* lblKey_ = nullptr;
    QLabel* lblUser_ = nullptr;
    QLineEdit* txtUser_ = nullptr;
    QLabel* lblPass_ = nullptr;
    QLineEdit* txtPass_ = nullptr;
    QCheckBox* chkSave_ = nullptr;
};

}  // namespace quillon
