/*
 * Examines an already built Debian package by asking dpkg-deb for its file list and control
 * fields. The package is looked up relative to the path of the tool, and the test is skipped
 * unless exactly one candidate is found. Every query goes through one helper that turns a failed
 * run into an empty string, so the checks for non-empty output also catch a dpkg-deb that did not
 * work.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The package scripts/package made in the build folder (beside src/ with
// zyr-tool in it); empty when it has not been made.
QString builtPackage()
{
    // dir() is the folder that holds the tool, and ".." climbs from there to the build folder that
    // also contains package/.
    const QDir build = QFileInfo(testsupport::toolPath()).dir().filePath(u".."_s);
    const QStringList debs = QDir(build.filePath(u"package"_s)).entryList({ u"zyr_*.deb"_s }, QDir::Files);
    // Several matching packages give an empty path just as none does, so a second .deb left in the
    // folder makes the test skip.
    return debs.size() == 1 ? build.filePath(u"package/"_s + debs.first()) : QString();
}

QString dpkgDeb(const QStringList &arguments)
{
    QProcess process;
    process.start(u"dpkg-deb"_s, arguments);
    // waitForFinished is also false when the program could not be started, so a system without
    // dpkg-deb ends here too.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(Package, HoldsTheProgramsTheDesktopFilesAndTheirDependencies)
{
    const QString deb = builtPackage();
    if (deb.isEmpty())
        GTEST_SKIP() << "no package built (scripts/package makes one)";

    const QString contents = dpkgDeb({ u"-c"_s, deb });
    ASSERT_FALSE(contents.isEmpty());
    const char *const files[] = {
        "./usr/bin/zyr",
        "./usr/bin/zyr-tool",
        "./usr/share/applications/zyr.desktop",
        "./usr/share/mime/packages/zyr.xml",
        "./usr/share/icons/hicolor/scalable/apps/zyr.svg",
        "./usr/share/icons/hicolor/48x48/apps/zyr.png",
        "./usr/share/doc/zyr/README.md",
    };
    // The listing ends each line with the path, so the pattern wants white space before the name
    // and the end of the line after it. Without that, ./usr/bin/zyr would be satisfied by the line
    // of ./usr/bin/zyr-tool.
    for (const char *file : files)
        EXPECT_TRUE(contents.contains(
            QRegularExpression(u"\\s"_s + QRegularExpression::escape(QLatin1String(file)) + u"$"_s,
                QRegularExpression::MultilineOption)))
            << file;
    // Nothing of the build or the tests comes along.
    EXPECT_FALSE(contents.contains(u"test_"_s));
    EXPECT_FALSE(contents.contains(u"/include/"_s));

    const QString control = dpkgDeb({ u"-f"_s, deb });
    EXPECT_TRUE(
        control.contains(QRegularExpression(u"^Package: zyr$"_s, QRegularExpression::MultilineOption)));
    // MultilineOption lets ^ and $ match at each line of the control text instead of only at its
    // two ends.
    const QRegularExpressionMatch depends
        = QRegularExpression(u"^Depends: (.*)$"_s, QRegularExpression::MultilineOption).match(control);
    ASSERT_TRUE(depends.hasMatch()) << control.toStdString();
    for (const char *package : { "fonts-dejavu-core", "fonts-liberation2", "libqt6widgets6", "libqt6pdf6" })
        EXPECT_TRUE(depends.captured(1).contains(QLatin1String(package))) << package;
    EXPECT_FALSE(dpkgDeb({ u"-I"_s, deb }).isEmpty());
}

} // namespace
