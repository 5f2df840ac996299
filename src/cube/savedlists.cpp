#include "cube/savedlists.h"

#include "cube/unicube.h"
#include "platform/table/memtable.h"
#include "platform/table/tableformat.h"
#include "platform/text/textcompare.h"

namespace {

void normalize(TCubeStringList &list, TFieldType type)
{
    QStringList texts = list.Texts();
    bool changed = false;
    for (QString &text : texts) {
        const QString normal = tablevalues::normalizedStampText(type, text);
        changed |= normal != text;
        text = normal;
    }
    // Through SetTexts: a sorted list orders the new texts and keeps the
    // first of any that became equal.
    if (changed)
        list.SetTexts(texts);
}

} // namespace

void normalizeSavedDateTexts(TUniCube &cube, const TMemTable &source)
{
    const TCubeFields &dimensions = *cube.Dimensions();
    for (int i = 0; i < dimensions.Count(); ++i) {
        TDimensionField *d = dimensions.Dimension(i);
        const TMemField *field
            = d->CubeFieldName().isEmpty() ? nullptr : source.findField(d->CubeFieldName());
        if (!field)
            continue;
        const TFieldType type = field->dataType();
        if (type != ftDate && type != ftDateTime && type != ftTimeStamp)
            continue;
        normalize(d->SavedValues(), type);
        normalize(d->SavedFilters(), type);
    }
}

void fillMissingSavedValues(TUniCube &cube, TMemTable &source)
{
    const TCubeFields &dimensions = *cube.Dimensions();
    for (int i = 0; i < dimensions.Count(); ++i) {
        TDimensionField *wanted = dimensions.Dimension(i);
        if (!wanted->SavedValues().IsEmpty() || wanted->CubeFieldName().isEmpty()
            || !source.findField(wanted->CubeFieldName()))
            continue;
        // A working copy with this dimension alone shown (its sort partner
        // hidden in front of it), built in full mode, collects the list.
        TUniCube work;
        work.Dimensions()->Assign(dimensions);
        const QString partner = wanted->SortBy();
        for (int k = 0; k < work.Dimensions()->Count(); ++k) {
            TDimensionField *d = work.Dimensions()->Dimension(k);
            const bool isWanted = k == i;
            const bool isPartner = !partner.isEmpty() && sameCubeFieldName(d->CubeFieldName(), partner)
                && source.findField(d->CubeFieldName());
            d->SetActive(isWanted || isPartner);
            d->SetOpenActive(isWanted || isPartner);
            d->SetShow(isWanted);
        }
        work.SetBuildMode(bmFull);
        work.SetDecisionDataset(&source);
        work.SetDecisionDataset(nullptr);
        wanted->SavedValues().SetTexts(work.Dimensions()->Dimension(i)->SavedValues().Texts());
    }
}
