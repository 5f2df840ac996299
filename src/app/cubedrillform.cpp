/*
 * Shows the source rows behind one result row in a window of their own. The rows, picked from the
 * cube or handed in by the caller, become a report that the window owns and the grid displays
 * through a pointer. So the report is filled before the grid gets it.
 */
#include "app/cubedrillform.h"

#include "browser/ui/ubasebrgrid.h"
#include "cube/cubedrill.h"
#include "cube/unicube.h"
#include "cubeexport/drillreport.h"
#include "platform/table/memtable.h"
#include "platform/widgets/theme.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TCubeDrillFRM::TCubeDrillFRM(
    const TUniCube &cube, int resultRow, const QString &documentFile, QWidget *parent)
    : TCubeDrillFRM(cube, resultRow, TCubeDrill::rowsOf(cube, resultRow), documentFile, parent)
{
}

TCubeDrillFRM::TCubeDrillFRM(const TUniCube &cube, int resultRow, const TCubeDrillRows &rows,
    const QString &documentFile, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_grid(new TUBaseBrGrid(this))
{
    setObjectName(u"CubeDrillFRM"_s);
    // Closing deletes the window, so whoever keeps it needs a pointer that notices, such as a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = TDrillReport::windowTitle(cube, resultRow);
    TDrillReport::makeReport(m_report, cube, rows, title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    m_grid->SetReport(&m_report, title);
    m_grid->SetDocumentFileName(documentFile);
    const QString count = QLocale().toString(qlonglong(rows.rows.size()));
    // When more is set the first text wins, even for a single row; the singular is for one row
    // with nothing left out.
    m_grid->SetStatusText(rows.more ? tr("Οι πρώτες %1 γραμμές· η πηγή έχει κι άλλες.").arg(count)
                                    : (rows.rows.size() == 1 ? tr("1 γραμμή") : tr("%1 γραμμές").arg(count)));
    setWindowTitle(title);
    ApplyTheme();
    // As wide as the columns (within the screen), a third of it high.
    int width = 40;
    // Narrow columns count as 24: widths 10, 100 and 200 give 40 + 24 + 100 + 200 = 364, which the
    // resize below raises to 420.
    for (const TBrowserColumn &c : m_report.Level(0).Columns())
        width += std::max(24, c.width());
    // Without a primary screen a 1024 by 768 one is assumed, which limits the width to 921.
    const QRect screen = QGuiApplication::primaryScreen()
        ? QGuiApplication::primaryScreen()->availableGeometry()
        : QRect(0, 0, 1024, 768);
    resize(std::clamp(width, 420, screen.width() * 9 / 10), std::clamp(screen.height() / 2, 300, 700));
}

TCubeDrillFRM::~TCubeDrillFRM()
{
    // The grid lets go of the report before it goes.
    m_grid->SetReport(nullptr);
}

void TCubeDrillFRM::ApplyTheme()
{
    const TThemeColors c = currentThemeColors();
    m_grid->SetThemeColors(c.WindowColor, c.AccentColor, c.ToolbarColor, c.InactiveAccentColor);
}
