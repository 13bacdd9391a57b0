#pragma once
// The site store: sites.ini (groups, the sites of each group, the site manager's last selection,
// one section per site) and stats.dat (per-site statistics and bookmarks), each loaded whole into
// an in-memory table. Every change the store makes is written to its file before the call returns
// (a program that dies later loses nothing); only WriteSite may be asked to wait for a Flush, for
// a batch of sites. Both files hold passwords: they are kept readable by their owner only and
// always replaced atomically. Whoever writes into the tables directly flushes them.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"
#include "platform/IniFile.h"

namespace quillon {

inline constexpr const char* kSitesFileName = "sites.ini";
inline constexpr const char* kStatsFileName = "stats.dat";
// The control-port key of a site section.
inline constexpr const char* kSitePortKey = "端口";
inline constexpr const char* kGroupsSection = "_Groups_";
inline constexpr const char* kLastDataSection = "_LastData_";

// One site section as stored. Empty strings stand for absent keys.
struct SiteRecord {
    std::string host;         // "IP"
    std::string port = "21";  // "端口"; "21" when absent, empty when stored empty
    std::string user;         // "User": empty for an anonymous login, "?" to ask at connect
    std::string pass;         // "Pass", scrambled; 0x7F alone: log in with an empty password
    std::string account;
    std::string localDir;
    std::string remoteDir;
    std::string localFilter;
    std::string remoteFilter;
    std::string resume;  // kept for the site editor, interpreted by nothing
    std::string retry;
    std::string timeout;
    std::string options;
    std::vector<std::string> comment;  // n1..nN, one line each

    friend bool operator==(const SiteRecord&, const SiteRecord&) = default;
};

// A site's "User" key as the site editor stores it: the name; "?" for a named site whose name is
// left empty; nothing for an anonymous site.
std::string StoredSiteUser(std::string_view user, bool anonymous);
// A site's "Pass" key: the scrambled password when one is given; 0x7F alone for an empty password
// that is meant (the no-password box ticked on a named site); nothing otherwise, which makes the
// connect ask for it.
std::string StoredSitePassword(std::string_view password, bool noPasswordTicked, bool anonymous);

struct SiteStatistics {
    std::string lastConnect;  // system short date and time; empty when never connected
    std::int64_t connectCount = 0;
    double bytesUp = 0;
    double bytesDown = 0;
    double filesUp = 0;
    double filesDown = 0;

    friend bool operator==(const SiteStatistics&, const SiteStatistics&) = default;
};

enum class TransferDirection { Upload, Download };

class SiteStore {
  public:
    enum class Flushing { Now, Later };

    // Loads both files; a missing file is an empty table, created when first flushed.
    SiteStore(std::string sitesPath, std::string statsPath);
    // Counts recorded since the last write reach the disk now.
    ~SiteStore();
    SiteStore(SiteStore&& other) noexcept;
    SiteStore& operator=(SiteStore&& other) noexcept;
    SiteStore(const SiteStore&) = delete;
    SiteStore& operator=(const SiteStore&) = delete;
    // sites.ini and stats.dat in a data directory given with its trailing separator.
    static SiteStore InDirectory(const std::string& dataDirectory);

    // The tables themselves, for the importers and the bookmark and history code.
    IniFile& Sites() { return sites_; }
    IniFile& Stats() { return stats_; }
    const IniFile& Sites() const { return sites_; }
    const IniFile& Stats() const { return stats_; }

    // A site exists when its section has a non-empty "IP".
    bool SiteExists(std::string_view name) const;
    // A site of that name is stored (its section, or its name in a group's list) but has no host:
    // its name must not be taken for one.
    bool SiteWithoutHost(std::string_view name) const;

    // "_Groups_": the group names, and the "Import" flag (1 once the old-settings migration is
    // done or found unnecessary). The flag is read when the store opens and kept in memory.
    std::vector<std::string> ReadGroups() const;
    // Erases the section, writes g1..gN and "Import" with the value held in memory, flushes.
    bool WriteGroups(const std::vector<std::string>& names);
    int ImportFlag() const { return importFlag_; }
    void SetImportFlag(int value) { importFlag_ = value; }
    // Sets the flag and writes it to the file at once.
    bool WriteImportFlag(int value);

