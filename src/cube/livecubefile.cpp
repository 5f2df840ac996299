/*
 * Turns the JSON of a live cube file into a TLiveCubeFile and back, and derives the key for a
 * confirmed query. Reading goes from the whole file to a JSON document to two TObjectReaders, one
 * for the root and one for Source. The first fault found throws, so a caller gets a complete
 * result or none. Writing does not check the URL or query, so bytes made from empty ones are
 * refused when parsed again.
 */
#include "cube/livecubefile.h"

#include "cube/cubedefinition.h"
#include "cube/jsonobjectreader.h"
#include "platform/base/error.h"
#include "platform/base/errortext.h"
#include "platform/base/inputfile.h"
#include "platform/base/savefile.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace {

constexpr auto formatName = "zyr-live-cube";
constexpr int formatVersion = 1;

} // namespace

TLiveCubeFile readLiveCubeFile(const QString &fileName)
{
    return parseLiveCubeFile(TInputFile::readWhole(fileName), fileName);
}

TLiveCubeFile parseLiveCubeFile(const QByteArray &bytes, const QString &fileName)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        // Qt's words for the fault stay as they are.
        throw ETranslated<EZyrError>(
            u"%1: offset %2: %3"_s.arg(fileName).arg(parseError.offset).arg(parseError.errorString()),
            { QT_TRANSLATE_NOOP("TErrorTexts", "%1: θέση %2: %3"),
                { fileName, QString::number(parseError.offset), parseError.errorString() } });
    if (!document.isObject())
        throw ETranslated<EZyrError>(u"%1: a live cube file is a JSON object"_s.arg(fileName),
            { QT_TRANSLATE_NOOP("TErrorTexts", "%1: ένα αρχείο ζωντανού κύβου είναι αντικείμενο JSON"),
                { fileName } });
    const QJsonObject root = document.object();
    TObjectReader in(root, QString(), fileName);
    // Tested before any other key, so that JSON of another kind gets this message and not one
    // about a missing Version. An absent, non-text or different Format ends here alike.
    if (!in.has("Format") || !in.value("Format").isString()
        || in.value("Format").toString() != QLatin1String(formatName))
        in.fail(u"Format"_s,
            { u"expected \"%1\"; this is not a live cube file"_s.arg(QLatin1String(formatName)),
                { QT_TRANSLATE_NOOP("TErrorTexts", "αναμενόταν «%1»· αυτό δεν είναι αρχείο ζωντανού κύβου"),
                    { QLatin1String(formatName) } } });
    const TProblem missing { u"missing"_s, { QT_TRANSLATE_NOOP("TErrorTexts", "λείπει"), {} } };
    const TProblem empty { u"empty"_s, { QT_TRANSLATE_NOOP("TErrorTexts", "είναι κενό"), {} } };
    const TProblem notObject { u"expected an object"_s,
        { QT_TRANSLATE_NOOP("TErrorTexts", "αναμενόταν αντικείμενο"), {} } };
    if (!in.has("Version"))
        in.fail(u"Version"_s, missing);
    // 0, 1.5 and a text fail inside integer(); 2 passes this wide range and gets the message about
    // an unknown version below.
    const qint64 version = in.integer("Version", 1, 1000000);
    if (version != formatVersion)
        in.fail(u"Version"_s,
            { u"version %1 is not known; this program reads version %2"_s.arg(version).arg(formatVersion),
                { QT_TRANSLATE_NOOP(
                      "TErrorTexts", "η έκδοση %1 δεν είναι γνωστή· το πρόγραμμα διαβάζει την έκδοση %2"),
                    { QString::number(version), QString::number(formatVersion) } } });
    TLiveCubeFile file;
    if (!in.has("Definition") || !in.value("Definition").isObject())
        in.fail(u"Definition"_s, notObject);
    file.definition = in.value("Definition").toObject();
    // Apart from Columns, nothing inside the definition is looked at here.
    if (file.definition.contains(u"Columns"_s))
        in.fail(u"Definition.Columns"_s,
            { u"a live cube takes its columns from the query; leave Columns out"_s,
                { QT_TRANSLATE_NOOP("TErrorTexts",
                      "ένας ζωντανός κύβος παίρνει τις στήλες του από το ερώτημα· αφήστε έξω τα Columns"),
                    {} } });
    if (!in.has("Source") || !in.value("Source").isObject())
        in.fail(u"Source"_s, notObject);
    // A named copy, because the reader holds only a reference to its object.
    const QJsonObject sourceObject = in.value("Source").toObject();
    TObjectReader source(sourceObject, u"Source"_s, fileName);
    if (!source.has("Url"))
        source.fail(u"Url"_s, missing);
    // The stored URL loses its outer spaces, so one of spaces only counts as empty. The query
    // below is stored as written and trimmed just for the test.
    file.url = source.string("Url").trimmed();
    if (file.url.isEmpty())
        source.fail(u"Url"_s, empty);
    if (!source.has("Query"))
        source.fail(u"Query"_s, missing);
    file.query = source.string("Query");
    if (file.query.trimmed().isEmpty())
        source.fail(u"Query"_s, empty);
    // By now has() was called for every accepted key of both objects. Source goes first, so its
    // unknown key is reported before one at the root.
    source.refuseUnknownKeys();
    in.refuseUnknownKeys();
    return file;
}

QByteArray liveCubeFileBytes(const TLiveCubeFile &file)
{
    QJsonObject source;
    source.insert(u"Url"_s, file.url);
    source.insert(u"Query"_s, file.query);
    QJsonObject root;
    root.insert(u"Format"_s, QLatin1String(formatName));
    root.insert(u"Version"_s, formatVersion);
    // Works on a copy, so the caller's definition keeps any Columns; parseLiveCubeFile would
    // refuse a file that has them.
    QJsonObject definition = file.definition;
    definition.remove(u"Columns"_s);
    root.insert(u"Definition"_s, definition);
    root.insert(u"Source"_s, source);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void writeLiveCubeFile(const QString &fileName, const TLiveCubeFile &file)
{
    writeFileAtomically(fileName, liveCubeFileBytes(file));
}

TLiveCubeFile liveCubeFileOf(const TUniCube &cube, const QString &url, const QString &query)
{
    TLiveCubeFile file;
    file.definition = cubeDefinitionJson(cube);
    file.url = url;
    file.query = query;
    return file;
}

QString liveCubeConfirmationKey(const QString &url, const QString &query)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Lengths first, so that no other pair of texts gives the same bytes.
    const QByteArray u = url.toUtf8(), q = query.toUtf8();
    // The sizes count UTF-8 bytes. "ab" with "c" hashes "2:ab", a line break and "1:c"; "a" with
    // "bc" hashes "1:a", a line break and "2:bc", though both pairs join to "abc". A change to
    // this layout changes the keys, so confirmations remembered under the old ones no longer
    // match.
    hash.addData(QByteArray::number(u.size()) + ':' + u + '\n');
    hash.addData(QByteArray::number(q.size()) + ':' + q);
    return QString::fromLatin1(hash.result().toHex());
}
