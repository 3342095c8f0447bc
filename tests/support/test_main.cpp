// Test entry point: a Qt application object of the kind the suite needs, then GoogleTest.
#include <gtest/gtest.h>

#include <QtGlobal>

#if defined(PELIKON_TEST_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(PELIKON_TEST_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
    // Tests never need a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
