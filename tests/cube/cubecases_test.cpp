// Runs the cube build cases of tests/cube/cases/*.txt. Each case gives a
// source table, a cube definition and the expected result rows (or the
// expected error); the builder must produce them, and so must the literal
// reference build, which also checks the reference itself.
//
// Case syntax (one item a line, "#" starts a comment line):
//   === name
//   source: Name:Type[(size)], ...        types: String Integer Smallint Largeint
//   | v | v | ...                          Float Currency Boolean Date DateTime
//   dimension: Name [hidden] [desc] [nosub] [inactive] [closed] [filteronly]
//              [sortby=X] [filters=a;b] [values=a;b]
//   summary: Name [type=stAverage] [nosum] [inactive] [decimals=2] [expr=...]
//   cube: [totals] [total=TEXT] [final=TEXT] [mode=full|normal]
//   abort-at: P                            OnBuilding throws at position P
//   expect: Col | Col | ...                then "| v | ..." rows (raw cells)
//   expect-display: Col | ...              the same with display texts
//   expect-error: message
//   expect-values: Dim = a; b              SavedValues after the build
//   expect-filters: Dim = a; b             SavedFilters after the build
// Cells: <null> is null; texts are trimmed unless quoted ("a ");
// numbers use "." in sources.

#include "cubebuild_fixture.h"

#include "cube/unicube.h"
#include "platform/base/error.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace cubetest;

