/*
 * Asks for a group and a site name and passes both to the add callback given at construction. The
 * dialog accepts only when that callback returns true; otherwise it stays open and shows the error
 * text the callback wrote. The groups fill the combo box, and its current text is read as it
 * stands when OK is pressed.
 */
#include "gui/SiteGroupDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/Guarded.h"
#include "gui/QtText.h"
#include "session/CommandTable.h"

namespace quillon {

namespace {

// A labelled control; the label, without its colon, also names it for screen readers.
void AddRow(QWidget* owner, QFormLayout* form, const char* label, QWidget* control) {
    auto* caption = new QLabel(QString::fromUtf8(label), owner);
    caption->setBuddy(control);
    QString name = ToQString(PlainCaption(label));
    // chop(1) drops the last character, the colon each caption here ends with.
    name.chop(1);
    control->setAccessibleName(name);
    form->addRow(caption, control);
}

}  // namespace

TfrmSiteGroup::TfrmSiteGroup(const std::vector<std::string>& groups, SiteAdder add, QWidget* parent)
    : QDialog(parent), add_(std::move(add)) {
    setObjectName("TfrmSiteGroup");
    setWindowTitle(QString::fromUtf8("添加站点"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    txtSiteGroup_ = new QComboBox(this);
    txtSiteGroup_->setObjectName("txtSiteGroup");
    for (const std::string& group : groups) txtSiteGroup_->addItem(ToQString(group));
    // With no groups nothing is selected, so OK passes an empty group text to the callback.
    txtSiteGroup_->setCurrentIndex(groups.empty() ? -1 : 0);
    txtSiteName_ = new QLineEdit(this);
    txtSiteName_->setObjectName("txtSiteName");
    AddRow(this, form, "站点组(&G):", txtSiteGroup_);
    AddRow(this, form, "站点名称(&S):", txtSiteName_);
    lblError_ = new QLabel(this);
    lblError_->setObjectName("lblError");
    lblError_->hide();
    layout->addWidget(lblError_);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    row->addStretch(1);
    auto* ok = new QPushButton(QString::fromUtf8("确定(&O)"), this);
    ok->setObjectName("btnOk");
    ok->setDefault(true);
    auto* cancel = new QPushButton(QString::fromUtf8("取消(&N)"), this);
    cancel->setObjectName("btnCancel");
    row->addWidget(ok);
    row->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, Guarded([this] { OkClicked(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    txtSiteName_->setFocus();
}

void TfrmSiteGroup::OkClicked() {
    std::string error;
    // error starts empty, so a failed add that writes no message leaves it empty.
    if (add_(FromQString(txtSiteGroup_->currentText()), FromQString(txtSiteName_->text()), error)) {
        accept();
        return;
    }
    lblError_->setText(ToQString(error));
    // Each failed attempt replaces the earlier message. A failure with no message hides the label
    // rather than showing stale text.
    lblError_->setVisible(!error.empty());
    txtSiteName_->setFocus();
}

}  // namespace quillon
