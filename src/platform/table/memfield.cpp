// TMemField: a column seen through the cursor, read and written as any type.

#include "platform/table/memtable.h"

#include "platform/base/error.h"
#include "platform/table/tablevalues.h"

#include <cmath>
#include <limits>

using namespace tablevalues;

// ---- TMemField

int TMemField::live() const
{
    // retireFields sets the index to -1 and keeps the column's name, so the message can still say
    // which field a caller held on to.
    if (m_index < 0)
        throw EZyrError(QStringLiteral("Field '%1' is no longer part of its table").arg(m_detachedName));
    return m_index;
}

// The getters below go through here, so a detached field raises in live() before -1 could be used
// as a column position.
const TMemColumn &TMemField::column() const
{
    return *m_table->m_columns[size_t(live())];
}

QString TMemField::fieldName() const
{
    return column().name();
}

TFieldType TMemField::dataType() const
{
    return column().dataType();
}

TColumnKind TMemField::columnKind() const
{
    return column().kind();
}

int TMemField::size() const
{
    return column().size();
}

bool TMemField::required() const
{
    return column().required();
}

bool TMemField::isNull() const
{
    return m_table->currentStored(live()).isNull();
}

// Only this column's slot in the edit buffer changes, not the column storage. An invalid QVariant
// stands for null whatever the column type, and required() is not checked at this point.
void TMemField::setNull()
{
    m_table->requireEditing();
    m_table->m_buffer[size_t(live())] = QVariant();
    m_table->m_modified = true;
}

// There are two sources: outside edit and insert the column itself supplies a typed value, while
// during an edit the buffer does, and its stored form has to be turned into the same types here.
QVariant TMemField::asVariant() const
{
    const TMemColumn &col = column();
    if (m_table->m_state != dsEdit && m_table->m_state != dsInsert) {
        // A closed table raises, while an open one without a current row reads as null below.
        m_table->requireActive();
        if (m_table->m_currentRow < 0)
            return col.nullValue();
        return col.value(m_table->m_currentRow);
    }
    const QVariant stored = m_table->m_buffer[size_t(live())];
    // setNull leaves an untyped QVariant in the buffer, so the column's typed null is returned
    // instead, as value() gives for a null row.
    if (stored.isNull())
        return col.nullValue();
    // The buffer holds date/times as 64-bit stamps. Without this step a caller would get a bare
    // count of milliseconds while editing and a date or time otherwise.
    if (col.kind() == TColumnKind::DateTime) {
        const qint64 stamp = stored.toLongLong();
        if (col.dataType() == ftDate)
            return stampToDate(stamp);
        if (col.dataType() == ftTime)
            return stampToTime(stamp);
        return stampToDateTime(stamp);
    }
    return stored;
}

void TMemField::setAsVariant(const QVariant &value)
{
    m_table->requireEditing();
    const TMemColumn &col = column();
    // The conversion comes before the assignment and the flag, so a value that cannot be converted
    // raises with the buffer slot and m_modified as they were.
    m_table->m_buffer[size_t(live())] = convertForColumn(col.definition(), col.kind(), value);
    m_table->m_modified = true;
}

double TMemField::asFloat() const
{
    const QVariant stored = m_table->currentStored(live());
    if (stored.isNull())
        return 0.0;
    switch (columnKind()) {
    case TColumnKind::String: {
        double d = 0;
        // Blank text reads as 0 like null does, so "  " gives 0.0 while other text that is no
        // number raises.
        if (stored.toString().trimmed().isEmpty())
            return 0.0;
        if (!parseReal(stored.toString(), &d))
            throw EZyrError(
                QStringLiteral("'%1' is not a valid floating point value").arg(stored.toString()));
        return d;
    }
    case TColumnKind::Integer:
        return double(stored.toLongLong());
    case TColumnKind::Boolean:
        return stored.toBool() ? 1.0 : 0.0;
    case TColumnKind::Real:
        return stored.toDouble();
    case TColumnKind::DateTime:
        return stampToSerial(stored.toLongLong());
    }
    return 0.0;
}

qint64 TMemField::asLargeInt() const
{
    const QVariant stored = m_table->currentStored(live());
    if (stored.isNull())
        return 0;
    switch (columnKind()) {
    case TColumnKind::String: {
        qint64 v = 0;
        const QString text = stored.toString();
        if (text.trimmed().isEmpty())
            return 0;
        if (!parseInteger(text, &v))
            throw EZyrError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return v;
    }
    case TColumnKind::Integer:
        return stored.toLongLong();
    case TColumnKind::Boolean:
        return stored.toBool() ? 1 : 0;
    case TColumnKind::Real: {
        // Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5
        // gives 4.
        const double d = std::nearbyint(stored.toDouble());
        // The test is negated so that NaN, which fails both comparisons, raises too. Casting NaN
        // or a double outside the 64-bit range to qint64 would be undefined.
        if (!(d >= -wholeNumberLimit && d <= wholeNumberLimit))
            throw EZyrError(
                QStringLiteral("%1 is not a valid integer value").arg(realText(stored.toDouble())));
        return qint64(d);
    }
    case TColumnKind::DateTime:
        // The time of day is dropped by rounding down, also before day 0: a serial of -0.25 gives
        // -1, where a plain cast would give 0.
        return qint64(std::floor(stampToSerial(stored.toLongLong())));
    }
    return 0;
}

