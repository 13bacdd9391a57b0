#pragma once
// "添加站点": the open session becomes a stored site, under a name and in a group the user picks.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon {

class TfrmSiteGroup final : public QDialog {
    Q_OBJECT

  public:
    // Stores the site; false, with the reason in error (empty: say nothing), keeps the dialog open.
    using SiteAdder =
        std::function<bool(const std::string& group, const std::string& name, std::string& error)>;

    TfrmSiteGroup(const std::vector<std::string>& groups, SiteAdder add, QWidget* parent = nullptr);

  private:
    void OkClicked();

    SiteAdder add_;
    QComboBox* txtSiteGroup_ = nullptr;
    QLineEdit* txtSiteName_ = nullptr;
    QLabel* lblError_ = nullptr;
};

}  // namespace quillon
