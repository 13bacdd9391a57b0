/*
 * A login dialog whose constructor builds every widget for every mode and then hides or disables
 * what the given mode does not use. Ask runs it modally and reads the fields into a
 * LoginPromptResult.
 */
#include "gui/LoginDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/QtText.h"

namespace quillon {

LoginDialog::LoginDialog(const std::string& text, LoginPromptMode mode, const std::string& user,
                         QWidget* parent)
    : QDialog(parent), mode_(mode), givenUser_(user) {
    const bool challenge = mode == LoginPromptMode::Challenge;
    // The challenge is no name to put in the caption.
    setWindowTitle(challenge ? QApplication::applicationName() : ToQString(text));

    auto* layout = new QVBoxLayout(this);
    lblKey_ = new QLabel(this);
    lblKey_->setObjectName("lblKey");
    lblKey_->setTextFormat(Qt::PlainText);  // the server's challenge
    // The challenge must be copied exactly into the one-time-password calculator.
    lblKey_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblKey_);

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    lblUser_ = new QLabel(QString::fromUtf8("用户名(&U):"), this);
    lblUser_->setObjectName("lblUser");
    txtUser_ = new QLineEdit(this);
    txtUser_->setObjectName("txtUser");
    lblUser_->setBuddy(txtUser_);
    grid->addWidget(lblUser_, 0, 0);
    grid->addWidget(txtUser_, 0, 1);

    lblPass_ = new QLabel(QString::fromUtf8("密码(&W):"), this);
    lblPass_->setObjectName("lblPass");
    txtPass_ = new QLineEdit(this);
    txtPass_->setObjectName("txtPass");
    txtPass_->setEchoMode(QLineEdit::Password);
    lblPass_->setBuddy(txtPass_);
    grid->addWidget(lblPass_, 1, 0);
    grid->addWidget(txtPass_, 1, 1);

    chkSave_ = new QCheckBox(QString::fromUtf8("保存密码"), this);
    chkSave_->setObjectName("chkSave");
    layout->addWidget(chkSave_);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QString::fromUtf8("确定(&O)"), QDialogButtonBox::AcceptRole)
        ->setDefault(true);
    buttons->addButton(QString::fromUtf8("取消(&N)"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    switch (mode) {
        case LoginPromptMode::UserAndPassword: {
            lblKey_->hide();
            // A user counts as known when it is neither empty nor "?". For a known user the name
            // is filled in and focus goes to the password, otherwise to the name.
            const bool known = !user.empty() && user != "?";
            if (known) txtUser_->setText(ToQString(user));
            (known ? txtPass_ : txtUser_)->setFocus();
            break;
        }
        case LoginPromptMode::UserOnly:
            // The password is a one-time password, asked for once the server sends its challenge.
            lblKey_->hide();
            lblPass_->hide();
            txtPass_->hide();
            chkSave_->hide();
            // In this mode only "?" leaves the name empty; an empty user also sets empty text.
            if (user != "?") txtUser_->setText(ToQString(user));
            txtUser_->setFocus();
            break;
        case LoginPromptMode::Challenge:
            // A one-time password is worth nothing once used.
            lblKey_->setText(QString::fromUtf8("Key: ") + ToQString(text));
            lblUser_->hide();
            txtUser_->hide();
            // The save box stays visible but disabled, and Ask reads that as "do not save".
            chkSave_->setEnabled(false);
            txtPass_->setFocus();
            break;
    }
}

LoginPromptResult LoginDialog::Ask() {
    LoginPromptResult result;
    // A cancelled dialog returns the default result, with ok false and empty fields.
    if (exec() != QDialog::Accepted) return result;
    result.ok = true;
    // The name field is hidden in challenge mode, so the user passed in is returned unchanged.
    result.user = mode_ == LoginPromptMode::Challenge ? givenUser_ : FromQString(txtUser_->text());
    result.password = FromQString(txtPass_->text());
    // isHidden reads the widget's own hide flag. Once exec has closed the dialog, isVisible would
    // be false for every child. Saving therefore needs the box shown, enabled and checked, which
    // rules it out in the user-only and challenge modes.
    result.savePassword = chkSave_->isEnabled() && !chkSave_->isHidden() && chkSave_->isChecked();
    return result;
}

}  // namespace quillon
