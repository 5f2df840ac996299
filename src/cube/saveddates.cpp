/*
 * Brings the saved value and filter texts of date dimensions to the normalized form for their
 * source column's type, leaving other dimensions alone.
 */
#include "cube/saveddates.h"

#include "cube/unicube.h"
#include "platform/table/memtable.h"
#include "platform/table/tableformat.h"

namespace {

void normalize(TCubeStringList &list, TFieldType type)
{
    QStringList texts = list.Texts();
    // Stays false when every text is already normal, and then the list is not written at all.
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
        // A dimension without a column name, or whose column the source lacks, has no type to go
        // by and keeps its texts.
        const TMemField *field = d->CubeFieldName().isEmpty() ? nullptr : source.findField(d->CubeFieldName());
        if (!field)
            continue;
        const TFieldType type = field->dataType();
        if (type != ftDate && type != ftDateTime && type != ftTimeStamp)
            continue;
        normalize(d->SavedValues(), type);
        normalize(d->SavedFilters(), type);
    }
}
