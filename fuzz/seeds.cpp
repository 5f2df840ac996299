// Writes the seed corpora of the fuzz targets with the program's own
// writers, one folder per target under the folder given:
//   zyr_fuzz_seeds OUTDIR
#include "browser/model/browserwriter.h"
#include "cube/componentstream.h"
#include "cube/cubedefinition.h"
#include "cube/cubefilewriter.h"
#include "cube/livecubefile.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/base/inifile.h"
#include "platform/table/memtable.h"
#include "printview/model/invoice_fixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLocale>

#include <cstdio>
#include <cstring>

namespace {

// Each generator below takes a TCorpus, which empties its target's folder when constructed, and
// hands it byte arrays that become numbered files. fillTable and defineCube supply the sample
// table and cube that several generators share; the cube names the table's columns, so the two
// must change together. Many seeds come from the program's serialisers, others are written by hand
// to reach spellings and edge cases. main runs the generators one after another, and an EZyrError
// ends the run.
class TCorpus
{
public:
    // Clears out an earlier run, so that seeds no longer generated do not linger; anything else
    // kept in that folder goes too. A folder that could not be made shows up in add, when the file
    // fails to open.
    TCorpus(const QString &root, const char *target)
        : m_dir(QDir(root).filePath(QLatin1String(target)))
    {
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
    }

