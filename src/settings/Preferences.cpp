/*
 * Bridges the preferences dialog and quillon.ini. PreferencesToShow starts from the running record
 * but takes two view switches and the editor list from the file; StorePreferences writes
 * everything, then reloads the whole record.
 */
#include "settings/Preferences.h"

namespace quillon {

TPreferenceValues PreferencesToShow(const Settings& current, const IniFile& file) {
    TPreferenceValues values{current, ReadEditors(file)};
    values.settings.hideHeader = file.ReadBool(kSetupSection, "HideHeader", current.hideHeader);
    values.settings.selectLine = file.ReadBool(kSetupSection, "SelectLine", current.selectLine);
    return values;
}

Settings StorePreferences(IniFile& file, const TPreferenceValues& values) {
    WritePreferences(file, values.settings, values.editors);
    Settings stored = LoadSettings(file);
    stored.path = ExistingStartDirectory(stored.path);
    return stored;
}

}  // namespace quillon
