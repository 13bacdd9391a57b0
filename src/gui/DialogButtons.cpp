/*
 * Appends a right-aligned row of OK, Cancel and Help buttons to a dialog and returns them. Only
 * Cancel is wired (to reject), so the caller connects OK, and Help starts disabled.
 */
#include "gui/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace quillon {

namespace {

QPushButton* AddButton(QDialog& dialog, QBoxLayout& row, const char* text, const char* name) {
    auto* button = new QPushButton(QString::fromUtf8(text), &dialog);
    button->setObjectName(name);
    row.addWidget(button);
    return button;
}

}  // namespace

TDialogButtons AddOkCancelHelp(QDialog& dialog, QBoxLayout& layout) {
    auto* row = new QHBoxLayout;
    layout.addLayout(row);
    // The stretch pushes the buttons to the right edge of the row.
    row->addStretch(1);
    TDialogButtons buttons;
    buttons.ok = AddButton(dialog, *row, "确定(&O)", "btnOk");
    buttons.cancel = AddButton(dialog, *row, "取消(&N)", "btnCancel");
    buttons.help = AddButton(dialog, *row, "帮助(&H)", "btnHelp");
    buttons.help->setEnabled(false);
    QObject::connect(buttons.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return buttons;
}

}  // namespace quillon