    void add(const QByteArray &bytes)
    {
        // Three digits keep the names in writing order when sorted: the first is seed-000, the
        // twelfth seed-011.
        QFile file(QDir(m_dir).filePath(QStringLiteral("seed-%1").arg(m_count++, 3, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw EZyrError(QStringLiteral("cannot write %1").arg(file.fileName()));
    }

private:
    QString m_dir;
    // Counted per object: two copies of one TCorpus would go on from the same number and overwrite
    // each other's files.
    int m_count = 0;
};

// A table with a column of every kind the table holds, nulls included.
void fillTable(TMemTable &table, int rows)
{
    // The order of these calls fixes the indexes used below, from field(0) for Region to field(8)
    // for Stamp.
    table.addField(QStringLiteral("Region"), ftString, 20);
    table.addField(QStringLiteral("Year"), ftInteger);
    table.addField(QStringLiteral("Small"), ftSmallint);
    table.addField(QStringLiteral("Big"), ftLargeint);
    table.addField(QStringLiteral("Amount"), ftFloat);
    table.addField(QStringLiteral("Paid"), ftBoolean);
    table.addField(QStringLiteral("Day"), ftDate);
    table.addField(QStringLiteral("At"), ftTime);
    table.addField(QStringLiteral("Stamp"), ftDateTime);
    table.createDataSet();
    const QStringList regions
        = { QStringLiteral("Αττική"), QStringLiteral("Κρήτη"), QStringLiteral("Ήπειρος") };
    for (int r = 0; r < rows; ++r) {
        table.append();
        table.field(0)->setValue(regions.at(r % regions.size()));
        table.field(1)->setValue(2020 + r % 4);
        // Rows 0, 3, 6 and so on leave Small unset, which is where the nulls come from; row 4
        // holds -4.
        if (r % 3)
            table.field(2)->setValue(-r);
        // Needs 64 bits from row 3 on, where the value is 3000000021.
        table.field(3)->setValue(qlonglong(r) * 1000000007LL);
        table.field(4)->setValue(r * 12.5 - 3);
        table.field(5)->setValue(r % 2 == 0);
        // The day stops at 28, so the date is valid in every month: row 13 is 14 February.
        table.field(6)->setValue(QDate(2024, 1 + r % 12, 1 + r % 28));
        table.field(7)->setValue(QTime(r % 24, r % 60));
        table.field(8)->setValue(QDateTime(QDate(2023, 12, 31), QTime(23, 59, r % 60)));
        table.post();
    }
}

// Builds a cube over fillTable's columns. Without rich it has two dimensions and one summary, and
// the rest keeps its defaults; with rich, further properties are changed so that they have
// something to write. The casts rely on each collection's Add creating that collection's own item
// type.
void defineCube(TUniCube &cube, bool rich)
{
    cube.SetTotalString(QStringLiteral("Σύνολο"));
    cube.SetFinalTotalString(QStringLiteral("Γενικό σύνολο"));
    auto *region = static_cast<TDimensionField *>(cube.Dimensions()->Add());
    region->SetCubeFieldName(QStringLiteral("Region"));
    region->SetCubeFieldDisplay(QStringLiteral("Περιφέρεια"));
    auto *year = static_cast<TDimensionField *>(cube.Dimensions()->Add());
    year->SetCubeFieldName(QStringLiteral("Year"));
    auto *amount = static_cast<TSummaryField *>(cube.Summaries()->Add());
    amount->SetCubeFieldName(QStringLiteral("Amount"));
    amount->SetDecimals(2);
    if (!rich)
        return;
    // These texts are regions that fillTable writes, so with three rows or more they match real
    // data.
    region->SavedValues().SetTexts({ QStringLiteral("Κρήτη"), QStringLiteral("Αττική") });
    region->SavedFilters().SetTexts({ QStringLiteral("Ήπειρος") });
    region->SetOrderOption(ooDescending);
    year->SetSubTotal(false);
    year->SetShow(false);
    auto *big = static_cast<TSummaryField *>(cube.Summaries()->Add());
    big->SetCubeFieldName(QStringLiteral("Big"));
    big->SetSummaryType(stMaximum);
    auto *small = static_cast<TSummaryField *>(cube.Summaries()->Add());
    small->SetCubeFieldName(QStringLiteral("Small"));
    // The expression spells the names in lower case, while the fields are Amount and Big.
    small->SetExpression(QStringLiteral("amount/big*100"));
    cube.SetShowSummaries(false);
    cube.SetTag(-7);
}

// No rows gives a packet of columns alone; 40 rows go past the point where fillTable's hours and
// days start over.
void packets(TCorpus corpus)
{
    for (int rows : { 0, 1, 5, 40 }) {
        TMemTable table;
        fillTable(table, rows);
        corpus.add(table.data());
    }
    TMemTable one;
    one.addField(QStringLiteral("x"), ftWideString, 3);
    one.createDataSet();
    // Posted without setting a value, so the single record holds only an unset field.
    one.append();
    one.post();
    corpus.add(one.data());
}

// Gives four files: the plain and the rich cube, each once with a table and once with a null
// pointer in its place.
void cubeFiles(TCorpus corpus)
{
    for (bool rich : { false, true }) {
        TUniCube cube;
        defineCube(cube, rich);
        TMemTable table;
        fillTable(table, rich ? 12 : 3);
        corpus.add(cubeFileBytes(cube, &table));
        corpus.add(cubeFileBytes(cube, nullptr));
    }
}

void componentStreams(TCorpus corpus)
{
    for (bool rich : { false, true }) {
        TUniCube cube;
        defineCube(cube, rich);
        corpus.add(cubeStreamBytes(cube));
    }
    // Values of every tag the reader knows, some the cube refuses.
    TComponentStreamWriter w;
    // The calls must follow the stream's own order: signature, object header, then name and value
    // pairs. The first list end closes the properties, the second the empty list of child
    // components.
    w.writeSignature();
    w.writeObjectHeader(QStringLiteral("TUniCube"), QStringLiteral("UniCube1"));
    w.writeName(QStringLiteral("Tag"));
    w.writeInteger(100000);
    w.writeName(QStringLiteral("TotalString"));
    w.writeWideString(QStringLiteral("Σύνολο ★"));
    w.writeName(QStringLiteral("OnBuilding"));
    w.writeNil();
    w.writeName(QStringLiteral("FinalTotalString"));
    // 300 characters are more than a one-byte length can count.
    w.writeUtf8String(QString(300, QLatin1Char('x')));
    w.writeListEnd();
    w.writeListEnd();
    corpus.add(w.bytes());
}

// Texts without a zero byte leave a, b and c at the target's default of 1, so a/(b-b) divides by
// zero.
void formulas(TCorpus corpus)
{
    const char *texts[] = { "a+b*c", "(a+b)/c", "-2^2", "sin(a)^2+cos(a)^2", "sqrt(abs(b-c))*1,5e3",
        "ln(exp(a))", "arctg(1)*4", "h(a-b)+sgn(c)", "a/(b-b)", "((((a))))", "th(c)+cth(a)-ch(b)" };
    for (const char *text : texts)
        corpus.add(QByteArray(text));
    QByteArray withValues("a*b-c");
    // The zero byte ends the formula and the values of a, b and c follow in that order. Here a*b-c
    // is 2.5 * -0.0 - 1e308, which gives -1e308.
    withValues.append('\0');
    for (double v : { 2.5, -0.0, 1e308 }) {
        char raw[8];
        // Copied in the machine's byte order, as the target reads it back. The append needs the
        // length 8, since a double may contain zero bytes.
        std::memcpy(raw, &v, 8);
        withValues.append(raw, 8);
    }
    corpus.add(withValues);
}

void printFiles(TCorpus corpus)
{
    TInvoiceOptions options;
    options.ItemCount = 30;
    corpus.add(makeInvoicePrintout(options).Bytes);
    // The same options object is reused, so whatever is not set here carries over from the first
    // printout.
    options.CodePage = TCodePage::Iso8859_7;
    options.EndWithFormFeed = false;
    options.ItemCount = 8;
    corpus.add(makeInvoicePrintout(options).Bytes);
    // The literal is split where a hex escape meets a character that is also a hex digit: in one
    // piece, \x0F would swallow the c of condensed, and \x1B the 4 or the 5.
    corpus.add(QByteArray("\x1B@\x0F"
                          "condensed\x12 normal\r\n\x1BW1wide\x1BW0\r\n\fpage 2\x1BG bold\x1BH\n\r\x1B"
                          "4it\x1B"
                          "5"));
    // The length is given because the zero byte would otherwise end the text: 4 bytes up to the
    // first page's text, 8 for that line, 1 form feed and 8 for the last line make 21.
    corpus.add(QByteArray("\x1B"
                          "C\0\x0BPage 1\r\n\fPage 2\r\n",
        21));
}

// Each row has the header's nine fields. Between them the rows hold integer limits, doubled
// quotes, a comma and a line break inside quotes, a row of empty fields, a blank line and mixed
// line ends; the last file is a header alone.
void csvFiles(TCorpus corpus)
{
    const QByteArray header = "S,I,N,L,F,B,D,T,DT\n";
    corpus.add(
        header + "Αθήνα,1,2,9223372036854775807,2.5,true,2024-02-29,23:59:59.999,2024-01-31T10:30:00\n");
    corpus.add(header
        + "\"a,\"\"b\"\"\",-2147483648,-32768,-1,1e-300,0,1999-12-31,00:00,2000-01-01 00:00\n,,,,,,,,\n");
    corpus.add(header + "\"multi\nline\",7,,,,1,,,\r\n\r\nx,8,,,-0.0,false,,12:00:01,\n");
    corpus.add(header);
}

// The table stays without rows, since only its column definitions are used. The plain cube is
// written compact and the rich one indented, so both layouts of the JSON are covered.
void definitions(TCorpus corpus)
{
    for (bool rich : { false, true }) {
        TUniCube cube;
        defineCube(cube, rich);
        TMemTable table;
        fillTable(table, 0);
        QList<TFieldDef> columns;
        for (int i = 0; i < table.fieldCount(); ++i)
            columns << table.column(i).definition();
        QJsonObject definition = cubeDefinitionJson(cube);
        definition.insert(QStringLiteral("Columns"), columnsJson(columns));
        corpus.add(QJsonDocument(definition).toJson(rich ? QJsonDocument::Indented : QJsonDocument::Compact));
    }
}

// Browser reports: one level, and a chain of three with summaries.
void browserFiles(TCorpus corpus)
{
    TMemTable flat;
    fillTable(flat, 6);
    // The third value of each column is its field index in the table: 0 is Region, 4 Amount and 6
    // Day. Reordering fillTable's fields would change what these columns show.
    corpus.add(browserFileBytes(QStringLiteral("Πωλήσεις"),
        { { &flat,
            { { QStringLiteral("Περιφέρεια"), 120, 0, 0, 0 }, { QStringLiteral("Ποσό"), 80, 4, 1, 2 },
                { QStringLiteral("Ημέρα"), 70, 6, 0, 0 } } } }));
    corpus.add(browserFileBytes(QStringLiteral("Κενό"), {}));

    // The chain below takes the addresses of these tables, so they must outlive the call that
    // writes the report.
    TMemTable levels[3];
    for (int k = 0; k < 3; ++k) {
        // The first level has no MID and the last no LID; only the middle one has both, which
        // shifts the fields after them.
        if (k > 0)
            levels[k].addField(QStringLiteral("MID"), ftInteger);
        if (k < 2)
            levels[k].addField(QStringLiteral("LID"), ftInteger);
        levels[k].addField(QStringLiteral("Τίτλος"), ftString, 16);
        levels[k].addField(QStringLiteral("Ποσό"), ftFloat);
        levels[k].createDataSet();
        for (int r = 0; r < 4 + k; ++r) {
            levels[k].append();
            int f = 0;
            // MID takes only 0 to 2, while LID reaches 3 on the first level and 4 on the second,
            // so some LID values have no equal MID on the next level.
            if (k > 0)
                levels[k].field(f++)->setValue(r % 3);
            if (k < 2)
                levels[k].field(f++)->setValue(r);
            levels[k].field(f++)->setValue(QStringLiteral("Γραμμή %1.%2").arg(k).arg(r));
            // Even rows leave the amount unset.
            if (r % 2)
                levels[k].field(f)->setValue(r * 2.5);
            levels[k].post();
        }
    }
    QList<TBrowserLevelSource> chain;
    for (int k = 0; k < 3; ++k) {
        // The index of the title field, after whichever of MID and LID the level has: 1, 2 and 1
        // for the three levels. The amount follows at text + 1.
        const qint16 text = k > 0 ? (k < 2 ? 2 : 1) : 1;
        chain.append({ &levels[k],
            { { QStringLiteral("Τίτλος"), 100, text, 0, 0 },
                { QStringLiteral("Ποσό"), 60, qint16(text + 1), quint8(k == 1 ? 3 : 1), quint8(k) } } });
    }
    corpus.add(browserFileBytes(QStringLiteral("Τρία επίπεδα"), chain));
}

// Settings files as the window writes them, and as people edit them.
void liveCubeFiles(TCorpus corpus)
{
    TLiveCubeFile file;
    // The target requires a url and a query in every file it accepts, so both are filled.
    file.url = QStringLiteral("postgresql://zyr@127.0.0.1:5432/sales?sslmode=prefer");
    file.query = QStringLiteral("SELECT region, city, qty FROM sales WHERE city <> 'Αθήνα'");
    // A slip in this text would raise no error: fromJson would return a null document, and the
    // definition would be an empty object.
    file.definition = QJsonDocument::fromJson(R"({"ShowSummaries": true, "TotalString": "Σύνολο",
        "Dimensions": [{"CubeFieldName": "region", "CubeFieldDisplay": "Περιφέρεια", "Active": true},
                       {"CubeFieldName": "city", "SavedFilters": ["Χανιά"]}],
        "Summaries": [{"CubeFieldName": "qty", "SummaryType": "stSummary", "Decimals": 0}]})")
                          .object();
    corpus.add(liveCubeFileBytes(file));
    // The json delimiter is needed because the query ends in a parenthesis and a quote, which
    // would close a plain raw string early.
    corpus.add(QByteArray(R"json({"Format": "zyr-live-cube", "Version": 1, "Definition": {},
        "Source": {"Url": "postgres://u@h/db", "Query": "VALUES (1)"}})json"));
}

// The first file comes from the writer, with a backslash, semicolon and comma inside a value. The
// others are typed text: a byte order mark, a section in lower case, a second equals sign, a
// repeated key, a key before any section, a theme that is no number, and an empty file.
void settingsFiles(TCorpus corpus)
{
    TIniFile ini;
    ini.writeString(QStringLiteral("GENERAL"), QStringLiteral("THEME"), QStringLiteral("1"));
    ini.replaceSection(QStringLiteral("LASTCHOICES"),
        { { QStringLiteral("File1"), QStringLiteral("/home/χρήστης/Κύβοι/πωλήσεις 2024.qmx") },
            { QStringLiteral("File2"), QStringLiteral("C:\\DATA\\A;B,C.pbw") } });
    corpus.add(ini.toBytes());
    corpus.add(QByteArray("\xEF\xBB\xBF; written by hand\r\n"
                          "[general]\r\n"
                          "  theme = 3 \r\n"
                          "\r\n"
                          "# another program's section\r\n"
                          "[Other]\r\n"
                          "key=a=b\r\n"
                          "[LASTCHOICES]\r\n"
                          "File1=/tmp/x.prt\r\n"
                          "File1=/tmp/y.rps\r\n"));
    corpus.add(QByteArray("loose=before any section\n[GENERAL]\nTHEME=x\n[ LASTCHOICES ]\n"));
    corpus.add(QByteArray());
}

// Filter expressions; the first byte holds the options.
void tableFilters(TCorpus corpus)
{
    // The columns are those of the table built in the tablefilter target, not those of fillTable.
    const char *texts[] = { "I > 2", "S LIKE 'Α%' AND NOT (F < 0)", "[Όνομα πεδίου] = 'οδός' OR B = true",
        "D >= '01/01/1950' AND D < '31/12/2000'", "T <> '12:00:00' OR DT IS NULL", "S = 'Αθ*'",
        "\"W\" LIKE '_δ%' OR N IS NOT NULL AND L > -1e10", "F = 2,5 OR F = -0 OR I = -2147483648", "S = W",
        "((((I = 1))))", "S LIKE 'it''s'" };
    char options = 0;
    for (const char *text : texts) {
        QByteArray bytes(1, options);
        // Goes round the four combinations of the two option bits: the first text gets 0, the
        // fourth 3, the fifth 0 again.
        options = char((options + 1) % 4);
        corpus.add(bytes + text);
    }
}

// Filter row texts: the text column's name, then what is typed into its
// cells.
void filterRows(TCorpus corpus)
{
    // An empty line stands for an empty cell: the fourth text names Όνομα, leaves one cell empty,
    // then has * and 2,5.
    const char *inputs[] = { "Κείμενο\nΑθ", "Κείμενο\n*δός", "Κείμενο\nο?ός\n1", "Όνομα\n\n*\n2,5",
        "Name\nit's\n\n\n01/02/2024", "Name\n%\n-20", "Name\n_\n?", "Κείμενο\nστρα\n\n1,25" };
    for (const char *input : inputs)
        corpus.add(QByteArray(input));
}

} // namespace

// A COPY of three columns in binary form as the server sends it: the
// header with the first row, a row per message, the end mark alone.
static void pgCopies(TCorpus corpus)
{
    // Writes the low bytes of value, highest first: be(3, 2) gives 00 03.
    const auto be = [](quint64 value, int bytes) {
        QByteArray out;
        for (int i = bytes - 1; i >= 0; --i)
            out += char((value >> (8 * i)) & 0xff);
        return out;
    };
    // The 2-byte length is the fuzz target's own framing, not part of COPY, and limits a message
    // to 65535 bytes.
    const auto message = [&](const QByteArray &bytes) { return be(quint64(bytes.size()), 2) + bytes; };
    // The explicit 11 keeps the zero byte that belongs to the signature. The flags and the length
    // of the header extension follow, both zero.
    const QByteArray header = QByteArray("PGCOPY\n\377\r\n\0", 11) + be(0, 4) + be(0, 4);
    // The number of fields, then each value after its 4-byte length; a length of all ones means
    // null and has no bytes after it. row(-2, "", true) takes 2 + 4 + 8 + 4 + 0 + 4 = 22 bytes.
    const auto row = [&](qint64 number, const QByteArray &text, bool nullLast) {
        return be(3, 2) + be(8, 4) + be(quint64(number), 8) + be(quint64(text.size()), 4) + text
            + (nullLast ? be(0xffffffff, 4) : be(1, 4) + QByteArray(1, '\1'));
    };
    // As a 16-bit number this is -1, which stands where a row's field count would and ends the
    // data.
    const QByteArray end = be(0xffff, 2);
    // The leading byte is the column count the target reads, and must agree with the 3 that row
    // writes.
    corpus.add(
        char(3) + message(header + row(1, "Αθήνα", false)) + message(row(-2, "", true)) + message(end));
    corpus.add(char(3) + message(header + end));
    // With no columns a row is just its field count of zero.
    corpus.add(char(0) + message(header + be(0, 2)) + message(end));
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zyr_fuzz_seeds OUTDIR\n");
        return 2;
    }
    // Set before any writer runs, and the same locale the fuzz targets set in init.
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    const QString root = QString::fromLocal8Bit(argv[1]);
    try {
        // Each corpus is made just before its generator runs, so after a failure the folders
        // further down still hold what an earlier run left.
        packets(TCorpus(root, "packet"));
        cubeFiles(TCorpus(root, "cubefile"));
        componentStreams(TCorpus(root, "componentstream"));
        formulas(TCorpus(root, "formula"));
        printFiles(TCorpus(root, "printfile"));
        csvFiles(TCorpus(root, "csv"));
        definitions(TCorpus(root, "cubedefinition"));
        browserFiles(TCorpus(root, "browserfile"));
        settingsFiles(TCorpus(root, "settingsfile"));
        liveCubeFiles(TCorpus(root, "livecubefile"));
        tableFilters(TCorpus(root, "tablefilter"));
        filterRows(TCorpus(root, "filterrow"));
        pgCopies(TCorpus(root, "pgcopy"));
    } catch (const EZyrError &e) {
        std::fprintf(stderr, "zyr_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
