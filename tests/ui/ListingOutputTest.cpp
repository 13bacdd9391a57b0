#include "ui/ListingOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/PaneFind.h"

namespace quillon::test {
namespace {

TEST(CopyUrl, AddressOfTheDirectoryOrFile) {
    struct Case {
        const char* server;
        const char* port;
        const char* path;
        const char* file;  // null: the directory's address
        const char* url;
    };
    const Case cases[] = {
        {"ftp.example.org", "21", "/pub/", nullptr, "ftp://ftp.example.org/pub/"},
        {"ftp.example.org", "", "/pub", nullptr, "ftp://ftp.example.org/pub/"},
        {"ftp.example.org", "2121", "/pub/", nullptr, "ftp://ftp.example.org:2121/pub/"},
        {"ftp.example.org", "21", "", nullptr, "ftp://ftp.example.org"},
        {"ftp.example.org", "21", "/my docs/", "a b.txt",
         "ftp://ftp.example.org/my%20docs/a b.txt"},
        {"ftp.example.org", "21", "/文档/", "名称.txt", "ftp://ftp.example.org/文档/名称.txt"},
        // Typed as an address: used as typed, spaces replaced, port and path not added.
        {"ftp://ftp.example.org/my dir/", "2121", "/other/", nullptr,
         "ftp://ftp.example.org/my%20dir/"},
        {"FTP://host/x", "21", "/y/", nullptr, "FTP://host/x"},
        // The password never reaches the clipboard; a user name holding "@" stays whole.
        {"ftp://bob:secret@host/dir/", "21", "", nullptr, "ftp://bob@host/dir/"},
        {"me@mail.org:pw@host", "21", "/d/", nullptr, "ftp://me@mail.org@host/d/"},
        {"me@mail.org@host", "990", "/d/", "f", "ftp://me@mail.org@host:990/d/f"},
        {"ftp://host/a:b@c/", "21", "", nullptr, "ftp://host/a:b@c/"},
    };
    for (const Case& c : cases) {
        const std::string file = c.file ? c.file : "";
        EXPECT_EQ(CopyUrlText(c.server, c.port, c.path, c.file ? &file : nullptr),
                  std::string(c.url) + "\r\n")
            << c.server << " " << c.port << " " << c.path;
    }
}

TEST(ListingOutput, SavedAndPrintedListingsStartWithTheirHeader) {
    LocaleFormats fmt;  // "%m/%d/%y" and "%I:%M %p"
    const DateTime now{2026, 3, 4, 17, 5, 9};
    const std::string header = ListingHeaderLine(now, "ftp.example.org", "/pub/", fmt);
    EXPECT_EQ(header, "03/04/26 05:05 PM\t\tftp.example.org\t\t/pub/");
    EXPECT_EQ(PrintedHeaderLine(now, "ftp.example.org", "/pub/", fmt),
              "03/04/26 17:05\t\tftp.example.org\t\t/pub/");
    fmt.shortDate = "%d.%m.%Y";
    fmt.shortTime = "%H.%M";
    EXPECT_EQ(PrintedHeaderLine(now, "h", "/", fmt), "03.04.26 17.05\t\th\t\t/");

    const std::vector<std::string> lines = {"drwxr-xr-x 2 0 0 4096 Jan 1 2020 pub",
                                            "-rw-r--r-- 1 0 0 12 Jan 1 2020 a b.txt"};
    EXPECT_EQ(SavedListingText(header, lines), header + "\n\n" + lines[0] + "\n" + lines[1] + "\n");
    EXPECT_EQ(PrintedListingText(header, lines), "\n" + SavedListingText(header, lines));
    EXPECT_EQ(SavedListingText(header, {}), header + "\n\n");
}

TEST(PaneFind, FirstMatchingNameFromAGivenRowWithoutWrapping) {
    TQuillListView view;
    for (const char* name : {"..", "Readme.TXT", "notes.txt", "图片", "text.doc"})
        view.AddRow(TPaneRow{name, "", "", "", kImageFile});
    EXPECT_EQ(FindPaneRow(view, "txt"), 1);
    EXPECT_EQ(FindPaneRow(view, "TXT", 2), 2);
    EXPECT_EQ(FindPaneRow(view, "txt", 3), -1) << "no wrap to the top";
    EXPECT_EQ(FindPaneRow(view, "图"), 3);
    EXPECT_EQ(FindPaneRow(view, "missing"), -1);
    EXPECT_EQ(FindPaneRow(view, "t", 99), -1);
}

}  // namespace
}  // namespace quillon::test
