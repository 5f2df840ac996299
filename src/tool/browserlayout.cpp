/*
 * Converts between the JSON layout of a browser report and the program's own structures. Reading
 * goes level by level: column definitions first, then a name index over them, then the shown
 * columns, whose "Field" is resolved through that index to a column number. Problems are raised
 * through a TObjectReader, which is given the file name and the path of the object being read.
 * Writing walks a loaded report in the same nesting and, on request, adds the raw rows.
 */
#include "tool/browserlayout.h"

#include "browser/model/browserwriter.h"
#include "cube/cubedefinition.h"
#include "cube/jsonobjectreader.h"
#include "platform/base/error.h"
#include "platform/text/textcompare.h"
#include "tool/rawvalue.h"

#include <QHash>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// The limits count bytes after encoding to code page 1253, not bytes of the JSON text.
constexpr int maxTitleBytes = 247;
constexpr int maxCaptionBytes = 63;

// The columns of a level by name key: a shown column finds its column in
// one look-up, not a scan of them all.
class TColumnNames
{
public:
    explicit TColumnNames(const QList<TFieldDef> &columns)
    {
        m_index.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            const QString key = fieldNameKey(columns[i].name);
            // The first of two columns with the same key wins; a plain insert would replace its
            // index with the later one.
            if (!m_index.contains(key))
                m_index.insert(key, i);
        }
    }
    // -1 stands for no such column; the name goes through the same key function as the stored
    // ones.
    int indexOf(const QString &name) const { return m_index.value(fieldNameKey(name), -1); }

private:
    QHash<QString, int> m_index;
};

// The error of a text that does not fit the file, in the reader's words.
QByteArray cp1253(TObjectReader &in, const char *key, const QString &text, int maxBytes)
{
    QByteArray bytes;
    try {
        // The encoder is not told the JSON key, so its error is raised again through the reader
        // together with the key.
        bytes = encodeCp1253Strict(text, u"text"_s);
    } catch (const EZyrError &) {
        in.fail(QLatin1String(key), u"\"%1\" has characters that code page 1253 cannot hold"_s.arg(text));
    }
    if (bytes.size() > maxBytes)
        in.fail(QLatin1String(key),
            u"\"%1\" has %2 bytes in code page 1253, more than %3"_s.arg(text)
                .arg(bytes.size())
                .arg(maxBytes));
    return bytes;
}

