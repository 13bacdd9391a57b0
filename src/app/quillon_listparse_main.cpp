// quillon-listparse: shows how Quillon reads a directory listing captured from a server.
#include <cstdio>
#include <iostream>
#include <string_view>

#include "listing/ListingRecords.h"
#include "listing/Parser.h"
#include "net/ServerType.h"

namespace {

void Usage(std::FILE* to) {
    std::fputs(
        "usage: quillon-listparse TYPE < listing.txt\n"
        "Reads LIST output from standard input and prints one tab-separated line per input line:\n"
        "accepted (1/0), name, is_dir, is_link, size text, date text, owner, group.\n"
        "Dates use the current locale and clock. TYPE is one of:\n",
        to);
    // Prints each server type by turning each index below kServerTypeCount into a TFTPServerType.
    // The names are string_views, so %.*s limits output to their size rather than to a terminator.
    for (int i = 0; i < quillon::kServerTypeCount; ++i) {
        auto name = quillon::ServerTypeName(static_cast<quillon::TFTPServerType>(i));
        std::fprintf(to, "  %.*s\n", static_cast<int>(name.size()), name.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillon;
    // Help goes to standard output with status 0. A wrong argument count or an unknown type prints
    // the usage to standard error with status 2.
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        Usage(stdout);
        return 0;
    }
    if (argc != 2) {
        Usage(stderr);
        return 2;
    }
    auto type = ServerTypeFromName(argv[1]);
    if (!type) {
        std::fprintf(stderr, "quillon-listparse: unknown server type \"%s\"\n", argv[1]);
        Usage(stderr);
        return 2;
    }
    // Untied only after the last use of C stdio, because mixing the two afterwards could reorder
    // output.
    std::ios::sync_with_stdio(false);
    TListingParser parser;
    WriteListingRecords(std::cin, std::cout, *type, parser);
    std::cout.flush();
    // Status 1 reports that writing to standard output failed by the time of the flush.
    return std::cout ? 0 : 1;
}
