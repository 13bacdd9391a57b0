#pragma once
// The program's files in its data directory and the start-up and exit steps that concern them:
// choosing the data directory (a DATA=DIR parameter), registering the site-queue file type,
// opening quillon.ini, sites.ini and stats.dat, loading the settings, the one-time migration
// decision; at exit the interrupted queue's site, the window layout and the final flush.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "settings/FileTypeRegistration.h"
#include "settings/Settings.h"
#include "settings/SettingsWriteReport.h"
#include "settings/WindowLayout.h"
#include "sites/SiteStore.h"

namespace quillon {

inline constexpr const char* kSettingsFileName = "quillon.ini";
inline constexpr const char* kQueueFileName = "qfile.dat";
inline constexpr const char* kErrorLogName = "error.log";

class ProgramFiles;

struct StartupHooks {
    // Shows a start-up error to the user (an invalid DATA= directory, a data directory that cannot
    // be created, quillon.ini, sites.ini or stats.dat there but unreadable: such a file is not
    // written in this run). The program goes on either way; the texts are also kept in
    // StartupErrors().
    std::function<void(const std::string& message)> showError;
    // The migration from an older program's settings, run while "Import" of sites.ini is 0. It
    // finds the old file (if any), imports its sites and loads its settings. "Import" = 1 is
    // written either way, so it runs once.
    std::function<void(ProgramFiles& files)> importOldSettings;
    // The executable that opens site-queue files; empty leaves the registration out.
    std::string executable;
    ToolRunner runTool = RunToolIfPresent;
};

class ProgramFiles {
  public:
    // Start-up steps 1 to 5: data directory, file type registration, first-run detection and the
    // attribute reset of the three files, the settings ("Path" made an existing directory), and the
    // migration decision.
    static std::unique_ptr<ProgramFiles> Open(const std::vector<std::string>& params,
                                              const StartupHooks& hooks);

    // With a trailing separator.
    const std::string& DataDirectory() const { return dataDirectory_; }
    // quillon.ini did not exist: the window lays the queue and the remote pane out at half width.
    bool FirstRun() const { return firstRun_; }
    const std::vector<std::string>& StartupErrors() const { return startupErrors_; }

    IniFile& SettingsFile() { return settingsFile_; }
    SiteStore& Sites() { return sites_; }
    // The migration replaces it with the old file's settings for the run.
    Settings& CurrentSettings() { return settings_; }
    const Settings& CurrentSettings() const { return settings_; }
    std::string QueueFilePath() const { return dataDirectory_ + kQueueFileName; }
    std::string ErrorLogPath() const { return dataDirectory_ + kErrorLogName; }

    // After the preferences were written: the record is read again from the file.
    void ReloadSettings();
    // Failures to write quillon.ini go to reporter from now on, once until a write works again;
    // RetrySettingsWrites writes what is still only in memory.
    void ReportSettingsWriteFailures(TSettingsWriteReport::Reporter reporter) {
        settingsWrites_.Watch(settingsFile_, std::move(reporter));
    }
    bool RetrySettingsWrites() { return settingsWrites_.RetryPending(); }

    // The exit steps. saveInterruptedQueue saves a running site's queue to qfile.dat and returns
    // the site's name (empty when nothing was saved); the name goes to "Queue"/"Site". Then the
    // window layout is written and all three files are flushed. false when a file could not be
    // written.
    bool Exit(const WindowLayout& layout, const WindowCloseState& close,
              const std::function<std::string()>& saveInterruptedQueue);

  private:
    ProgramFiles(std::string dataDirectory, bool firstRun, std::vector<std::string> errors);

    std::string dataDirectory_;
    bool firstRun_;
    std::vector<std::string> startupErrors_;
    IniFile settingsFile_;
    TSettingsWriteReport settingsWrites_;
    SiteStore sites_;
    Settings settings_;
};

}  // namespace quillon
