// Compiled as if it were part of the FTP engine: the engine may not know the session controller,
// so this include must not be found. scripts/test builds it and expects the build to fail.
#include "session/MainForm.h"

int UpwardIncludeProbe() {
    return 0;
}
