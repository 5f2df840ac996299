#include "source/livecube.h"

#include "cube/cubebuilderkeys.h"
#include "cube/cubedefinition.h"
#include "platform/base/error.h"
#include "platform/base/errortext.h"
#include "platform/table/tabledates.h"
#include "platform/table/tablerows.h"
#include "platform/text/textcompare.h"
#include "source/databasesource.h"
#include "source/newcube.h"
#include "source/postgressource.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// A cancel asked for while the server has not answered the connection yet.
TPostgresConnection::TStopCheck connectStop(const TReadControl &control)
{
    return [&control] { return control.onProgress && !control.onProgress(0); };
}

// The types a query's column can have (those a cube holds), by object id:
// their SQL name, and the object id a cast to it gives.
struct TSqlType {
    unsigned oid;
    const char *name;
    bool summable;
};

constexpr TSqlType sqlTypes[] = {
    { 16, "boolean", false },
    { 18, "text", false }, // "char": as text
    { 19, "text", false }, // name
    { 20, "bigint", true },
    { 21, "smallint", true },
    { 23, "integer", true },
    { 25, "text", false },
    { 700, "real", true },
    { 701, "double precision", true },
    { 1042, "text", false }, // char(n): its blanks do not count
    { 1043, "text", false }, // varchar
    { 1082, "date", false },
    { 1083, "time", false },
    { 1114, "timestamp", false },
    { 1184, "timestamptz", false },
    { 1700, "numeric", true },
};
constexpr unsigned countTypeId = 20; // bigint

const TSqlType *sqlType(unsigned oid)
{
    for (const TSqlType &t : sqlTypes)
        if (t.oid == oid)
            return &t;
    return nullptr;
}

// A name as an SQL identifier, quoted, so that no name changes what the
// statement does.
QString identifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

// The query as a subquery: a final ";" (and blanks) would end the outer
// statement.
QString asSubquery(const QString &query)
{
    QString text = query.trimmed();
    while (text.endsWith(u';'))
        text = text.chopped(1).trimmed();
    return text;
}

// A column name the query does not have.
QString freeName(const QList<TFieldDef> &columns, const QString &wanted)
{
    QSet<QString> taken;
    for (const TFieldDef &def : columns)
        taken.insert(fieldNameKey(def.name));
    QString name = wanted;
    for (int i = 2; taken.contains(fieldNameKey(name)); ++i)
        name = wanted + QString::number(i);
    return name;
}

// A row's values in some columns as bytes that are equal exactly when the
// values are: nulls apart, numbers by value (0 and -0 alike, as the server
// groups them).
QByteArray rowKey(const TMemTable &table, const std::vector<int> &columns, int row)
{
    QByteArray key;
    for (int c : columns) {
        const TMemColumn &column = table.column(c);
        if (column.isNull(row)) {
            key += '\0';
            continue;
        }
        key += '\1';
        switch (column.kind()) {
        case TColumnKind::String: {
            const QStringView text = column.stringView(row);
            const qint64 size = text.size();
            key.append(reinterpret_cast<const char *>(&size), sizeof size);
            key.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
            break;
        }
        case TColumnKind::Real: {
            double value = column.real(row);
            if (value == 0)
                value = 0;
            else if (std::isnan(value))
                value = std::numeric_limits<double>::quiet_NaN();
            key.append(reinterpret_cast<const char *>(&value), sizeof value);
            break;
        }
        case TColumnKind::DateTime: {
            const qint64 value = column.dateTime(row);
            key.append(reinterpret_cast<const char *>(&value), sizeof value);
            break;
        }
        case TColumnKind::Integer:
        case TColumnKind::Boolean: {
            const qint64 value = column.integer(row);
            key.append(reinterpret_cast<const char *>(&value), sizeof value);
            break;
        }
        }
    }
    return key;
}

// Whether the values of a type come back to the server exactly from their
// text as we read them (a number or a time may have lost digits).
bool readsBackExactly(unsigned typeId)
{
    switch (typeId) {
    case 16:
    case 18:
    case 19:
    case 20:
    case 21:
    case 23:
    case 25:
    case 1042:
    case 1043:
    case 1082:
        return true;
    default:
        return false;
    }
}

