#pragma once

#include "data/data_dir.h"
#include "data/record_store.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

// The settings table "daik.qmv": one record holding the login password, the unit name and the
// automatic-printing setting. It is opened under "daik" without a table password.
//
// The readers and writers below act on record 1 of the open settings table and leave it current;
// they fail (empty or false) when the table is not open.
namespace settings {

inline const QString kAlias = QStringLiteral("daik");

// Field numbers.
constexpr int kPasswordField = 1;  // 密码: the stored password (see login_password.h), bytes
constexpr int kUnitNameField = 2;  // b: the unit name, put in front of "Taliborn" in captions
constexpr int kAutoPrintField = 3; // 打印: 3 prints vouchers by themselves, anything else not

constexpr int kAutoPrintOn = 3;
constexpr int kAutoPrintOff = 1;

const QVector<FieldDef>& fieldDefs();

bool exists(const DataDir& dir);

// Creates the empty table when the file is missing; true when it exists afterwards.
bool createIfMissing(RecordStore& store, const DataDir& dir);

// Opens the table under "daik" (closing an earlier opening under that alias) and makes it
// current at record 1, adding a blank record first when it has none.
bool open(RecordStore& store, const DataDir& dir);

QDateTime creationTime(RecordStore& store);

QByteArray storedPassword(RecordStore& store);
bool writeStoredPassword(RecordStore& store, const QByteArray& stored);

QString unitName(RecordStore& store);
bool writeUnitName(RecordStore& store, const QString& name);

bool autoPrint(RecordStore& store);
bool writeAutoPrint(RecordStore& store, bool on);

} // namespace settings
