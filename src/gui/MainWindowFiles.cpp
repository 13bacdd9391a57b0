// The main window's part in the file commands: the properties dialog.
#include "gui/Guarded.h"
#include "gui/MainWindow.h"
#include "gui/PropertiesDialog.h"
#include "session/MainForm.h"

namespace quillon {

void MainWindow::ShowProperties() {
    const std::optional<TFileProperties> properties = controller_->FocusedProperties();
    if (!properties) return;
    TfrmProperties dialog(*properties, this);
    if (dialog.exec() != QDialog::Accepted || !dialog.Changed()) return;
    controller_->ChangeMode(properties->remote, properties->name, dialog.ModeText());
    UpdateControls();
}

}  // namespace quillon