// A value of such a type in the server's text form.
QString exactText(const TMemColumn &column, int row, unsigned typeId)
{
    switch (typeId) {
    case 18: // "char"
    case 19: // name
    case 25: // text
    case 1042: // char(n): compared without its blanks, as read
    case 1043: // varchar
        return column.string(row);
    case 20:
    case 21:
    case 23:
        return QString::number(column.integer(row));
    case 16:
        return column.integer(row) ? u"t"_s : u"f"_s;
    case 1082:
        return stampToDate(column.dateTime(row)).toString(Qt::ISODate);
    default:
        return {};
    }
}

// Texts as a PostgreSQL array literal (a parameter's value, never SQL).
QByteArray arrayLiteral(const QStringList &texts)
{
    QStringList elements;
    for (QString text : texts) {
        text.replace(u'\\', u"\\\\"_s);
        text.replace(u'"', u"\\\""_s);
        elements << u'"' + text + u'"';
    }
    return (u'{' + elements.join(u',') + u'}').toUtf8();
}

// Distinct values of a column above which the drill's SELECT does not narrow
// by it (our side still does).
constexpr qsizetype narrowingValues = 10000;

} // namespace

TLiveCube::TLiveCube(
    const TLiveCubeFile &file, TUniCube &cube, const QString &fileName, const QString &password)
    : m_cube(cube)
    , m_alive(&cube)
    , m_fileName(fileName)
    , m_url(file.url)
    , m_query(file.query)
    , m_subquery(asSubquery(file.query))
    , m_password(password)
{
    const TSourceUrl url = parseSourceUrl(file.url);
    if (url.kind != TSourceUrl::skPostgres)
        throw ETranslated<EZyrError>(
            u"%1: Source.Url: a live cube runs on a PostgreSQL server (postgresql://...), not on %2"_s.arg(
                fileName, file.url),
            { QT_TRANSLATE_NOOP("TErrorTexts",
                  "%1: Source.Url: ένας ζωντανός κύβος τρέχει σε διακομιστή PostgreSQL (postgresql://...), "
                  "όχι "
                  "σε %2"),
                { fileName, file.url } });
    {
        TPostgresConnection connection(m_url, m_password, context());
        m_columns = connection.describe(m_query, &m_typeIds);
    }
    applyCubeDefinition(file.definition, cube, fileName, [this] { return m_columns; });
    checkFormulas(cube, fileName);
    for (int i = 0; i < cube.Summaries()->Count(); ++i) {
        const QString &name = cube.Summaries()->GetCubeField(i)->CubeFieldName();
        const int column = queryColumn(name);
        const TSqlType *type = sqlType(m_typeIds[size_t(column)]);
        if (!type || !type->summable)
            throw ETranslated<EZyrError>(
                u"%1: summary \"%2\": the database sums numbers only, and the query's column is of "
                "type %3; cast it in the query, e.g. %2::numeric"_s.arg(
                    fileName, name, type ? QString::fromLatin1(type->name) : u"unknown"_s),
                { QT_TRANSLATE_NOOP("TErrorTexts",
                      "%1: σύνοψη «%2»: η βάση αθροίζει μόνο αριθμούς, και η στήλη του ερωτήματος είναι "
                      "τύπου "
                      "%3· μετατρέψτε την στο ερώτημα, π.χ. %2::numeric"),
                    { fileName, name, type ? QString::fromLatin1(type->name) : u"unknown"_s } });
    }

    // The cube's source table: the query's columns, no rows. It is attached
    // closed and opened unseen, so that attaching it builds nothing.
    m_schema = std::make_unique<TMemTable>();
    for (const TFieldDef &def : std::as_const(m_columns))
        m_schema->addField(def.name, def.dataType, def.size);
    cube.SetFeed(this);
    cube.SetDecisionDataset(m_schema.get());
    {
        const QSignalBlocker quiet(m_schema.get());
        m_schema->createDataSet();
    }
    cube.Dimensions()->UpdateDataTypes();
    cube.Summaries()->UpdateDataTypes();
}

