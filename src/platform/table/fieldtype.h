#pragma once

#include <QString>

// Field types of table columns, numbered as in the streams that carry them
// (cube files store the number), so the order must never change. The fixed
// underlying type makes any int a valid value: numbers read from a file are
// checked against the names after the conversion.
enum TFieldType : int {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
};

constexpr int fieldTypeCount = ftFMTBcd + 1;

// "ftString" for ftString; "ftUnknown" for a number out of range.
QString fieldTypeName(TFieldType type);
// Case-insensitive inverse of fieldTypeName; ftUnknown and *ok false when unknown.
TFieldType fieldTypeFromName(const QString &name, bool *ok = nullptr);
// Type from its stream number; ftUnknown and *ok false when out of range.
TFieldType fieldTypeFromInt(int value, bool *ok = nullptr);

// ftString, ftFixedChar, ftWideString, ftMemo.
bool isStringType(TFieldType type);
// ftSmallint, ftInteger, ftWord, ftLargeint, ftAutoInc (not ftBoolean).
bool isIntegerType(TFieldType type);
// ftFloat, ftCurrency, ftBCD, ftFMTBcd.
bool isRealType(TFieldType type);
// ftDate, ftTime, ftDateTime, ftTimeStamp.
bool isDateTimeType(TFieldType type);
// Integer or real.
bool isNumericType(TFieldType type);
// The types a table column can hold: the four groups above and ftBoolean.
bool isSupportedFieldType(TFieldType type);
