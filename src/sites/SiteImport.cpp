/*
 * Brings sites into one group of the site store from two sources: text lines of the form
 * name:host:user:password:port, and an old settings file read as an ini. Both file entry points
 * share ImportFile, which reads the converted file text and hands it to ImportSiteText or, parsed
 * as an IniFile, to ImportOldSettings. Each line or entry passes the same checks before its name
 * is appended to the group's list and its keys are written into store.Sites(): it needs a host, a
 * name NewSiteNameError accepts, and must be neither a stored site nor already listed in the
 * group. A text line whose host a site of the group already has updates that site's login instead.
 * Counts collect in a TSiteImportResult, and the store is flushed once after all lines; a failed
 * flush puts its error into the result.
 */
#include "sites/SiteImport.h"

#include "platform/PasswordScramble.h"
#include "platform/Text.h"
#include "platform/TextImport.h"
#include "sites/SiteNames.h"

namespace quillon {

namespace {

// The text before the first ":", the rest kept after it; without a ":" an empty field and the
// rest unchanged.
std::string CutField(std::string_view& rest) {
    // Example: with rest "Home:host1:bob", the field is "Home" and rest becomes "host1:bob". A
    // field with no ":" after it comes back empty and stays in rest, so for "n:h:bob" the user is
    // empty and SplitSiteLine reads "bob" as the password.
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return {};
    std::string field(rest.substr(0, colon));
    rest.remove_prefix(colon + 1);
    return field;
}

// A name the store can keep as a section of its own and a host to connect to.
bool Importable(const SiteStore& store, std::string_view name, std::string_view host) {
    // Both must hold: NewSiteNameError returning any value, even an empty text, refuses the name.
    return !host.empty() && !NewSiteNameError(store, name).has_value();
}

// The comparison ignores ASCII letter case, so a listed "Home" blocks an imported "HOME".
bool ListedInGroup(const SiteStore& store, std::string_view group, std::string_view name) {
    for (const auto& listed : store.ReadGroupSites(group))
        if (SameTextAscii(listed, name)) return true;
    return false;
}

void WritePort(IniFile& sites, std::string_view name, const std::string& port) {
    // An empty port leaves any existing port key alone, so updating a site from a line without a
    // port keeps its old port.
    if (port.empty()) return;
    // An explicit 21 is the default port: the key goes, so the site uses it.
    if (port == "21")
        sites.EraseKey(name, kSitePortKey);
    else
        sites.WriteString(name, kSitePortKey, port);
}

void WriteLogin(IniFile& sites, std::string_view name, const TSiteLine& line) {
    // User is written even when empty, and the password is always stored scrambled; on an update
    // these overwrite the site's old login.
    sites.WriteString(name, "IP", line.host);
    sites.WriteString(name, "User", line.user);
    sites.WriteString(name, "Pass", ScramblePassword(line.password));
    WritePort(sites, name, line.port);
}

void ImportLine(SiteStore& store, std::string_view group, const TSiteLine& line,
                TSiteImportResult& result) {
    IniFile& sites = store.Sites();
    // A match by host within the group wins over the line's name: the line updates that site even
    // when its name differs, and counts as updated, not added.
    const std::string known = store.FindSiteByHost(store.ReadGroupSites(group), line.host);
    if (!known.empty()) {
        WriteLogin(sites, known, line);
        ++result.updated;
        return;
    }
    // Each of these drops the line silently, with neither count raised: a name stored anywhere, a
    // refused name or empty host, or a name already in this group's list.
    if (store.SiteExists(line.name) || !Importable(store, line.name, line.host) ||
        ListedInGroup(store, group, line.name))
        return;
    // The section is written only after the group list took the name, so a refused append writes
    // nothing; EraseSection then starts the section empty.
    if (!store.AppendGroupSite(group, line.name)) return;
    sites.EraseSection(line.name);
    WriteLogin(sites, line.name, line);
    // This is the same options string that OldTransferOptions builds for mode "3".
    sites.WriteString(line.name, "Options", "300000000000000");
    ++result.added;
}

// "TransMode" of the old version: 0 ASCII, 1 binary, 2 automatic (the default, no options),
// 3 the user's preset; anything else counts as the default.
std::string OldTransferOptions(const std::string& mode) {
    // Example: "1" gives "100000000000000"; "2", an empty text or any other value gives an empty
    // string, which CopyIfNotEmpty then does not write.
    if (mode != "0" && mode != "1" && mode != "3") return {};
    return mode + "00000000000000";
}

void CopyIfNotEmpty(IniFile& sites, std::string_view name, const char* key,
                    const std::string& value) {
    if (!value.empty()) sites.WriteString(name, key, value);
}

void ImportOldSite(SiteStore& store, std::string_view group, const IniFile& old,
                   const std::string& name, TSiteImportResult& result) {
    // The old entry's "IP" is its host; an entry without one fails Importable.
    const std::string host = old.ReadString(name, "IP", "");
    if (store.SiteExists(name) || !Importable(store, name, host) ||
        ListedInGroup(store, group, name))
        return;
    if (!store.AppendGroupSite(group, name)) return;
    IniFile& sites = store.Sites();
    sites.EraseSection(name);
    sites.WriteString(name, "IP", host);
    // With "21" as the default, a missing port and an explicit 21 both leave the key out.
    const std::string port = old.ReadString(name, kSitePortKey, "21");
    if (port != "21") CopyIfNotEmpty(sites, name, kSitePortKey, port);
    CopyIfNotEmpty(sites, name, "User", old.ReadString(name, "User", ""));
    const std::string pass = old.ReadString(name, "Pass", "");
    // A password already beginning with the scramble marker is copied as it stands; any other is
    // scrambled first. The emptiness check makes front() valid.
    if (!pass.empty())
        sites.WriteString(name, "Pass",
                          pass.front() == kScrambleMarker ? pass : ScramblePassword(pass));
    CopyIfNotEmpty(sites, name, "LocalDir", old.ReadString(name, "LocalDir", ""));
    CopyIfNotEmpty(sites, name, "RemoteDir", old.ReadString(name, "RemoteDir", ""));
    CopyIfNotEmpty(sites, name, "Options",
                   OldTransferOptions(old.ReadString(name, "TransMode", "2")));
    ++result.added;
}

void FlushInto(SiteStore& store, TSiteImportResult& result) {
    // Only a failed flush fills error; the counts gathered before it are kept.
    if (!store.FlushSites()) result.error = store.Sites().LastError();
}

}  // namespace

std::optional<TSiteLine> SplitSiteLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.find(':') == std::string_view::npos) return std::nullopt;
    TSiteLine fields;
    std::string_view rest = line;
    // Name and host are trimmed; user and password are kept as typed. The password runs to the
    // next ":", and everything after it, trimmed, is the port. Example: " Home : host1 :bob:pw:
    // 2121" gives "Home", "host1", "bob", "pw" and "2121".
    fields.name = std::string(Trim(CutField(rest)));
    fields.host = std::string(Trim(CutField(rest)));
    fields.user = CutField(rest);
    const size_t colon = rest.find(':');
    fields.password = std::string(rest.substr(0, colon));
    if (colon != std::string_view::npos) fields.port = std::string(Trim(rest.substr(colon + 1)));
    return fields;
}

