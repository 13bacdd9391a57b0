#pragma once
// The window's commands in one place: each command's name, caption, shortcut, when it is usable
// and what it does. Menus, the toolbar and pop-up menus are all built from this table, so a
// command is enabled by one rule wherever it appears.
#include <string>
#include <string_view>
#include <vector>

#include "session/Operation.h"

namespace quillon {

class TfrmMain;

// What a command is given besides the session; each row says which of these it reads.
enum class TArgumentKind : unsigned char { None, Path, Paths };
struct TCommandArguments {
    std::string path;                // TArgumentKind::Path: a remote or local path
    std::vector<std::string> paths;  // TArgumentKind::Paths: local paths
};

// Where a command sits in the menu bar (None: on the toolbar only).
// Tray: the pop-up menu of the notification-area icon, not in the menu bar.
enum class TCommandMenu {
    None,
    Connection,
    Edit,
    View,
    Queue,
    Sites,
    Bookmarks,
    Tools,
    Options,
    Tray
};

// The menu bar's menus, left to right.
inline constexpr TCommandMenu kMenuBar[] = {
    TCommandMenu::Connection, TCommandMenu::Edit,      TCommandMenu::View,  TCommandMenu::Queue,
    TCommandMenu::Sites,      TCommandMenu::Bookmarks, TCommandMenu::Tools, TCommandMenu::Options};

// Which panes' pop-up menus list a command.
inline constexpr unsigned char kLocalPopup = 1;
inline constexpr unsigned char kRemotePopup = 2;
inline constexpr unsigned char kBothPopups = kLocalPopup | kRemotePopup;

// What the view does itself for a command the controller has no part in.
enum class TViewAction {
    None,
    Exit,
    LocalLargeIcons,
    LocalSmallIcons,
    LocalList,
    LocalDetails,
    RemoteLargeIcons,
    RemoteSmallIcons,
    RemoteList,
    RemoteDetails,
    SaveQueue,
    LoadQueue,
    AsciiTypes,
    RenameTypes,
    // Switches of the window's own parts, shown checked while the part is shown.
    ShowToolbar,
    ShowQueue,
    ShowInfoPanel,
    // Dialogs whose answer the window hands to the controller.
    EditBookmarks,
    AddCurrentSite,
    // The window goes into the notification area, and comes back from it.
    HideToTray,
    RestoreFromTray,
    // The properties dialog of the focused row.
    Properties,
    // The preferences dialog, find, the outputs of the remote listing and the browse window.
    Preferences,
    Find,
    FindNext,
    CopyUrl,
    CopyFileUrl,
    SaveListing,
    RawListing,
    PrintListing,
    BrowseServer,
    SiteManager,
    EditCurrentSite,
};

// A view action that shows or hides a part of the window (a checked menu item).
bool IsViewSwitch(TViewAction action);

struct TCommand {
    const char* name;
    const char* caption;
    const char* shortcut;  // empty: none
    TCommandMenu menu;
    bool separatorBefore;
    bool (*enabled)(const TfrmMain& main);
    // The controller's part of a command that is done at once; null for an operation (start) and
    // when the view acts alone.
    void (*run)(TfrmMain& main);
    TViewAction viewAction;
    // The queue list's selection goes to the controller first and comes back afterwards.
    bool usesQueueSelection;
    // A switch shown with a check mark; null for a plain command.
    bool (*checked)(const TfrmMain& main) = nullptr;
    // kLocalPopup, kRemotePopup: also listed in that pane's pop-up menu.
    unsigned char popups = 0;
    // A command that runs as an operation: starts it with the arguments; done hears its end.
    void (*start)(TfrmMain& main, const TCommandArguments& arguments,
                  TOperationDone done) = nullptr;
    TArgumentKind argument = TArgumentKind::None;
    // Listed in a submenu of its menu with this caption (rows of one submenu are adjacent); the
    // checked rows of a submenu are choices of which exactly one is made.
    const char* submenu = nullptr;
};

const std::vector<TCommand>& Commands();
// Null for an unknown name.
const TCommand* FindCommand(std::string_view name);
const char* MenuCaption(TCommandMenu menu);
const char* MenuName(TCommandMenu menu);
// The caption without its accelerator, for tooltips: "断开(&D)" gives "断开", "A&&B" "A&B".
std::string PlainCaption(std::string_view caption);

}  // namespace quillon
