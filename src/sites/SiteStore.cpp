/*
 * Keeps sites, their groups and their per-site statistics in two buffered INI files. In sites_,
 * each site is a section named after it; group names are a "g" list in kGroupsSection; each
 * group's members are an "s" list in a section "_group_"; the last selection is in
 * kLastDataSection. stats_ holds counters per site, stored as text and read back through
 * ParseCounter. Most sites_ writers flush themselves, but AppendGroup, AppendGroupSite and
 * WriteSite with Flushing::Later leave it to a later call. RecordTransfer batches stats writes
 * through statsPending_, which the destructor and move assignment flush.
 */
#include "sites/SiteStore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/Locale.h"
#include "platform/PasswordScramble.h"
#include "platform/Text.h"

namespace quillon {

namespace {

constexpr const char* kImportKey = "Import";

// For example, group "Work" is listed in section "_Work_".
std::string GroupListSection(std::string_view group) {
    std::string section = "_";
    section += group;
    section += '_';
    return section;
}

// Leaving the key out makes a later read return that reader's default.
void WriteIfNotEmpty(IniFile& file, std::string_view section, const char* key,
                     const std::string& value) {
    if (!value.empty()) file.WriteString(section, key, value);
}

// A non-finite value gives 0, a value at or past ±2^63 clamps to the int64 limits, and anything
// else rounds to nearest, e.g. 2.5 becomes 3.
std::int64_t CounterToInt64(double value) {
    if (!std::isfinite(value)) return 0;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::llround(value));
}

// A missing key reads as "", which ParseCounter turns into 0.
double ReadCounter(const IniFile& file, std::string_view section, const char* key) {
    return ParseCounter(file.ReadString(section, key, ""));
}

}  // namespace

// An anonymous login stores no user, and a named login with an empty user is stored as "?".
std::string StoredSiteUser(std::string_view user, bool anonymous) {
    if (anonymous) return {};
    if (user.empty()) return "?";
    return std::string(user);
}

// A lone kScrambleMarker records a ticked "no password" on a non-anonymous site. The empty result
// is left out of the file by WriteSite.
std::string StoredSitePassword(std::string_view password, bool noPasswordTicked, bool anonymous) {
    if (!password.empty()) return ScramblePassword(password);
    if (noPasswordTicked && !anonymous) return std::string(1, kScrambleMarker);
    return {};
}

SiteStore::SiteStore(std::string sitesPath, std::string statsPath)
    : sites_(std::move(sitesPath), IniFile::Mode::Buffered, true),
      stats_(std::move(statsPath), IniFile::Mode::Buffered, true) {
    // The flag is cached because WriteGroups erases its section and must write it back.
    importFlag_ = sites_.ReadInteger(kGroupsSection, kImportKey, 0);
}

SiteStore::~SiteStore() {
    if (statsPending_) stats_.Flush();
}

// Clearing the source's pending flag keeps its destructor from flushing the stats file that has
// moved away.
SiteStore::SiteStore(SiteStore&& other) noexcept
    : sites_(std::move(other.sites_)),
      stats_(std::move(other.stats_)),
      importFlag_(other.importFlag_),
      statsPending_(std::exchange(other.statsPending_, false)),
      statsInterval_(other.statsInterval_),
      statsWritten_(other.statsWritten_) {}

SiteStore& SiteStore::operator=(SiteStore&& other) noexcept {
    if (this == &other) return *this;
    // Statistics still pending in this object are written before its files are replaced.
    if (statsPending_) stats_.Flush();
    sites_ = std::move(other.sites_);
    stats_ = std::move(other.stats_);
    importFlag_ = other.importFlag_;
    statsPending_ = std::exchange(other.statsPending_, false);
    statsInterval_ = other.statsInterval_;
    statsWritten_ = other.statsWritten_;
    return *this;
}

SiteStore SiteStore::InDirectory(const std::string& dataDirectory) {
    return SiteStore(dataDirectory + kSitesFileName, dataDirectory + kStatsFileName);
}

// Only a non-empty "IP" key counts, so a section without a host is not a site here.
bool SiteStore::SiteExists(std::string_view name) const {
    if (name.empty()) return false;
    auto host = sites_.Value(name, "IP");
    return host && !host->empty();
}