namespace {

// The defaults are what a bare name gives; each option word flips one of them, so "closed" clears
// open and "nosub" clears subTotal. define() copies the finished line to a real dimension.
struct DimensionLine {
    QString name;
    bool show = true, desc = false, subTotal = true, active = true, open = true, filterOnly = false;
    QString sortBy;
    QStringList filters, values;
};

// Works like DimensionLine: flag goes to the field's Summary property and is cleared by "nosum",
// while active is cleared by "inactive".
struct SummaryLine {
    QString name;
    TSummaryType type = stSummary;
    bool flag = true, active = true;
    int decimals = 0;
    QString expression;
};

// Each row is held as one text with its cells joined by " | ", the same form displayRows()
// produces, so a whole table can be compared as text.
struct Expectation {
    QStringList columns;
    QStringList rows;
    bool display = false;
};

// One case as read from its file. An empty error means the build must succeed, and abortAt 0 means
// no abort. file and line serve only to name the case in failure messages.
struct Case {
    QString file;
    int line = 0;
    QString name;
    std::vector<SourceColumn> columns;
    std::vector<QStringList> sourceRows;
    std::vector<DimensionLine> dims;
    std::vector<SummaryLine> sums;
    bool totals = false;
    QString totalString, finalString;
    // A new cube starts in bmFull, so define() sets this mode in every cube, also when the case
    // has no cube line.
    TBuildMode mode = bmNormal;
    int abortAt = 0;
    std::vector<Expectation> expectations;
    QString error;
    std::vector<std::pair<QString, QStringList>> expectValues, expectFilters;
};

// Cells between "|"; a cell in double quotes keeps its blanks.
QStringList splitCells(const QString &line)
{
    QString body = line.trimmed();
    // The bar in front is optional because the column list after "expect:" has none. A bar at the
    // end would add an empty last cell: "| a | b |" gives three cells.
    if (body.startsWith(u'|'))
        body = body.mid(1);
    QStringList cells = body.split(u'|');
    for (QString &c : cells) {
        c = c.trimmed();
        // The size check keeps a lone quote character as it is, since that one character both
        // starts and ends the cell. Two quotes with nothing between them give an empty text.
        if (c.size() >= 2 && c.startsWith(u'"') && c.endsWith(u'"'))
            c = c.mid(1, c.size() - 2);
    }
    return cells;
}

QStringList splitList(const QString &text)
{
    // Without this check split() would return one empty item, so "no list" would turn into a list
    // holding an empty text. An item left empty between semicolons is kept: "a;;b" gives three
    // items.
    if (text.trimmed().isEmpty())
        return {};
    QStringList items = text.split(u';');
    for (QString &i : items)
        i = i.trimmed();
    return items;
}

// Case files leave out the prefix: "Float" is looked up as "ftFloat".
TFieldType typeNamed(const QString &name)
{
    bool ok = false;
    const TFieldType type = fieldTypeFromName(u"ft"_s + name, &ok);
    if (!ok)
        throw EZyrError(u"unknown type "_s + name);
    return type;
}

// Options after the name: known words, some with "=value"; a value runs on
// (blanks included) until the next known word.
QHash<QString, QString> options(const QString &text, QString *name)
{
    // One list serves dimension, summary and cube lines alike, so a word meant for another kind of
    // line is accepted and then not looked at. A new option must be entered here before any line
    // can use it.
    static const QStringList known = { u"hidden"_s, u"desc"_s, u"nosub"_s, u"inactive"_s, u"closed"_s,
        u"filteronly"_s, u"sortby"_s, u"filters"_s, u"values"_s, u"type"_s, u"nosum"_s, u"decimals"_s,
        u"expr"_s, u"totals"_s, u"total"_s, u"final"_s, u"mode"_s };
    QHash<QString, QString> result;
    // Empty parts are skipped, so a run of blanks inside a value shrinks to one. The name is the
    // first word and cannot contain a blank itself.
    const QStringList words = text.trimmed().split(u' ', Qt::SkipEmptyParts);
    *name = words.value(0);
    QString current;
    for (qsizetype i = 1; i < words.size(); ++i) {
        // Only the first "=" separates, so "expr=a=b" gives the value "a=b".
        const qsizetype eq = words[i].indexOf(u'=');
        const QString key = eq < 0 ? words[i] : words[i].left(eq);
        if (known.contains(key)) {
            current = key;
            // A bare word is stored with a null text, which is why callers test flags with
            // contains() and not by value. A repeated option replaces the earlier value.
            result.insert(key, eq < 0 ? QString() : words[i].mid(eq + 1));
        } else if (!current.isEmpty()) {
            // For "total=Grand Sum" the first word stores "Grand", and "Sum", being no known word,
            // is appended to give "Grand Sum".
            result[current] += u' ' + words[i];
        } else {
            throw EZyrError(u"unknown option "_s + words[i]);
        }
    }
    return result;
}

// Reads the file in one pass, with each keyword line filling the case opened by the last "==="
// line. A syntax error throws, so the caller gets none of the file's cases.
std::vector<Case> readCases(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EZyrError(u"cannot open "_s + path);
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    std::vector<Case> cases;
    // Tells which table a "|" row belongs to. A keyword line or a new case ends the block, so rows
    // must follow their "source" or "expect" line directly.
    enum { None, Source, Expect } block = None;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // Skipped before block is touched, so blank and comment lines may stand between the rows
        // of a table.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const auto where = u"%1:%2"_s.arg(path).arg(i + 1);
        if (line.startsWith(u"==="_s)) {
            cases.emplace_back();
            cases.back().file = path;
            cases.back().line = int(i + 1);
            cases.back().name = line.mid(3).trimmed();
            block = None;
            continue;
        }
        // Needed before cases.back() below, which is undefined on an empty vector.
        if (cases.empty())
            throw EZyrError(where + u": text before the first case"_s);
        Case &c = cases.back();
        if (line.startsWith(u'|')) {
            if (block == Source)
                c.sourceRows.push_back(splitCells(line));
            else if (block == Expect)
                c.expectations.back().rows << splitCells(line).join(u" | "_s);
            else
                throw EZyrError(where + u": a row outside a block"_s);
            continue;
        }
        // Only the first colon ends the keyword; later ones, as in "source: Name:String", stay in
        // the rest.
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            throw EZyrError(where + u": no keyword"_s);
        const QString key = line.left(colon).trimmed();
        const QString rest = line.mid(colon + 1).trimmed();
        block = None;
        if (key == u"source") {
            for (const QString &column : rest.split(u',')) {
                // Captures the name, the type and an optional size: "Code:String(20)" gives size
                // 20 and "Price:Float" gives 0. A name may contain blanks, but no colon, and no
                // comma because the line was split there.
                static const QRegularExpression re(u"^\\s*([^:]+):(\\w+)(?:\\((\\d+)\\))?\\s*$"_s);
                const auto match = re.match(column);
                if (!match.hasMatch())
                    throw EZyrError(where + u": bad column "_s + column);
                c.columns.push_back({ match.captured(1).trimmed(), typeNamed(match.captured(2)),
                    match.captured(3).isEmpty() ? 0 : match.captured(3).toInt() });
            }
            block = Source;
        } else if (key == u"dimension") {
            DimensionLine d;
            const auto o = options(rest, &d.name);
            d.show = !o.contains(u"hidden"_s);
            d.desc = o.contains(u"desc"_s);
            d.subTotal = !o.contains(u"nosub"_s);
            d.active = !o.contains(u"inactive"_s);
            d.open = !o.contains(u"closed"_s);
            d.filterOnly = o.contains(u"filteronly"_s);
            d.sortBy = o.value(u"sortby"_s);
            d.filters = splitList(o.value(u"filters"_s));
            d.values = splitList(o.value(u"values"_s));
            c.dims.push_back(d);
        } else if (key == u"summary") {
            SummaryLine s;
            const auto o = options(rest, &s.name);
            if (o.contains(u"type"_s)) {
                bool ok = false;
                s.type = summaryTypeFromName(o.value(u"type"_s), &ok);
                if (!ok)
                    throw EZyrError(where + u": bad summary type"_s);
            }
            s.flag = !o.contains(u"nosum"_s);
            s.active = !o.contains(u"inactive"_s);
            s.decimals = o.value(u"decimals"_s, u"0"_s).toInt();
            s.expression = o.value(u"expr"_s);
            c.sums.push_back(s);
        } else if (key == u"cube") {
            QString ignored;
            // options() takes the first word as the name. A dummy word goes in front so that the
            // first real option, such as "totals", is not swallowed.
            const auto o = options(u"cube "_s + rest, &ignored);
            c.totals = o.contains(u"totals"_s);
            c.totalString = o.value(u"total"_s);
            c.finalString = o.value(u"final"_s);
            // Any value other than "full" means normal, as does leaving the option out.
            c.mode = o.value(u"mode"_s) == u"full" ? bmFull : bmNormal;
        } else if (key == u"abort-at") {
            c.abortAt = rest.toInt();
        } else if (key == u"expect" || key == u"expect-display") {
            // Each expect line starts a new entry, so a case can check several column sets, raw
            // and display, against the same result.
            c.expectations.push_back({ splitCells(rest), {}, key == u"expect-display" });
            block = Expect;
        } else if (key == u"expect-error") {
            c.error = rest;
        } else if (key == u"expect-values" || key == u"expect-filters") {
            const qsizetype eq = rest.indexOf(u'=');
            auto &list = key == u"expect-values" ? c.expectValues : c.expectFilters;
            list.emplace_back(rest.left(eq).trimmed(), splitList(rest.mid(eq + 1)));
        } else {
            throw EZyrError(where + u": unknown keyword "_s + key);
        }
    }
    return cases;
}

