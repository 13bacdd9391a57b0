#pragma once
// The properties of one file: what the listing (or the local file) says of it, and its nine
// permission boxes. OK is usable once the boxes make another mode than the file has.
#include <QDialog>
#include <array>
#include <string>

#include "ui/FileProperties.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace quillon {

class TfrmProperties final : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmProperties(const TFileProperties& properties, QWidget* parent = nullptr);
    // The mode the boxes make now ("750").
    std::string ModeText() const;
    bool Changed() const { return ModeText() != startMode_; }
    QCheckBox* PermissionBox(int index) const { return boxes_[static_cast<size_t>(index)]; }
    QPushButton* OkButton() const { return ok_; }

  private:
    void BoxClicked();

    std::array<QCheckBox*, 9> boxes_{};
    QLabel* pnlPriv_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::string startMode_;
};

}  // namespace quillon