TSiteImportResult ImportSiteText(SiteStore& store, std::string_view group, std::string_view text) {
    TSiteImportResult result;
    size_t pos = 0;
    // Each '\n'-ended piece is one line, and lines without ":" (blank ones included) are skipped.
    // pos moves past the end after the last line, which ends the loop.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        if (auto line = SplitSiteLine(text.substr(pos, end - pos)))
            ImportLine(store, group, *line, result);
        pos = end + 1;
    }
    // The flush runs once, after every line has been written.
    FlushInto(store, result);
    return result;
}

namespace {

// The file's text, converted, goes to import; a file that cannot be read imports nothing.
template <class Import>
TSiteImportResult ImportFile(const std::string& path, const Import& import) {
    TImportText file = ReadImportText(path);
    // A read error returns before import runs, so nothing is written and the store is not flushed.
    if (!file.error.empty()) return TSiteImportResult{0, 0, file.error};
    return import(file.text);
}

}  // namespace

TSiteImportResult ImportSiteTextFile(SiteStore& store, std::string_view group,
                                     const std::string& path) {
    return ImportFile(path,
                      [&](const std::string& text) { return ImportSiteText(store, group, text); });
}

TSiteImportResult ImportOldSettings(SiteStore& store, std::string_view group, const IniFile& old) {
    TSiteImportResult result;
    // The group is listed before any site is appended to it.
    store.AppendGroup(group);
    for (const std::string& name : old.ReadList("Servers", "s"))
        ImportOldSite(store, group, old, name, result);
    FlushInto(store, result);
    return result;
}

TSiteImportResult ImportOldSettingsFile(SiteStore& store, std::string_view group,
                                        const std::string& path) {
    return ImportFile(path, [&](const std::string& text) {
        // The converted text is parsed as an ini held in memory and then read like the old
        // settings.
        return ImportOldSettings(store, group, IniFile::FromText(text));
    });
}

std::string ImportCountsMessage(const TSiteImportResult& result) {
    return "导入完成: " + std::to_string(result.added) + " 新的条目, " +
           std::to_string(result.updated) + " 更新条目.";
}

}  // namespace quillon
