/*
 * Keeps the connection history in the History section as keys h1, h2, ..., each of the form
 * address[:user:scrambled password][:port], with the newest first. HistoryEntry builds an entry,
 * and HistoryDisplayText replaces its password with asterisks. ConnectionHistory keeps the display
 * texts in items_, and in numbers_ the key number each came from, so HistoryPassword can read the
 * stored entry again. RecordHistory rewrites the section with the new entry at h1 and then
 * reloads; items_ and numbers_ match the file only after LoadHistory has run.
 */
#include "settings/History.h"

#include <algorithm>

#include "platform/PasswordScramble.h"

namespace quillon {

namespace {

constexpr const char* kHistorySection = "History";
constexpr const char* kHiddenPassword = "********";

std::string HistoryKey(size_t number) {
    std::string key = "h";
    key += std::to_string(number);
    return key;
}

size_t CharacterCount(std::string_view text) {
    size_t count = 0;
    // Counts UTF-8 characters by skipping continuation bytes, so "é" counts as one.
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Where the port suffix (":" and one or more trailing digits) starts, or npos. It must follow the
// password, which starts at marker.
size_t PortSuffixStart(std::string_view entry, size_t marker) {
    size_t digits = entry.size();
    while (digits > 0 && IsDigit(entry[digits - 1])) --digits;
    // A port needs at least one trailing digit with a colon right before it, so "host:abc" and an
    // entry of digits alone give npos.
    if (digits == entry.size() || digits == 0 || entry[digits - 1] != ':') return std::string::npos;
    size_t colon = digits - 1;
    // A colon at or before the password start, such as the one after the address, is not taken as
    // a port suffix.
    return colon > marker ? colon : std::string::npos;
}

// Filler bytes may be digits, so a password ending in one could pass for a port suffix when the
// entry is read back. The last filler is moved out of the digits; unscrambling ignores fillers.
std::string ScrambleForHistory(std::string_view password) {
    std::string scrambled = ScramblePassword(password);
    char& last = scrambled.back();
    // 'Z' + (last - '2') maps '0'..'9' to 'X'..'a', none of which is a digit; a one-byte result is
    // left as it is.
    if (scrambled.size() > 1 && IsDigit(last)) last = static_cast<char>('Z' + (last - '2'));
    return scrambled;
}

}  // namespace

std::string HistoryEntry(std::string_view address, std::string_view user, std::string_view password,
                         std::string_view port) {
    std::string entry(address);
    // Empty and anonymous users store neither user nor password, and port 21 is left out too, so a
    // default login is stored as the address alone.
    if (!user.empty() && user != "anonymous") {
        entry += ':';
        entry += user;
        entry += ':';
        entry += ScrambleForHistory(password);
    }
    if (!port.empty() && port != "21") {
        entry += ':';
        entry += port;
    }
    return entry;
}

std::string HistoryDisplayText(std::string_view entry) {
    size_t marker = entry.find(kScrambleMarker);
    // Without the scramble marker there is no password, and the entry is shown as stored.
    if (marker == std::string_view::npos) return std::string(entry);
    std::string display(entry.substr(0, marker));
    display += kHiddenPassword;
    size_t suffix = PortSuffixStart(entry, marker);
    // For host:user:<scrambled>:2121 the display is host:user:********:2121.
    if (suffix != std::string::npos) display += entry.substr(suffix);
    return display;
}

void ConnectionHistory::LoadHistory() {
    items_.clear();
    numbers_.clear();
    for (size_t n = 1;; ++n) {
        auto entry = file_.Value(kHistorySection, HistoryKey(n));
        // The first missing or empty key ends the list.
        if (!entry || entry->empty()) break;
        size_t length = CharacterCount(*entry);
        // Entries of one character, or of 1024 characters and more, are skipped but keep their key
        // number, which numbers_ records beside items_.
        if (length <= 1 || length >= 1024) continue;
        items_.push_back(HistoryDisplayText(*entry));
        numbers_.push_back(n);
    }
}

void ConnectionHistory::RecordHistory(bool keepHistory, std::string_view address,
                                      std::string_view user, std::string_view password,
                                      std::string_view port) {
    if (!keepHistory) return;
    std::string entry = HistoryEntry(address, user, password, port);
    // Duplicates are found by display text, so the same address and user with another password is
    // not recorded again.
    if (std::find(items_.begin(), items_.end(), HistoryDisplayText(entry)) != items_.end()) return;

    std::vector<std::string> kept;
    // The earlier entries are taken in the order KeyNames gives and keep that order after the new
    // entry.
    for (const auto& key : file_.KeyNames(kHistorySection)) {
        std::string value = file_.ReadString(kHistorySection, key, "");
        // An empty value would end the list when it is read back.
        if (!value.empty()) kept.push_back(std::move(value));
    }
    // This leaves room for the new entry, so the rewritten section holds at most kHistoryLimit
    // entries.
    if (kept.size() > kHistoryLimit - 1) kept.resize(kHistoryLimit - 1);
    {
        IniFile::Batch batch(file_);
        file_.EraseSection(kHistorySection);
        file_.WriteString(kHistorySection, HistoryKey(1), entry);
        for (size_t i = 0; i < kept.size(); ++i)
            file_.WriteString(kHistorySection, HistoryKey(i + 2), kept[i]);
    }
    // Reloading makes items_ and numbers_ match the renumbered keys.
    LoadHistory();
}

std::string ConnectionHistory::HistoryPassword(size_t position) const {
    // A position outside the loaded list gives an empty password.
    if (position >= numbers_.size()) return {};
    std::string entry = file_.ReadString(kHistorySection, HistoryKey(numbers_[position]), "");
    size_t marker = entry.find(kScrambleMarker);
    if (marker == std::string::npos) return {};
    size_t suffix = PortSuffixStart(entry, marker);
    size_t end = suffix == std::string::npos ? entry.size() : suffix;
    // The slice runs from the marker, which is included, up to the port suffix or the end of the
    // entry.
    return UnscramblePassword(std::string_view(entry).substr(marker, end - marker));
}

void ConnectionHistory::ClearHistory() {
    items_.clear();
    numbers_.clear();
    file_.EraseSection(kHistorySection);
}

}  // namespace quillon