int TMemField::asInteger() const
{
    const qint64 v = asLargeInt();
    // The range is tested on the 64-bit value before narrowing, so 3000000000 raises instead of
    // turning into some other int.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EZyrError(QStringLiteral("%1 is not a valid integer value").arg(v));
    return int(v);
}

bool TMemField::asBoolean() const
{
    const QVariant stored = m_table->currentStored(live());
    if (stored.isNull())
        return false;
    switch (columnKind()) {
    case TColumnKind::String: {
        bool b = false;
        // Unlike the numeric reads there is no shortcut for blank text here: parseBoolean alone
        // decides what is accepted.
        if (!parseBoolean(stored.toString(), &b))
            throw EZyrError(QStringLiteral("'%1' is not a valid boolean value").arg(stored.toString()));
        return b;
    }
    case TColumnKind::Boolean:
        return stored.toBool();
    default:
        // Integer, real and date columns are true for anything but zero. A real 0.4 is therefore
        // true although asInteger rounds it to 0.
        return asFloat() != 0.0;
    }
}

// Gives the plain text of the value and ignores the display format, which only displayText
// applies.
QString TMemField::asString() const
{
    const QVariant stored = m_table->currentStored(live());
    if (stored.isNull())
        return QString();
    switch (columnKind()) {
    case TColumnKind::String:
        return stored.toString();
    case TColumnKind::Integer:
        return integerText(stored.toLongLong());
    case TColumnKind::Boolean:
        return booleanText(stored.toBool());
    case TColumnKind::Real:
        return realText(stored.toDouble());
    case TColumnKind::DateTime:
        // The data type is passed along because date, time and date/time columns share one kind
        // and one stored form, so the stamp alone does not tell which text is wanted.
        return stampText(dataType(), stored.toLongLong());
    }
    return QString();
}

QDateTime TMemField::asDateTime() const
{
    const QVariant stored = m_table->currentStored(live());
    if (stored.isNull())
        return QDateTime();
    switch (columnKind()) {
    case TColumnKind::DateTime:
        return stampToDateTime(stored.toLongLong());
    case TColumnKind::String: {
        qint64 stamp = 0;
        if (!parseStamp(ftDateTime, stored.toString(), &stamp))
            throw EZyrError(QStringLiteral("'%1' is not a valid date and time").arg(stored.toString()));
        return stampToDateTime(stamp);
    }
    // Integer, boolean and real values are taken as date serials, the number asFloat gives.
    default: {
        const double serial = asFloat();
        // NaN fails this test as well and raises. The bound keeps the milliseconds well inside 64
        // bits: 1e8 days of 86,400,000 ms are 8.64e15, against a limit of about 9.2e18.
        if (!(std::fabs(serial) < 1e8))
            throw EZyrError(QStringLiteral("%1 is not a valid date and time").arg(realText(serial)));
        return stampToDateTime(serialToStamp(serial));
    }
    }
}

// This and the typed setters below hand over to setAsVariant, so the check for edit mode, the
// conversion to the column type and the modified flag stay in one place.
void TMemField::setAsFloat(double value)
{
    setAsVariant(value);
}

void TMemField::setAsInteger(qint64 value)
{
    setAsVariant(QVariant::fromValue<qlonglong>(value));
}

void TMemField::setAsBoolean(bool value)
{
    setAsVariant(value);
}

void TMemField::setAsString(const QString &value)
{
    setAsVariant(value);
}

void TMemField::setAsDateTime(const QDateTime &value)
{
    setAsVariant(value);
}

QString TMemField::displayText() const
{
    const QVariant stored = m_table->currentStored(live());
    if (stored.isNull())
        return QString();
    const TMemColumn &col = column();
    // A picture takes effect on integer and real columns only; other kinds fall through to
    // asString even when one is set.
    if (!col.displayFormat().isEmpty()) {
        if (col.kind() == TColumnKind::Integer)
            return formatPicture(double(stored.toLongLong()), col.displayFormat());
        if (col.kind() == TColumnKind::Real)
            return formatPicture(stored.toDouble(), col.displayFormat());
    }
    return asString();
}

QString TMemField::displayFormat() const
{
    return column().displayFormat();
}

void TMemField::setDisplayFormat(const QString &picture)
{
    m_table->m_columns[size_t(live())]->m_displayFormat = picture;
    // The picture changes the shown text of the whole column, not just the current record, so
    // views are told that the data changed.
    m_table->notifyData();
}

QString TMemField::displayLabel() const
{
    return column().displayLabel();
}

// The label is kept in the column and no signal is sent. An empty label makes displayLabel fall
// back to the field name.
void TMemField::setDisplayLabel(const QString &label)
{
    m_table->m_columns[size_t(live())]->m_displayLabel = label;
}

bool TMemField::visible() const
{
    return column().visible();
}

// Only a flag for views, also stored without a signal: a hidden column can still be read and
// written through its field.
void TMemField::setVisible(bool visible)
{
    m_table->m_columns[size_t(live())]->m_visible = visible;
}
