#pragma once

#define SQLITE_HAS_CODEC 1
#include <QByteArray>
#include <QString>
#include <sqlcipher/sqlite3.h>

// Thin helpers over the SQLCipher C interface, used only inside the record store.
namespace sqlite_util {

class Statement
{
public:
    Statement() = default;
    ~Statement() { finalize(); }
    Statement(Statement&& other) noexcept : m_stmt(other.m_stmt) { other.m_stmt = nullptr; }
    Statement& operator=(Statement&& other) noexcept
    {
        if (this != &other) {
            finalize();
            m_stmt = other.m_stmt;
            other.m_stmt = nullptr;
        }
        return *this;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepare(sqlite3* db, const QByteArray& sql);
    sqlite3_stmt* get() const { return m_stmt; }
    bool isValid() const { return m_stmt != nullptr; }
    void reset();
    bool run(); // steps to the end; true when it ended without error
    void finalize();

private:
    sqlite3_stmt* m_stmt = nullptr;
};

bool exec(sqlite3* db, const QByteArray& sql, QString* error = nullptr);
QString lastMessage(sqlite3* db);
QString columnText(sqlite3_stmt* stmt, int column);
QByteArray columnBytes(sqlite3_stmt* stmt, int column);
bool bindText(sqlite3_stmt* stmt, int index, const QString& text);

// Opens an existing table file, keyed with password when it is not empty, and checks that the
// key fits and the file is whole enough to use. Returns null with a reason on failure.
sqlite3* openConnection(const QString& path, const QString& password, QString* error);

// Number of records: positions run 1…count without gaps.
bool readCount(sqlite3* db, int* count, QString* error);

} // namespace sqlite_util
