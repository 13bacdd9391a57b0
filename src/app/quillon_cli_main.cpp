// quillon-cli: the program without windows. Until the session controller exists it reports what it
// would use (data directory, locale formats) and says plainly that it cannot connect yet.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/DataDirectory.h"
#include "platform/Locale.h"

int main(int argc, char** argv) {
    using namespace quillon;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::puts(
                "usage: quillon-cli [DATA=DIR]\n"
                "Shows the data directory and locale formats Quillon 2.7.6 will use.");
            return 0;
        }
    }
    DataDirectoryChoice choice = ChooseDataDirectory(args);
    if (!choice.errorText.empty()) std::fprintf(stderr, "%s\n", choice.errorText.c_str());
    std::string prepareError;
    if (!PrepareDataDirectory(choice.directory, prepareError))
        std::fprintf(stderr, "%s\n", prepareError.c_str());
    const LocaleFormats& fmt = CurrentLocale();
    std::printf("Quillon 2.7.6 (headless)\n");
    std::printf("data directory: %s\n", choice.directory.c_str());
    std::printf("number format:  %s  date format: %s\n", FormatThousands(1234567).c_str(),
                FormatDateTime(DateTime{1980, 12, 1, 0, 0, 0}, fmt).c_str());
    std::printf("Connecting to servers is not available in this build yet.\n");
    return 0;
}