// True for a name that has a section, or is listed in some group (ASCII case-insensitive), yet has
// no host; the store's own sections never count.
bool SiteStore::SiteWithoutHost(std::string_view name) const {
    if (name.empty() || SiteExists(name) || HoldsStoreData(name)) return false;
    if (sites_.SectionExists(name)) return true;
    for (const auto& group : ReadGroups())
        for (const auto& site : ReadGroupSites(group))
            if (SameTextAscii(site, name)) return true;
    return false;
}

std::vector<std::string> SiteStore::ReadGroups() const {
    return sites_.ReadList(kGroupsSection, "g");
}

// Erasing the section also drops the Import key, which is why the cached flag is written back
// before the flush.
bool SiteStore::WriteGroups(const std::vector<std::string>& names) {
    sites_.EraseSection(kGroupsSection);
    sites_.WriteList(kGroupsSection, "g", names);
    sites_.WriteInteger(kGroupsSection, kImportKey, importFlag_);
    return sites_.Flush();
}

bool SiteStore::WriteImportFlag(int value) {
    importFlag_ = value;
    sites_.WriteInteger(kGroupsSection, kImportKey, value);
    return sites_.Flush();
}

std::vector<std::string> SiteStore::ReadGroupSites(std::string_view group) const {
    return sites_.ReadList(GroupListSection(group), "s");
}

// Refused when the list section would clash with the groups section, the last-data section or a
// site; e.g. a site named "_Work_" blocks group "Work".
bool SiteStore::GroupListRefused(std::string_view group) const {
    std::string section = GroupListSection(group);
    return SameTextAscii(section, kGroupsSection) || SameTextAscii(section, kLastDataSection) ||
           SiteExists(section);
}

bool SiteStore::WriteGroupSites(std::string_view group, const std::vector<std::string>& names) {
    if (GroupListRefused(group)) return false;
    std::string section = GroupListSection(group);
    sites_.EraseSection(section);
    sites_.WriteList(section, "s", names);
    return sites_.Flush();
}

// A duplicate group is skipped, comparing ASCII case-insensitively. The new name becomes
// g<count+1>, and nothing is flushed here.
void SiteStore::AppendGroup(std::string_view group) {
    std::vector<std::string> groups = ReadGroups();
    for (const auto& known : groups)
        if (SameTextAscii(known, group)) return;
    sites_.WriteString(kGroupsSection, "g" + std::to_string(groups.size() + 1), group);
}

// Appends without a duplicate check or sorting and does not flush; it returns false only for a
// refused group.
bool SiteStore::AppendGroupSite(std::string_view group, std::string_view name) {
    if (GroupListRefused(group)) return false;
    const size_t count = ReadGroupSites(group).size();
    sites_.WriteString(GroupListSection(group), "s" + std::to_string(count + 1), name);
    return true;
}

int SiteStore::ReadLastGroup() const {
    return sites_.ReadInteger(kLastDataSection, "Group", -1);
}

std::string SiteStore::ReadLastSite() const {
    return sites_.ReadString(kLastDataSection, "Site", "");
}

bool SiteStore::WriteLastData(int groupPosition, std::string_view site) {
    sites_.WriteInteger(kLastDataSection, "Group", groupPosition);
    sites_.WriteString(kLastDataSection, "Site", site);
    return sites_.Flush();
}

// The port defaults to "21" because WriteSite leaves out a port of "21"; other missing keys read
// as "".
SiteRecord SiteStore::ReadSite(std::string_view name) const {
    SiteRecord r;
    r.host = sites_.ReadString(name, "IP", "");
    r.port = sites_.ReadString(name, kSitePortKey, "21");
    r.user = sites_.ReadString(name, "User", "");
    r.pass = sites_.ReadString(name, "Pass", "");
    r.account = sites_.ReadString(name, "Account", "");
    r.localDir = sites_.ReadString(name, "LocalDir", "");
    r.remoteDir = sites_.ReadString(name, "RemoteDir", "");
    r.localFilter = sites_.ReadString(name, "LocalFilter", "");
    r.remoteFilter = sites_.ReadString(name, "RemoteFilter", "");
    r.resume = sites_.ReadString(name, "Resume", "");
    r.retry = sites_.ReadString(name, "Retry", "");
    r.timeout = sites_.ReadString(name, "Timeout", "");
    r.options = sites_.ReadString(name, "Options", "");
    r.comment = sites_.ReadList(name, "n");
    return r;
}

