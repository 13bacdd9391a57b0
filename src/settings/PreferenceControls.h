#pragma once
// The preferences dialog as data: every plain control of its ten pages with the key it edits, and
// the rules that carry a value between a control and the settings record. The dialog builds its
// pages from this table, so a key cannot be shown on one page and forgotten when writing.
// Controls with behaviour of their own (the list editors, the font, the viewer choice, the sound
// test) are added by the dialog beside these.
#include <string>
#include <string_view>
#include <vector>

#include "settings/Settings.h"

namespace quillon {

enum class TPreferencePage {
    General,
    Advanced,
    View,
    Options,
    Transfer,
    Skip,
    Editors,
    Dde,
    Sound,
    Proxy
};
inline constexpr int kPreferencePageCount = 10;
const char* PreferencePageCaption(TPreferencePage page);

enum class TPreferenceKind {
    Check,     // flag
    Text,      // text, as typed
    Password,  // text, shown masked
    Number,    // number, typed as text and checked against its range
    Choice,    // number or flag as a drop-down list position
    Radio,     // number or flag as a group of radio buttons
};

// What a text box's browse button opens.
enum class TPreferenceChooser { None, Folder, LogFolder, Program, Wav, Viewer };

struct TPreferenceControl {
    TPreferencePage page;
    const char* name;
    const char* caption;
    const char* key;  // in "Setup", except "Enabled" of "Skip"
    TPreferenceKind kind;
    bool Settings::*flag = nullptr;
    int Settings::*number = nullptr;
    std::string Settings::*text = nullptr;
    std::vector<const char*> choices = {};
    int minimum = 0;
    int maximum = 0;
    // A flag shown as two choices is true when its second choice is chosen, unless inverted.
    bool inverted = false;
    const char* group = "";  // caption of the group box the control sits in
    TPreferenceChooser chooser = TPreferenceChooser::None;
};

const std::vector<TPreferenceControl>& PreferenceControls();
// Null for an unknown name.
const TPreferenceControl* FindPreferenceControl(std::string_view name);

bool CheckedIn(const TPreferenceControl& control, const Settings& settings);
void SetChecked(const TPreferenceControl& control, Settings& settings, bool checked);
// The position a choice or radio control shows.
int ChoiceIn(const TPreferenceControl& control, const Settings& settings);
// A position outside the list is clamped to its ends.
void SetChoice(const TPreferenceControl& control, Settings& settings, int position);
// The text a text or number box shows.
std::string TextIn(const TPreferenceControl& control, const Settings& settings);
// Takes a box's text; a number box refuses a text that is not a whole number in its range and
// leaves the record unchanged. Returns why it was refused, empty when it was taken.
std::string SetText(const TPreferenceControl& control, Settings& settings, std::string_view typed);

// The WAV box of a sound is usable only while its list shows the WAV choice.
inline constexpr int kWavSoundChoice = 6;

// The value a log folder chosen with the browse button gives the log file box.
std::string LogFileInFolder(const std::string& folder);

}  // namespace quillon
