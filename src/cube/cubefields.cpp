#include "cube/cubefields.h"

#include "platform/base/error.h"

#include <array>

namespace {

const std::array<const char16_t *, summaryTypeCount> kSummaryTypeNames = {
    u"stSummary",
    u"stAverage",
    u"stMaximum",
    u"stMinimum",
    u"stAverageSummary",
};
const std::array<const char16_t *, orderOptionCount> kOrderOptionNames = {
    u"ooAscending",
    u"ooDescending",
};

template <std::size_t N>
int identifierIndex(const std::array<const char16_t *, N> &names, const QString &name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (name.compare(QStringView(names[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

[[noreturn]] void listIndexError(int index)
{
    throw EZyrError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

QString summaryTypeName(TSummaryType type)
{
    const int i = int(type);
    return i >= 0 && i < summaryTypeCount ? QString::fromUtf16(kSummaryTypeNames[i]) : QString();
}

TSummaryType summaryTypeFromName(const QString &name, bool *ok)
{
    const int i = identifierIndex(kSummaryTypeNames, name);
    if (ok)
        *ok = i >= 0;
    return i >= 0 ? TSummaryType(i) : stSummary;
}

QString orderOptionName(TOrderOption option)
{
    const int i = int(option);
    return i >= 0 && i < orderOptionCount ? QString::fromUtf16(kOrderOptionNames[i]) : QString();
}

TOrderOption orderOptionFromName(const QString &name, bool *ok)
{
    const int i = identifierIndex(kOrderOptionNames, name);
    if (ok)
        *ok = i >= 0;
    return i >= 0 ? TOrderOption(i) : ooAscending;
}

// TCubeField

TCubeField::TCubeField(TCubeFields *collection)
    : m_collection(collection)
{
}

TCubeField::~TCubeField() = default;

void TCubeField::SetCubeFieldName(const QString &value)
{
    if (value == m_cubeFieldName)
        return;
    m_cubeFieldName = value;
    if (!m_collection || !m_collection->Owner())
        return;
    TFieldType type = ftUnknown;
    if (m_collection->Owner()->sourceFieldType(m_cubeFieldName, &type))
        m_dataType = type;
}

QString TCubeField::DisplayName() const
{
    if (!m_cubeFieldName.isEmpty())
        return m_cubeFieldName;
    return QStringLiteral("CubeField%1").arg(Index());
}

int TCubeField::Index() const
{
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TCubeField::SetIndex(int value)
{
    const int current = Index();
    if (current >= 0 && current != value)
        m_collection->Move(current, value);
}

void TCubeField::Assign(const TCubeField &source)
{
    if (&source == this)
        return;
    TCubeFieldsUpdate lock(m_collection);
    assignFields(source);
}

void TCubeField::assignFields(const TCubeField &source)
{
    // The name is copied as a value: the copy keeps the source's DataType.
    m_cubeFieldName = source.m_cubeFieldName;
    m_cubeFieldDisplay = source.m_cubeFieldDisplay;
    m_cubeFieldSize = source.m_cubeFieldSize;
    m_active = source.m_active;
    m_dataType = source.m_dataType;
}

// TDimensionField

TDimensionField::TDimensionField(TCubeFields *collection)
    : TCubeField(collection)
{
    SetCubeFieldSize(120);
    m_savedValues.SetSorted(true);
    m_savedFilters.SetSorted(true);
}

void TDimensionField::SetSortBy(const QString &value)
{
    if (value == m_sortBy)
        return;
    m_sortBy = value;
    m_savedValues.SetSorted(m_sortBy.isEmpty());
}

void TDimensionField::assignFields(const TCubeField &source)
{
    TCubeField::assignFields(source);
    const auto *dimension = dynamic_cast<const TDimensionField *>(&source);
    if (!dimension)
        return;
    m_savedFilters.Assign(dimension->m_savedFilters);
    m_savedValues.Assign(dimension->m_savedValues);
    SetSortBy(dimension->m_sortBy);
    m_show = dimension->m_show;
    m_openActive = dimension->m_openActive;
    m_subTotal = dimension->m_subTotal;
    m_orderOption = dimension->m_orderOption;
}

// TSummaryField

TSummaryField::TSummaryField(TCubeFields *collection)
    : TCubeField(collection)
{
}

QString TSummaryField::DisplayFormat() const
{
    QString format = QStringLiteral("#,##0");
    if (m_decimals > 0)
        format += QLatin1Char('.') + QString(m_decimals, QLatin1Char('0'));
    return format;
}

void TSummaryField::assignFields(const TCubeField &source)
{
    TCubeField::assignFields(source);
    const auto *summary = dynamic_cast<const TSummaryField *>(&source);
    if (!summary)
        return;
    m_decimals = summary->m_decimals;
    m_summary = summary->m_summary;
    m_summaryType = summary->m_summaryType;
    m_expression = summary->m_expression;
}

// TCubeFields

TCubeFields::TCubeFields(TFieldTypeSource *owner, TItemClass itemClass)
    : m_owner(owner)
    , m_itemClass(itemClass)
{
}

TCubeFields::~TCubeFields() = default;

TCubeField *TCubeFields::GetCubeField(int index) const
{
    if (index < 0 || index >= Count())
        listIndexError(index);
    return m_items[std::size_t(index)].get();
}

TDimensionField *TCubeFields::Dimension(int index) const
{
    return dynamic_cast<TDimensionField *>(GetCubeField(index));
}

TSummaryField *TCubeFields::Summary(int index) const
{
    return dynamic_cast<TSummaryField *>(GetCubeField(index));
}

int TCubeFields::IndexOf(const TCubeField *item) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return int(i);
    return -1;
}

TCubeField *TCubeFields::Add()
{
    std::unique_ptr<TCubeField> item;
    if (m_itemClass == TItemClass::Dimension)
        item = std::make_unique<TDimensionField>(this);
    else
        item = std::make_unique<TSummaryField>(this);
    m_items.push_back(std::move(item));
    changed();
    return m_items.back().get();
}

void TCubeFields::Delete(int index)
{
    if (index < 0 || index >= Count())
        listIndexError(index);
    m_items.erase(m_items.begin() + index);
    changed();
}

void TCubeFields::Clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    changed();
}

void TCubeFields::Move(int from, int to)
{
    if (from < 0 || from >= Count())
        listIndexError(from);
    if (to < 0 || to >= Count())
        listIndexError(to);
    if (from == to)
        return;
    auto item = std::move(m_items[std::size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(item));
    changed();
}

void TCubeFields::Assign(const TCubeFields &source)
{
    if (&source == this)
        return;
    TCubeFieldsUpdate lock(this);
    Clear();
    for (const auto &item : source.m_items)
        Add()->Assign(*item);
}

void TCubeFields::UpdateDataTypes()
{
    if (!m_owner)
        return;
    for (const auto &item : m_items) {
        TFieldType type = ftUnknown;
        if (m_owner->sourceFieldType(item->CubeFieldName(), &type))
            item->SetDataType(type);
    }
}

void TCubeFields::EndUpdate()
{
    if (m_updateCount > 0 && --m_updateCount == 0)
        changed();
}

void TCubeFields::changed()
{
    if (m_updateCount == 0 && OnChange)
        OnChange();
}
