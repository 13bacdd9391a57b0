// Listing parser throughput in lines per second ("items_per_second"): a synthetic UNIX listing of
// 1,000,000 lines, and a mixed listing with the layouts of every server family.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "listing/Parser.h"
#include "support/ListingSamples.h"

namespace {

using namespace quillon;

// Repeats a table of sixteen lines, each paired with its server type, so consecutive lines switch
// layouts; the table includes a VMS name alone on a line followed by a line holding only its
// details.
std::vector<std::pair<TFTPServerType, std::string>> MixedListing(int copies) {
    const std::pair<TFTPServerType, std::string> lines[] = {
        {ftpstUNIX, "drwxr-xr-x   2 user  group  512 Jun 24 12:34 pub"},
        {ftpstUNIX, "-rw-r--r--    1 1001     1001           18 Mar 04  2020 hello.txt"},
        {ftpstUNIX, "lrwxrwxrwx 1 u g 7 Jan 5 2001 bin -> usr/bin"},
        {ftpstUnixHidden, "-rw-r--r-- 1 u g 5 Jan 15 12:34  lead.txt"},
        {ftpstWin2K, "06-24-03  12:34PM       <DIR>          My Files"},
        {ftpstWin2K, "06-24-03  01:15PM               1234 report.txt"},
        {ftpstVmsMultinet, "README.TXT;12   12/24  24-JUN-2003 12:34:56 [G,O] (RWED,RWED,RE,)"},
        {ftpstVmsMultinet, "VERYLONGFILENAME.TXT;1"},
        {ftpstVmsMultinet, "   12/24  24-JUN-2003 12:34:56 [G,O] (RWED)"},
        {ftpstMVS, "WYOSPT 3420   2003/06/24  1  200  FB      80  8000  PS  BOOK.PUB"},
        {ftpstVM, "PROFILE  EXEC     V         19          1          1 1/29/98 12:13:41 USER01"},
        {ftpstVMVPS, "USR001 FILE1 1234 a b c 12:34 06/24/03 x"},
        {ftpstMacOS, "-rw-r--r--  0  1234  5678 Jan 15 12:34 file name"},
        {ftpstOS2, "     0           DIR   05-12-97   16:44  PSFONTS"},
        {ftpSTNetware, "d [R----F--] supervisor            512       Jan 16 18:53    login"},
        {ftpstUNIX, "total 24"},
    };
    std::vector<std::pair<TFTPServerType, std::string>> out;
    // Whole copies are appended in table order, so each two-line VMS entry stays together.
    for (int i = 0; i < copies; ++i) out.insert(out.end(), std::begin(lines), std::end(lines));
    return out;
}

void BM_UnixListing(benchmark::State& state) {
    static const std::vector<std::string> listing = bench::UnixListing(1000000);
    // A fixed test locale keeps date handling the same on every machine.
    TListingParser parser(SystemClock(), LocaleFormats::TestLocale());
    // One entry is reused for every line, so no entry object is built per line.
    TListingEntry entry;
    // Summing the bool results counts accepted lines, and passing the sum to DoNotOptimize keeps
    // the parsing from being optimized away.
    long accepted = 0;
    for (auto _ : state) {
        for (const auto& line : listing)
            accepted += parser.ParseListingLine(ftpstUNIX, line, entry);
        benchmark::DoNotOptimize(entry);
    }
    benchmark::DoNotOptimize(accepted);
    // The listing holds the total line plus 1,000,000 entries, so items_per_second reads as lines
    // per second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(listing.size()));
}
BENCHMARK(BM_UnixListing)->Unit(benchmark::kMillisecond);

void BM_MixedListing(benchmark::State& state) {
    // 1000000 / 16 = 62500 copies of the 16-line table gives exactly 1,000,000 lines.
    static const auto listing = MixedListing(1000000 / 16);
    TListingParser parser(SystemClock(), LocaleFormats::TestLocale());
    TListingEntry entry;
    long accepted = 0;
    for (auto _ : state) {
        for (const auto& [type, line] : listing)
            accepted += parser.ParseListingLine(type, line, entry);
        benchmark::DoNotOptimize(entry);
    }
    benchmark::DoNotOptimize(accepted);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(listing.size()));
}
BENCHMARK(BM_MixedListing)->Unit(benchmark::kMillisecond);

}  // namespace

// BENCHMARK_MAIN provides main, which parses the benchmark flags and runs both benchmarks.
BENCHMARK_MAIN();
