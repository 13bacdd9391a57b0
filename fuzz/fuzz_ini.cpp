// Feeds arbitrary bytes as an INI file. Loading must never crash; values written afterwards must
// read back exactly; and every line the reader did not take as a key survives the rewrite.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Files.h"
#include "platform/IniFile.h"

using quillon::IniFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    // Memory-backed when possible: every iteration replaces the file, flush to disk included.
    static const std::string path =
        std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/quillon-fuzz-ini-" +
        std::to_string(getpid()) + ".ini";
    static const int removeAtExit = std::atexit([] { unlink(path.c_str()); });
    (void)removeAtExit;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!quillon::WriteFileAtomically(path, text, 0600, true, error)) return 0;

    IniFile ini(path, IniFile::Mode::Buffered);
    std::string before = ini.Serialize();
    for (const auto& section : ini.SectionNames()) {
        for (const auto& key : ini.KeyNames(section)) {
            (void)ini.ReadInteger(section, key, 0);
            (void)ini.ReadBool(section, key, false);
        }
        (void)ini.ReadList(section, "s");
    }
    ini.WriteString("Fuzz Section", "Key", "value with = sign");
    ini.WriteList("Fuzz Section", "n", {"alpha", "beta"});
    if (!ini.Flush()) return 0;

    IniFile again(path, IniFile::Mode::Buffered);
    if (again.ReadString("fuzz section", "key", "") != "value with = sign") abort();
    auto list = again.ReadList("FUZZ SECTION", "N");
    if (list.size() != 2 || list[0] != "alpha" || list[1] != "beta") abort();

    std::string after = again.Serialize();
    size_t pos = 0;
    while (pos < before.size()) {
        size_t end = before.find('\n', pos);
        std::string line = before.substr(pos, end - pos);
        pos = end + 1;
        if (line.find('=') == std::string::npos && after.find(line) == std::string::npos) abort();
    }
    return 0;
}