QVariant sourceValue(const SourceColumn &column, const QString &text)
{
    // Tested before the type, so a null can stand in a column of any type. The invalid QVariant
    // represents it.
    if (text == u"<null>")
        return {};
    switch (column.type) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftWord:
        return text.toLongLong();
    case ftFloat:
    case ftCurrency:
        // The C locale keeps "1.5" readable whatever the default locale is; Greek, for one, writes
        // a decimal comma.
        return QLocale::c().toDouble(text);
    case ftBoolean:
        return text == u"true";
    case ftDate:
        return QDate::fromString(text, Qt::ISODate);
    case ftDateTime:
        return QDateTime::fromString(text, Qt::ISODate);
    default:
        return text;
    }
}

// Used for the builder's cube and the reference's cube alike, so both start from the same
// definition. It runs before either has a source.
void define(TUniCube &cube, const Case &c)
{
    for (const DimensionLine &line : c.dims) {
        auto *d = static_cast<TDimensionField *>(cube.Dimensions()->Add());
        d->SetCubeFieldName(line.name);
        d->SetShow(line.show);
        d->SetOrderOption(line.desc ? ooDescending : ooAscending);
        d->SetSubTotal(line.subTotal);
        d->SetActive(line.active);
        d->SetOpenActive(line.open);
        d->setFilterOnly(line.filterOnly);
        // Must come before the saved values are set. A partner turns off sorting in SavedValues,
        // so "sortby=X values=b;a" keeps b, a; set the other way round, the values would be sorted
        // first.
        d->SetSortBy(line.sortBy);
        d->SavedFilters().SetTexts(line.filters);
        d->SavedValues().SetTexts(line.values);
    }
    for (const SummaryLine &line : c.sums) {
        auto *s = static_cast<TSummaryField *>(cube.Summaries()->Add());
        s->SetCubeFieldName(line.name);
        s->SetSummaryType(line.type);
        s->SetSummary(line.flag);
        s->SetActive(line.active);
        s->SetDecimals(qint16(line.decimals));
        s->SetExpression(line.expression);
    }
    cube.SetShowSummaries(c.totals);
    cube.SetTotalString(c.totalString);
    cube.SetFinalTotalString(c.finalString);
    cube.SetBuildMode(c.mode);
}

