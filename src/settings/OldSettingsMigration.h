#pragma once
// The one-time migration from the settings file of the program's 1.x versions, run at the first
// start (while "Import" of sites.ini is 0). That version kept quillon.ini in the Windows folder.
// On this system the file is looked for, first found wins:
//   1. the Windows folder of the user's Wine prefix: $WINEPREFIX (default ~/.wine) +
//      /drive_c/windows/quillon.ini, where the old version ran under Wine;
//   2. ~/quillon.ini, where a user puts the file copied from a Windows system.
// A file that is this program's own quillon.ini (a data directory of DATA=~) is not old.
// Its sites go into the group "Personal" (names already stored are skipped, so nothing is ever
// imported twice) and its settings are in force for this run.
#include <string>

namespace quillon {

class ProgramFiles;

// The old file found, or an empty string.
std::string FindOldSettingsFile(const std::string& currentSettingsPath);

// Imports the file's sites and loads its settings; false (nothing changed) when it could not be
// read.
bool MigrateOldSettings(ProgramFiles& files, const std::string& oldPath);

// The start-up hook: finds the old file and migrates it.
void MigrateOldSettingsIfFound(ProgramFiles& files);

}  // namespace quillon
