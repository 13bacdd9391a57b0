// Feeds arbitrary bytes to the site importers: as a text site list and as an old settings file,
// each imported twice into a fresh store, and through the GBK conversion. Nothing may crash; a
// converted text must be UTF-8; the second import must add nothing and the group's list must name
// no site twice.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/Text.h"
#include "platform/TextImport.h"
#include "sites/SiteImport.h"

using namespace quillon;

namespace {

std::string WorkDirectory() {
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    base += "/quillon-fuzz-import-" + std::to_string(getpid());
    mkdir(base.c_str(), 0700);
    return base + "/";
}

void CheckListUnique(const SiteStore& store, const std::string& group) {
    std::set<std::string> seen;
    for (const auto& name : store.ReadGroupSites(group))
        if (!seen.insert(UpperCaseAscii(name)).second) abort();
}

template <class Import>
void ImportTwice(const std::string& dir, const Import& import) {
    unlink((dir + "sites.ini").c_str());
    unlink((dir + "stats.dat").c_str());
    SiteStore store(dir + "sites.ini", dir + "stats.dat");
    store.WriteGroups({"g"});
    const TSiteImportResult first = import(store);
    const TSiteImportResult second = import(store);
    if (first.added < 0 || first.updated < 0 || second.added != 0) abort();
    CheckListUnique(store, "g");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const std::string dir = WorkDirectory();
    static const int removeAtExit = std::atexit([] {
        for (const char* name : {"sites.ini", "stats.dat"}) unlink((dir + name).c_str());
        rmdir(dir.c_str());
    });
    (void)removeAtExit;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (auto converted = Cp936ToUtf8(bytes); converted && !IsUtf8(*converted)) abort();
    ImportTwice(dir, [&](SiteStore& store) { return ImportSiteText(store, "g", bytes); });
    ImportTwice(dir, [&](SiteStore& store) {
        return ImportOldSettings(store, "g", IniFile::FromText(bytes));
    });
    return 0;
}