// What one build left behind: the message of its exception, empty if there was none, and how often
// two of the events fired.
struct Outcome {
    QString error;
    int gridLayouts = 0;
    int afterBuildings = 0;
};

// The handlers hold outcome by reference, so it must stay alive while the cube can still build.
// The abort position is copied.
void installEvents(TUniCube &cube, const Case &c, Outcome &outcome)
{
    if (c.abortAt > 0)
        cube.OnBuilding = [abortAt = c.abortAt](QObject *, int position) {
            if (position == abortAt)
                throw EZyrError(u"stopped at %1"_s.arg(position));
        };
    cube.OnGridLayout = [&outcome](QObject *sender) {
        // The grid layout event is expected to come without a sender.
        EXPECT_EQ(sender, nullptr);
        ++outcome.gridLayouts;
    };
    cube.OnAfterBuilding = [&outcome](QObject *) { ++outcome.afterBuildings; };
}

QStringList displayRows(const TMemTable &table, const QStringList &columns)
{
    QStringList lines;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList cells;
        for (const QString &name : columns) {
            const int i = table.fieldIndex(name);
            // An unknown name becomes a visible text in the row, so the comparison fails and shows
            // it, and column() is not called with -1.
            cells << (i < 0 ? u"<no column>"_s : table.column(i).displayText(row));
        }
        lines << cells.join(u" | "_s);
    }
    return lines;
}

void checkLists(
    const TUniCube &cube, const std::vector<std::pair<QString, QStringList>> &expected, bool values)
{
    for (const auto &[name, texts] : expected) {
        const TDimensionField *d = cube.FindDimension(name);
        // A failed ASSERT leaves only this function: the remaining names are skipped, but the
        // caller goes on.
        ASSERT_NE(d, nullptr) << name.toStdString();
        EXPECT_EQ((values ? d->SavedValues() : d->SavedFilters()).Texts().join(u"; "_s).toStdString(),
            texts.join(u"; "_s).toStdString())
            << (values ? "SavedValues of " : "SavedFilters of ") << name.toStdString();
    }
}

