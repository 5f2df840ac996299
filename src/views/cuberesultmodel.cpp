/*
 * Serves a memory table to views as a flat grid whose cell texts are fetched on request. The
 * table's signals lead to tableChanged(), which resets the model, takes the new row count and has
 * readColumns() renew the per-column lists. Titles and their alignment live here, not in the
 * table, and start afresh only when the column names change. Row reads pass through tableRow(),
 * which turns a view position into a physical row or -1.
 */
#include "views/cuberesultmodel.h"

#include "platform/table/memtable.h"
#include "platform/text/textcompare.h"

using namespace Qt::StringLiterals;

namespace {

const QString rowKindName = u"UniInternalSummaryType"_s;

bool isNumberColumn(const TMemColumn &column)
{
    switch (column.kind()) {
    case TColumnKind::Integer:
    case TColumnKind::Real:
        return true;
    default:
        return false;
    }
}

} // namespace

TCubeResultModel::TCubeResultModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

TCubeResultModel::~TCubeResultModel()
{
    // Cut here, the table's signals cannot reach the slots after this class's own members have
    // been destroyed; QObject's destructor would end the connections only later.
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
}

void TCubeResultModel::setTable(TMemTable *table)
{
    // Setting the same table again causes no reset, so views keep their state.
    if (table == m_table)
        return;
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_table = table;
    if (m_table) {
        m_links << connect(m_table, &TMemTable::activeChanged, this, &TCubeResultModel::tableChanged);
        m_links << connect(m_table, &TMemTable::dataSetChanged, this, &TCubeResultModel::tableChanged);
        m_links << connect(m_table, &QObject::destroyed, this, &TCubeResultModel::tableDestroyed);
    }
    // Runs for a null table too, which empties the model.
    tableChanged();
}

void TCubeResultModel::tableDestroyed()
{
    // The table is half gone: only forget it.
    m_links.clear();
    // The destroyed signal comes from QObject's destructor, when the TMemTable part no longer
    // exists. The pointer must be null before tableChanged(), which would otherwise ask the table
    // whether it is active.
    m_table = nullptr;
    tableChanged();
}

void TCubeResultModel::tableChanged()
{
    beginResetModel();
    // A closed table counts as having no rows, and readColumns() likewise finds no columns in it.
    m_rows = m_table && m_table->active() ? int(m_table->order().size()) : 0;
    // Told before the reset ends, so that views find the columns' settings
    // ready when they lay the columns out again.
    if (readColumns())
        emit columnsRemade();
    endResetModel();
}

bool TCubeResultModel::readColumns()
{
    QStringList names;
    if (m_table && m_table->active())
        for (int i = 0; i < m_table->fieldCount(); ++i)
            names << m_table->column(i).name();
    // Cell alignments and the row-kind column are worked out at every reset, even when the names
    // are unchanged, because a column of the same name may have another kind.
    m_cellAlignments.clear();
    m_rowKindColumn = -1;
    for (int i = 0; i < names.size(); ++i) {
        const TMemColumn &column = m_table->column(i);
        m_cellAlignments << (Qt::AlignVCenter | (isNumberColumn(column) ? Qt::AlignRight : Qt::AlignLeft));
        if (m_rowKindColumn < 0 && sameFieldName(names[i], rowKindName))
            m_rowKindColumn = i;
    }
    // Names are compared in order, so moving a column counts as a change. A closed table has no
    // names: a reset while it is closed drops the titles, and reopening it starts them from the
    // field names.
    if (names == m_fieldNames)
        return false;
    m_fieldNames = names;
    m_titles = names;
    m_titleAlignments = QList<Qt::Alignment>(names.size(), Qt::AlignLeft | Qt::AlignVCenter);
    return true;
}

int TCubeResultModel::tableRow(int row) const
{
    // The row count the view knows may be older than the table while a
    // build runs; every read checks against the table itself.
    if (!m_table || !m_table->active() || row < 0 || row >= m_rows || size_t(row) >= m_table->order().size())
        return -1;
    // From a position in the table's index order to the row where the columns hold their values.
    return m_table->physicalRow(row);
}

int TCubeResultModel::rowKind(int row) const
{
    const int physical = tableRow(row);
    // The column number dates from the last reset, so it is checked against the table's present
    // field count, and the column's kind and null state are checked again as well.
    if (physical < 0 || m_rowKindColumn < 0 || m_rowKindColumn >= m_table->fieldCount())
        return 0;
    const TMemColumn &column = m_table->column(m_rowKindColumn);
    if (column.kind() != TColumnKind::Integer || column.isNull(physical))
        return 0;
    return int(column.integer(physical));
}

QString TCubeResultModel::title(int column) const
{
    // value() returns an empty string for a column out of range, so callers need no check.
    return m_titles.value(column);
}

void TCubeResultModel::setTitle(int column, const QString &title)
{
    // An unchanged title sends no signal and so causes no repaint.
    if (column < 0 || column >= m_titles.size() || m_titles[column] == title)
        return;
    m_titles[column] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

Qt::Alignment TCubeResultModel::titleAlignment(int column) const
{
    return m_titleAlignments.value(column, Qt::AlignLeft | Qt::AlignVCenter);
}

void TCubeResultModel::setTitleAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0 || column >= m_titleAlignments.size() || m_titleAlignments[column] == alignment)
        return;
    m_titleAlignments[column] = alignment;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int TCubeResultModel::rowCount(const QModelIndex &parent) const
{
    // A cell has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_rows;
}

int TCubeResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fieldNames.size());
}

QVariant TCubeResultModel::data(const QModelIndex &index, int role) const
{
    const int column = index.column();
    // An invalid index has column -1 and ends here.
    if (column < 0 || column >= m_fieldNames.size())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const int physical = tableRow(index.row());
        // The names may be older than the table, so the column is also checked against the fields
        // it has now.
        if (physical < 0 || column >= m_table->fieldCount())
            return {};
        return m_table->column(column).displayText(physical);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_cellAlignments.value(column, Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant TCubeResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return title(section);
    case Qt::TextAlignmentRole:
        // Wrapped as Qt::Alignment because the title header reads it back with
        // value<Qt::Alignment>(); a plain integer is a different type in the variant.
        return QVariant::fromValue(titleAlignment(section));
    default:
        return {};
    }
}

Qt::ItemFlags TCubeResultModel::flags(const QModelIndex &index) const
{
    // The editable flag is absent, so views open no editor on a cell.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
