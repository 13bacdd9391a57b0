#pragma once
// What the preferences dialog opens with and what its OK does with the result: every key it
// covers is written, and the whole file is read back into the record the program runs on.
#include <vector>

#include "platform/IniFile.h"
#include "settings/Settings.h"
#include "settings/SettingsLists.h"

namespace quillon {

struct TPreferenceValues {
    Settings settings;
    std::vector<EditorEntry> editors;
};

// The record as the program runs on it, except the pane header and row selection switches and the
// editor list, which are read from the file: other windows change those without the record.
TPreferenceValues PreferencesToShow(const Settings& current, const IniFile& file);

// Writes the dialog's keys and lists and reads the whole file back: the record the program is to
// run on from now on. When the file cannot be written, the values stay in the file's memory (and
// so in the record returned) until a later write succeeds.
Settings StorePreferences(IniFile& file, const TPreferenceValues& values);

}  // namespace quillon
