#pragma once
// Listing lines in, parse results out as tab-separated text: what the quillon-listparse tool prints
// to show how the parser reads a captured listing.
#include <iosfwd>
#include <string>

#include "listing/Parser.h"

namespace quillon {

// One record: accepted (1/0), name, is_dir, is_link, size text, date text, owner, group, separated
// by tabs. Backslashes, tabs and other control bytes in the texts are written as \\, \t, \r, \n and
// \xHH, so every record is one line of exactly eight fields.
std::string ListingRecord(bool accepted, const TListingEntry& entry);

// Reads lines (LF or CR LF ended; a last line without an ending counts too) and writes one record
// per line, empty lines included, in order. Returns the number of accepted lines.
long WriteListingRecords(std::istream& in, std::ostream& out, TFTPServerType type,
                         TListingParser& parser);

}  // namespace quillon
