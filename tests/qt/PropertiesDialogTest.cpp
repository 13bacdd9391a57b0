// The properties dialog: its boxes show the file's permissions, the mode text follows every click,
// and OK is usable only for another mode than the file has.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "gui/PropertiesDialog.h"

namespace quillon::test {
namespace {

TEST(PropertiesDialog, BoxesShowTheModeAndOkWaitsForAChange) {
    TFileProperties properties;
    properties.name = "tool.sh";
    properties.permissions = PermissionsFromColumn("-rwxr-x---");
    TfrmProperties dialog(properties);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("属性"));
    const bool expected[9] = {true, true, true, true, false, true, false, false, false};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(dialog.PermissionBox(i)->isChecked(), expected[i]) << i;
    auto* mode = dialog.findChild<QLabel*>("pnlPriv");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->text(), "750");
    EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "nothing to send yet";
    EXPECT_FALSE(dialog.Changed());

    dialog.PermissionBox(5)->click();  // group execute off
    EXPECT_EQ(mode->text(), "740");
    EXPECT_EQ(dialog.ModeText(), "740");
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.PermissionBox(5)->click();
    EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "back to the file's own mode";
    EXPECT_EQ(dialog.findChild<QLabel*>("lblName")->text(), "tool.sh");
}

}  // namespace
}  // namespace quillon::test
