// The live cube file (.qmc): written and read back, refused with the key
// named, and the confirmation key.

#include "cube/livecubefile.h"
#include "platform/base/error.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// Round trip through a real file in a temporary folder that QTemporaryDir removes at the end of
// the test. The Greek field name, the escaped quotes and the semicolon inside a literal must come
// back unchanged, so the query is compared as a whole text.
TEST(LiveCubeFile, WrittenAndReadBack)
{
    QTemporaryDir dir;
    TLiveCubeFile file;
    file.definition
        = QJsonDocument::fromJson(R"({"ShowSummaries": true, "Dimensions": [{"CubeFieldName": "Περιοχή"}]})")
              .object();
    file.url = u"postgresql://zyr@db.example/sales?sslmode=require"_s;
    file.query = u"SELECT \"Περιοχή\", amount FROM sales WHERE note <> 'a;b'"_s;
    const QString path = dir.filePath(u"s.qmc"_s);
    writeLiveCubeFile(path, file);
    const TLiveCubeFile read = readLiveCubeFile(path);
    EXPECT_EQ(read.definition, file.definition);
    EXPECT_EQ(read.url, file.url);
    EXPECT_EQ(read.query, file.query);
    // A definition with Columns is written without them.
    file.definition.insert(u"Columns"_s, QJsonArray());
    // An empty Columns array is enough for the check: the key itself has to be gone, not merely
    // its content. The bytes are parsed again so that the key is looked for inside Definition, not
    // anywhere in the text.
    EXPECT_FALSE(QJsonDocument::fromJson(liveCubeFileBytes(file))
                     .object()
                     .value(u"Definition"_s)
                     .toObject()
                     .contains(u"Columns"_s));
}

TEST(LiveCubeFile, BadFilesNameTheirFault)
{
    struct Case {
        const char *json;
        const char *expected;
    };
    // The third case also lacks Definition and Source, yet its message must name Format. The last
    // cases carry a key too many, at the top level and inside Source, and must be refused for it,
    // not read with the key ignored.
    const Case cases[] = {
        { "{", "offset" },
        { "[]", "JSON object" },
        { R"({"Format": "zyr-cube", "Version": 1})", "Format" },
        { R"({"Format": "zyr-live-cube", "Version": 2, "Definition": {}, "Source": {"Url": "u", "Query": "q"}})",
            "Version" },
        { R"({"Format": "zyr-live-cube", "Version": 1, "Source": {"Url": "u", "Query": "q"}})",
            "Definition" },
        { R"({"Format": "zyr-live-cube", "Version": 1, "Definition": {}})", "Source" },
        { R"({"Format": "zyr-live-cube", "Version": 1, "Definition": {}, "Source": {"Url": "u"}})",
            "Source.Query" },
        { R"({"Format": "zyr-live-cube", "Version": 1, "Definition": {}, "Source": {"Url": " ", "Query": "q"}})",
            "Source.Url" },
        { R"({"Format": "zyr-live-cube", "Version": 1, "Definition": {}, "Source": {"Url": "u", "Query": 3}})",
            "Source.Query" },
        { R"({"Format": "zyr-live-cube", "Version": 1, "Definition": {"Columns": []}, "Source": {"Url": "u", "Query": "q"}})",
            "Definition.Columns" },
        { R"({"Format": "zyr-live-cube", "Version": 1, "Definition": {}, "Source": {"Url": "u", "Query": "q"}, "Rows": 1})",
            "Rows" },
        { R"({"Format": "zyr-live-cube", "Version": 1, "Definition": {}, "Source": {"Url": "u", "Query": "q", "Password": "x"}})",
            "Password" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        try {
            parseLiveCubeFile(QByteArray(c.json), u"f.qmc"_s);
            // Reached only when the parser returns. ADD_FAILURE records the failure and goes on,
            // so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const EZyrError &e) {
            // The name given to the parser must lead the message; the content itself comes from
            // memory.
            EXPECT_TRUE(e.message().startsWith(u"f.qmc: "_s)) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(QLatin1String(c.expected))) << qPrintable(e.message());
        }
    }
}

TEST(LiveCubeFile, ConfirmationKeyTellsUrlAndQueryApart)
{
    // The last check of this test pairs ab with c and a with bc. Both join to abc, so a key made
    // from the plainly joined texts would be equal for two different sources.
    const QString key = liveCubeConfirmationKey(u"postgresql://a/b"_s, u"SELECT 1"_s);
    EXPECT_EQ(key.size(), 64);
    // The same input must give the same key on a second call, so nothing random or time-bound may
    // enter it.
    EXPECT_EQ(key, liveCubeConfirmationKey(u"postgresql://a/b"_s, u"SELECT 1"_s));
    EXPECT_NE(key, liveCubeConfirmationKey(u"postgresql://a/b"_s, u"SELECT 2"_s));
    EXPECT_NE(key, liveCubeConfirmationKey(u"postgresql://a/c"_s, u"SELECT 1"_s));
    // The texts' boundary counts.
    EXPECT_NE(liveCubeConfirmationKey(u"ab"_s, u"c"_s), liveCubeConfirmationKey(u"a"_s, u"bc"_s));
}
