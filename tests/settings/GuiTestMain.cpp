// Runs GoogleTest inside a Qt application on the offscreen platform, unless a display is chosen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName("Tarvelin");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
