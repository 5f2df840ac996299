/*
 * Prints a browser report file either as a JSON layout with rows or as the CSV table of a single
 * level. run parses its own arguments, loads the report, and only then checks the level number,
 * since the level count comes from the loaded file. The JSON path builds the whole document and
 * then strips the rows that --level leaves out; the CSV path reads the chosen level's table
 * directly.
 */
#include "tool/dumpbrowsercommand.h"

#include "browser/model/browserfile.h"
#include "platform/base/error.h"
#include "tool/browserlayout.h"
#include "tool/rawvalue.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

QString TDumpBrowserCommand::name() const
{
    return u"dump-browser"_s;
}

QString TDumpBrowserCommand::summary() const
{
    return u"print the layout and rows of a browser report file"_s;
}

QString TDumpBrowserCommand::usage() const
{
    return u"usage: zyr-tool dump-browser FILE.pbw [--format json|csv] [--level K]\n"
           "\n"
           "json (the default) prints the file as make-browser's layout, with every\n"
           "column record's FieldIndex, SummaryKind, DisplayFormat and SummaryFormat,\n"
           "and each level's rows as \"Rows\" (raw values, null as null).\n"
           "csv prints the table of level K (counting from 0; --level is needed) with\n"
           "a header row, in the form make-browser reads.\n"_s;
}

int TDumpBrowserCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &)
{
    QString file;
    bool csv = false;
    // Kept apart from level because JSON may go without a level, while CSV must have one.
    bool haveLevel = false;
    int level = -1;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == u"--format") {
            if (i + 1 >= arguments.size())
                throw EUsageError(u"--format needs json or csv"_s);
            const QString format = arguments.at(++i);
            if (format != u"json" && format != u"csv")
                throw EUsageError(u"unknown format '%1' (json or csv)"_s.arg(format));
            csv = format == u"csv";
        } else if (a == u"--level") {
            bool ok = false;
            // When --level is the last argument, ok stays false, so a missing value and a
            // non-number get the same message. "-1" does parse, and is refused by the test for a
            // negative level.
            if (i + 1 < arguments.size())
                level = arguments.at(++i).toInt(&ok);
            if (!ok || level < 0)
                throw EUsageError(u"--level needs a level number from 0"_s);
            // The size test lets a lone "-" through as a file name; anything longer that starts
            // with "-" is an unknown option.
            haveLevel = true;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            throw EUsageError(u"unknown option '%1'"_s.arg(a));
        } else if (file.isEmpty()) {
            file = a;
        } else {
            throw EUsageError(u"expected one browser file"_s);
        }
    }
    if (file.isEmpty())
        throw EUsageError(u"expected a browser file"_s);
    // Checked after the loop, so --level may come before or after --format.
    if (csv && !haveLevel)
        throw EUsageError(u"--format csv needs --level K"_s);

    TBrowserReport report;
    report.LoadBrowserFile(file);
    // Applies to both formats. Levels count from 0, so a report with 2 levels accepts 0 and 1 and
    // refuses 2.
    if (haveLevel && level >= report.LevelCount())
        throw EUsageError(
            u"level %1 is out of range: %2 has %3 levels"_s.arg(level).arg(file).arg(report.LevelCount()));

    if (!csv) {
        QJsonObject document = browserLayoutJson(report, true);
        if (haveLevel) {
            // One level only: the others' rows are left out, their layout kept.
            QJsonArray levels = document.value(u"Levels"_s).toArray();
            // With --level 1 on three levels, levels 0 and 2 lose their "Rows" and level 1 keeps
            // them.
            for (int k = 0; k < levels.size(); ++k)
                if (k != level) {
                    // toObject returns a copy, so the trimmed level has to be put back into the
                    // array; for the same reason the array is put back into the document after the
                    // loop.
                    QJsonObject l = levels.at(k).toObject();
                    l.remove(u"Rows"_s);
                    levels.replace(k, l);
                }
            document.insert(u"Levels"_s, levels);
        }
        out << QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented));
        return 0;
    }
    // level is valid here: CSV without --level was refused above, and so was a level past the
    // last.
    const TMemTable &table = report.Level(level).DataSet();
    QStringList header;
    for (const QString &name : table.fieldNames())
        header << csvField(name);
    out << header.join(u',') << '\n';
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList line;
        // Null is tested first and becomes an empty cell, without passing through rawText or
        // csvField. The cell is added all the same, so every line has as many cells as the header.
        for (int f = 0; f < table.fieldCount(); ++f)
            line << (table.column(f).isNull(row) ? QString() : csvField(rawText(table.column(f), row)));
        out << line.join(u',') << '\n';
    }
    return 0;
}
