// The transfer log: its line, appending, and giving up after the first failure.
#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "transfer/TransferLog.h"

namespace quillon::test {
namespace {

// Fields in order: upload flag, name, size, local address, host, time text, a count and the
// success flag. A count of 2999 shows in the line as 2, so it is truncated to whole units, not
// rounded.
TTransferLogRecord Record(const std::string& name, bool upload, bool success) {
    return {upload, name,   1234567, "127.0.0.1", "ftp.example.com", "12/13/26 3:04 AM",
            2999,   success};
}

TEST(TransferLog, OneLineOfEightFieldsPerFile) {
    // Fields are tab-separated: GET for a download and PUT for an upload, "Success" for a good
    // transfer, and the line ends in a line feed. A tab, CR or LF in the name each become one
    // space.
    EXPECT_EQ(
        TransferLogLine(Record("/pub/a.bin", false, true)),
        "GET\t/pub/a.bin\t1234567\t127.0.0.1\tftp.example.com\t12/13/26 3:04 AM\t2\tSuccess\n");
    EXPECT_EQ(TransferLogLine(Record("/up/b", true, false)).substr(0, 10), "PUT\t/up/b\t");
    EXPECT_EQ(TransferLogLine(Record("/odd\tname\r\nwith breaks", false, true)).substr(0, 31),
              "GET\t/odd name  with breaks\t1234")
        << "a name cannot split the record";
}

TEST(TransferLog, AppendsAndIsDroppedAfterItsFirstFailure) {
    TempDir dir;
    TTransferLog log(dir.File("transfers.log"));
    log.Append(Record("/a", false, true));
    log.Append(Record("/b", true, true));
    EXPECT_EQ(dir.Read("transfers.log"), TransferLogLine(Record("/a", false, true)) +
                                             TransferLogLine(Record("/b", true, true)));

    // Writing into a missing folder fails on the first append and switches the log off; an empty
    // path gives a log that is off from the start.
    TTransferLog broken(dir.File("no-such-folder/transfers.log"));
    EXPECT_TRUE(broken.Enabled());
    broken.Append(Record("/a", false, true));
    EXPECT_FALSE(broken.Enabled()) << "given up after the first failure";
    EXPECT_FALSE(TTransferLog("").Enabled());
}

}  // namespace
}  // namespace quillon::test
