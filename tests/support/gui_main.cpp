#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

// GUI tests run on the offscreen platform with the Greek locale pinned.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
