#include "cube/cubefields.h"
#include "cube/unicube.h"
#include "cubereport/cubereport.h"
#include "platform/table/memtable.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct FieldSpec {
    QString name;
    int size;
    bool active = true;
    bool show = true; // dimensions: Show (false: a hidden sort key)
};

// A cube over Region, Year and Amount of a few sales; the fields as given.
struct TestCube {
    TMemTable source;
    TUniCube cube;

    TestCube(const std::vector<FieldSpec> &dimensions, const std::vector<FieldSpec> &summaries)
    {
        source.addField(u"Region"_s, ftString, 20);
        source.addField(u"Year"_s, ftInteger);
        source.addField(u"Product"_s, ftString, 20);
        source.addField(u"Amount"_s, ftFloat);
        source.addField(u"Count"_s, ftInteger);
        source.createDataSet();
        const struct {
            const char16_t *region;
            int year;
            const char16_t *product;
            double amount;
        } rows[] = {
            { u"Αθήνα", 2023, u"Λάδι", 1234.5 },
            { u"Αθήνα", 2024, u"Κρασί", 20 },
            { u"Πάτρα", 2023, u"Λάδι", 5.25 },
            { u"Πάτρα", 2024, u"Λάδι", 7 },
        };
        const int first = source.beginBulk(4);
        for (int i = 0; i < 4; ++i) {
            source.setString(0, first + i, QString::fromUtf16(rows[i].region));
            source.setInteger(1, first + i, rows[i].year);
            source.setString(2, first + i, QString::fromUtf16(rows[i].product));
            source.setReal(3, first + i, rows[i].amount);
            source.setInteger(4, first + i, 1);
        }
        source.endBulk();
        cube.SetShowSummaries(true);
        cube.SetTotalString(u"Σύνολο"_s);
        cube.SetFinalTotalString(u"Γενικό Σύνολο"_s);
        for (const FieldSpec &f : dimensions)
            static_cast<TDimensionField *>(add(cube.Dimensions(), f))->SetShow(f.show);
        for (const FieldSpec &f : summaries) {
            auto *s = static_cast<TSummaryField *>(add(cube.Summaries(), f));
            s->SetDecimals(2);
        }
        cube.SetDecisionDataset(&source);
    }

    static TCubeField *add(TCubeFields *list, const FieldSpec &spec)
    {
        TCubeField *f = list->Add();
        f->SetCubeFieldName(spec.name);
        f->SetCubeFieldDisplay(u"Τίτλος "_s + spec.name);
        f->SetCubeFieldSize(spec.size);
        f->SetActive(spec.active);
        return f;
    }
};

const TReportBand &band(const TCubeReport &r, TBandKind kind)
{
    return r.Report().Band(kind);
}

