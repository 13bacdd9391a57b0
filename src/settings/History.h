#pragma once
// The connection history of the address box: up to 15 typed addresses with their logins, newest
// first, in section "History" of quillon.ini (h1, h2, ...).
//
// An entry is the address; then, for a user other than "anonymous", ":" user ":" and the scrambled
// password (which begins with 0x7F); then, for a port other than 21, ":" and the port. The address
// box shows the password as "********".
#include <string>
#include <string_view>
#include <vector>

#include "platform/IniFile.h"

namespace quillon {

inline constexpr size_t kHistoryLimit = 15;

std::string HistoryEntry(std::string_view address, std::string_view user, std::string_view password,
                         std::string_view port);

// An entry without a password as stored; otherwise the text before the password, "********" and
// the port suffix (":" and the trailing digits) when there is one.
std::string HistoryDisplayText(std::string_view entry);

class ConnectionHistory {
  public:
    explicit ConnectionHistory(IniFile& settingsFile) : file_(settingsFile) {}

    // The drop-down list of the address box.
    const std::vector<std::string>& Items() const { return items_; }

    // Fills the list from h1, h2, ... up to the first absent or empty entry; entries of one
    // character or of 1024 and more are skipped without ending the list.
    void LoadHistory();

    // Records a connection started from a typed address, when keepHistory is on and the entry's
    // displayed form is not in the list yet. The new entry goes first; the oldest beyond 15 is
    // dropped.
    void RecordHistory(bool keepHistory, std::string_view address, std::string_view user,
                       std::string_view password, std::string_view port);

    // The stored password of the list item at position; empty when it has none.
    std::string HistoryPassword(size_t position) const;

    void ClearHistory();

  private:
    IniFile& file_;
    std::vector<std::string> items_;
    // The h number behind each list item: skipped entries would otherwise shift the positions and
    // hand out another entry's password.
    std::vector<size_t> numbers_;
};

}  // namespace quillon
