/*
 * Ties a cube to its source table and answers which fields take part in a build.
 * SetDecisionDataset links the source's activeChanged signal to SourceStateChanged, so opening the
 * source calls BuildCube and closing it closes the result. The drill index and the last build
 * shape are dropped when the source is replaced or destroyed. The name lists are made anew from
 * the fields on each call, in the cube's order.
 */
#include "cube/unicube.h"

#include "cube/cubebuilderorder.h"
#include "cube/cubebuildshape.h"
#include "cube/cubedrill.h"
#include "platform/table/memtable.h"
#include "platform/text/textcompare.h"

#include <algorithm>

namespace {

template <class T> T *findField(const TCubeFields &fields, const QString &name)
{
    // The first match wins. The cast is unchecked, so T must fit the list's item class:
    // FindDimension passes m_dimensions, FindSummary m_summaries.
    for (int i = 0; i < fields.Count(); ++i)
        if (sameCubeFieldName(fields.GetCubeField(i)->CubeFieldName(), name))
            return static_cast<T *>(fields.GetCubeField(i));
    return nullptr;
}

} // namespace

TCubeFeed::~TCubeFeed() = default;

TUniCube::TUniCube(QObject *parent)
    : QObject(parent)
    , m_dimensions(std::make_unique<TCubeFields>(this, TCubeFields::TItemClass::Dimension))
    , m_summaries(std::make_unique<TCubeFields>(this, TCubeFields::TItemClass::Summary))
    , m_result(std::make_unique<TMemTable>())
{
}

TUniCube::~TUniCube()
{
    // Set before anything is torn down, so that a late state change finds it and returns without
    // building.
    m_destroying = true;
    detachSource();
    // The blocks builds keep for the next build are not needed any more.
    releaseBigBlocks();
}

void TUniCube::detachSource()
{
    QObject::disconnect(m_sourceStateLink);
    QObject::disconnect(m_sourceDestroyedLink);
    m_sourceStateLink = {};
    m_sourceDestroyedLink = {};
}

void TUniCube::SetDecisionDataset(TMemTable *value)
{
    if (value == m_source)
        return;
    detachSource();
    m_source = value;
    m_drillIndex.reset();
    m_lastBuildShape.reset();
    // Comes after the pointer is set, since sourceFieldType answers from m_source.
    m_dimensions->UpdateDataTypes();
    m_summaries->UpdateDataTypes();
    if (!m_source)
        return;
    // A source that goes away leaves the cube without one; by then it is no
    // longer a table, so only the pointer is dropped.
    m_sourceDestroyedLink = QObject::connect(m_source, &QObject::destroyed, this, [this] {
        detachSource();
        m_source = nullptr;
        m_drillIndex.reset();
        m_lastBuildShape.reset();
    });
    m_sourceStateLink
        = QObject::connect(m_source, &TMemTable::activeChanged, this, [this] { SourceStateChanged(); });
    // A source that is already open sends no activeChanged for it, so the first build starts here.
    if (m_source->active())
        BuildCube();
}

void TUniCube::SourceStateChanged()
{
    if (m_destroying || !m_source)
        return;
    if (m_source->active())
        BuildCube();
    else {
        m_lastBuildShape.reset();
        m_result->close();
    }
}

void TUniCube::SetShowSummaries(bool value)
{
    if (value == m_showSummaries)
        return;
    m_showSummaries = value;
    if (m_source && m_source->active())
        BuildCube();
}

bool TUniCube::sourceFieldType(const QString &name, TFieldType *type) const
{
    // On false, *type is left as it was, so a caller must test the result first.
    if (!m_source)
        return false;
    const TMemField *field = m_source->findField(name);
    if (!field)
        return false;
    *type = field->dataType();
    return true;
}

TDimensionField *TUniCube::FindDimension(const QString &name) const
{
    return findField<TDimensionField>(*m_dimensions, name);
}

TSummaryField *TUniCube::FindSummary(const QString &name) const
{
    return findField<TSummaryField>(*m_summaries, name);
}

QString TUniCube::PivotFieldNames() const
{
    QString names;
    for (int i = 0; i < m_dimensions->Count(); ++i) {
        const TDimensionField *d = m_dimensions->Dimension(i);
        if (d->Active() && d->Show())
            names += d->CubeFieldName() + QLatin1Char(';');
    }
    return names;
}

QString TUniCube::ShownFieldNames() const
{
    QString names;
    for (int i = 0; i < m_dimensions->Count(); ++i) {
        const TDimensionField *d = m_dimensions->Dimension(i);
        // Narrower than PivotFieldNames: a dimension also has to be open.
        if (d->Active() && d->Show() && d->OpenActive())
            names += d->CubeFieldName() + QLatin1Char(';');
    }
    return names;
}

void TUniCube::IndexFieldNames(QString *fields, QString *descFields) const
{
    // Both lists start from empty. With A ascending and B descending, both taking part, fields
    // becomes "A;B;" and descFields "B;".
    fields->clear();
    descFields->clear();
    for (int i = 0; i < m_dimensions->Count(); ++i) {
        const TDimensionField *d = m_dimensions->Dimension(i);
        if (!takesPart(d))
            continue;
        *fields += d->CubeFieldName() + QLatin1Char(';');
        if (d->OrderOption() == ooDescending)
            *descFields += d->CubeFieldName() + QLatin1Char(';');
    }
}

bool TUniCube::takesPart(const TDimensionField *dimension) const
{
    if (!dimension->Active() || !dimension->OpenActive() || dimension->filterOnly())
        return false;
    if (dimension->Show())
        return true;
    // A hidden dimension depends on who names it in SortBy. Say Month sorts by a hidden MonthNo:
    // while Month is active and open, MonthNo takes part; once Month is closed and no other
    // dimension sorts by it, named is true and MonthNo drops out.
    bool named = false;
    for (int i = 0; i < m_dimensions->Count(); ++i) {
        const TDimensionField *d = m_dimensions->Dimension(i);
        // A dimension that sorts by itself does not count as its own user.
        if (d == dimension || d->SortBy().isEmpty()
            || !sameCubeFieldName(d->SortBy(), dimension->CubeFieldName()))
            continue;
        if (d->Active() && d->OpenActive())
            return true;
        named = true;
    }
    // A hidden dimension nobody sorts by takes part as before.
    return !named;
}

QString TUniCube::SummaryFieldNames() const
{
    QStringList names;
    for (int i = 0; i < m_summaries->Count(); ++i) {
        const TSummaryField *s = m_summaries->Summary(i);
        if (s->Active())
            names << s->CubeFieldName();
    }
    // Joined without a trailing ';', unlike the dimension lists: "A;B", and an empty text when no
    // summary is active.
    return names.join(QLatin1Char(';'));
}