// Builds the case twice from one source table, once with the cube itself and once with
// referenceBuild(), then checks both against the case and against each other. A failed ASSERT ends
// this case only; the next one still runs.
void runCase(const Case &c)
{
    SCOPED_TRACE((u"%1:%2 %3"_s.arg(c.file).arg(c.line).arg(c.name)).toStdString());
    std::vector<std::vector<QVariant>> rows;
    for (const QStringList &cells : c.sourceRows) {
        // The loop below reads one cell for each column, so a shorter row would be read past its
        // end.
        ASSERT_EQ(size_t(cells.size()), c.columns.size()) << "source row " << cells.join(u'|').toStdString();
        std::vector<QVariant> row;
        for (size_t i = 0; i < c.columns.size(); ++i)
            row.push_back(sourceValue(c.columns[i], cells[qsizetype(i)]));
        rows.push_back(std::move(row));
    }
    // Declared before both cubes, so it is destroyed after them.
    auto source = makeTable(c.columns, rows);

    TUniCube cube;
    define(cube, c);
    Outcome built;
    installEvents(cube, c, built);
    try {
        // Attaching the open table runs the build at once, so the definition and the events must
        // be in place by now, and build errors surface here.
        cube.SetDecisionDataset(source.get());
    } catch (const EZyrError &e) {
        built.error = e.message();
    }

    TUniCube reference;
    define(reference, c);
    Outcome referenced;
    installEvents(reference, c, referenced);
    TMemTable referenceResult;
    QString referenceFirst;
    try {
        // Reads the same table the builder has just gone through.
        referenceBuild(reference, source.get(), referenceResult, &referenceFirst);
    } catch (const EZyrError &e) {
        referenced.error = e.message();
    }

    EXPECT_EQ(built.error.toStdString(), c.error.toStdString()) << "builder";
    EXPECT_EQ(referenced.error.toStdString(), c.error.toStdString()) << "reference";
    // A successful build fires each event once. A build that ends in an error must fire neither.
    const int events = c.error.isEmpty() ? 1 : 0;
    EXPECT_EQ(built.gridLayouts, events);
    EXPECT_EQ(built.afterBuildings, events);
    EXPECT_EQ(referenced.gridLayouts, events);
    // Checked for every case: even one with "mode=full", or one that fails, must leave the cube in
    // normal mode.
    EXPECT_EQ(cube.BuildMode(), bmNormal);

    const TMemTable &result = *cube.DataSet();
    for (const Expectation &e : c.expectations) {
        ASSERT_TRUE(result.active()) << "the result table is closed";
        const QStringList got = e.display ? displayRows(result, e.columns) : rowTexts(result, e.columns);
        // Joined into one text, a missing row, an extra row or a different order all fail in a
        // single comparison.
        EXPECT_EQ(got.join(u'\n').toStdString(), e.rows.join(u'\n').toStdString())
            << (e.display ? "display texts of " : "cells of ") << e.columns.join(u" | "_s).toStdString();
        // Only raw expectations claim the unlisted columns are null; a display expectation may
        // name just the columns of interest.
        if (!e.display) {
            // Every column not listed stays empty.
            for (int col = 0; col < result.fieldCount(); ++col) {
                if (e.columns.contains(result.column(col).name()))
                    continue;
                for (int row = 0; row < result.rowCount(); ++row)
                    EXPECT_TRUE(result.column(col).isNull(row))
                        << "column " << result.column(col).name().toStdString() << " row " << row;
            }
        }
    }
    // compareTables() returns an empty text when it finds no difference. This also runs for cases
    // that expect an error, so both builds must leave the same table then too.
    EXPECT_EQ(compareTables(referenceResult, result).toStdString(), "") << "builder and reference differ";
    // Without a first dimension the name is empty, which is also what referenceFirst starts as.
    EXPECT_EQ(
        (cube.FirstDimensionField() ? cube.FirstDimensionField()->fieldName() : QString()).toStdString(),
        referenceFirst.toStdString());
    // Pairing by index works because define() added the dimensions to both cubes in the same
    // order.
    for (int i = 0; i < cube.Dimensions()->Count(); ++i) {
        const TDimensionField *a = cube.Dimensions()->Dimension(i), *b = reference.Dimensions()->Dimension(i);
        EXPECT_EQ(a->SavedValues().Texts().join(u"; "_s).toStdString(),
            b->SavedValues().Texts().join(u"; "_s).toStdString());
        EXPECT_EQ(a->SavedFilters().Texts().join(u"; "_s).toStdString(),
            b->SavedFilters().Texts().join(u"; "_s).toStdString());
    }
    checkLists(cube, c.expectValues, true);
    checkLists(cube, c.expectFilters, false);
}

} // namespace

TEST(CubeCases, EveryCaseFileBuildsAsExpected)
{
    // Name order keeps the sequence of cases the same on every run.
    const QDir dir(testsupport::sourceDir() + u"/tests/cube/cases"_s);
    const QStringList files = dir.entryList({ u"*.txt"_s }, QDir::Files, QDir::Name);
    // A missing directory also yields an empty list, and the test would otherwise get through the
    // loop without running anything.
    ASSERT_FALSE(files.isEmpty()) << "no case files in " << dir.path().toStdString();
    int count = 0;
    for (const QString &name : files) {
        std::vector<Case> cases;
        try {
            cases = readCases(dir.filePath(name));
        } catch (const EZyrError &e) {
            // A file that cannot be read fails the test, but the files after it still run.
            ADD_FAILURE() << e.what();
            continue;
        }
        for (const Case &c : cases) {
            runCase(c);
            ++count;
        }
    }
    // Catches files that were read but hold no "===" line.
    EXPECT_GT(count, 0);
}
