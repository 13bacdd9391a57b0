// quillon-filetypes: writes the desktop's association of site-queue files (*.qsq) with the desktop
// program into an installation's data folder, naming the program where it will be installed. The
// install step runs it; the program registers itself again for the user at each start.
#include <cstdio>
#include <string>

#include "settings/FileTypeRegistration.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs(
            "usage: quillon-filetypes DATA_DIR EXECUTABLE\n"
            "  writes DATA_DIR/mime/packages/quillon-site-queue.xml and\n"
            "  DATA_DIR/applications/quillon-site-queue.desktop (opening with EXECUTABLE)\n",
            stderr);
        return 2;
    }
    std::string dataDir = argv[1];
    if (dataDir.empty() || dataDir.back() != '/') dataDir += '/';
    // The desktop's caches are refreshed by the package's own triggers, not by a staged install.
    quillon::RegisterSiteQueueFileTypeIn(dataDir, argv[2], nullptr);
    if (!quillon::SiteQueueFileTypeRegistered(dataDir, argv[2])) {
        std::fprintf(stderr, "quillon-filetypes: cannot write the file type under %s\n",
                     dataDir.c_str());
        return 1;
    }
    return 0;
}