// Includes the list section of every group, so a site cannot take the name of one.
bool SiteStore::HoldsStoreData(std::string_view section) const {
    if (SameTextAscii(section, kGroupsSection) || SameTextAscii(section, kLastDataSection))
        return true;
    for (const auto& group : ReadGroups())
        if (SameTextAscii(section, GroupListSection(group))) return true;
    return false;
}

// The name is trimmed only for the checks; the section and the list entry use it as given. Erasing
// the section replaces any existing site of that name, and the list is re-sorted ASCII
// case-insensitively before WriteGroupSites flushes everything.
bool SiteStore::AddConnectionSite(std::string_view group, std::string_view name,
                                  const SiteRecord& site) {
    if (Trim(name).empty() || HoldsStoreData(Trim(name)) || GroupListRefused(group)) return false;
    std::vector<std::string> names = ReadGroupSites(group);
    names.emplace_back(name);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return CompareTextAscii(a, b) < 0;
    });
    // The site's keys first: the group list that names it is written, and flushed, with them.
    sites_.EraseSection(name);
    sites_.WriteString(name, "IP", site.host);
    sites_.WriteString(name, kSitePortKey, site.port);
    WriteIfNotEmpty(sites_, name, "User", site.user);
    WriteIfNotEmpty(sites_, name, "Pass", site.pass);
    return WriteGroupSites(group, names);
}

bool SiteStore::WriteSiteDirectory(std::string_view name, const char* key,
                                   std::string_view directory) {
    // Only a site with a host gets the directory.
    if (!SiteExists(name)) return false;
    sites_.WriteString(name, key, directory);
    return sites_.Flush();
}

// The section is rebuilt from scratch, so record fields that are empty vanish from the file. With
// Flushing::Later the call returns true unflushed, and the caller must flush later.
bool SiteStore::WriteSite(std::string_view name, const SiteRecord& site, Flushing flushing) {
    if (Trim(name).empty() || HoldsStoreData(Trim(name))) return false;
    sites_.EraseSection(name);
    sites_.WriteString(name, "IP", site.host);
    if (!site.port.empty() && site.port != "21") sites_.WriteString(name, kSitePortKey, site.port);
    WriteIfNotEmpty(sites_, name, "User", site.user);
    WriteIfNotEmpty(sites_, name, "Pass", site.pass);
    WriteIfNotEmpty(sites_, name, "Account", site.account);
    WriteIfNotEmpty(sites_, name, "LocalDir", site.localDir);
    WriteIfNotEmpty(sites_, name, "RemoteDir", site.remoteDir);
    WriteIfNotEmpty(sites_, name, "LocalFilter", site.localFilter);
    WriteIfNotEmpty(sites_, name, "RemoteFilter", site.remoteFilter);
    WriteIfNotEmpty(sites_, name, "Resume", site.resume);
    WriteIfNotEmpty(sites_, name, "Retry", site.retry);
    WriteIfNotEmpty(sites_, name, "Timeout", site.timeout);
    sites_.WriteString(name, "Options", site.options);
    // A numbered list ends at its first empty entry, so a blank comment line written as a key
    // would hide every line after it; blank lines are left out instead.
    std::vector<std::string> comment;
    for (const auto& line : site.comment)
        if (!Trim(line).empty()) comment.push_back(line);
    sites_.WriteList(name, "n", comment);
    return flushing == Flushing::Later || sites_.Flush();
}

// No existence or store-section check is made; Prompt is set to false so the saved login is used.
bool SiteStore::SaveLoginCredentials(std::string_view name, std::string_view user,
                                     std::string_view password) {
    sites_.WriteString(name, "User", user);
    sites_.WriteString(name, "Pass", ScramblePassword(password));
    sites_.WriteBool(name, "Prompt", false);
    return sites_.Flush();
}

// Removes the site from both files; Flush writes both and clears any pending statistics.
bool SiteStore::DeleteSite(std::string_view name) {
    if (HoldsStoreData(Trim(name))) return false;
    sites_.EraseSection(name);
    stats_.EraseSection(name);
    return Flush();
}

