/*
 * Builds a repeatable UNIX listing: a linear congruential generator with a constant seed supplies
 * one draw per entry. That draw picks the kind, date form, owner, group and name. snprintf then
 * lays each entry out in padded ls-style columns after the total line.
 */
#include "support/ListingSamples.h"

#include <cstdio>

namespace quillon::bench {

namespace {
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kExtensions[] = {".txt", ".tar.gz", ".iso", ".jpg", ".zip", ".log", ".pdf", ""};
}  // namespace

std::vector<std::string> UnixListing(int entries) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(entries) + 1);
    out.emplace_back("total 987654");
    // A fixed generator: every run and every program measures the same listing.
    unsigned seed = 2024;
    // Each call advances the seed and returns its bits 8 to 31, so r lies below 2^24.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffffff; };
    char buffer[320];
    for (int i = 0; i < entries; ++i) {
        const unsigned r = next();
        // About one entry in five is a folder; links come only from non-folders whose draw is a
        // multiple of 23.
        const bool folder = r % 5 == 0;
        const bool link = !folder && r % 23 == 0;
        const char* perms = folder ? "drwxr-xr-x" : link ? "lrwxrwxrwx" : "-rw-r--r--";
        char date[16];
        // One date in three carries a year (2000 to 2023) and the rest a time; days stay within
        // 1..28, so every month is valid.
        if (r % 3 == 0)
            std::snprintf(date, sizeof date, "%s %2u  %u", kMonths[r % 12], 1 + r / 12 % 28,
                          2000 + r / 7 % 24);
        else
            std::snprintf(date, sizeof date, "%s %2u %02u:%02u", kMonths[r % 12], 1 + r / 12 % 28,
                          r / 5 % 24, r / 11 % 60);
        char name[96];
        // The zero-padded index keeps names unique, e.g. folder i = 42 becomes project_000042.
        if (folder)
            std::snprintf(name, sizeof name, "%s_%06d", r % 7 == 0 ? "资料" : "project", i);
        else
            std::snprintf(name, sizeof name, "%s%06d%s%s", r % 11 == 0 ? "报告 " : "file_", i,
                          r % 13 == 0 ? " copy" : "", kExtensions[r / 3 % 8]);
        std::snprintf(buffer, sizeof buffer, "%s %4u %-8s %-8s %12u %s %s%s", perms, 1 + r % 9,
                      r % 2 ? "1001" : "webadmin", r % 4 ? "users" : "1001",
                      folder ? 4096u : next() % 2000000000u, date, name,
                      link ? " -> ../target/file" : "");
        out.emplace_back(buffer);
    }
    return out;
}

}  // namespace quillon::bench