TEST(CubeReportLayout, ColumnWidthsShareTheBandInProportionToTheFieldSizes)
{
    struct Case {
        const char *name;
        std::vector<FieldSpec> dimensions;
        std::vector<FieldSpec> summaries;
        int orientation;
        QString title;
        bool path;
        std::vector<int> widths;
        std::vector<int> lefts;
    };
    const std::vector<Case> cases = {
        // 718 − 3 × 4 = 706 shared 10 : 20 : 10, each share truncated.
        { "the designed band", { { u"Region"_s, 10 }, { u"Year"_s, 20 } }, { { u"Amount"_s, 10 } }, 0, {},
            false, { 176, 353, 176 }, { 3, 179, 532 } },
        { "with title and path", { { u"Region"_s, 10 }, { u"Year"_s, 20 } }, { { u"Amount"_s, 10 } }, 0,
            u"Πωλήσεις"_s, true, { 176, 353, 176 }, { 3, 179, 532 } },
        // 1,047 − 12 = 1,035.
        { "landscape", { { u"Region"_s, 10 }, { u"Year"_s, 20 } }, { { u"Amount"_s, 10 } }, 1, u"Τ"_s, true,
            { 258, 517, 258 }, { 3, 261, 778 } },
        { "inactive fields take no column",
            { { u"Region"_s, 10 }, { u"Year"_s, 20, false }, { u"Product"_s, 30 } }, { { u"Amount"_s, 10 } },
            0, {}, false, { 141, 423, 141 }, { 3, 144, 567 } },
        // A dimension the grid does not show (a hidden sort key) would print
        // an empty column.
        { "dimensions the grid hides take no column",
            { { u"Region"_s, 10 }, { u"Year"_s, 20, true, false }, { u"Product"_s, 30 } },
            { { u"Amount"_s, 10 } }, 0, {}, false, { 141, 423, 141 }, { 3, 144, 567 } },
        { "summaries follow the dimensions", { { u"Region"_s, 90 } },
            { { u"Amount"_s, 90 }, { u"Count"_s, 45 } }, 0, {}, false, { 282, 282, 141 }, { 3, 285, 567 } },
        { "total size 0 shares equally", { { u"Region"_s, 0 }, { u"Year"_s, 0 } }, { { u"Amount"_s, 0 } }, 0,
            {}, false, { 235, 235, 235 }, { 3, 238, 473 } },
        { "no active field", { { u"Region"_s, 10, false } }, { { u"Amount"_s, 10, false } }, 0, {}, false, {},
            {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestCube t(c.dimensions, c.summaries);
        TCubeReport r;
        r.BuildReport(t.cube, u"/data/sales.qmx"_s, nullptr, c.title, c.orientation, c.path);
        const auto &captions = band(r, TBandKind::ColumnHeader).Elements;
        const auto &values = band(r, TBandKind::Detail).Elements;
        ASSERT_EQ(captions.size(), c.widths.size());
        ASSERT_EQ(values.size(), c.widths.size());
        const size_t dimensionCount = std::count_if(
            c.dimensions.begin(), c.dimensions.end(), [](const FieldSpec &f) { return f.active && f.show; });
        for (size_t i = 0; i < captions.size(); ++i) {
            EXPECT_EQ(captions[i].Geometry.width(), c.widths[i]) << i;
            EXPECT_EQ(captions[i].Geometry.left(), c.lefts[i]) << i;
            EXPECT_TRUE(captions[i].Font.bold());
            EXPECT_EQ(captions[i].Alignment, Qt::AlignHCenter);
            EXPECT_EQ(captions[i].Caption, u"Τίτλος "_s + captions[i].Name);
            // Dimension values start at the caption's left, summary values end
            // at its right edge.
            EXPECT_EQ(values[i].Name, captions[i].Name);
            EXPECT_EQ(values[i].Geometry.left(), captions[i].Geometry.left());
            EXPECT_EQ(values[i].Geometry.right(), captions[i].Geometry.right());
            EXPECT_EQ(values[i].Alignment, i < dimensionCount ? Qt::AlignLeft : Qt::AlignRight);
            EXPECT_EQ(values[i].Field, t.cube.DataSet()->fieldIndex(values[i].Name));
            // Centred vertically in their bands.
            EXPECT_EQ(captions[i].Geometry.top(),
                (TCubeReport::ColumnHeaderHeight - captions[i].Geometry.height()) / 2);
            EXPECT_EQ(
                values[i].Geometry.top(), (TCubeReport::DetailHeight - values[i].Geometry.height()) / 2);
        }
        EXPECT_EQ(r.Report().BandWidth(), c.orientation == 1 ? 1047 : 718);
        EXPECT_EQ(
            r.Report().Orientation(), c.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
        EXPECT_EQ(band(r, TBandKind::Title).Enabled, !c.title.isEmpty());
        EXPECT_EQ(band(r, TBandKind::PageHeader).Find(u"lbFileName"_s)->Caption,
            c.path ? u"/data/sales.qmx"_s : QString());
    }
}

TEST(CubeReportLayout, TitleCentredFourPointsLargerAndTheReportBoldFromThen)
{
    for (const bool landscape : { false, true }) {
        for (const QString &title : { QString(), u"Πωλήσεις ανά περιοχή"_s }) {
            SCOPED_TRACE(title.toStdString() + (landscape ? " landscape" : " portrait"));
            TestCube t({ { u"Region"_s, 10 } }, { { u"Amount"_s, 10 } });
            TCubeReport r;
            r.BuildReport(t.cube, u"/data/sales.qmx"_s, nullptr, title, landscape ? 1 : 0, true);
            const int width = r.Report().BandWidth();
            const bool titled = !title.isEmpty();
            EXPECT_EQ(r.Report().ReportTitle(), titled ? title : u"/data/sales.qmx"_s);
            EXPECT_EQ(r.BaseStyle(), titled ? int(fsBold) : 0);
            const TReportBand &titleBand = band(r, TBandKind::Title);
            EXPECT_EQ(titleBand.Height, 40);
            if (titled) {
                const TReportElement *lb = titleBand.Find(u"lbTitle"_s);
                ASSERT_NE(lb, nullptr);
                EXPECT_EQ(lb->Caption, title);
                EXPECT_EQ(lb->Font.pixelSize(), 13); // 6 + 4 points
                EXPECT_EQ(lb->Geometry.left(), (width - lb->Geometry.width()) / 2);
                EXPECT_EQ(lb->Geometry.width(), reportTextWidth(lb->Font, title));
            }
            for (const TReportElement &v : band(r, TBandKind::Detail).Elements)
                EXPECT_EQ(v.Font.bold(), titled);
            // The footer: "Σελίδα: " ends 2 pixels left of the centre, the
            // number starts 2 pixels right of it, both in the report font.
            const TReportBand &footer = band(r, TBandKind::PageFooter);
            const TReportElement *caption = footer.Find(u"qrPage"_s);
            const TReportElement *number = footer.Find(u"QRPageNumber"_s);
            ASSERT_TRUE(caption && number);
            EXPECT_EQ(caption->Caption, u"Σελίδα: "_s);
            EXPECT_EQ(caption->Geometry.left() + caption->Geometry.width(), width / 2 - 2);
            EXPECT_EQ(number->Geometry.left(), width / 2 + 2);
            EXPECT_EQ(number->Kind, TReportElementKind::PageNumber);
            EXPECT_EQ(caption->Font.bold(), titled);
            EXPECT_EQ(number->Font.bold(), titled);
            EXPECT_EQ(caption->Font.family(), u"Arial"_s);
            EXPECT_EQ(caption->Font.pixelSize(), 8);
            // Lines across the header and the footer; the path flush right.
            EXPECT_EQ(band(r, TBandKind::PageHeader).Find(u"HShape"_s)->Geometry.width(), width);
            EXPECT_EQ(footer.Find(u"FShape"_s)->Geometry.width(), width);
            const TReportElement *path = band(r, TBandKind::PageHeader).Find(u"lbFileName"_s);
            EXPECT_EQ(path->Geometry.left() + path->Geometry.width(), width);
        }
    }
}

TEST(CubeReportLayout, AChosenFontReplacesTheDesignedOne)
{
    TestCube t({ { u"Region"_s, 10 } }, { { u"Amount"_s, 10 } });
    QFont chosen(u"DejaVu Serif"_s);
    chosen.setPointSize(9);
    chosen.setItalic(true);
    TCubeReport r;
    r.BuildReport(t.cube, u"f.qmx"_s, &chosen, u"Τίτλος"_s, 0, false);
    const TReportElement &value = band(r, TBandKind::Detail).Elements.at(0);
    EXPECT_EQ(value.Font.family(), u"DejaVu Serif"_s);
    EXPECT_EQ(value.Font.pixelSize(), 12); // 9 points
    EXPECT_TRUE(value.Font.italic());
    EXPECT_EQ(r.BaseStyle(), fsBold | fsItalic);
    EXPECT_EQ(band(r, TBandKind::Title).Find(u"lbTitle"_s)->Font.pixelSize(), 17); // 13 points
    // The path label keeps its own designed font.
    EXPECT_EQ(band(r, TBandKind::PageHeader).Find(u"lbFileName"_s)->Font.family(), u"Arial"_s);
}

TEST(CubeReportRows, DataSubtotalAndTotalRowsPrintInTheirStyles)
{
    for (const QString &title : { QString(), u"Τίτλος"_s }) {
        SCOPED_TRACE(title.toStdString());
        TestCube t({ { u"Region"_s, 10 }, { u"Year"_s, 10 } }, { { u"Amount"_s, 10 } });
        TCubeReport r;
        r.BuildReport(t.cube, u"f.qmx"_s, nullptr, title, 0, false);
        ASSERT_GE(r.SummaryTypeField(), 0);
        const int base = r.BaseStyle();
        const TMemTable &result = *t.cube.DataSet();
        const int kindColumn = result.fieldIndex(u"UniInternalSummaryType"_s);
        TReportElement value = band(r, TBandKind::Detail).Elements.at(0);
        ASSERT_TRUE(value.OnPrint);
        int seen[3] = {};
        for (int record = 0; record < result.recordCount(); ++record) {
            const int kind = int(result.column(kindColumn).integer(result.physicalRow(record)));
            value.OnPrint(value, record);
            const int expected = kind == 0 ? base : kind == 1 ? base | fsBold : base | fsBold | fsItalic;
            EXPECT_EQ(fontStyles(value.Font), expected) << "record " << record << " kind " << kind;
            ++seen[kind];
        }
        EXPECT_EQ(seen[0], 4);
        EXPECT_EQ(seen[1], 2);
        EXPECT_EQ(seen[2], 1);
    }
}

TEST(CubeReportRows, AnUnknownRowKindKeepsTheStyleBefore)
{
    TestCube t({ { u"Region"_s, 10 } }, { { u"Amount"_s, 10 } });
    TCubeReport r;
    r.BuildReport(t.cube, u"f.qmx"_s, nullptr, QString(), 0, false);
    TMemTable &result = *t.cube.DataSet();
    const int kindColumn = result.fieldIndex(u"UniInternalSummaryType"_s);
    result.beginBulk(0);
    result.setInteger(kindColumn, result.physicalRow(0), 1); // subtotal
    result.setInteger(kindColumn, result.physicalRow(1), 7); // unknown
    result.setInteger(kindColumn, result.physicalRow(2), 256 + 2); // low byte 2
    result.endBulk();
    TReportElement value = band(r, TBandKind::Detail).Elements.at(0);
    value.OnPrint(value, 0);
    EXPECT_EQ(fontStyles(value.Font), int(fsBold));
    value.OnPrint(value, 1);
    EXPECT_EQ(fontStyles(value.Font), int(fsBold));
    value.OnPrint(value, 2);
    EXPECT_EQ(fontStyles(value.Font), fsBold | fsItalic);
}

TEST(CubeReportRows, ValuesPrintAsTheGridShowsThem)
{
    TestCube t({ { u"Region"_s, 10 } }, { { u"Amount"_s, 10 } });
    TCubeReport r;
    r.BuildReport(t.cube, u"f.qmx"_s, nullptr, QString(), 0, false);
    const TReportDataSet &data = *r.Report().DataSet();
    const TMemTable &result = *t.cube.DataSet();
    ASSERT_EQ(data.RecordCount(), result.recordCount());
    const int amount = result.fieldIndex(u"Amount"_s);
    // The first row: Athens, 1,234.5 + 20 in the Greek locale's "#,##0.00".
    EXPECT_EQ(data.FieldText(0, result.fieldIndex(u"Region"_s)), u"Αθήνα"_s);
    EXPECT_EQ(data.FieldText(0, amount), u"1.254,50"_s);
    for (int record = 0; record < data.RecordCount(); ++record)
        EXPECT_EQ(data.FieldText(record, amount), result.displayText(amount, result.physicalRow(record)));
    const QLocale greek;
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(data.FieldText(0, amount), u"1,254.50"_s);
    QLocale::setDefault(greek);
}

} // namespace
