#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class Session;

// What the main window does when it is created, refreshed and closed, apart from its widgets.

// The main window's caption: the unit name, "Taliborn  上次对资料库修改时间:" and the time of the
// ledger's last change, empty while the ledger has never been changed.
QString mainCaption(const QString& unitName, const QDateTime& lastChange);

// Shown, with the reason, when the village list "pz.ini" exists but cannot be read.
inline const QString kVillagesNotRead = QStringLiteral("村名单没有读入，村名树中暂无村名：");

// Creation steps that follow the geometry, in order: the standard list's fields; the caption and
// the filing of snapshot folders (when the ledger opens); the hidden settings table and the
// journal (created empty when missing); the ledger opened, created or upgraded; the current
// record number; the blacklist; a village list that exists but cannot be read (not text, a
// folder) named in kVillagesNotRead with the reason. The caption is empty when the ledger could not
// be opened in the first step. False when the ledger can be neither opened nor created, after
// ledger::kCreateFailedMessage with the reason on a second line has been shown: the caller ends
// the program. The ledger is left open and current.
bool prepareMainWindow(Session& session, QString* caption);

// The ledger side of the refresh: FormMode back to 0, the ledger reopened when another table
// displaced it, the list context reset, and the caption read anew. std::nullopt when the current
// table is not the ledger: the message "系统冲突请关闭后重新打开" has been shown, all tables are
// closed, and the caller ends the program.
std::optional<QString> refreshLedger(Session& session);

// Closing: deleted records of the current table purged, all tables closed, the scratch files
// deleted, "别忘了做好U盘备份.再见" shown, and a ledger that has lost its password given it back.
void closeProgram(Session& session);
