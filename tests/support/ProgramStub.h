#pragma once
// A program for the tests to launch in place of a viewer or an editor: it writes the arguments it
// was given, one a line, to a record file (whole, by a rename), so a test sees exactly its argv.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace quillon::test {

struct ProgramStub {
    TempDir dir;
    std::string program = dir.File("stub program");
    std::string record = dir.File("argv");

    ProgramStub() {
        dir.Write("stub program",
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record +
                      ".part\" && mv \"" + record + ".part\" \"" + record + "\"\n");
        chmod(program.c_str(), 0755);
    }
    // The arguments of the run, once the record is there (empty if it never comes).
    std::vector<std::string> Arguments(EventLoop& loop, std::uint32_t ms = 10000) const {
        loop.RunUntil([&] { return FileExists(record); }, ms);
        std::string text;
        if (!ReadWholeFile(record, text)) return {};
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    bool Ran() const { return FileExists(record); }
};

}  // namespace quillon::test
