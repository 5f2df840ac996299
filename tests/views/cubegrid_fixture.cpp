/*
 * Sets up the small sales cube the grid tests work on, and reads back its dimension order and
 * result columns. The constructor fills a memory table with five rows and describes the dimensions
 * and summaries, but hands no data to the cube. A test can therefore still change the definition
 * before attach() gives the table over and the first build runs.
 */
#include "cubegrid_fixture.h"

using namespace Qt::StringLiterals;

namespace cubegridtest {

TDimensionField *addDimension(
    TUniCube &cube, const QString &name, const QString &display, bool show, const QString &sortBy)
{
    // The collection makes the item and hands it back as a general field; the cast relies on
    // Dimensions() adding TDimensionField items.
    auto *d = static_cast<TDimensionField *>(cube.Dimensions()->Add());
    d->SetCubeFieldName(name);
    d->SetCubeFieldDisplay(display);
    d->SetShow(show);
    d->SetSortBy(sortBy);
    return d;
}

TSummaryField *addSummary(TUniCube &cube, const QString &name, const QString &display)
{
    auto *s = static_cast<TSummaryField *>(cube.Summaries()->Add());
    s->SetCubeFieldName(name);
    s->SetCubeFieldDisplay(display);
    return s;
}

SalesCube::SalesCube()
    : source(std::make_unique<TMemTable>())
    , cube(std::make_unique<TUniCube>())
{
    // The order of these calls fixes the column numbers 0 to 5 that the setters below use.
    source->addField(u"Region"_s, ftString, 20);
    source->addField(u"City"_s, ftString, 20);
    source->addField(u"Month"_s, ftString, 20);
    source->addField(u"MonthNo"_s, ftInteger);
    source->addField(u"Amount"_s, ftFloat);
    source->addField(u"Qty"_s, ftInteger);
    source->createDataSet();
    struct Row {
        const char16_t *region, *city, *month;
        int monthNo;
        double amount;
        int qty;
    };
    const Row rows[] = {
        { u"Αττική", u"Αθήνα", u"Ιανουάριος", 1, 100.5, 3 },
        { u"Αττική", u"Αθήνα", u"Φεβρουάριος", 2, 50, 1 },
        { u"Αττική", u"Πειραιάς", u"Ιανουάριος", 1, 20, 2 },
        { u"Κρήτη", u"Χανιά", u"Μάρτιος", 3, 75.25, 5 },
        { u"Κρήτη", u"Ηράκλειο", u"Φεβρουάριος", 2, 10, 1 },
    };
    // Rows are written relative to the number beginBulk returns, and endBulk closes the batch once
    // all cells are set.
    const int first = source->beginBulk(int(std::size(rows)));
    for (int r = 0; r < int(std::size(rows)); ++r) {
        source->setString(0, first + r, QString::fromUtf16(rows[r].region));
        source->setString(1, first + r, QString::fromUtf16(rows[r].city));
        source->setString(2, first + r, QString::fromUtf16(rows[r].month));
        source->setInteger(3, first + r, rows[r].monthNo);
        source->setReal(4, first + r, rows[r].amount);
        source->setInteger(5, first + r, rows[r].qty);
    }
    source->endBulk();

    addDimension(*cube, u"Region"_s, u"Περιοχή"_s);
    addDimension(*cube, u"City"_s, u"Πόλη"_s);
    // Sorted by MonthNo because the names alone would put Μάρτιος before Φεβρουάριος.
    addDimension(*cube, u"Month"_s, u"Μήνας"_s, true, u"MonthNo"_s);
    addDimension(*cube, u"MonthNo"_s, u"Αρ. μήνα"_s, false);
    addSummary(*cube, u"Amount"_s, u"Ποσό"_s);
    addSummary(*cube, u"Qty"_s, u"Ποσότητα"_s);
    // The callback holds this, so the object has to stay where it is; its unique_ptr members and
    // declared destructor rule out copying and moving.
    cube->OnAfterBuilding = [this](QObject *) { ++builds; };
}

SalesCube::~SalesCube()
{
    // The cube points at the table, so it goes first. Member order would give the same; this line
    // keeps it true if the members are rearranged.
    cube.reset();
}

void SalesCube::attach()
{
    // Only a plain pointer is passed; source keeps the ownership.
    cube->SetDecisionDataset(source.get());
}

QStringList dimensionOrder(const TUniCube &cube)
{
    QStringList names;
    for (int i = 0; i < cube.Dimensions()->Count(); ++i)
        names << cube.Dimensions()->GetCubeField(i)->CubeFieldName();
    return names;
}

QStringList resultColumns(const TUniCube &cube)
{
    // Before the first build, or once the result is closed, there are no columns to name.
    return cube.DataSet()->active() ? cube.DataSet()->fieldNames() : QStringList();
}

} // namespace cubegridtest
