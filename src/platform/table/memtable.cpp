// TMemTable: structure, content (installed whole or restored on failure),
// field look-up, the data packet and notifications to views.

#include "platform/table/memtable.h"

#include "platform/base/error.h"
#include "platform/table/packetio.h"
#include "platform/table/packetsource.h"
#include "platform/table/tablefilter.h"
#include "platform/table/tablevalues.h"
#include "platform/text/textcompare.h"

#include <QIODevice>

#include <algorithm>

using namespace tablevalues;

// Everything setData replaces, kept aside so that a failure can put it back.
struct TMemTable::Snapshot {
    QList<TFieldDef> defs;
    std::vector<std::unique_ptr<TMemColumn>> columns;
    // Moving the pointers keeps the field objects at their addresses, so fields a caller already
    // holds work again after a failed install.
    std::vector<std::unique_ptr<TMemField>> fields;
    bool active = false;
    int rowCount = 0;
    std::vector<int> order;
    std::vector<int> keyColumns;
    std::vector<bool> keyDesc;
    int position = -1;
    int currentRow = -1;
    bool eof = true;
    bool bof = true;
    // Holds dsInactive or dsBrowse only, because installContent drops the edit buffer before it
    // fills the snapshot.
    TDataSetState state = dsInactive;
};

TMemTable::TMemTable(QObject *parent)
    : QObject(parent)
{
}

TMemTable::~TMemTable() = default;

// ---- Checks

