#pragma once

// A small cube over a sales table, for the pivot bar and filter tests.

#include "cube/cubefields.h"
#include "cube/unicube.h"
#include "platform/table/memtable.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace pivottest {

struct Column {
    QString name;
    TFieldType type;
};

struct DimensionSpec {
    QString name;
    QString display;
    bool active = true;
    bool show = true;
    bool openActive = true;
    int size = 90;
};

// An open table with these columns and rows (a null QVariant is a null cell).
inline std::unique_ptr<TMemTable> makeTable(
    const std::vector<Column> &columns, const std::vector<std::vector<QVariant>> &rows)
{
    auto table = std::make_unique<TMemTable>();
    for (const Column &c : columns)
        table->addField(c.name, c.type, c.type == ftString ? 40 : 0);
    table->createDataSet();
    const int first = table->beginBulk(int(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < columns.size() && c < rows[r].size(); ++c)
            if (!rows[r][c].isNull())
                table->setCell(int(c), first + int(r), rows[r][c]);
    table->endBulk();
    return table;
}

// Region, Year, Product and Month of some sales, with their Amount.
inline std::unique_ptr<TMemTable> salesTable()
{
    using V = QVariant;
    return makeTable({ { QStringLiteral("Region"), ftString }, { QStringLiteral("Year"), ftInteger },
                         { QStringLiteral("Product"), ftString }, { QStringLiteral("Month"), ftString },
                         { QStringLiteral("Amount"), ftFloat } },
        {
            { V(u"Αθήνα"_s), V(2023), V(u"Λάδι"_s), V(u"Ιαν"_s), V(10.0) },
            { V(u"Αθήνα"_s), V(2024), V(u"Κρασί"_s), V(u"Φεβ"_s), V(20.0) },
            { V(u"Πάτρα"_s), V(2023), V(u"Λάδι"_s), V(u"Ιαν"_s), V(5.0) },
            { V(u"Πάτρα"_s), V(2024), V(u"Λάδι"_s), V(u"Μαρ"_s), V(7.0) },
            { V(u"Βόλος"_s), V(2024), V(u"Κρασί"_s), V(u"Φεβ"_s), V(3.0) },
        });
}

inline std::vector<DimensionSpec> salesDimensions()
{
    return {
        { QStringLiteral("Region"), QStringLiteral("Περιοχή") },
        { QStringLiteral("Year"), QStringLiteral("Έτος") },
        { QStringLiteral("Product"), QStringLiteral("Προϊόν") },
        { QStringLiteral("Month"), QStringLiteral("Μήνας") },
    };
}

// A cube with dimensions as given and the one summary Amount ("Ποσό"),
// counting its builds. The source is attached by attach(), which builds.
struct TestCube {
    std::unique_ptr<TMemTable> source;
    std::unique_ptr<TUniCube> cube;
    int builds = 0;

    explicit TestCube(const std::vector<DimensionSpec> &dimensions = salesDimensions(),
        std::unique_ptr<TMemTable> table = salesTable())
        : source(std::move(table))
        , cube(std::make_unique<TUniCube>())
    {
        for (const DimensionSpec &spec : dimensions) {
            auto *d = static_cast<TDimensionField *>(cube->Dimensions()->Add());
            d->SetCubeFieldName(spec.name);
            d->SetCubeFieldDisplay(spec.display);
            d->SetActive(spec.active);
            d->SetShow(spec.show);
            d->SetOpenActive(spec.openActive);
            d->SetCubeFieldSize(spec.size);
        }
        auto *s = static_cast<TSummaryField *>(cube->Summaries()->Add());
        s->SetCubeFieldName(QStringLiteral("Amount"));
        s->SetCubeFieldDisplay(QStringLiteral("Ποσό"));
        s->SetCubeFieldSize(70);
        cube->OnAfterBuilding = [this](QObject *) { ++builds; };
    }
    // The build counter holds on to this object.
    TestCube(const TestCube &) = delete;
    TestCube &operator=(const TestCube &) = delete;

    void attach() { cube->SetDecisionDataset(source.get()); }

    TDimensionField *dimension(const QString &name) const { return cube->FindDimension(name); }
    TMemTable *result() const { return cube->DataSet(); }
    // Result rows that are data rows (kind 0).
    int dataRows() const
    {
        TMemTable *r = result();
        if (!r->active())
            return 0;
        const int kind = r->fieldIndex(QStringLiteral("UniInternalSummaryType"));
        int n = 0;
        for (int p = 0; p < r->recordCount(); ++p)
            if (kind < 0 || r->value(kind, r->physicalRow(p)).toInt() == 0)
                ++n;
        return n;
    }
};

} // namespace pivottest
