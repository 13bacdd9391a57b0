#pragma once
// The per-site overrides of the global settings, stored as the 15-character "Options" string of a
// site. Position 1 first:
//   1      transfer mode list index: "0" ASCII, "1" binary, "2" automatic, "3" "(用户预设)"
//   2 3 4  keep-alive, resume broken transfers, session log            (three-way)
//   5      apply the rename-extension rules                             (on/off)
//   6      list hidden files                                            (three-way)
//   7-8    server type list position, two digits
//   9      passive data connections                                     (three-way)
//   10     restart support: "0" probe, "1" supported, "2" not supported
//   11     S/Key login                                                  (on/off)
//   12     resume uploads with APPE                                     (three-way)
//   13     connect directly, ignoring the proxy                         (on/off)
//   14-15  "00"
// Three-way digits: "0" use the global setting, "1" on, "2" off. Older and hand-edited strings are
// shorter: positions 1-5 count when the string is longer than 4 characters, 6-10 only when it is
// exactly 10 or 15 long, 11-13 only when it is exactly 15 long. A string holding "-" anywhere
// stands for "300000000000000".
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "net/ServerType.h"

namespace quillon {

enum class SiteSwitch { UseGlobal, On, Off };

// The session's transfer-mode switch, numbered as the main window shows it.
enum class TransferModeSwitch { Ascii = 0, Binary = 1, Automatic = 2 };

// The options string as a connect applies it. Groups the string is too short for stay unset, so
// the global values remain in force.
struct SiteOptions {
    bool hasBasic = false;                           // positions 1-5
    std::optional<TransferModeSwitch> transferMode;  // unset: keep the mode the window shows
    SiteSwitch antiIdle = SiteSwitch::UseGlobal;
    SiteSwitch restoreTransfers = SiteSwitch::UseGlobal;
    SiteSwitch log = SiteSwitch::UseGlobal;
    bool renameRules = true;

    bool hasExtended = false;  // positions 6-10
    SiteSwitch showHidden = SiteSwitch::UseGlobal;
    int serverTypeIndex = 0;  // position in the server type list; 0 auto-detect
    SiteSwitch usePasv = SiteSwitch::UseGlobal;
    int restProbeMode = 0;

    bool hasLogin = false;  // positions 11-13
    bool sKey = false;
    SiteSwitch useAppe = SiteSwitch::UseGlobal;
    bool disableProxy = false;

    friend bool operator==(const SiteOptions&, const SiteOptions&) = default;
};

// Characters that are not digits where numbers belong are read as the safe choice: position 1
// keeps the current transfer mode, 7-8 auto-detect, 10 probes; an unknown three-way digit uses the
// global setting.
SiteOptions DecodeSiteOptions(std::string_view options);

// The site editor's controls for the options. Three-way boxes: UseGlobal is the undetermined
// state. Two-way boxes are plain flags.
struct SiteOptionControls {
    int transferMode = 3;  // list index; -1 nothing selected
    SiteSwitch antiIdle = SiteSwitch::UseGlobal;
    SiteSwitch restoreState = SiteSwitch::UseGlobal;
    SiteSwitch log = SiteSwitch::UseGlobal;
    bool renameExtensions = false;
    SiteSwitch showHidden = SiteSwitch::UseGlobal;
    int serverType = 0;  // list index; -1 nothing selected
    SiteSwitch usePasv = SiteSwitch::UseGlobal;
    SiteSwitch resume = SiteSwitch::UseGlobal;  // undetermined: probe the server
    bool sKey = false;
    SiteSwitch useAppe = SiteSwitch::UseGlobal;
    bool disableProxy = false;

    friend bool operator==(const SiteOptionControls&, const SiteOptionControls&) = default;
};

// The 15 characters for the editor's controls (an unselected transfer mode counts as 3, an
// unselected server type as 0).
std::string EncodeSiteOptions(const SiteOptionControls& controls);

// Sets the controls the string covers (same length and "-" rules as DecodeSiteOptions) and leaves
// the others as they are. The editor shows a three-way digit other than "0" and "1" as off, except
// at position 12, where anything but "1" and "2" shows as undetermined; position 5 is on for any
// character but "0".
void ShowSiteOptions(std::string_view options, SiteOptionControls& controls);

// The 23 entries of the server type list; entry p stands for the TFTPServerType of ordinal p + 1.
inline constexpr int kServerTypeListSize = 23;
const std::array<const char*, kServerTypeListSize>& ServerTypeListNames();
TFTPServerType ServerTypeFromListIndex(int index);  // ftpstAutoDetect when out of range

}  // namespace quillon
