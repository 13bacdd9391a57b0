/*
 * Watch hooks WriteAttempted into every write attempt on the file. A failure sends one message
 * through the reporter and sets reported_. A later successful write clears the flag, so a new
 * failure is reported again.
 */
#include "settings/SettingsWriteReport.h"

namespace quillon {

void TSettingsWriteReport::Watch(IniFile& file, Reporter reporter) {
    file_ = &file;
    reporter_ = std::move(reporter);
    // The callback captures this, so the object must stay at the same address for as long as the
    // file can call it.
    file.ObserveWrites([this](const std::string& error) { WriteAttempted(error); });
}

bool TSettingsWriteReport::RetryPending() {
    return !file_ || file_->Flush();
}

void TSettingsWriteReport::WriteAttempted(const std::string& error) {
    if (error.empty()) {
        reported_ = false;
        return;
    }
    // An unreadable file was reported at start-up, with why it is left alone.
    if (reported_ || !file_->ReadError().empty()) return;
    reported_ = true;
    if (reporter_) reporter_(SettingsWriteFailureText(file_->path(), error));
}

std::string SettingsWriteFailureText(const std::string& path, const std::string& error) {
    return "无法写入设置文件 " + path + ": " + error +
           "\n更改的设置在本次运行中有效, 文件可以写入时将会保存. "
           "请检查文件夹的权限和剩余磁盘空间.";
}

}  // namespace quillon
