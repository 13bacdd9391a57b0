/*
 * Shows one file's facts as selectable labels and its permissions as a three-by-three grid of
 * check boxes. Each toggle recomputes the mode through PermissionModeText, writes it on pnlPriv_
 * and enables OK only while it differs from startMode_. startMode_ is taken after the boxes are
 * set from the file, so OK starts disabled.
 */
#include "gui/PropertiesDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/DialogButtons.h"
#include "gui/QtText.h"

namespace quillon {

namespace {

// Row-major order, owner, group and others by read, write and execute; the index r * 3 + c used
// for names, boxes_ and permissions follows it.
constexpr const char* kBoxNames[9] = {"chkOwnerRead", "chkOwnerWrite", "chkOwnerExe",
                                      "chkGroupRead", "chkGroupWrite", "chkGroupExe",
                                      "chkWorldRead", "chkWorldWrite", "chkWorldExe"};

// NameToQString keeps bytes that are not valid UTF-8 visible instead of losing them.
QLabel* ValueLabel(const std::string& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(NameToQString(text), parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

TfrmProperties::TfrmProperties(const TFileProperties& properties, QWidget* parent)
    : QDialog(parent) {
    setObjectName("frmProperties");
    setWindowTitle(QString::fromUtf8("属性"));
    auto* layout = new QVBoxLayout(this);
    auto* facts = new QFormLayout;
    const std::pair<const char*, QLabel*> rows[] = {
        {"名称:", ValueLabel(properties.name, "lblName", this)},
        {"大小:", ValueLabel(properties.sizeText, "lblSize", this)},
        {"日期:", ValueLabel(properties.dateText, "lblDate", this)},
        {"类型:", ValueLabel(properties.typeText, "lblType", this)},
        {"所有者:", ValueLabel(properties.owner, "lblOwner", this)},
        {"组:", ValueLabel(properties.group, "lblGroup", this)},
    };
    for (const auto& [caption, value] : rows) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(value);
        facts->addRow(label, value);
    }
    layout->addLayout(facts);

    auto* group = new QGroupBox(QString::fromUtf8("权限"), this);
    auto* grid = new QGridLayout(group);
    const char* columns[] = {"读", "写", "执行"};
    const char* owners[] = {"所有者", "组", "其他"};
    for (int c = 0; c < 3; ++c)
        grid->addWidget(new QLabel(QString::fromUtf8(columns[c])), 0, c + 1);
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(QString::fromUtf8(owners[r])), r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            const size_t index = static_cast<size_t>(r * 3 + c);
            auto* box = new QCheckBox(group);
            box->setObjectName(kBoxNames[index]);
            // Read aloud as "所有者 读" and so on: the grid's labels are not the box's own.
            box->setAccessibleName(QString::fromUtf8(owners[r]) + " " +
                                   QString::fromUtf8(columns[c]));
            box->setChecked(properties.permissions[index]);
            connect(box, &QCheckBox::toggled, this, [this] { BoxClicked(); });
            boxes_[index] = box;
            grid->addWidget(box, r + 1, c + 1);
        }
    }
    pnlPriv_ = new QLabel(group);
    pnlPriv_->setObjectName("pnlPriv");
    grid->addWidget(pnlPriv_, 4, 0, 1, 4);
    layout->addWidget(group);

    // Only the OK button is kept, and it is connected to accept.
    const TDialogButtons row = AddOkCancelHelp(*this, *layout);
    ok_ = row.ok;
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // Must run after every box is checked from the file; BoxClicked then sets the panel and, as
    // ok_ already exists, disables OK.
    startMode_ = ModeText();
    BoxClicked();
}

std::string TfrmProperties::ModeText() const {
    TPermissionBits bits{};
    // Unset boxes count as unchecked.
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = boxes_[i] && boxes_[i]->isChecked();
    return PermissionModeText(bits);
}

void TfrmProperties::BoxClicked() {
    const std::string mode = ModeText();
    pnlPriv_->setText(ToQString(mode));
    pnlPriv_->setAccessibleName(QString::fromUtf8("权限 ") + ToQString(mode));
    ok_->setEnabled(mode != startMode_);
}

}  // namespace quillon
