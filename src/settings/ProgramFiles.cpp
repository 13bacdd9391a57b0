#include "settings/ProgramFiles.h"

#include "platform/DataDirectory.h"
#include "platform/Files.h"
#include "settings/SettingsLists.h"

namespace quillon {

ProgramFiles::ProgramFiles(std::string dataDirectory, bool firstRun,
                           std::vector<std::string> errors)
    : dataDirectory_(std::move(dataDirectory)),
      firstRun_(firstRun),
      startupErrors_(std::move(errors)),
      // It holds the proxy password and the history's passwords.
      settingsFile_(dataDirectory_ + kSettingsFileName, IniFile::Mode::WriteThrough, true),
      sites_(SiteStore::InDirectory(dataDirectory_)) {}

std::unique_ptr<ProgramFiles> ProgramFiles::Open(const std::vector<std::string>& params,
                                                 const StartupHooks& hooks) {
    std::vector<std::string> errors;
    auto report = [&](const std::string& message) {
        if (message.empty()) return;
        errors.push_back(message);
        if (hooks.showError) hooks.showError(message);
    };

    DataDirectoryChoice choice = ChooseDataDirectory(params);
    report(choice.errorText);
    std::string prepareError;
    if (!PrepareDataDirectory(choice.directory, prepareError)) report(prepareError);

    if (!hooks.executable.empty()) RegisterSiteQueueFileType(hooks.executable, hooks.runTool);

    const std::string& dir = choice.directory;
    bool firstRun = !FileExists(dir + kSettingsFileName);
    for (const char* name : {kSettingsFileName, kSitesFileName, kStatsFileName})
        if (FileExists(dir + name)) ResetFileAttributes(dir + name);

    std::unique_ptr<ProgramFiles> files(new ProgramFiles(dir, firstRun, std::move(errors)));
    files->settings_ = LoadSettings(files->settingsFile_);
    files->settings_.path = ExistingStartDirectory(files->settings_.path);

    // Set before the import runs, so that the group list it writes already says the migration
    // is done and a later start cannot import the same sites again.
    if (files->sites_.ImportFlag() == 0) {
        files->sites_.WriteImportFlag(1);
        if (hooks.importOldSettings) hooks.importOldSettings(*files);
    }
    return files;
}

void ProgramFiles::ReloadSettings() {
    settings_ = LoadSettings(settingsFile_);
}

bool ProgramFiles::Exit(const WindowLayout& layout, const WindowCloseState& close,
                        const std::function<std::string()>& saveInterruptedQueue) {
    if (saveInterruptedQueue) {
        std::string site = saveInterruptedQueue();
        if (!site.empty()) WriteQueueSite(settingsFile_, site);
    }
    SaveWindowLayout(settingsFile_, layout, close, settings_.localAutoSize,
                     settings_.remoteAutoSize);
    bool settingsWritten = settingsFile_.Flush() && settingsFile_.LastError().empty();
    bool sitesWritten = sites_.Flush();
    return settingsWritten && sitesWritten;
}

}  // namespace quillon
