#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

// GUI tests run on the offscreen platform with the Greek locale pinned.
// The settings file and the desktop's per-user folders point into a
// temporary folder first, so that no test reads or writes the machine's
// real settings or file associations.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/zyr-gui-test-XXXXXX"));
    if (!home.isValid())
        return 1;
    qputenv("ZYR_SETTINGS_FILE", QDir(home.path()).filePath(QStringLiteral("ZYR.QDS")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toLocal8Bit());
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
