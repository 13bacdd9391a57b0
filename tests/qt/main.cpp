#include <gtest/gtest.h>

#include "gui/Application.h"

// Widgets and the GUI's event loop need the program's application object before the first test;
// without a display the tests draw offscreen.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    quillon::TApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