TLiveCube::~TLiveCube()
{
    // A cube destroyed first has nothing to detach.
    if (!m_alive)
        return;
    if (m_cube.Feed() == this)
        m_cube.SetFeed(nullptr);
    if (m_cube.DecisionDataset() == m_schema.get())
        m_cube.SetDecisionDataset(nullptr);
}

QString TLiveCube::context() const
{
    return u"PostgreSQL %1"_s.arg(m_url);
}

QString TLiveCube::confirmationKey() const
{
    return liveCubeConfirmationKey(m_url, m_query);
}

TLiveCubeFile TLiveCube::currentFile() const
{
    return liveCubeFileOf(m_cube, m_url, m_query);
}

int TLiveCube::queryColumn(const QString &name) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (sameFieldName(m_columns[c].name, name))
            return c;
    throw ETranslated<EZyrError>(u"%1: \"%2\" names no column of the query"_s.arg(m_fileName, name),
        { QT_TRANSLATE_NOOP("TErrorTexts", "%1: το «%2» δεν είναι στήλη του ερωτήματος"),
            { m_fileName, name } });
}

// The columns of the aggregate query: first the grouping dimensions (those
// the build's index takes, in its order, then the dimensions that only
// filter), then the other fields of the cube as nulls (so that the result
// table has every field's column, as a cube file's), the sums, the count
// and the extremes.
std::vector<TLiveCube::Output> TLiveCube::outputs(const TUniCube &cube, int *groupColumns) const
{
    std::vector<Output> out;
    QSet<QString> done;
    const TCubeFields &dimensions = *cube.Dimensions();
    const TCubeFields &summaries = *cube.Summaries();
    const auto column = [&](const QString &name, const QString &expression) {
        const int c = queryColumn(name);
        Output o;
        o.expression = expression;
        o.def = m_columns[c];
        o.typeId = m_typeIds[size_t(c)];
        done.insert(fieldNameKey(m_columns[c].name));
        out.push_back(o);
    };
    const auto name
        = [&](const QString &cubeName) { return identifier(m_columns[queryColumn(cubeName)].name); };
    for (int i = 0; i < dimensions.Count(); ++i) {
        const TDimensionField *d = dimensions.Dimension(i);
        if (cube.takesPart(d))
            column(d->CubeFieldName(), name(d->CubeFieldName()));
    }
    for (int i = 0; i < dimensions.Count(); ++i) {
        const TDimensionField *d = dimensions.Dimension(i);
        if (d->filterOnly() && d->Active() && d->OpenActive() && !d->SavedFilters().IsEmpty()
            && !done.contains(fieldNameKey(d->CubeFieldName())))
            column(d->CubeFieldName(), name(d->CubeFieldName()));
    }
    *groupColumns = int(out.size());
    const auto typeName = [&](const QString &cubeName) {
        const TSqlType *type = sqlType(m_typeIds[size_t(queryColumn(cubeName))]);
        return QString::fromLatin1(type ? type->name : "text");
    };
    const auto nullColumn = [&](const QString &cubeName) {
        if (cubeName.isEmpty() || done.contains(fieldNameKey(cubeName)))
            return;
        column(cubeName, u"CAST(NULL AS %1)"_s.arg(typeName(cubeName)));
    };
    for (int i = 0; i < dimensions.Count(); ++i)
        nullColumn(dimensions.GetCubeField(i)->CubeFieldName());
    std::vector<const TSummaryField *> active;
    for (int i = 0; i < summaries.Count(); ++i) {
        const TSummaryField *s = summaries.Summary(i);
        if (!s->Active()) {
            nullColumn(s->CubeFieldName());
            continue;
        }
        // A leaf cell adds its rows whatever the summary's type; the sum
        // keeps the column's type, as the cell does.
        column(s->CubeFieldName(),
            u"CAST(SUM(%1) AS %2)"_s.arg(name(s->CubeFieldName()), typeName(s->CubeFieldName())));
        active.push_back(s);
    }
    Output count;
    count.expression = u"COUNT(*)"_s;
    count.def = TFieldDef { freeName(m_columns, u"zyr_rows"_s), ftLargeint, 0 };
    count.typeId = countTypeId;
    count.role = Output::Count;
    out.push_back(count);
    for (const TSummaryField *s : active) {
        const char *function = s->SummaryType() == stMaximum ? "MAX"
            : s->SummaryType() == stMinimum                  ? "MIN"
                                                             : nullptr;
        if (!function)
            continue;
        Output o;
        const int c = queryColumn(s->CubeFieldName());
        o.expression = u"%1(%2)"_s.arg(QLatin1String(function), name(s->CubeFieldName()));
        o.def = m_columns[c];
        o.typeId = m_typeIds[size_t(c)];
        o.role = s->SummaryType() == stMaximum ? Output::Maximum : Output::Minimum;
        o.summary = m_columns[c].name;
        o.def.name
            = freeName(m_columns, u"zyr_%1_%2"_s.arg(QString::fromLatin1(function).toLower(), o.def.name));
        out.push_back(o);
    }
    return out;
}

