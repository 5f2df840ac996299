#pragma once

#include "cube/cubestringlist.h"
#include "platform/table/fieldtype.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TCubeFields;

// What field definitions ask of the cube that owns them: the type of a
// column of its source table. The cube implements it.
class TFieldTypeSource
{
public:
    virtual ~TFieldTypeSource() = default;
    // True and the type when the source has a column of that name
    // (case-insensitive); false without a source.
    virtual bool sourceFieldType(const QString &name, TFieldType *type) const = 0;
};

// How a summary's values combine into subtotals and the grand total.
enum TSummaryType {
    stSummary,
    stAverage,
    stMaximum,
    stMinimum,
    stAverageSummary,
};
constexpr int summaryTypeCount = stAverageSummary + 1;

// One value into a summary's accumulator. An accumulator of 0 counts as
// empty for the average, the maximum and the minimum; the average halves as
// it goes instead of counting values.
constexpr double combineSummary(TSummaryType type, double accumulator, double value)
{
    switch (type) {
    case stAverage:
        return accumulator == 0 ? value : (accumulator + value) / 2;
    case stMaximum:
        return accumulator == 0 ? value : (value > accumulator ? value : accumulator);
    case stMinimum:
        return accumulator == 0 ? value : (value < accumulator ? value : accumulator);
    case stSummary:
    case stAverageSummary:
        break;
    }
    return accumulator + value;
}

// Direction of a dimension in the row order.
enum TOrderOption {
    ooAscending,
    ooDescending,
};
constexpr int orderOptionCount = ooDescending + 1;

// Identifiers as cube streams and definitions write them ("stMaximum").
QString summaryTypeName(TSummaryType type);
TSummaryType summaryTypeFromName(const QString &name, bool *ok = nullptr); // case-insensitive
QString orderOptionName(TOrderOption option);
TOrderOption orderOptionFromName(const QString &name, bool *ok = nullptr); // case-insensitive

// One field definition of a cube: names a column of the source table.
class TCubeField
{
public:
    explicit TCubeField(TCubeFields *collection = nullptr);
    virtual ~TCubeField();
    TCubeField(const TCubeField &) = delete;
    TCubeField &operator=(const TCubeField &) = delete;

    bool Active() const { return m_active; }
    void SetActive(bool value) { m_active = value; }

    const QString &CubeFieldName() const { return m_cubeFieldName; }
    // Stores a changed name and takes the same-named source column's type.
    void SetCubeFieldName(const QString &value);

    const QString &CubeFieldDisplay() const { return m_cubeFieldDisplay; }
    void SetCubeFieldDisplay(const QString &value) { m_cubeFieldDisplay = value; }

    int CubeFieldSize() const { return m_cubeFieldSize; }
    void SetCubeFieldSize(int value) { m_cubeFieldSize = value; }

    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType value) { m_dataType = value; }

    // CubeFieldName, or "CubeField" and the index when the name is empty.
    QString DisplayName() const;

    TCubeFields *Collection() const { return m_collection; }
    // Position in the collection; -1 outside one.
    int Index() const;
    // Moves the item to another position of its collection.
    void SetIndex(int value);

    // Copies the settings of source, bracketed by the collection's update lock.
    void Assign(const TCubeField &source);

protected:
    virtual void assignFields(const TCubeField &source);

private:
    friend class TCubeFields;

    TCubeFields *m_collection = nullptr;
    bool m_active = true;
    QString m_cubeFieldName;
    QString m_cubeFieldDisplay;
    int m_cubeFieldSize = 90;
    TFieldType m_dataType = ftUnknown;
};

// A grouping level of the cross-tab.
class TDimensionField : public TCubeField
{
public:
    explicit TDimensionField(TCubeFields *collection = nullptr);

    const QString &SortBy() const { return m_sortBy; }
    // Stores a changed partner; SavedValues is sorted exactly when it is empty.
    void SetSortBy(const QString &value);

    bool Show() const { return m_show; }
    void SetShow(bool value) { m_show = value; }

    bool OpenActive() const { return m_openActive; }
    void SetOpenActive(bool value) { m_openActive = value; }

    bool SubTotal() const { return m_subTotal; }
    void SetSubTotal(bool value) { m_subTotal = value; }

