/*
 * Turns each line of a captured listing into one tab-separated record. WriteListingRecords strips
 * a trailing CR and hands each line to the caller's TListingParser with one reused entry.
 * ListingRecord then formats the result, with AppendEscaped guarding the text fields. Passing the
 * same parser for every line lets a VMS name wrapped across two lines be joined as it would be in
 * a session.
 */
#include "listing/ListingRecords.h"

#include <istream>
#include <ostream>

namespace quillon {

namespace {

void AppendEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                // Bytes from 128 up pass through unchanged, so multi-byte names stay as they are;
                // the others become two lowercase hex digits, e.g. 31 gives 31>>4 = 1 and 31&15 =
                // 15, so \x1f.
                if (byte < 32 || byte == 127) {
                    out += "\\x";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 15];
                } else {
                    out += c;
                }
        }
    }
}

}  // namespace

std::string ListingRecord(bool accepted, const TListingEntry& entry) {
    std::string out;
    out += accepted ? '1' : '0';
    out += '\t';
    AppendEscaped(out, entry.Name);
    out += '\t';
    out += entry.IsDir ? '1' : '0';
    out += '\t';
    out += entry.IsLink ? '1' : '0';
    for (const std::string* field :
         {&entry.SizeText, &entry.DateText, &entry.Owner, &entry.Group}) {
        out += '\t';
        AppendEscaped(out, *field);
    }
    return out;
}

long WriteListingRecords(std::istream& in, std::ostream& out, TFTPServerType type,
                         TListingParser& parser) {
    long accepted = 0;
    std::string line;
    TListingEntry entry;
    while (std::getline(in, line)) {
        // The FTP client drops the CR of each CR LF the same way.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool ok = parser.ParseListingLine(type, line, entry);
        if (ok) ++accepted;
        // A rejected line still gets a record: 0 followed by the fields the parser left cleared.
        out << ListingRecord(ok, entry) << '\n';
    }
    return accepted;
}

}  // namespace quillon