QString TLiveCube::aggregateQuery() const
{
    return aggregateQuery(m_cube);
}

QString TLiveCube::aggregateQuery(const TUniCube &cube) const
{
    int groups = 0;
    const std::vector<Output> columns = outputs(cube, &groups);
    QStringList select, groupBy;
    for (const Output &o : columns)
        select << o.expression;
    for (int i = 1; i <= groups; ++i)
        groupBy << QString::number(i);
    QString sql = u"SELECT %1 FROM (%2\n) AS zyr_source"_s.arg(select.join(u", "_s), m_subquery);
    // Without a grouping the empty source gives no row, as a cube file's.
    sql += groups > 0 ? u" GROUP BY "_s + groupBy.join(u", "_s) : u" HAVING COUNT(*) > 0"_s;
    return sql;
}

TMemTable *TLiveCube::groupedRows(TUniCube &cube)
{
    int groups = 0;
    const std::vector<Output> columns = outputs(cube, &groups);
    QList<TFieldDef> defs;
    std::vector<unsigned> typeIds;
    for (const Output &o : columns) {
        defs << o.def;
        typeIds.push_back(o.typeId);
    }
    const QString sql = aggregateQuery(cube);
    auto table = std::make_shared<TMemTable>();
    TReadControl control = m_control;
    control.rowLimit = -1;
    {
        TPostgresConnection connection(m_url, m_password, context(), connectStop(control));
        TTableFiller filler(*table, defs, control);
        connection.readResult(sql, typeIds, filler);
        filler.finish();
    }
    sizeTextColumns(cube, *table);
    m_weightColumn = -1;
    m_maximum.assign(size_t(table->fieldCount()), -1);
    m_minimum.assign(size_t(table->fieldCount()), -1);
    for (size_t c = 0; c < columns.size(); ++c) {
        const Output &o = columns[c];
        if (o.role == Output::Count)
            m_weightColumn = int(c);
        else if (o.role != Output::Plain)
            (o.role == Output::Maximum ? m_maximum : m_minimum)[size_t(table->fieldIndex(o.summary))]
                = int(c);
    }
    m_lastGroups = table->rowCount();
    if (&cube == &m_cube) {
        m_built.table = table;
        m_built.queryColumns.clear();
        for (int c = 0; c < groups; ++c)
            m_built.queryColumns.push_back(queryColumn(columns[size_t(c)].def.name));
    }
    m_rows = std::move(table);
    return m_rows.get();
}

int TLiveCube::maximumColumn(int summaryColumn) const
{
    return summaryColumn >= 0 && size_t(summaryColumn) < m_maximum.size() ? m_maximum[size_t(summaryColumn)]
                                                                          : -1;
}

int TLiveCube::minimumColumn(int summaryColumn) const
{
    return summaryColumn >= 0 && size_t(summaryColumn) < m_minimum.size() ? m_minimum[size_t(summaryColumn)]
                                                                          : -1;
}

