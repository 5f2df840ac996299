/*
 * Checks that a live cube's key counts as allowed only once allowLiveCube has stored it. One test
 * works on a TIniFile in memory, the other through the path overloads on a settings file. The
 * latter also reads the file's bytes, to see that the other sections survive.
 */
#include "settings/livecubetrust.h"

#include "platform/base/error.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString kKey = u"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"_s;
const QString kOther = u"60303ae22b998861bce3b28f33eec1be758a213c86c93c076dbe9f558c11c752"_s;

TEST(LiveCubeTrust, OnlyAnAllowedKeyCounts)
{
    TIniFile settings;
    EXPECT_FALSE(isLiveCubeAllowed(settings, kKey));
    allowLiveCube(settings, kKey);
    EXPECT_TRUE(isLiveCubeAllowed(settings, kKey));
    EXPECT_FALSE(isLiveCubeAllowed(settings, kOther));
    // Keys are hashes: nothing else is written or found.
    for (const QString &bad : { QString(), u"x=y"_s, u"ABC"_s, u"LIVECUBES"_s }) {
        SCOPED_TRACE(bad.toStdString());
        // A refused key has to throw and also leave nothing behind, so the lookup follows at once.
        // One of the bad keys is the section's own name.
        EXPECT_THROW(allowLiveCube(settings, bad), EZyrError);
        EXPECT_FALSE(isLiveCubeAllowed(settings, bad));
    }
}

TEST(LiveCubeTrust, TheSettingsFileKeepsTheKeyBesideTheOtherSections)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"zyr/ZYR.QDS"_s);
    EXPECT_FALSE(isLiveCubeAllowed(path, kKey)) << "no file yet";
    QDir().mkpath(dir.filePath(u"zyr"_s));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[GENERAL]\nTHEME=3\n");
    }
    allowLiveCube(path, kKey);
    EXPECT_TRUE(isLiveCubeAllowed(path, kKey));
    EXPECT_FALSE(isLiveCubeAllowed(path, kOther));
    const QByteArray text = readAll(path);
    EXPECT_TRUE(text.startsWith("[GENERAL]\nTHEME=3\n")) << text.constData();
    // The pattern ends at the equals sign, so the value stored with the key is left open.
    EXPECT_TRUE(text.contains("[LIVECUBES]\n" + kKey.toLatin1() + '=')) << text.constData();

    // A settings folder that is a file: the confirmation cannot be kept.
    const QString blocked = dir.filePath(u"blocked"_s);
    // The unnamed QFile closes at the end of the statement and leaves a plain file where a folder
    // is needed. Storing then throws, while asking just answers false.
    QFile(blocked).open(QIODevice::WriteOnly);
    EXPECT_THROW(allowLiveCube(blocked + u"/ZYR.QDS"_s, kKey), EZyrError);
    EXPECT_FALSE(isLiveCubeAllowed(blocked + u"/ZYR.QDS"_s, kKey));
}

} // namespace