    // A dimension that filters without grouping: while Active and opened,
    // its SavedFilters drop rows, but it is neither in the index nor a
    // level. A role a view gives its working copy of a cube; not stored in
    // cube files and not copied by Assign.
    bool filterOnly() const { return m_filterOnly; }
    void setFilterOnly(bool value) { m_filterOnly = value; }

    TOrderOption OrderOption() const { return m_orderOption; }
    void SetOrderOption(TOrderOption value) { m_orderOption = value; }

    // The distinct texts seen by the last full build.
    TCubeStringList &SavedValues() { return m_savedValues; }
    const TCubeStringList &SavedValues() const { return m_savedValues; }
    // The texts the user excluded; always sorted.
    TCubeStringList &SavedFilters() { return m_savedFilters; }
    const TCubeStringList &SavedFilters() const { return m_savedFilters; }

protected:
    void assignFields(const TCubeField &source) override;

private:
    QString m_sortBy;
    bool m_show = true;
    bool m_openActive = true;
    bool m_subTotal = true;
    bool m_filterOnly = false;
    TOrderOption m_orderOption = ooAscending;
    TCubeStringList m_savedValues;
    TCubeStringList m_savedFilters;
};

// A measure of the cube.
class TSummaryField : public TCubeField
{
public:
    explicit TSummaryField(TCubeFields *collection = nullptr);

    qint16 Decimals() const { return m_decimals; }
    void SetDecimals(qint16 value) { m_decimals = value; }

    bool Summary() const { return m_summary; }
    void SetSummary(bool value) { m_summary = value; }

    TSummaryType SummaryType() const { return m_summaryType; }
    void SetSummaryType(TSummaryType value) { m_summaryType = value; }

    const QString &Expression() const { return m_expression; }
    void SetExpression(const QString &value) { m_expression = value; }

    // "#,##0", then "." and Decimals zeros when Decimals is above 0.
    QString DisplayFormat() const;

protected:
    void assignFields(const TCubeField &source) override;

private:
    qint16 m_decimals = 0;
    bool m_summary = true;
    TSummaryType m_summaryType = stSummary;
    QString m_expression;
};

// An ordered collection of dimensions or of summaries, owned by a cube.
class TCubeFields
{
public:
    enum class TItemClass { Dimension, Summary };

    TCubeFields(TFieldTypeSource *owner, TItemClass itemClass);
    ~TCubeFields();
    TCubeFields(const TCubeFields &) = delete;
    TCubeFields &operator=(const TCubeFields &) = delete;

    TFieldTypeSource *Owner() const { return m_owner; }
    TItemClass ItemClass() const { return m_itemClass; }

    int Count() const { return int(m_items.size()); }
    // The item at index; throws the list-index error when out of range.
    TCubeField *GetCubeField(int index) const;
    TCubeField *operator[](int index) const { return GetCubeField(index); }
    // The same item as its class; nullptr when the collection holds the other class.
    TDimensionField *Dimension(int index) const;
    TSummaryField *Summary(int index) const;
    int IndexOf(const TCubeField *item) const;

    // A new item of the collection's class, appended.
    TCubeField *Add();
    void Delete(int index);
    void Clear();
    // Moves the item at from to position to (the others shift).
    void Move(int from, int to);

    // Replaces the items by copies of source's (Assign of each item).
    void Assign(const TCubeFields &source);

    // Items whose name is a column of the owner's source take its type.
    void UpdateDataTypes();

    // Change notification, held back while updates are locked (see
    // TCubeFieldsUpdate, which also unlocks when an exception passes).
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    std::function<void()> OnChange;

private:
    void changed();

    TFieldTypeSource *m_owner;
    TItemClass m_itemClass;
    std::vector<std::unique_ptr<TCubeField>> m_items;
    int m_updateCount = 0;
};

// Holds a collection's update lock for a scope, also when an exception
// leaves it: one change notification at the end.
class TCubeFieldsUpdate
{
public:
    explicit TCubeFieldsUpdate(TCubeFields *fields)
        : m_fields(fields)
    {
        if (m_fields)
            m_fields->BeginUpdate();
    }
    ~TCubeFieldsUpdate()
    {
        if (m_fields)
            m_fields->EndUpdate();
    }
    TCubeFieldsUpdate(const TCubeFieldsUpdate &) = delete;
    TCubeFieldsUpdate &operator=(const TCubeFieldsUpdate &) = delete;

private:
    TCubeFields *m_fields;
};
