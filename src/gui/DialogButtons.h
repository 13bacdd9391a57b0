#pragma once
// The button row the list dialogs share: OK, Cancel and Help.
#include <QDialog>

class QBoxLayout;
class QPushButton;

namespace quillon {

struct TDialogButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* help = nullptr;
};

// Adds the row to layout, right-aligned. Cancel rejects the dialog; what OK does is the dialog's
// own business. Help stays disabled: this platform has no help file to open.
TDialogButtons AddOkCancelHelp(QDialog& dialog, QBoxLayout& layout);

}  // namespace quillon