QStringList TLiveCube::distinctValues(const QString &dimension)
{
    const TDimensionField *d = m_cube.FindDimension(dimension);
    if (!d)
        throw EZyrError(u"%1: no dimension \"%2\""_s.arg(m_fileName, dimension));
    const int c = queryColumn(d->CubeFieldName());
    const QString sql
        = u"SELECT DISTINCT %1 FROM (%2\n) AS zyr_source"_s.arg(identifier(m_columns[c].name), m_subquery);
    TMemTable table;
    TReadControl control = m_control;
    control.rowLimit = -1;
    {
        TPostgresConnection connection(m_url, m_password, context(), connectStop(control));
        TTableFiller filler(table, { m_columns[c] }, control);
        connection.readResult(sql, { m_typeIds[size_t(c)] }, filler);
        filler.finish();
    }
    // The texts as the build writes them into the result table's cells.
    const TFieldDef def = m_columns[c];
    const TFieldDef resultDef = isStringType(def.dataType) ? TFieldDef { def.name, def.dataType, 0 }
                                                           : TFieldDef { def.name, ftString, 255 };
    TDimensionIds ids(table.column(0), resultDef, d->OrderOption() == ooDescending);
    std::vector<int> rows(size_t(table.rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return ids.sortId(a) < ids.sortId(b); });
    QStringList texts;
    for (int row : rows)
        texts << ids.text(ids.equalityId(row));
    return d->SavedValues().WithoutDuplicates(texts);
}

void TLiveCube::loadSavedValues(const QString &dimension)
{
    const QStringList texts = distinctValues(dimension);
    if (TDimensionField *d = m_cube.FindDimension(dimension))
        d->SavedValues().SetTexts(texts);
}

