#pragma once

#include "report/memtablereportdata.h"
#include "report/report.h"

#include <QFont>
#include <QString>

#include <optional>
#include <vector>

class TUniCube;

// The print settings a cube document keeps (lost when it closes).
struct TCubePrintSettings {
    std::optional<QFont> PrintFont; // none: the report's designed font
    QString PrintTitle; // empty: no title band
    int PrintOrientation = 0; // 0 portrait, 1 landscape
    bool PrintFileName = false; // the page header shows the document's path
};

// Font styles of the report, as a set (bold, italic, underline, strike-out).
enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
int fontStyles(const QFont &font);
void setFontStyles(QFont &font, int styles);

// The cube's result table printed as a report: the page header with the
// document's path, an optional title, a row of column captions, one line
// per row of the result table and a page footer with the page number. It
// reads the cube's result table while it is painted, so the cube must not
// be rebuilt or freed before the report is.
class TCubeReport
{
public:
    // The designed report: "Arial" 6 points, A4 portrait, the bands' heights.
    static constexpr int PageHeaderHeight = 24; // 6.35 mm
    static constexpr int TitleHeight = 40; // 10.58 mm
    static constexpr int ColumnHeaderHeight = 26; // 6.88 mm
    static constexpr int DetailHeight = 24; // 6.35 mm
    static constexpr int PageFooterHeight = 24; // 6.35 mm
    static QFont DesignedFont();

    TCubeReport();
    TCubeReport(const TCubeReport &) = delete;
    TCubeReport &operator=(const TCubeReport &) = delete;

    // Lays the report out for the cube's active dimensions and summaries
    // (once per report). Font none: the designed font; Orientation 1:
    // landscape; ShowFileName false: the header shows only its line.
    void BuildReport(const TUniCube &Cube, const QString &FileName, const QFont *Font, const QString &Title,
        int Orientation, bool ShowFileName);
    // The same with a document's settings.
    void BuildReport(const TUniCube &Cube, const QString &FileName, const TCubePrintSettings &Settings);

    TReport &Report() { return m_report; }
    const TReport &Report() const { return m_report; }

    // The report font's style once the title step is done.
    int BaseStyle() const { return m_baseStyle; }
    // The result table's "UniInternalSummaryType" field, -1 when none.
    int SummaryTypeField() const { return m_summaryTypeField; }

    // The print event of every value: data rows print in the base style,
    // subtotal rows bold on top of it, the final total bold and italic.
    void DetailTextPrint(TReportElement &Sender, int record) const;

    // What a dimension's value prints on the first line of a page after the
    // first (level: the dimension's place among the printed ones): the
    // value of the group the row belongs to where the result table leaves
    // the cell blank because it repeats the row above; empty otherwise (the
    // cell prints its own text). The result table keeps its blank cells.
    QString GroupText(int record, int level) const;

private:
    // The row kind's low byte; 0 without the row-kind field.
    int rowKind(int record) const;

    TReport m_report;
    TMemTableReportData m_data;
    int m_baseStyle = 0;
    int m_summaryTypeField = -1;
    // The printed dimensions' fields, in column order.
    std::vector<int> m_levels;
    // The last text each dimension showed on a detail row before
    // m_scanRecord (GroupText reads forward as pages are painted).
    mutable int m_scanRecord = 0;
    mutable std::vector<QString> m_lastTexts;
};