// Only the connect count is rounded to an integer; byte and file counters stay doubles.
SiteStatistics SiteStore::ReadStatistics(std::string_view site) const {
    SiteStatistics s;
    s.lastConnect = stats_.ReadString(site, "LastConnect", "");
    s.connectCount = CounterToInt64(ReadCounter(stats_, site, "ConnectCount"));
    s.bytesUp = ReadCounter(stats_, site, "BytesUp");
    s.bytesDown = ReadCounter(stats_, site, "BytesDown");
    s.filesUp = ReadCounter(stats_, site, "FilesUp");
    s.filesDown = ReadCounter(stats_, site, "FilesDown");
    return s;
}

bool SiteStore::WriteStatistics(std::string_view site, const SiteStatistics& statistics) {
    // An empty value keeps whatever LastConnect is already stored.
    if (!statistics.lastConnect.empty())
        stats_.WriteString(site, "LastConnect", statistics.lastConnect);
    stats_.WriteInteger(site, "ConnectCount", statistics.connectCount);
    stats_.WriteInteger(site, "BytesUp", CounterToInt64(statistics.bytesUp));
    stats_.WriteInteger(site, "BytesDown", CounterToInt64(statistics.bytesDown));
    stats_.WriteInteger(site, "FilesUp", CounterToInt64(statistics.filesUp));
    stats_.WriteInteger(site, "FilesDown", CounterToInt64(statistics.filesDown));
    return FlushStats();
}

bool SiteStore::RecordLogin(std::string_view site, const Clock& clock) {
    std::int64_t count = CounterToInt64(ReadCounter(stats_, site, "ConnectCount"));
    stats_.WriteString(site, "LastConnect", FormatDateTime(clock.Now()));
    // The count saturates at the int64 maximum instead of wrapping.
    stats_.WriteInteger(site, "ConnectCount",
                        count == std::numeric_limits<std::int64_t>::max() ? count : count + 1);
    return FlushStats();
}

// Adds the bytes and one file as doubles. The flush happens only once statsInterval_ has passed
// since statsWritten_; e.g. with 5 s, a transfer 2 s after the last flush stays pending.
bool SiteStore::RecordTransfer(std::string_view site, TransferDirection direction,
                               std::int64_t bytes) {
    bool up = direction == TransferDirection::Upload;
    const char* bytesKey = up ? "BytesUp" : "BytesDown";
    const char* filesKey = up ? "FilesUp" : "FilesDown";
    stats_.WriteString(
        site, bytesKey,
        FormatCounter(ReadCounter(stats_, site, bytesKey) + static_cast<double>(bytes)));
    stats_.WriteString(site, filesKey, FormatCounter(ReadCounter(stats_, site, filesKey) + 1));
    if (std::chrono::steady_clock::now() - statsWritten_ >= statsInterval_) return FlushStats();
    statsPending_ = true;
    return true;
}

// The timer restarts even when the write fails.
bool SiteStore::FlushStats() {
    statsPending_ = false;
    statsWritten_ = std::chrono::steady_clock::now();
    return stats_.Flush();
}

bool SiteStore::ResetStatistics(std::string_view site) {
    stats_.EraseSection(site);
    return FlushStats();
}

// Returns the first name whose host matches ASCII case-insensitively, or an empty string when the
// host is empty or nothing matches.
std::string SiteStore::FindSiteByHost(const std::vector<std::string>& names,
                                      std::string_view host) const {
    if (host.empty()) return {};
    for (const auto& name : names)
        if (SameTextAscii(sites_.ReadString(name, "IP", ""), host)) return name;
    return {};
}

bool SiteStore::Flush() {
    // Both files are written even when the first flush fails.
    bool sitesWritten = sites_.Flush();
    bool statsWritten = FlushStats();
    return sitesWritten && statsWritten;
}

// Uses 15 significant digits in general format, e.g. 1234567 gives "1234567" and 1e20 gives
// "1e+20"; a conversion error gives "0".
std::string FormatCounter(double value) {
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

// A leading "+" is accepted, and the whole trimmed text must parse; e.g. " +42 " gives 42, while
// "42x", "" or a non-finite value give 0.
double ParseCounter(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(value))
        return 0;
    return value;
}

// Rounded and clamped through CounterToInt64 before grouping.
std::string DisplayCounter(double value) {
    return FormatThousands(CounterToInt64(value));
}

std::string DisplayLastConnect(const SiteStatistics& statistics) {
    return statistics.lastConnect.empty() ? "未知" : statistics.lastConnect;
}

}  // namespace quillon
