#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Qt's offscreen platform unless another is named, started by ctest or directly.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The player library reads numbers in the C convention only.
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
