#include "settings/ProgramFiles.h"

#include "platform/DataDirectory.h"
#include "platform/Files.h"
#include "settings/SettingsLists.h"

namespace quillon {

namespace {

void Report(std::vector<std::string>& errors, const StartupHooks& hooks,
            const std::string& message) {
    if (message.empty()) return;
    errors.push_back(message);
    if (hooks.showError) hooks.showError(message);
}

// The files stay untouched for the run (IniFile refuses to write them), so the user must hear of it
// now rather than find their changes gone at the next start.
std::string UnreadableFilesMessage(const std::vector<const IniFile*>& files) {
    std::string message;
    size_t count = 0;
    for (const IniFile* file : files) {
        if (file->ReadError().empty()) continue;
        message += file->ReadError() + "\n";
        ++count;
    }
    if (count == 0) return message;
    return message +
           "Quillon 将不使用其中的设置继续运行, 本次运行不会写入这些文件, 以免丢失数据. "
           "请让当前用户可以读取它们 (例如用 chown), 然后重新启动 Quillon.";
}

}  // namespace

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
    DataDirectoryChoice choice = ChooseDataDirectory(params);
    Report(errors, hooks, choice.errorText);
    std::string prepareError;
    if (!PrepareDataDirectory(choice.directory, prepareError)) Report(errors, hooks, prepareError);

    if (!hooks.executable.empty()) RegisterSiteQueueFileType(hooks.executable, hooks.runTool);

    const std::string& dir = choice.directory;
    bool firstRun = !FileExists(dir + kSettingsFileName);
    for (const char* name : {kSettingsFileName, kSitesFileName, kStatsFileName})
        if (FileExists(dir + name)) ResetFileAttributes(dir + name);

    std::unique_ptr<ProgramFiles> files(new ProgramFiles(dir, firstRun, std::move(errors)));
    Report(files->startupErrors_, hooks,
           UnreadableFilesMessage(
               {&files->settingsFile_, &files->sites_.Sites(), &files->sites_.Stats()}));
    files->settings_ = LoadSettings(files->settingsFile_);
    files->settings_.path = ExistingStartDirectory(files->settings_.path);

    // Set before the import runs, so that the group list it writes already says the migration
    // is done and a later start cannot import the same sites again. An unreadable sites.ini hides
    // its flag: the migration may long be done, and it would replace this run's settings.
    if (files->sites_.ImportFlag() == 0 && files->sites_.Sites().ReadError().empty()) {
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