void TMemTable::requireClosed() const
{
    if (m_active)
        throw EZyrError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TMemTable::requireActive() const
{
    if (!m_active)
        throw EZyrError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TMemTable::requireEditing() const
{
    // Checked first so that a closed table is reported as closed rather than as not being in edit
    // mode.
    requireActive();
    if (m_state != dsEdit && m_state != dsInsert)
        throw EZyrError(QStringLiteral("Dataset not in edit or insert mode"));
}

// Returns the index it was given, so a caller can check and use it in one expression.
int TMemTable::checkColumn(int column) const
{
    if (column < 0 || column >= fieldCount())
        throw EZyrError(
            QStringLiteral("Column %1 out of range (the table has %2)").arg(column).arg(fieldCount()));
    return column;
}

void TMemTable::checkCell(int column, int row) const
{
    checkColumn(column);
    if (row < 0 || row >= m_rowCount)
        throw EZyrError(QStringLiteral("Row %1 out of range (the table has %2)").arg(row).arg(m_rowCount));
}

// ---- Structure

void TMemTable::close()
{
    // Closing a closed table does nothing and sends no signals.
    if (!m_active)
        return;
    m_buffer.clear();
    m_modified = false;
    m_bulk = false;
    // The columns are emptied but kept, with their definitions and fields, so closing does not
    // detach a TMemField. Only setDataNull and installContent do that.
    for (auto &c : m_columns)
        c->resize(0);
    m_rowCount = 0;
    m_order.clear();
    m_active = false;
    m_state = dsInactive;
    resetCursor();
    // The signals come last, so that a slot reading the table finds it closed and without rows.
    notifyActive();
    notifyData();
}

// Drops the definitions for the next createDataSet. Columns and fields of the closed table stay
// until new content is installed or setDataNull is called.
void TMemTable::clearFields()
{
    requireClosed();
    m_defs.clear();
    m_defNames.clear();
}

// Keeps the set of folded names that addField tests for duplicates. It has to run whenever m_defs
// is replaced as a whole.
void TMemTable::rebuildDefNames()
{
    m_defNames.clear();
    m_defNames.reserve(m_defs.size());
    for (const TFieldDef &d : std::as_const(m_defs))
        m_defNames.insert(fieldNameKey(d.name));
}

// Maps folded names to column positions for fieldIndex. It must follow every replacement of
// m_columns, or look-ups would lead to positions of the former columns.
void TMemTable::rebuildColumnIndex()
{
    m_columnIndex.clear();
    m_columnIndex.reserve(qsizetype(m_columns.size()));
    // Names are unique; were two alike, the first would be found, as a scan finds it.
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const QString key = fieldNameKey(m_columns[i]->name());
        if (!m_columnIndex.contains(key))
            m_columnIndex.insert(key, int(i));
    }
}

// Adds to the definitions only; a column comes into being with createDataSet. The checks run
// before anything is stored, so a refused field leaves the definitions as they were.
void TMemTable::addField(const QString &name, TFieldType type, int size, bool required)
{
    requireClosed();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw EZyrError(QStringLiteral("A field needs a name"));
    // This is the same key that fieldIndex looks up, so two names that a look-up could not tell
    // apart are refused here.
    const QString folded = fieldNameKey(trimmed);
    if (m_defNames.contains(folded))
        throw EZyrError(QStringLiteral("Duplicate field name '%1'").arg(trimmed));
    if (!isSupportedFieldType(type))
        throw EZyrError(
            QStringLiteral("Field '%1': type %2 is not supported").arg(trimmed, fieldTypeName(type)));
    if (size < 0)
        throw EZyrError(QStringLiteral("Field '%1': invalid size %2").arg(trimmed).arg(size));
    // A size given for a type that is not text is not an error but is stored as 0.
    m_defs.append(TFieldDef { trimmed, type, isStringType(type) ? size : 0, required });
    m_defNames.insert(folded);
}

void TMemTable::setFieldSize(int column, int size)
{
    requireActive();
    checkColumn(column);
    TMemColumn &col = *m_columns[size_t(column)];
    if (col.kind() != TColumnKind::String || size < 0)
        throw EZyrError(QStringLiteral("Field '%1': invalid size %2").arg(col.name()).arg(size));
    // Size 0 means no limit, so there is nothing to check.
    if (size > 0) {
        const TStringDictionary &texts = col.dictionary();
        // Checking the dictionary visits each distinct text once instead of every row. It also
        // covers entries no row uses any more: a leftover text of 12 characters refuses size 10.
        // Nothing is cut, as the size is set only after all texts fit.
        for (qsizetype code = 0; code < texts.size(); ++code)
            if (texts.view(code).size() > size)
                throw EZyrError(QStringLiteral("Field '%1': a text of %2 characters does not fit size %3")
                                    .arg(col.name())
                                    .arg(texts.view(code).size())
                                    .arg(size));
    }
    col.m_def.size = size;
    // The definition follows the column, so a later createDataSet builds it with the new size.
    if (column < m_defs.size())
        m_defs[column].size = size;
}

void TMemTable::createDataSet()
{
    if (m_defs.isEmpty())
        throw EZyrError(QStringLiteral("No fields defined.  Cannot create dataset"));
    // The columns are built aside, so a failure here leaves the present content alone. On an open
    // table the call replaces that content with an empty set of rows.
    std::vector<std::unique_ptr<TMemColumn>> columns;
    for (const TFieldDef &d : std::as_const(m_defs)) {
        if (!isSupportedFieldType(d.dataType))
            throw EZyrError(QStringLiteral("Field '%1': type %2 is not supported")
                                .arg(d.name, fieldTypeName(d.dataType)));
        auto c = std::make_unique<TMemColumn>();
        c->init(d);
        columns.push_back(std::move(c));
    }
    installContent(m_defs, std::move(columns), 0);
}

// The fields are moved to m_retiredFields instead of being deleted, because callers may still hold
// pointers to them; a later use then raises in live(). The columns passed must be the ones the
// fields belonged to, still in place, since the names are read from them.
void TMemTable::retireFields(
    std::vector<std::unique_ptr<TMemField>> &fields, const std::vector<std::unique_ptr<TMemColumn>> &columns)
{
    for (auto &f : fields) {
        if (f->m_index >= 0 && f->m_index < int(columns.size()))
            f->m_detachedName = columns[size_t(f->m_index)]->name();
        f->m_index = -1;
        m_retiredFields.push_back(std::move(f));
    }
    fields.clear();
}

void TMemTable::makeFields()
{
    m_fields.clear();
    // Field i always stands for column i. The constructor is private and open to this class as a
    // friend, which std::make_unique could not use, hence the plain new.
    for (int i = 0; i < int(m_columns.size()); ++i)
        m_fields.push_back(std::unique_ptr<TMemField>(new TMemField(this, i)));
}

void TMemTable::installContent(
    QList<TFieldDef> defs, std::vector<std::unique_ptr<TMemColumn>> columns, int rows)
{
    // A pending edit is dropped, not posted, since its buffer is laid out for the old columns.
    if (m_state == dsEdit || m_state == dsInsert) {
        m_buffer.clear();
        m_modified = false;
    }
    m_bulk = false;
    const bool wasActive = m_active;

    // From here until the try block ends the table is in between two contents. No signal is sent
    // in that time, so no view can read it half replaced.
    Snapshot old;
    old.defs = std::move(m_defs);
    old.columns = std::move(m_columns);
    old.fields = std::move(m_fields);
    old.active = m_active;
    old.rowCount = m_rowCount;
    old.order = std::move(m_order);
    old.keyColumns = std::move(m_keyColumns);
    old.keyDesc = std::move(m_keyDesc);
    old.position = m_position;
    old.currentRow = m_currentRow;
    old.eof = m_eof;
    old.bof = m_bof;
    // The edit buffer is already gone, so an edit or insert can only be restored as browsing.
    old.state = m_state == dsInactive ? dsInactive : dsBrowse;

    try {
        m_defs = std::move(defs);
        rebuildDefNames();
        m_columns = std::move(columns);
        rebuildColumnIndex();
        m_rowCount = rows;
        m_order.clear();
        m_keyColumns.clear();
        m_keyDesc.clear();
        makeFields();
        // The index and the filter are bound against the new columns while the old content can
        // still come back. Whatever they throw undoes the whole replacement.
        bindIndex();
        bindFilter();
    } catch (...) {
        m_defs = std::move(old.defs);
        // The name look-ups are derived from definitions and columns, so they are rebuilt rather
        // than kept in the snapshot.
        rebuildDefNames();
        m_columns = std::move(old.columns);
        rebuildColumnIndex();
        m_fields = std::move(old.fields);
        m_active = old.active;
        m_rowCount = old.rowCount;
        m_order = std::move(old.order);
        m_keyColumns = std::move(old.keyColumns);
        m_keyDesc = std::move(old.keyDesc);
        m_position = old.position;
        m_currentRow = old.currentRow;
        m_eof = old.eof;
        m_bof = old.bof;
        m_state = old.state;
        // The filter plan is replaced only once bound, so it still fits the old content.
        throw;
    }
    // Only now can the replacement no longer be undone. The old columns are still alive in the
    // snapshot to give the retired fields their names.
    retireFields(old.fields, old.columns);
    m_active = true;
    m_state = dsBrowse;
    rebuildOrder();
    resetCursor();
    // A table that was already open reports closed and then open again, so that views following
    // activeChanged notice the new columns. The flag is really cleared in between because the
    // signal carries its value.
    if (wasActive) {
        m_active = false;
        notifyActive();
        m_active = true;
    }
    notifyActive();
    notifyData();
}

// ---- Fields

TMemField *TMemTable::field(int index) const
{
    if (index < 0 || index >= int(m_fields.size()))
        throw EZyrError(QStringLiteral("Field index %1 out of range").arg(index));
    return m_fields[size_t(index)].get();
}

// Surrounding blanks are ignored and the name is folded in the same way as in rebuildColumnIndex;
// an unknown name gives -1.
int TMemTable::fieldIndex(const QString &name) const
{
    return m_columnIndex.value(fieldNameKey(QStringView(name).trimmed()), -1);
}

// Returns null for an unknown name, where fieldByName raises.
TMemField *TMemTable::findField(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : m_fields[size_t(i)].get();
}

TMemField *TMemTable::fieldByName(const QString &name) const
{
    TMemField *f = findField(name);
    if (!f)
        throw EZyrError(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

// A single unknown name raises for the whole list, so no partial result is returned.
QList<TMemField *> TMemTable::fieldList(const QString &names) const
{
    QList<TMemField *> result;
    for (const QString &n : splitNames(names))
        result << fieldByName(n);
    return result;
}

QStringList TMemTable::fieldNames() const
{
    QStringList names;
    for (const auto &c : m_columns)
        names << c->name();
    return names;
}

// ---- Data packet

QByteArray TMemTable::data() const
{
    // A closed table gives an empty packet, and setData turns an empty packet back into a closed
    // table.
    if (!m_active)
        return QByteArray();
    return TPacketWriter::write(*this);
}

void TMemTable::setData(const QByteArray &packet)
{
    if (packet.isEmpty()) {
        setDataNull();
        return;
    }
    // The packet is read completely into new columns before the table is touched, so an error
    // while reading leaves the current content as it was.
    TPacketReader::Result r = TPacketReader::read(packet);
    installContent(std::move(r.defs), std::move(r.columns), r.rows);
}

void TMemTable::setData(TPacketSource &source)
{
    if (source.size() == 0) {
        setDataNull();
        return;
    }
    // As with the byte array, reading is finished before installContent replaces anything.
    TPacketReader::Result r = TPacketReader::read(source);
    installContent(std::move(r.defs), std::move(r.columns), r.rows);
}

void TMemTable::setDataNull()
{
    // Closing comes first because it empties the columns and tells the views, and the fields are
    // retired before m_columns is cleared because their names come from there. The definitions in
    // m_defs stay, so createDataSet can still build from them.
    close();
    retireFields(m_fields, m_columns);
    m_columns.clear();
    m_columnIndex.clear();
    m_keyColumns.clear();
    m_keyDesc.clear();
}

void TMemTable::loadFromStream(QIODevice &device)
{
    if (!device.isReadable())
        throw EZyrError(QStringLiteral("Data packet stream is not readable"));
    const QByteArray header = device.read(TPacketReader::headerSize);
    // The header tells the length of the whole packet, itself included, as the loop below counts
    // the header bytes towards it.
    const qint64 length = TPacketReader::declaredLength(header);
    QByteArray packet = header;
    // Read in slices so that a length the stream cannot back allocates nothing big.
    constexpr qint64 slice = 16 * 1024 * 1024;
    while (packet.size() < length) {
        // Never asks for more than the packet still lacks, so bytes behind it stay in the stream.
        // A packet of 40 MiB takes slices of up to 16, 16 and just under 8 MiB.
        const QByteArray part = device.read(std::min(slice, length - packet.size()));
        // An empty read ends the loop unless the device reports more data ready; the timeout of 0
        // means it is not waited for.
        if (part.isEmpty() && !device.waitForReadyRead(0))
            break;
        packet += part;
    }
    // A packet cut short raises before setData, so the table keeps its content.
    if (packet.size() < length)
        throw EZyrError(
            QStringLiteral("Data packet stream ends at byte %1 of %2").arg(packet.size()).arg(length));
    setData(packet);
}

void TMemTable::saveToStream(QIODevice &device) const
{
    const QByteArray bytes = data();
    // Catches a short write as well as the -1 of a failed one. For a closed table there are no
    // bytes to write.
    if (device.write(bytes) != bytes.size())
        throw EZyrError(QStringLiteral("Cannot write the data packet: %1").arg(device.errorString()));
}

// Copies the columns directly, without going through a packet. All rows come over in physical
// order; the index order, keys and cursor of the other table do not.
void TMemTable::assignDataFrom(const TMemTable &other)
{
    if (&other == this)
        return;
    if (!other.m_active) {
        setDataNull();
        return;
    }
    std::vector<std::unique_ptr<TMemColumn>> columns;
    columns.reserve(other.m_columns.size());
    for (const auto &c : other.m_columns) {
        auto copy = std::make_unique<TMemColumn>(*c);
        // Format, label and visibility belong to how the other table is shown, so the copy starts
        // with the defaults.
        copy->m_displayFormat.clear();
        copy->m_displayLabel.clear();
        copy->m_visible = true;
        columns.push_back(std::move(copy));
    }
    QList<TFieldDef> defs;
    // Taken from the copied columns rather than from the other table's m_defs, which need not
    // match its columns once clearFields or addField was called after closing.
    for (const auto &c : columns)
        defs << c->definition();
    installContent(std::move(defs), std::move(columns), other.m_rowCount);
}

// ---- Views

void TMemTable::disableControls()
{
    // Calls nest, and only the outermost one notes the active state and clears the pending flags.
    // Each needs its own enableControls.
    if (m_disableCount++ == 0) {
        m_activeAtDisable = m_active;
        m_pendingData = m_pendingCursor = m_pendingState = false;
    }
}

void TMemTable::enableControls()
{
    // A call without a matching disableControls is ignored, so the count cannot go below zero.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    // Only the net change is reported: a table closed and opened again in the meantime sends no
    // activeChanged, but the pending data change still reaches the views.
    if (m_active != m_activeAtDisable)
        emit activeChanged(m_active);
    // A data change covers a cursor move, so at most one of the two signals is sent however many
    // changes were held back.
    if (m_pendingData)
        emit dataSetChanged();
    else if (m_pendingCursor)
        emit cursorMoved();
    if (m_pendingState)
        emit stateChanged();
    m_pendingData = m_pendingCursor = m_pendingState = false;
}

// While controls are disabled the change is only noted, and enableControls sends one signal for
// all of them.
void TMemTable::notifyData()
{
    if (m_disableCount > 0)
        m_pendingData = true;
    else
        emit dataSetChanged();
}

// Needs no pending flag, because enableControls compares m_active with the value noted by
// disableControls.
void TMemTable::notifyActive()
{
    if (m_disableCount == 0)
        emit activeChanged(m_active);
}

void TMemTable::notifyCursor()
{
    if (m_disableCount > 0)
        m_pendingCursor = true;
    else
        emit cursorMoved();
}

void TMemTable::notifyState()
{
    if (m_disableCount > 0)
        m_pendingState = true;
    else
        emit stateChanged();
}
