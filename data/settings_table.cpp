/*
 * Keeps the program's few settings as fields of a single record: createIfMissing() makes the file,
 * open() sees to it that the record exists, and the field readers and writers then reach it
 * through onRecord().
 */
#include "data/settings_table.h"

#include <QFileInfo>

namespace settings {

namespace {

// The settings table made current at its only record.
bool onRecord(RecordStore& store)
{
    // The alias is selected before goTo(1), which would otherwise move the position in whichever
    // table was current.
    return store.isOpen(kAlias) && store.setCurrent(kAlias) && store.goTo(1);
}

} // namespace

const QVector<FieldDef>& fieldDefs()
{
    static const QVector<FieldDef> defs = {
        {QStringLiteral("密码"), FieldType::Bytes, 0},
        {QStringLiteral("b"), FieldType::Text, 30},
        {QStringLiteral("打印"), FieldType::Short, 0},
    };
    return defs;
}

bool exists(const DataDir& dir)
{
    return QFileInfo::exists(dir.path(filenames::Settings));
}

bool createIfMissing(RecordStore& store, const DataDir& dir)
{
    // An existing file ends the expression here, so create() never touches settings already
    // stored.
    return exists(dir) || store.create(dir.path(filenames::Settings), fieldDefs());
}

bool open(RecordStore& store, const DataDir& dir)
{
    store.close(kAlias);
    if (!store.open(dir.path(filenames::Settings), kAlias))
        return false;
    // A newly created table has no records, while the readers and writers need record 1.
    if (store.recordCount() == 0 && !store.addBlankRecord())
        return false;
    return store.goTo(1);
}

QDateTime creationTime(RecordStore& store)
{
    return store.isOpen(kAlias) && store.setCurrent(kAlias) ? store.creationTime() : QDateTime();
}

QByteArray storedPassword(RecordStore& store)
{
    return onRecord(store) ? store.bytes(kPasswordField) : QByteArray();
}

bool writeStoredPassword(RecordStore& store, const QByteArray& stored)
{
    return onRecord(store) && store.write(kPasswordField, stored);
}

QString unitName(RecordStore& store)
{
    return onRecord(store) ? store.text(kUnitNameField) : QString();
}

bool writeUnitName(RecordStore& store, const QString& name)
{
    return onRecord(store) && store.write(kUnitNameField, name);
}

bool autoPrint(RecordStore& store)
{
    // Only exactly 3 counts as on; a closed table also gives false, so callers cannot tell it from
    // "off".
    return onRecord(store) && store.integer(kAutoPrintField) == kAutoPrintOn;
}

bool writeAutoPrint(RecordStore& store, bool on)
{
    return onRecord(store) && store.write(kAutoPrintField, on ? kAutoPrintOn : kAutoPrintOff);
}

} // namespace settings
