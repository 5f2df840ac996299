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

const QString kUrl = u"postgresql://ana@db.example:5432/stats"_s;
const QString kQuery = u"SELECT region, amount FROM sales"_s;

TEST(LiveCubeTrust, OnlyTheSameUrlAndQueryCountAsAllowed)
{
    TIniFile settings;
    EXPECT_FALSE(isLiveCubeAllowed(settings, kUrl, kQuery));
    allowLiveCube(settings, kUrl, kQuery);
    EXPECT_TRUE(isLiveCubeAllowed(settings, kUrl, kQuery));
    struct Case {
        const char *name;
        QString url;
        QString query;
    };
    const Case others[] = {
        { "another server", u"postgresql://ana@evil.example:5432/stats"_s, kQuery },
        { "a changed query", kUrl, kQuery + u" WHERE true"_s },
        { "the query's case", kUrl, kQuery.toLower() },
        { "texts moved across the border", kUrl + u"S"_s, kQuery.mid(1) },
    };
    for (const Case &c : others) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(isLiveCubeAllowed(settings, c.url, c.query));
    }
}

TEST(LiveCubeTrust, TheSettingsFileKeepsAHashAndTheOtherSections)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"zyr/ZYR.QDS"_s);
    EXPECT_FALSE(isLiveCubeAllowed(path, kUrl, kQuery)) << "no file yet";
    {
        QDir().mkpath(dir.filePath(u"zyr"_s));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[GENERAL]\nTHEME=3\n");
    }
    allowLiveCube(path, kUrl, kQuery);
    EXPECT_TRUE(isLiveCubeAllowed(path, kUrl, kQuery));
    const QByteArray text = readAll(path);
    EXPECT_TRUE(text.startsWith("[GENERAL]\nTHEME=3\n")) << text.constData();
    EXPECT_TRUE(text.contains("[LIVECUBES]\n" + liveCubeKey(kUrl, kQuery).toLatin1() + '='))
        << text.constData();
    EXPECT_FALSE(text.contains("db.example")) << "neither the URL";
    EXPECT_FALSE(text.contains("sales")) << "nor the query";

    // A settings folder that is a file: the confirmation cannot be kept.
    const QString blocked = dir.filePath(u"blocked"_s);
    QFile(blocked).open(QIODevice::WriteOnly);
    EXPECT_THROW(allowLiveCube(blocked + u"/ZYR.QDS"_s, kUrl, kQuery), EZyrError);
    EXPECT_FALSE(isLiveCubeAllowed(blocked + u"/ZYR.QDS"_s, kUrl, kQuery));
}

} // namespace
