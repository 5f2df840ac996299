#pragma once

#include "browser/model/browserfile.h"

#include <QWidget>

class TUBaseBrGrid;
class TUniCube;
struct TCubeDrillRows;

// The source rows behind one row of a cube's result, in a window of its
// own: the browser grid over a table of those rows (sorting, the filter
// row, the footer's sums, export and print), titled with the row's values.
// The cube document closes it with the cube.
class TCubeDrillFRM : public QWidget
{
    Q_OBJECT
public:
    // The rows of resultRow of cube's last build; throws EZyrError when the
    // cube cannot give them. documentFile: the cube's file, which exports
    // never write over.
    TCubeDrillFRM(const TUniCube &cube, int resultRow, const QString &documentFile, QWidget *parent);
    // The same over rows gathered already (a live cube's, read from its
    // database).
    TCubeDrillFRM(const TUniCube &cube, int resultRow, const TCubeDrillRows &rows,
        const QString &documentFile, QWidget *parent);
    ~TCubeDrillFRM() override;

    TUBaseBrGrid *Grid() const { return m_grid; }
    const TBrowserReport &Report() const { return m_report; }
    void ApplyTheme();

private:
    TBrowserReport m_report;
    TUBaseBrGrid *m_grid;
};
