// Field values as the engine's columns hold them, read back by type and bound converted to a
// field's type.

#include "data/record_store.h"
#include "data/record_store_internal.h"
#include "platform/gbk.h"

#include <algorithm>
#include <cmath>

using namespace sqlite_util;

namespace record_store_detail {

// Carries field values between QVariant and the engine's columns, the field's type deciding in
// both directions. Writing converts and limits: whole numbers are clamped to the range of their
// type, and date-times become seconds counted from the end of 1899. Reading reverses this and
// turns NULL into the type's blank, so a date stored as NULL comes back as the epoch itself, not
// as a null date-time.
const QDateTime& dateEpoch()
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return epoch;
}

QVariant blankValue(FieldType type)
{
    switch (type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::Int:
        return QVariant(0);
    case FieldType::Int64:
        return QVariant(qint64(0));
    case FieldType::Float:
        return QVariant(0.0f);
    case FieldType::Double:
        return QVariant(0.0);
    case FieldType::Bool:
        return QVariant(false);
    case FieldType::DateTime:
        return QVariant(dateEpoch());
    case FieldType::Text:
    case FieldType::Memo:
        return QVariant(QString());
    case FieldType::Bytes:
        return QVariant(QByteArray());
    }
    return {};
}

bool isWholeType(FieldType type)
{
    // Bool belongs here because it is stored as 0 or 1.
    return type == FieldType::Byte || type == FieldType::Short || type == FieldType::Int ||
           type == FieldType::Int64 || type == FieldType::Bool;
}

bool isRealType(FieldType type)
{
    return type == FieldType::Float || type == FieldType::Double;
}

bool isTextType(FieldType type)
{
    return type == FieldType::Text || type == FieldType::Memo;
}

QVariant columnValue(sqlite3_stmt* stmt, int column, FieldType type)
{
    // The column type must be asked before a value is read, since a converting read can leave it
    // undefined.
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
        return blankValue(type);
    switch (type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::Int:
        return QVariant(sqlite3_column_int(stmt, column));
    case FieldType::Int64:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case FieldType::Float:
        return QVariant(float(sqlite3_column_double(stmt, column)));
    case FieldType::Double:
        return QVariant(sqlite3_column_double(stmt, column));
    case FieldType::Bool:
        return QVariant(sqlite3_column_int(stmt, column) != 0);
    case FieldType::DateTime:
        return QVariant(dateEpoch().addSecs(sqlite3_column_int64(stmt, column)));
    case FieldType::Text:
    case FieldType::Memo:
        return QVariant(columnText(stmt, column));
    case FieldType::Bytes:
        return QVariant(columnBytes(stmt, column));
    }
    return {};
}

qint64 wholeValue(const QVariant& value, qint64 low, qint64 high)
{
    qint64 whole = 0;
    const int id = value.metaType().id();
    if (id == QMetaType::Double || id == QMetaType::Float) {
        const double d = value.toDouble();
        // Casting NaN or a double outside the qint64 range is undefined. The limits below sit just
        // inside 2^63, about 9.22e18, and values beyond them go to the end of the allowed range.
        if (std::isnan(d))
            whole = 0;
        else if (d >= 9.2e18)
            whole = high;
        else if (d <= -9.2e18)
            whole = low;
        else
            whole = static_cast<qint64>(std::trunc(d));
    } else {
        whole = value.toLongLong();
    }
    return std::clamp(whole, low, high);
}

bool bindValue(sqlite3_stmt* stmt, int index, const FieldDef& field, const QVariant& value)
{
    // An invalid value is stored as NULL whatever the type. A null but valid one becomes NULL only
    // for a date-time; otherwise it is converted like any value, so a null string in an Int field
    // stores 0.
    if (!value.isValid() || value.isNull()) {
        if (field.type == FieldType::DateTime || !value.isValid())
            return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    }
    const int id = value.metaType().id();
    switch (field.type) {
    case FieldType::Byte:
        return sqlite3_bind_int64(stmt, index, wholeValue(value, 0, 255)) == SQLITE_OK;
    case FieldType::Short:
        return sqlite3_bind_int64(stmt, index, wholeValue(value, -32768, 32767)) == SQLITE_OK;
    case FieldType::Int:
        return sqlite3_bind_int64(stmt, index,
                                  wholeValue(value, std::numeric_limits<qint32>::min(),
                                             std::numeric_limits<qint32>::max())) == SQLITE_OK;
    case FieldType::Int64:
        return sqlite3_bind_int64(stmt, index,
                                  wholeValue(value, std::numeric_limits<qint64>::min(),
                                             std::numeric_limits<qint64>::max())) == SQLITE_OK;
    case FieldType::Float:
        // Rounded to float first, so the column holds just what a later read returns.
        return sqlite3_bind_double(stmt, index, double(float(value.toDouble()))) == SQLITE_OK;
    case FieldType::Double:
        return sqlite3_bind_double(stmt, index, value.toDouble()) == SQLITE_OK;
    case FieldType::Bool:
        return sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0) == SQLITE_OK;
    // Only QDateTime and QDate are accepted, a date as its midnight; text is refused, not parsed.
    case FieldType::DateTime: {
        QDateTime dt;
        if (id == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (id == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
        else
            return false;
        if (!dt.isValid())
            return sqlite3_bind_null(stmt, index) == SQLITE_OK;
        // Naive time: the calendar date and wall-clock time as given, whatever its time spec.
        const qint64 days = dt.date().toJulianDay() - dateEpoch().date().toJulianDay();
        // 1900-01-01 06:00 is 2 days and 21600 seconds, so 194400; milliseconds are dropped. Times
        // before the epoch work too: 1899-12-29 18:00 is -86400 + 64800 = -21600.
        const qint64 seconds = days * 86400 + dt.time().msecsSinceStartOfDay() / 1000;
        return sqlite3_bind_int64(stmt, index, seconds) == SQLITE_OK;
    }
    case FieldType::Text:
        return bindText(stmt, index, gbk::truncated(value.toString(), field.maxLength));
    case FieldType::Memo:
        return bindText(stmt, index, value.toString());
    case FieldType::Bytes: {
        const QByteArray bytes = value.toByteArray();
        // The local bytes are gone before the statement runs, so the engine has to take its own
        // copy.
        return sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
    return false;
}

} // namespace record_store_detail
