// Feeds arbitrary bytes as sites.ini, stats.dat and quillon.ini at once and runs every reader of
// the site store, the settings, bookmarks and history over them, plus the options decoding of
// every value. Nothing may crash; decoded options must stay in range and re-encode to 15 digits;
// a site written back from what was read must read back the same.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Files.h"
#include "platform/PollEventLoop.h"
#include "session/ApplySite.h"
#include "settings/Bookmarks.h"
#include "settings/CustomCommands.h"
#include "settings/History.h"
#include "settings/Settings.h"
#include "settings/WindowLayout.h"
#include "sites/SiteOptions.h"
#include "sites/SiteStore.h"

using namespace quillon;

namespace {

// Uses /dev/shm when it is writable, so the three files written for each input stay in memory; the
// process id keeps parallel workers apart. Failed mkdir calls are ignored, so an existing
// directory is reused.
std::string WorkDirectory() {
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    base += "/quillon-fuzz-sites-";
    base += std::to_string(getpid());
    mkdir(base.c_str(), 0700);
    mkdir((base + "/copy").c_str(), 0700);
    return base + "/";
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// Only sites with no CR or LF in any field or comment line are written back and compared in the
// round trip.
bool Clean(const SiteRecord& r) {
    for (const std::string* field :
         {&r.host, &r.port, &r.user, &r.pass, &r.account, &r.localDir, &r.remoteDir, &r.localFilter,
          &r.remoteFilter, &r.resume, &r.retry, &r.timeout, &r.options})
        if (HasLineBreak(*field)) return false;
    for (const auto& line : r.comment)
        if (HasLineBreak(line)) return false;
    return true;
}

void CheckOptions(const std::string& text) {
    SiteOptions o = DecodeSiteOptions(text);
    // The decoded flags must nest: login requires extended, and extended requires basic.
    if ((o.hasLogin && !o.hasExtended) || (o.hasExtended && !o.hasBasic)) abort();
    if (o.serverTypeIndex < 0 || o.serverTypeIndex >= kServerTypeListSize) abort();
    if (o.restProbeMode < 0 || o.restProbeMode > 9) abort();

    // Decoding into controls and encoding again must give exactly 15 digits, and showing those
    // digits must reproduce the same controls.
    SiteOptionControls controls;
    ShowSiteOptions(text, controls);
    std::string encoded = EncodeSiteOptions(controls);
    if (encoded.size() != 15) abort();
    for (char c : encoded)
        if (c < '0' || c > '9') abort();
    SiteOptionControls again;
    ShowSiteOptions(encoded, again);
    if (!(again == controls)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    // These statics are built once per process: one work directory, and a single atexit cleanup
    // instead of one per input.
    static const std::string dir = WorkDirectory();
    static const int removeAtExit = std::atexit([] {
        for (const char* name :
             {"sites.ini", "stats.dat", "quillon.ini", "copy/sites.ini", "copy/stats.dat"})
            unlink((dir + name).c_str());
        rmdir((dir + "copy").c_str());
        rmdir(dir.c_str());
    });
    (void)removeAtExit;
    // The event loop and client are shared by all inputs, so per-input state must not depend on
    // them being new.
    static PollEventLoop loop;
    static TFTPclient client(loop);

    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    // The same bytes become all three files so that every reader sees the input; if a write fails,
    // the input is skipped.
    for (const char* name : {"sites.ini", "stats.dat", "quillon.ini"})
        if (!WriteFileAtomically(dir + name, text, 0600, true, error)) return 0;
    // Removing the copy's sites.ini lets each input's round trip start from an empty store,
    // without sections from earlier inputs.
    unlink((dir + "copy/sites.ini").c_str());

    IniFile settingsFile(dir + "quillon.ini", IniFile::Mode::WriteThrough);
    Settings settings = LoadSettings(settingsFile);
    (void)LoadWindowLayout(settingsFile);
    (void)ReadCustomCommands(settingsFile);
    (void)ReadEditors(settingsFile);
    ConnectionHistory history(settingsFile);
    history.LoadHistory();
    for (size_t i = 0; i < history.Items().size(); ++i) (void)history.HistoryPassword(i);

    SiteStore store(dir + "sites.ini", dir + "stats.dat");
    SiteStore copy(dir + "copy/sites.ini", dir + "copy/stats.dat");
    for (const auto& group : store.ReadGroups()) (void)store.ReadGroupSites(group);
    (void)store.ReadLastGroup();

    BookmarkMenu menu;
    // Every value of every key is decoded as options and history text, whatever the key is named.
    for (const auto& name : store.Sites().SectionNames()) {
        for (const auto& key : store.Sites().KeyNames(name)) {
            std::string value = store.Sites().ReadString(name, key, "");
            CheckOptions(value);
            (void)HistoryDisplayText(value);
        }
        SiteRecord site = store.ReadSite(name);
        (void)store.SiteExists(name);
        (void)ApplySite(settings, site, client, false);
        (void)PortNumber(site.port);

        SiteStatistics stats = store.ReadStatistics(name);
        (void)DisplayCounter(stats.bytesUp);
        (void)DisplayCounter(stats.filesDown);
        // Recording INT64_MAX bytes drives the statistics counters to their limit on every site.
        store.RecordTransfer(name, TransferDirection::Download, INT64_MAX);
        menu.LoadBookmarks(store, name);

        // The read-back comparison is made only when WriteSite reports success.
        if (Clean(site) && !HasLineBreak(name) && copy.WriteSite(name, site)) {
            SiteRecord back = copy.ReadSite(name);
            // An empty stored port is not written; both mean port 21.
            if (site.port.empty()) site.port = "21";
            if (!(back == site)) abort();
        }
    }
    return 0;
}
