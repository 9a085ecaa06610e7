/*
 * Turns a ledger value into display text by looking up the field's type in ledger::fieldDefs() and
 * handing the value to the formatter for that type.
 */
#include "data/ledger_display.h"

#include "data/ledger.h"
#include "data/values.h"

namespace ledgerdisplay {

QString valueText(int field, const QVariant& value)
{
    // Fields count from 1 and the list from 0, so field 3 reads entry 2; a number outside the list
    // gets the variant's own text.
    if (field < 1 || field > ledger::fieldDefs().size())
        return value.toString();
    switch (ledger::fieldDefs().at(field - 1).type) {
    case FieldType::Double: // every double of the ledger is an amount of money
        return withThousands(value.toDouble());
    case FieldType::Float:
        return floatText(value.toFloat());
    case FieldType::DateTime:
        return shownDateOnlyText(value.toDateTime());
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::Int:
    case FieldType::Int64:
        return intText(value.toLongLong());
    case FieldType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Text:
    case FieldType::Memo:
        return value.toString();
    case FieldType::Bytes:
        break;
    }
    return {};
}

} // namespace ledgerdisplay
