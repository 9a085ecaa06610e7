#pragma once

// What the record store's tests share: a table of every field type, a small table of five loans,
// and checks of a table file from outside the store.

#include "data/record_store.h"
#include "data/sqlite_util.h"
#include "platform/clock.h"
#include "tests/support/session_fixture.h"

#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

inline const QString kPassword = QStringLiteral("7654321");

// Whether the engine itself, deriving the key from the password and the file's salt, reads the
// file: a copy keyed with a key derived beforehand must open anywhere the password does.
inline bool opensWithPassphrase(const QString& path, const QString& password)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY,
                              nullptr) == SQLITE_OK;
    const QByteArray key = password.toUtf8();
    const QByteArray pages =
        "PRAGMA cipher_page_size = " + QByteArray::number(sqlite_util::kCipherPageSize);
    ok =
        ok && sqlite3_key(db, key.constData(), int(key.size())) == SQLITE_OK &&
        sqlite3_exec(db, pages.constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "SELECT count(*) FROM tb_records", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    return ok;
}

inline QByteArray saltOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(16) : QByteArray();
}

inline QVector<FieldDef> sampleFields()
{
    return {
        {QStringLiteral("名"), FieldType::Text, 6},
        {QStringLiteral("金"), FieldType::Double, 0},
        {QStringLiteral("借"), FieldType::DateTime, 0},
        {QStringLiteral("科"), FieldType::Int64, 0},
        {QStringLiteral("利率"), FieldType::Float, 0},
        {QStringLiteral("jl"), FieldType::Int, 0},
        {QStringLiteral("备"), FieldType::Memo, 0},
        {QStringLiteral("相片"), FieldType::Bytes, 0},
        {QStringLiteral("打印"), FieldType::Short, 0},
        {QStringLiteral("ok"), FieldType::Bool, 0},
        {QStringLiteral("by"), FieldType::Byte, 0},
        {QStringLiteral("址"), FieldType::Text, 0},
    };
}

// Names of the records of the current table, in record order.
inline QStringList names(RecordStore& store)
{
    QStringList result;
    for (store.first(); !store.isAfterLast(); store.skip())
        result << store.text(1);
    return result;
}

// The temporary folder, clock and five-loan table of the record store's test classes.
class RecordStoreFixture : public QObject
{
protected:
    QTemporaryDir m_dir;
    FixedClock m_clock{naiveTime(2012, 3, 5, 9, 30)};

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A table of five loans named 甲乙丙丁戊 with balances 50, 40, 30, 20, 10.
    void makeFive(RecordStore& store, const QString& file, const QString& password = kPassword)
    {
        QVERIFY2(store.create(path(file), sampleFields(), password), qPrintable(store.lastError()));
        QVERIFY(store.open(path(file), QStringLiteral("t"), password));
        const QString names = QStringLiteral("甲乙丙丁戊");
        for (int i = 0; i < 5; ++i)
            QVERIFY(store.addRecord({QString(names.at(i)), 50.0 - 10 * i}));
    }
};
