/*
 * Converts field types to and from names and numbers, and sorts them into the groups that decide
 * how a column stores them. The type's number is the index of its name, so one table serves both
 * directions. Failure is reported through ok, which may be null, because ftUnknown is also a
 * proper result.
 */
#include "platform/table/fieldtype.h"

#include <array>

namespace {

// Must follow the order of TFieldType exactly. A type added to the enum without a name here would
// leave a null pointer at the end.
constexpr std::array<const char *, fieldTypeCount> typeNames = {
    "ftUnknown",
    "ftString",
    "ftSmallint",
    "ftInteger",
    "ftWord",
    "ftBoolean",
    "ftFloat",
    "ftCurrency",
    "ftBCD",
    "ftDate",
    "ftTime",
    "ftDateTime",
    "ftBytes",
    "ftVarBytes",
    "ftAutoInc",
    "ftBlob",
    "ftMemo",
    "ftGraphic",
    "ftFmtMemo",
    "ftParadoxOle",
    "ftDBaseOle",
    "ftTypedBinary",
    "ftCursor",
    "ftFixedChar",
    "ftWideString",
    "ftLargeint",
    "ftADT",
    "ftArray",
    "ftReference",
    "ftDataSet",
    "ftOraBlob",
    "ftOraClob",
    "ftVariant",
    "ftInterface",
    "ftIDispatch",
    "ftGuid",
    "ftTimeStamp",
    "ftFMTBcd",
};

} // namespace

QString fieldTypeName(TFieldType type)
{
    // The enum can hold any int, so the number is checked before it serves as an index.
    const int i = int(type);
    if (i < 0 || i >= fieldTypeCount)
        return QLatin1String(typeNames[0]);
    return QLatin1String(typeNames[size_t(i)]);
}

TFieldType fieldTypeFromName(const QString &name, bool *ok)
{
    const QString wanted = name.trimmed();
    // Starts at 0, so the text "ftunknown" is found with ok true, unlike a name that is not in the
    // table.
    for (int i = 0; i < fieldTypeCount; ++i) {
        if (wanted.compare(QLatin1String(typeNames[size_t(i)]), Qt::CaseInsensitive) == 0) {
            if (ok)
                *ok = true;
            return TFieldType(i);
        }
    }
    if (ok)
        *ok = false;
    return ftUnknown;
}

TFieldType fieldTypeFromInt(int value, bool *ok)
{
    const bool good = value >= 0 && value < fieldTypeCount;
    if (ok)
        *ok = good;
    return good ? TFieldType(value) : ftUnknown;
}

bool isStringType(TFieldType type)
{
    return type == ftString || type == ftFixedChar || type == ftWideString || type == ftMemo;
}

bool isIntegerType(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftLargeint
        || type == ftAutoInc;
}

bool isRealType(TFieldType type)
{
    return type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd;
}

bool isDateTimeType(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

bool isNumericType(TFieldType type)
{
    return isIntegerType(type) || isRealType(type);
}

// Binary and object types such as ftBlob, ftBytes and ftArray fall outside.
bool isSupportedFieldType(TFieldType type)
{
    return isStringType(type) || isNumericType(type) || isDateTimeType(type) || type == ftBoolean;
}