TBrowserColumnRecord readShown(TObjectReader &in, const TColumnNames &columns)
{
    TBrowserColumnRecord r;
    if (!in.has("Caption") || !in.has("Field"))
        in.fail(QString(), u"a shown column needs \"Caption\" and \"Field\""_s);
    r.caption = in.string("Caption");
    // Called for its checks only; the record keeps the QString and the bytes are dropped.
    cp1253(in, "Caption", r.caption, maxCaptionBytes);
    const QString field = in.string("Field");
    const int index = columns.indexOf(field);
    if (index < 0)
        in.fail(u"Field"_s, u"\"%1\" names no column of Columns"_s.arg(field));
    // Tested before the cast: column 32768 would turn into -32768 in a qint16.
    if (index > std::numeric_limits<qint16>::max())
        in.fail(
            u"Field"_s, u"\"%1\" is column %2, past what a column record can name"_s.arg(field).arg(index));
    r.fieldIndex = qint16(index);
    // "Field" decides the column and "FieldIndex" may only confirm it, so an index left over from
    // an earlier column order is refused, not followed.
    if (in.has("FieldIndex") && in.integer("FieldIndex", 0, std::numeric_limits<qint16>::max()) != index)
        in.fail(u"FieldIndex"_s, u"does not agree with Field \"%1\" (column %2)"_s.arg(field).arg(index));
    if (in.has("Width"))
        r.width = qint16(
            in.integer("Width", std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
    if (in.has("Decimals"))
        r.decimals = quint8(in.integer("Decimals", 0, 255));

    int summary = 0; // absent or null
    if (in.has("Summary") && !in.value("Summary").isNull()) {
        const QString s = in.string("Summary");
        if (s == u"sum")
            summary = 1;
        else if (s == u"average")
            summary = 3;
        else
            in.fail(u"Summary"_s, u"\"%1\" is not \"sum\", \"average\" or null"_s.arg(s));
    }
    r.summaryKind = quint8(summary);
    // A kind other than 1 and 3 counts as no summary in the comparison but is stored as given: 5
    // with a null "Summary" is kept as 5, while 3 with a null one is refused.
    if (in.has("SummaryKind")) {
        const int kind = int(in.integer("SummaryKind", 0, 255));
        const int means = kind == 1 || kind == 3 ? kind : 0;
        if (means != summary)
            in.fail(u"SummaryKind"_s, u"%1 does not agree with Summary"_s.arg(kind));
        r.summaryKind = quint8(kind);
    }
    // Derived keys of dump-browser's output: read, not used.
    for (const char *key : { "DisplayFormat", "SummaryFormat" })
        if (in.has(key) && !in.value(key).isNull())
            in.string(key);
    // Has to stay behind the last key read above; a new key must be read before this call.
    in.refuseUnknownKeys();
    return r;
}

QJsonValue summaryName(TBrowserSummaryKind kind)
{
    if (kind == skSum)
        return u"sum"_s;
    if (kind == skAverage)
        return u"average"_s;
    // Null rather than undefined, since inserting an undefined value would drop the key from the
    // object.
    return QJsonValue();
}

} // namespace

TBrowserLayout readBrowserLayout(const QJsonObject &layout, const QString &fileName)
{
    TObjectReader in(layout, QString(), fileName);
    TBrowserLayout result;
    if (in.has("Title")) {
        result.title = in.string("Title");
        cp1253(in, "Title", result.title, maxTitleBytes);
    }
    if (!in.has("Levels"))
        in.fail(u"Levels"_s, u"missing: the layout must describe the levels"_s);
    const QJsonArray levels = in.objects("Levels");
    if (levels.isEmpty())
        in.fail(u"Levels"_s, u"there must be at least one level"_s);
    in.refuseUnknownKeys();
    for (int k = 0; k < levels.size(); ++k) {
        const QJsonObject object = levels.at(k).toObject();
        TObjectReader level(object, u"Levels[%1]"_s.arg(k), fileName);
        TBrowserLayoutLevel l;
        l.columns = readColumnDefinitions(level, fileName);
        const TColumnNames names(l.columns);
        // With three levels, the first needs "LID", the second both columns and the last "MID"; a
        // single level needs neither.
        if (k > 0 && names.indexOf(u"MID"_s) < 0)
            level.fail(u"Columns"_s, u"a level after the first needs a \"MID\" column"_s);
        if (k + 1 < levels.size() && names.indexOf(u"LID"_s) < 0)
            level.fail(u"Columns"_s, u"a level with a level after it needs a \"LID\" column"_s);
        if (level.has("Shown")) {
            const QJsonArray shown = level.objects("Shown");
            for (int i = 0; i < shown.size(); ++i) {
                const QJsonObject item = shown.at(i).toObject();
                // The path gives an error its place, such as "Levels[1].Shown[0]", counted from 0.
                TObjectReader column(item, u"Levels[%1].Shown[%2]"_s.arg(k).arg(i), fileName);
                l.shown << readShown(column, names);
            }
        }
        level.has("Rows"); // dump-browser's rows; make-browser takes rows from CSV
        level.refuseUnknownKeys();
        result.levels << l;
    }
    return result;
}

QJsonObject browserLayoutJson(const TBrowserReport &report, bool withRows)
{
    QJsonObject o;
    o.insert(u"Title"_s, report.Title());
    QJsonArray levels;
    for (int k = 0; k < report.LevelCount(); ++k) {
        const TBrowserLevel &level = report.Level(k);
        const TMemTable &table = level.DataSet();
        QJsonObject l;
        l.insert(u"Columns"_s, columnsJson(table.fieldDefs()));
        QJsonArray shown;
        for (const TBrowserColumn &c : level.Columns()) {
            QJsonObject s;
            s.insert(u"Caption"_s, c.caption());
            s.insert(u"Width"_s, c.width());
            s.insert(u"Field"_s, c.fieldName);
            s.insert(u"FieldIndex"_s, c.fieldIndex());
            s.insert(u"Summary"_s, summaryName(c.summary));
            // The byte as the record holds it, so kinds that "Summary" shows as null can still be
            // told apart.
            s.insert(u"SummaryKind"_s, int(c.record.summaryKind));
            s.insert(u"Decimals"_s, c.decimals());
            s.insert(u"DisplayFormat"_s, table.column(c.fieldIndex()).displayFormat());
            s.insert(
                u"SummaryFormat"_s, c.summaryFormat.isEmpty() ? QJsonValue() : QJsonValue(c.summaryFormat));
            shown.append(s);
        }
        l.insert(u"Shown"_s, shown);
        if (withRows) {
            QJsonArray rows;
            for (int row = 0; row < table.rowCount(); ++row) {
                // A row is an array of cells by field number, without column names.
                QJsonArray line;
                for (int f = 0; f < table.fieldCount(); ++f)
                    line.append(table.column(f).isNull(row) ? QJsonValue() : rawJson(table.column(f), row));
                rows.append(line);
            }
            l.insert(u"Rows"_s, rows);
        }
        levels.append(l);
    }
    o.insert(u"Levels"_s, levels);
    return o;
}
