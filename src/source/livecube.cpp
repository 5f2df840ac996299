#include "source/livecube.h"

#include "cube/cubebuilderkeys.h"
#include "cube/cubedefinition.h"
#include "platform/base/error.h"
#include "platform/text/textcompare.h"
#include "source/databasesource.h"
#include "source/newcube.h"
#include "source/postgressource.h"

#include <QSet>
#include <QSignalBlocker>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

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
        throw EZyrError(
            u"%1: Source.Url: a live cube runs on a PostgreSQL server (postgresql://...), not on %2"_s.arg(
                fileName, file.url));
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
            throw EZyrError(
                u"%1: summary \"%2\": the database sums numbers only, and the query's column is of "
                "type %3; cast it in the query, e.g. %2::numeric"_s.arg(
                    fileName, name, type ? QString::fromLatin1(type->name) : u"unknown"_s));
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
    throw EZyrError(u"%1: \"%2\" names no column of the query"_s.arg(m_fileName, name));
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
    auto table = std::make_unique<TMemTable>();
    TReadControl control = m_control;
    control.rowLimit = -1;
    {
        TPostgresConnection connection(m_url, m_password, context());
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
        TPostgresConnection connection(m_url, m_password, context());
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
