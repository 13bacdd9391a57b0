#pragma once
// Synthetic directory listings for the benchmarks, the same for every program that measures them.
#include <string>
#include <vector>

namespace quillon::bench {

// A UNIX LIST reply: the "total" line, then `entries` folders, files and links in the server's own
// (unsorted) order, with unique names (blanks and Chinese now and then), dates with a time or a
// year and padded columns, so parsing, ordering and size and date formatting all do real work.
std::vector<std::string> UnixListing(int entries);

}  // namespace quillon::bench
