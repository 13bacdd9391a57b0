#pragma once
// quillon.ini is written from many places (the preferences, the message window, the history, the
// exit). When the file cannot be written (a read-only folder, a full disk), the changes stay in
// memory and every later write tries the whole file again; the user hears of the failure once,
// not at each of the writes that follow, and again only after the file was written in between.
#include <functional>
#include <string>

#include "platform/IniFile.h"

namespace quillon {

class TSettingsWriteReport {
  public:
    using Reporter = std::function<void(const std::string& message)>;

    // Watches file's writes from now on; reporter hears the failures. file must outlive this.
    void Watch(IniFile& file, Reporter reporter);
    // Writes what is still only in memory; true when the file is up to date.
    bool RetryPending();
    // A failure is being reported and no write has worked since.
    bool Failing() const { return reported_; }

  private:
    void WriteAttempted(const std::string& error);

    IniFile* file_ = nullptr;
    Reporter reporter_;
    bool reported_ = false;
};

// The message for a settings file that could not be written.
std::string SettingsWriteFailureText(const std::string& path, const std::string& error);

}  // namespace quillon
