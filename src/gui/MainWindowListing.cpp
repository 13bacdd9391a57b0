// The main window's preferences command, find in the panes, and the outputs of the last remote
// listing: the address on the clipboard, the listing saved, shown raw or printed.
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QTreeView>

#include "gui/BrowseServerWindow.h"
#include "gui/MainWindow.h"
#include "gui/MessageWindow.h"
#include "gui/PreferencesDialog.h"
#include "gui/QtText.h"
#include "gui/WinConsole.h"
#include "platform/Files.h"
#include "session/CommandTable.h"
#include "session/MainForm.h"
#include "settings/Preferences.h"
#include "ui/ListingOutput.h"

namespace quillon {

namespace {

// The desktop's save dialog, used when SetListingDialogs gave no chooser. It opens in the dialog's
// default directory, and an empty result, as on cancel, makes SaveListing stop.
QString NativeSaveChooser(QWidget* parent, const QString& title, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, title, {}, filter);
}

// The desktop's print dialog, parented to whichever window is active. It returns true only when
// the user accepts, so PrintListing prints nothing on cancel.
bool NativePrintSetup(QPrinter& printer) {
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

// Either function may be empty; SaveListing and PrintListing then fall back to the native dialogs
// above.
void MainWindow::SetListingDialogs(SaveFileChooser save, PrintSetup print) {
    saveListingChooser_ = std::move(save);
    printSetup_ = std::move(print);
}

// Serves the view actions that RunViewAction leaves to it; any other action does nothing.
void MainWindow::RunListingAction(TViewAction action) {
    switch (action) {
        case TViewAction::Preferences:
            return ShowPreferences();
        case TViewAction::Find:
            return FindInPane(false);
        case TViewAction::FindNext:
            return FindInPane(true);
        case TViewAction::CopyUrl:
            return CopyUrl(false);
        case TViewAction::CopyFileUrl:
            return CopyUrl(true);
        case TViewAction::SaveListing:
            return SaveListing();
        case TViewAction::RawListing:
            return ShowRawListing();
        case TViewAction::PrintListing:
            return PrintListing();
        case TViewAction::BrowseServer:
            return BrowseServer();
        default:
            break;
    }
}

// Nothing opens until RestoreLayout has supplied the settings file. The dialog starts from the
// stored preferences and the local pane's font. On OK the stored values replace the in-memory
// settings and the display is redrawn; only then is the controller told, so it reads the new
// values.
void MainWindow::ShowPreferences() {
    IniFile* file = SettingsFile();
    if (!file) return;
    TfrmPref dialog(PreferencesToShow(SettingsValues(), *file), localPane_->font(), this);
    dialog.SetSoundTest([this](int choice, const std::string& wav) { ui_.PlaySound(choice, wav); });
    if (dialog.exec() != QDialog::Accepted) return;
    SettingsValues() = StorePreferences(*file, dialog.Values());
    ApplySettings(SettingsValues());
    controller_->SettingsChanged();
    UpdateControls();
}

// Find asks for text and lets the controller search. FindNext passes the current row, or -1 when
// there is none, so the controller continues from there. Either way, the row the controller then
// reports as focused becomes the view's current row.
void MainWindow::FindInPane(bool next) {
    const bool remote = controller_->ActivePaneRemote();
    QTreeView* pane = remote ? remotePane_ : localPane_;
    if (next) {
        controller_->FindNext(pane->currentIndex().isValid() ? pane->currentIndex().row() : -1);
    } else {
        std::optional<std::string> text = ui_.InputBox("查找", "查找文件:", "");
        // Cancelling, or text that matches nothing, leaves the pane as it is.
        if (!text || !controller_->FindInPane(*text)) return;
    }
    const long row = controller_->Panes().View(remote).Focused();
    // Stops when the controller reports no focused row or no further match to step to.
    if (row < 0 || !controller_->FindNextEnabled()) return;
    const QModelIndex index = pane->model()->index(static_cast<int>(row), 0);
    pane->setFocus();
    // NoUpdate moves the current row without touching the selection.
    pane->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    pane->scrollTo(index);
}

// With no current row and rows 4 and 7 selected, the file is row 4. Without withFile, row stays -1
// and the controller builds the text without a file.
void MainWindow::CopyUrl(bool withFile) {
    // The file is the remote pane's current row, else its first selected one.
    long row = -1;
    if (withFile) {
        const QModelIndex current = remotePane_->currentIndex();
        const std::vector<std::size_t> selected = controller_->Panes().RemoteView.SelectedIndexes();
        if (current.isValid())
            row = current.row();
        else if (!selected.empty())
            row = static_cast<long>(selected.front());
    }
    QApplication::clipboard()->setText(ToQString(controller_->CopyUrlText(row)));
}

// Writes the header and the last remote listing to the chosen file. A failed write shows its error
// text in a message box.
void MainWindow::SaveListing() {
    const QString path = (saveListingChooser_ ? saveListingChooser_ : NativeSaveChooser)(
        this, QString::fromUtf8("远程目录另存为"), QString::fromUtf8("文本文档 (*.txt)"));
    if (path.isEmpty()) return;
    std::string error;
    const std::string text =
        SavedListingText(controller_->ListingHeader(false), controller_->LastListing());
    if (!WriteFileAtomically(FromQString(path), text, 0644, false, error))
        QMessageBox::critical(this, QApplication::applicationName(), ToQString(error));
}

// Each call opens another window, parented to the main window and given the settings for its own
// layout; the option it would otherwise offer is hidden.
void MainWindow::ShowRawListing() {
    auto* window = new TfrmMessageWindow(SettingsValues(), SettingsFile(), this);
    window->setObjectName("RawListingWindow");
    window->Fill(QString::fromUtf8("目录") + ToQString(controller_->RemoteDirectory()), {},
                 TfrmMessageWindow::kDirectoryMessages, controller_->LastListing());
    window->HideOption();
    window->show();
}

void MainWindow::PrintListingTo(QPrinter& printer) {
    // The log's font family at a fixed 12 points, whatever size the log itself uses.
    QFont font = console_->font();
    font.setPointSize(12);
    QTextDocument document;
    document.setDefaultFont(font);
    document.setPlainText(ToQString(
        PrintedListingText(controller_->ListingHeader(true), controller_->LastListing())));
    document.print(&printer);
}

void MainWindow::PrintListing() {
    QPrinter printer;
    // The printer is configured by the dialog, or by the test's hook, before anything is drawn on
    // it.
    if (!(printSetup_ ? printSetup_ : NativePrintSetup)(printer)) return;
    PrintListingTo(printer);
}

void MainWindow::BrowseServer() {
    // The window is shown first and then told to open.
    auto* window = new TfrmBrowseServer(*controller_, SettingsValues(), this);
    window->show();
    window->Open();
}

}  // namespace quillon
