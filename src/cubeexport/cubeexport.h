#pragma once

#include "cubereport/cubereport.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

class QByteArray;
class TUniCube;

// A cube's result table out of the program, as the grid shows it now: the
// shown dimensions' columns, the active summaries, the subtotal and grand
// total rows, the fields' captions as column titles.
//
// - A workbook (.xlsx): the grid as a report: summaries as number cells in
//   their number format, subtotal rows bold, the grand total bold and
//   italic, the title row frozen, the grid's column widths; past a sheet's
//   rows the result continues on further sheets, each with the titles.
// - A CSV file (.csv) for other programs: RFC 4180 (comma, quotes doubled,
//   CRLF, UTF-8 without a byte order mark), a header row of captions,
//   numbers with "." and no grouping, every dimension value on every row,
//   and a last column "Είδος γραμμής": 0 detail, 1 subtotal, 2 grand total.
// - A PDF (.pdf): the cube's print report with the print settings.
//
// Everything is written through the safe writer: a failure leaves no file
// and the old one whole.
class TCubeExport
{
    Q_DECLARE_TR_FUNCTIONS(TCubeExport)
public:
    enum class Kind { Xlsx, Csv, Pdf };

    struct Options {
        // Pixel widths of the exported columns (dimensions, then
        // summaries), as the grid has them; empty: the fields' sizes.
        QList<int> widths;
        // The print report's settings and the cube file's path it may show.
        TCubePrintSettings print;
        QString documentPath;
        // Rows a workbook's sheet holds; 0: the format's limit.
        int rowsPerSheet = 0;
    };

    // ".xlsx", ".csv", ".pdf" (any case); false for anything else.
    static bool kindOfFileName(const QString &fileName, Kind *kind);
    // The extension of a kind, with its dot.
    static QString extension(Kind kind);

    // Writes the cube's result into fileName. Throws EZyrError (the file's
    // name and the reason) when it cannot be written.
    static void write(const TUniCube &cube, const QString &fileName, Kind kind, const Options &options);

    // The CSV file's bytes.
    static QByteArray csv(const TUniCube &cube);
    // The caption of the CSV file's last column.
    static QString rowKindCaption();
};
