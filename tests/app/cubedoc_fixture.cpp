/*
 * Builds the sales cube whose figures the view tests compare against, and writes it to disk.
 * fillSalesCube() makes the table's fields first, then its rows, then the cube's definition, which
 * refers to the table's columns by name. writeSalesCube() lets the caller change the definition
 * before the file is written, so one data set serves many cases, including definitions that cannot
 * be built.
 */
#include "cubedoc_fixture.h"

#include "cube/cubefilewriter.h"

using namespace Qt::StringLiterals;

namespace cubedoc {

namespace {

void addDimension(TUniCube &cube, const QString &name, const QString &display, bool show = true,
    const QString &sortBy = QString())
{
    auto *d = static_cast<TDimensionField *>(cube.Dimensions()->Add());
    d->SetCubeFieldName(name);
    d->SetCubeFieldDisplay(display);
    d->SetShow(show);
    d->SetSortBy(sortBy);
}

void addSummary(TUniCube &cube, const QString &name, const QString &display)
{
    auto *s = static_cast<TSummaryField *>(cube.Summaries()->Add());
    s->SetCubeFieldName(name);
    s->SetCubeFieldDisplay(display);
}

} // namespace

void fillSalesCube(TUniCube &cube, TMemTable &source)
{
    source.addField(u"Region"_s, ftString, 20);
    source.addField(u"City"_s, ftString, 20);
    source.addField(u"Year"_s, ftInteger);
    source.addField(u"Month"_s, ftString, 20);
    source.addField(u"MonthNo"_s, ftInteger);
    source.addField(u"Product"_s, ftString, 20);
    source.addField(u"Amount"_s, ftFloat);
    source.addField(u"Qty"_s, ftInteger);
    source.createDataSet();
    const QStringList regions = { u"Αττική"_s, u"Κρήτη"_s };
    const QStringList cities = { u"Αθήνα"_s, u"Χανιά"_s, u"Πειραιάς"_s };
    const QStringList months = { u"Ιανουάριος"_s, u"Φεβρουάριος"_s, u"Μάρτιος"_s };
    const QStringList products = { u"Βιβλία"_s, u"Ποτά"_s };
    const int rows = 12;
    const int first = source.beginBulk(rows);
    // Row 4, for example, gets regions[0], cities[1], year 2023, months[1] with MonthNo 2,
    // products[0], Amount 52.5 and Qty 5. Year moves with Region and Month with City. Product
    // changes every two rows, so no two of the twelve rows share Region, City and Product.
    for (int r = 0; r < rows; ++r) {
        // The first argument is the column, counted in the order of the addField() calls above;
        // moving a field there means renumbering here.
        source.setString(0, first + r, regions[r % 2]);
        source.setString(1, first + r, cities[r % 3]);
        source.setInteger(2, first + r, 2023 + r % 2);
        source.setString(3, first + r, months[r % 3]);
        source.setInteger(4, first + r, 1 + r % 3);
        source.setString(5, first + r, products[(r / 2) % 2]);
        source.setReal(6, first + r, 10.5 * (r + 1));
        source.setInteger(7, first + r, r + 1);
    }
    source.endBulk();

    addDimension(cube, u"Region"_s, u"Περιοχή"_s);
    addDimension(cube, u"City"_s, u"Πόλη"_s);
    addDimension(cube, u"Year"_s, u"Έτος"_s);
    addDimension(cube, u"Month"_s, u"Μήνας"_s, true, u"MonthNo"_s);
    addDimension(cube, u"Product"_s, u"Προϊόν"_s);
    addDimension(cube, u"MonthNo"_s, u"Αρ. μήνα"_s, false);
    addSummary(cube, u"Amount"_s, u"Ποσό"_s);
    addSummary(cube, u"Qty"_s, u"Ποσότητα"_s);
    cube.SetShowSummaries(true);
    cube.SetTotalString(u"Σύνολο"_s);
    cube.SetFinalTotalString(u"Γενικό σύνολο"_s);
}

QString writeSalesCube(const QString &path, const std::function<void(TUniCube &)> &tweak)
{
    TUniCube cube;
    TMemTable source;
    fillSalesCube(cube, source);
    // An empty std::function throws when called, and the default argument is one.
    if (tweak)
        tweak(cube);
    WriteCubeFile(path, cube, &source);
    return path;
}

QStringList dimensionOrder(const TUniCube &cube)
{
    QStringList names;
    for (int i = 0; i < cube.Dimensions()->Count(); ++i)
        names << cube.Dimensions()->GetCubeField(i)->CubeFieldName();
    return names;
}

} // namespace cubedoc
