// The add-site dialog: its groups, its refusal shown in place, and what OK hands over.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "gui/SiteGroupDialog.h"
#include "qt/DialogControls.h"

namespace quillon::test {
namespace {

TEST(SiteGroupDialog, OffersTheGroupsAndHandsOverTheChoice) {
    std::vector<std::pair<std::string, std::string>> asked;
    // The validator receives the chosen group and the typed name, and may write an error message.
    // Returning true accepts the choice. Here it also records each call.
    TfrmSiteGroup dialog({"Work", "Home"},
                         [&](const std::string& group, const std::string& name, std::string&) {
                             asked.emplace_back(group, name);
                             return true;
                         });
    EXPECT_EQ(dialog.windowTitle(), Utf8("添加站点"));
    auto* groups = Find<QComboBox>(dialog, "txtSiteGroup");
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->count(), 2);
    EXPECT_EQ(groups->currentText(), "Work") << "the first group is chosen";
    EXPECT_EQ(groups->accessibleName(), Utf8("站点组"));
    auto* name = Find<QLineEdit>(dialog, "txtSiteName");
    EXPECT_EQ(name->accessibleName(), Utf8("站点名称"));
    // Index 1 chooses Home, so OK hands over Home and the typed name exactly once.
    groups->setCurrentIndex(1);
    name->setText("nas");
    Find<QPushButton>(dialog, "btnOk")->click();
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{{"Home", "nas"}}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(SiteGroupDialog, ARefusedNameKeepsTheDialogOpenWithItsMessage) {
    struct Case {
        const char* error;
        bool shown;
    } cases[] = {{"taken", true}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        TfrmSiteGroup dialog({"g"},
                             [&](const std::string&, const std::string&, std::string& error) {
                                 error = c.error;
                                 return false;
                             });
        // The dialog is shown so that isVisible after OK tells whether it stayed open.
        dialog.show();
        Find<QPushButton>(dialog, "btnOk")->click();
        EXPECT_TRUE(dialog.isVisible());
        auto* message = Find<QLabel>(dialog, "lblError");
        EXPECT_EQ(!message->isHidden(), c.shown);
        EXPECT_EQ(message->text(), Utf8(c.error));
    }
}

}  // namespace
}  // namespace quillon::test
