/*
 * Looks for a settings file left by an earlier installation and folds it into the current files.
 * FindOldSettingsFile tries two paths built from HOME and WINEPREFIX and returns the first one
 * that exists and is not the current settings file. MigrateOldSettings parses it, imports its
 * sites, then replaces the running settings record.
 */
#include "settings/OldSettingsMigration.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/Files.h"
#include "platform/TextImport.h"
#include "settings/ProgramFiles.h"
#include "sites/SiteImport.h"

namespace quillon {

namespace {

// Compares device and inode, so two spellings of one file match; if either stat fails, the files
// count as different.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

std::string FindOldSettingsFile(const std::string& currentSettingsPath) {
    const char* home = std::getenv("HOME");
    const std::string homeDir = home && *home ? home : "";
    const char* prefix = std::getenv("WINEPREFIX");
    // A WINEPREFIX that does not start with '/' falls back to home plus "/.wine"; with HOME unset,
    // both candidates start at the root.
    const std::string wine = prefix && *prefix == '/' ? prefix : homeDir + "/.wine";
    for (const std::string& candidate :
         {wine + "/drive_c/windows/quillon.ini", homeDir + "/quillon.ini"})
        if (FileExists(candidate) && !SameFile(candidate, currentSettingsPath)) return candidate;
    return {};
}

bool MigrateOldSettings(ProgramFiles& files, const std::string& oldPath) {
    TImportText file = ReadImportText(oldPath);
    if (!file.error.empty()) return false;
    IniFile old = IniFile::FromText(file.text);
    ImportOldSettings(files.Sites(), kMigrationGroup, old);
    Settings loaded = LoadSettings(old);
    // The start folder must exist here, whatever the old system had.
    loaded.path = ExistingStartDirectory(loaded.path);
    files.CurrentSettings() = loaded;
    return true;
}

void MigrateOldSettingsIfFound(ProgramFiles& files) {
    const std::string old = FindOldSettingsFile(files.SettingsFile().path());
    if (!old.empty()) MigrateOldSettings(files, old);
}

}  // namespace quillon
