/*
 * Captures what a cube would build from as a value that can be compared with another, and watches
 * the source for later changes. buildShapeOf records the source, its row count and a list of text
 * facts, which sameDetailRows compares one by one and in order. watchSource ties the source's
 * change signal to a shared flag, and a flag once set rules the shape out as a match.
 */
#include "cube/cubebuildshape.h"

#include "cube/unicube.h"
#include "platform/table/memtable.h"
#include "platform/text/textcompare.h"

using namespace Qt::StringLiterals;

namespace {

// Texts joined by a character no cube name or value holds in practice; the
// count in front keeps two lists that join alike apart.
QString joined(const QStringList &texts)
{
    // Without the count, an empty list and a list of one empty text would both join to nothing;
    // with it they start with 0 and 1.
    return QString::number(texts.size()) + u'\x1f' + texts.join(u'\x1f');
}

} // namespace

TCubeBuildShape::TCubeBuildShape(const TCubeBuildShape &other)
    : source(other.source)
    , sourceRows(other.sourceRows)
    , fed(other.fed)
    , facts(other.facts)
    , resultRows(other.resultRows)
    , sourceChanged(std::make_shared<bool>(*other.sourceChanged))
{
    // A copy watches nothing: only the kept shape does.
}

TCubeBuildShape::~TCubeBuildShape()
{
    QObject::disconnect(sourceLink);
}

void TCubeBuildShape::watchSource()
{
    QObject::disconnect(sourceLink);
    if (!source)
        return;
    // The slot holds the flag itself and not this shape, so it stays valid whatever happens to the
    // shape. Watching again replaces the link but does not clear the flag.
    std::shared_ptr<bool> changed = sourceChanged;
    sourceLink = QObject::connect(source, &TMemTable::dataSetChanged, [changed] { *changed = true; });
}

TCubeBuildShape buildShapeOf(const TUniCube &cube)
{
    TCubeBuildShape shape;
    shape.source = cube.DecisionDataset();
    shape.sourceRows = shape.source && shape.source->active() ? shape.source->rowCount() : -1;
    shape.fed = cube.Feed() != nullptr;
    const TCubeFields &dimensions = *cube.Dimensions();
    const TCubeFields &summaries = *cube.Summaries();
    QStringList columns;
    for (int i = 0; i < dimensions.Count(); ++i)
        columns << fieldNameKey(dimensions.GetCubeField(i)->CubeFieldName());
    for (int i = 0; i < summaries.Count(); ++i)
        columns << fieldNameKey(summaries.GetCubeField(i)->CubeFieldName());
    shape.facts << u"columns "_s + joined(columns);
    for (int i = 0; i < dimensions.Count(); ++i) {
        const TDimensionField *d = dimensions.Dimension(i);
        const QString name = fieldNameKey(d->CubeFieldName());
        if (cube.takesPart(d)) {
            // A shown dimension's filters drop rows; a hidden one's do not.
            shape.facts << u"index %1 %2 %3 "_s.arg(name).arg(int(d->OrderOption())).arg(d->Show() ? 1 : 0)
                    + (d->Show() ? joined(d->SavedFilters().Texts()) : QString());
        } else if (d->filterOnly() && d->Active() && d->OpenActive() && !d->SavedFilters().IsEmpty()) {
            shape.facts << u"filter %1 "_s.arg(name) + joined(d->SavedFilters().Texts());
        }
    }
    for (int i = 0; i < summaries.Count(); ++i) {
        const TSummaryField *s = summaries.Summary(i);
        if (!s->Active())
            continue;
        // An inactive summary leaves only its name in the columns fact. The expression comes last
        // because it is free text of any length.
        shape.facts << u"summary %1 %2 %3 "_s.arg(fieldNameKey(s->CubeFieldName()))
                           .arg(int(s->SummaryType()))
                           .arg(s->Summary() ? 1 : 0)
                + s->Expression();
    }
    return shape;
}