    // "_" + group + "_": the names of the group's sites.
    std::vector<std::string> ReadGroupSites(std::string_view group) const;
    // Erases that section, writes s1..sN, flushes. Refused (false) for a group whose list section
    // would fall on the group list or the last selection.
    bool WriteGroupSites(std::string_view group, const std::vector<std::string>& names);

    // What the importers add, in memory until a flush: the group at the end of "_Groups_" unless
    // listed already (letter case aside), and a name after the last of the group's list.
    void AppendGroup(std::string_view group);
    bool AppendGroupSite(std::string_view group, std::string_view name);

    // "_LastData_": the site manager's selection when it last closed. Group -1 means the first.
    int ReadLastGroup() const;
    std::string ReadLastSite() const;
    bool WriteLastData(int groupPosition, std::string_view site);

    SiteRecord ReadSite(std::string_view name) const;
    // Erases the section and writes "IP" and "Options" always, "端口" when neither empty nor "21",
    // every other key when non-empty. Refused (false) for a name whose section holds the store's
    // own data (the group list, the last selection, a group's site list).
    bool WriteSite(std::string_view name, const SiteRecord& site,
                   Flushing flushing = Flushing::Now);
    // A site made from a quick connection: its section ("IP" and "端口" always, "User" and "Pass"
    // when not empty) and its name in the group's list, sorted without letter case, reach the
    // file together. Refused (false) like WriteSite, or when the file could not be written.
    bool AddConnectionSite(std::string_view group, std::string_view name, const SiteRecord& site);
    // "LocalDir" or "RemoteDir" of an existing site. Refused (false) for a site without a host.
    bool WriteSiteDirectory(std::string_view name, const char* key, std::string_view directory);
    // What the login prompt stores when its save box is ticked: the user, the scrambled password
    // and "Prompt" = "0"; the rest of the section stays.
    bool SaveLoginCredentials(std::string_view name, std::string_view user,
                              std::string_view password);
    // Erases the site's sections in both tables.
    bool DeleteSite(std::string_view name);

    SiteStatistics ReadStatistics(std::string_view site) const;
    // The counters as plain digit strings; "LastConnect" only when known. Used when a site is
    // renamed. Bookmarks are not touched.
    bool WriteStatistics(std::string_view site, const SiteStatistics& statistics);
    // "LastConnect" = now, "ConnectCount" + 1.
    bool RecordLogin(std::string_view site, const Clock& clock = SystemClock());
    // Bytes and one more file in the direction's counters. Every write of the file costs two
    // fsyncs, which a batch of small files would pay per file: the counts are written at most
    // once per StatsWriteInterval and otherwise wait for FlushStats (the end of a run) or the
    // store's end.
    bool RecordTransfer(std::string_view site, TransferDirection direction, std::int64_t bytes);
    void SetStatsWriteInterval(std::chrono::milliseconds interval) { statsInterval_ = interval; }
    bool StatsWritePending() const { return statsPending_; }
    // Erases the site's statistics section, bookmarks included.
    bool ResetStatistics(std::string_view site);

    // The first of names whose site has host as "IP", compared without letter case; empty when
    // none has.
    std::string FindSiteByHost(const std::vector<std::string>& names, std::string_view host) const;

    // Writes both tables to their files; false when either could not be written.
    bool Flush();
    bool FlushSites() { return sites_.Flush(); }
    bool FlushStats();

    // The section holds the store's own data (the group list, the last selection, a group's
    // site list): no site may have that name.
    bool HoldsStoreData(std::string_view section) const;

  private:
    // The group's list section would fall on the group list, the last selection or a site.
    bool GroupListRefused(std::string_view group) const;

    IniFile sites_;
    IniFile stats_;
    int importFlag_ = 0;
    // Counts in memory that the file does not have yet; a moved-from store has none.
    bool statsPending_ = false;
    std::chrono::milliseconds statsInterval_{1000};
    std::chrono::steady_clock::time_point statsWritten_{};
};

// A statistics counter as the files store it (general format, 15 significant digits).
std::string FormatCounter(double value);
// A stored counter back; 0 for text that is not a finite number.
double ParseCounter(std::string_view text);
// A counter for display with "%.0n" (thousands separators, no decimals).
std::string DisplayCounter(double value);
// "LastConnect" for display: "未知" when never connected.
std::string DisplayLastConnect(const SiteStatistics& statistics);

}  // namespace quillon
