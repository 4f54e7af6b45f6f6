#include <QApplication>
#include <gtest/gtest.h>

// Every test executable runs inside a QApplication so that widget, timer and
// event-loop tests work; the platform is offscreen unless the caller says otherwise.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