TCubeDrillRows TLiveCube::drillRows(int resultRow, qint64 limit)
{
    const TMemTable *result = m_cube.DataSet();
    if (!result->active() || !m_built.table)
        TCubeDrill::failNoRows();
    if (resultRow < 0 || resultRow >= result->rowCount())
        TCubeDrill::failOutside(resultRow, result->rowCount());

    // Which groups merged into the row is our builder's decision (hidden
    // partners split runs, nulls and empty texts stand apart, filters match
    // display texts): it builds once more over the last build's groups as
    // plain rows, keeping its drill index. The summaries stay (without
    // active ones no subtotal row is made), their formulas go: no cell is
    // read here.
    TUniCube work;
    work.SetBuildMode(bmNormal);
    work.Dimensions()->Assign(*m_cube.Dimensions());
    work.Summaries()->Assign(*m_cube.Summaries());
    for (int i = 0; i < work.Summaries()->Count(); ++i)
        work.Summaries()->Summary(i)->SetExpression(QString());
    work.SetShowSummaries(m_cube.ShowSummaries());
    work.SetTotalString(m_cube.TotalString());
    work.SetFinalTotalString(m_cube.FinalTotalString());
    work.SetKeepsDrillIndex(true);
    work.SetDecisionDataset(m_built.table.get());
    // The rebuilt result must be the one shown: the same rows, and this
    // row's kind and cells.
    {
        const TMemTable &again = *work.DataSet();
        bool same = again.active() && work.DrillIndex() && again.rowCount() == result->rowCount()
            && again.fieldNames() == result->fieldNames();
        for (int c = 0; same && c < result->fieldCount(); ++c)
            if (result->column(c).kind() == TColumnKind::String
                || c == result->fieldIndex(u"UniInternalSummaryType"_s))
                same = result->displayText(c, resultRow) == again.displayText(c, resultRow);
        if (!same)
            throw ETranslated<EZyrError>(
                u"%1: the cube's result is not that of its definition; build it again"_s.arg(m_fileName),
                { QT_TRANSLATE_NOOP("TErrorTexts",
                      "%1: το αποτέλεσμα του κύβου δεν είναι αυτό του ορισμού του· υπολογίστε τον ξανά"),
                    { m_fileName } });
    }
    const std::span<const quint32> groups = work.DrillIndex()->sourceRows(resultRow);
    const TMemTable &built = *m_built.table;
    const int keyCount = int(m_built.queryColumns.size());
    std::vector<int> keyColumns(static_cast<size_t>(keyCount));
    std::iota(keyColumns.begin(), keyColumns.end(), 0);
    // Each group's values, and its place in the row's order.
    QHash<QByteArray, int> place;
    for (size_t i = 0; i < groups.size(); ++i)
        place.insert(rowKey(built, keyColumns, int(groups[i])), int(i));

    // The SELECT narrows by the values the row's groups have in each
    // grouping column, where the server reads them back exactly and they
    // are not every value the groups have anyway.
    QStringList conditions;
    QList<QByteArray> parameters;
    for (int k = 0; k < keyCount && !groups.empty(); ++k) {
        const int c = m_built.queryColumns[size_t(k)];
        const unsigned typeId = m_typeIds[size_t(c)];
        if (!readsBackExactly(typeId))
            continue;
        const TMemColumn &column = built.column(k);
        QStringList values;
        QSet<QString> seen;
        bool withNull = false;
        for (quint32 row : groups) {
            if (column.isNull(int(row))) {
                withNull = true;
            } else {
                const QString text = exactText(column, int(row), typeId);
                if (!seen.contains(text)) {
                    seen.insert(text);
                    values << text;
                }
            }
        }
        if (values.size() > narrowingValues)
            continue;
        QSet<QString> every;
        bool everyNull = false;
        for (int row = 0; row < built.rowCount(); ++row) {
            if (column.isNull(row))
                everyNull = true;
            else
                every.insert(exactText(column, row, typeId));
        }
        if (every.size() == seen.size() && everyNull == withNull)
            continue;
        const QString name = identifier(m_columns[c].name);
        QString condition;
        if (!values.isEmpty()) {
            parameters << arrayLiteral(values);
            condition = u"%1 = ANY($%2::%3[])"_s.arg(name)
                            .arg(parameters.size())
                            .arg(QLatin1String(sqlType(typeId)->name));
        }
        if (withNull)
            condition
                = condition.isEmpty() ? name + u" IS NULL"_s : u"(%1 OR %2 IS NULL)"_s.arg(condition, name);
        conditions << condition;
    }
    QString sql = u"SELECT * FROM (%1\n) AS zyr_source"_s.arg(m_subquery);
    if (!conditions.isEmpty())
        sql += u" WHERE "_s + conditions.join(u" AND "_s);
    m_drillQuery = sql;
    m_drillParameters = parameters;

    auto rows = std::make_shared<TMemTable>();
    for (const TFieldDef &def : std::as_const(m_columns))
        rows->addField(def.name, def.dataType, def.size);
    rows->createDataSet();
    std::vector<int> order; // the group place of each row kept
    bool more = false;
    if (!groups.empty()) {
        TReadControl control = m_control;
        control.rowLimit = -1;
        TPostgresConnection connection(m_url, m_password, context(), connectStop(control));
        connection.readBatches(sql, parameters, m_typeIds, m_columns, control, [&](TMemTable &batch) {
            std::vector<int> kept;
            for (int row = 0; row < batch.rowCount(); ++row) {
                const auto found = place.constFind(rowKey(batch, m_built.queryColumns, row));
                if (found == place.constEnd())
                    continue;
                if (qint64(order.size()) >= limit) {
                    more = true;
                    break;
                }
                kept.push_back(row);
                order.push_back(found.value());
            }
            appendTableRows(*rows, batch, kept);
            if (control.onProgress && !control.onProgress(qint64(order.size())))
                throw ESourceCancelled(u"%1: the read was cancelled"_s.arg(context()));
            return !more;
        });
    }
    TCubeDrillRows drilled;
    drilled.rows.resize(order.size());
    std::iota(drilled.rows.begin(), drilled.rows.end(), 0);
    std::stable_sort(drilled.rows.begin(), drilled.rows.end(),
        [&](int a, int b) { return order[size_t(a)] < order[size_t(b)]; });
    drilled.table = rows.get();
    drilled.owned = std::move(rows);
    drilled.more = more;
    return drilled;
}
