#pragma once

#include <QString>

// The two built-in keys of the program: the ledger password (a seven-digit decimal text that
// protects the ledger and its sorted copies) and the backup key (a four-digit decimal text under
// which a backup enciphers the ledger). They live here and nowhere else. Either can be replaced
// without recompiling through the environment variables TALIBORN_LEDGER_PASSWORD and
// TALIBORN_BACKUP_KEY; an installation must use the same values for every run, or the ledger and
// its backups cannot be opened.
namespace tablekeys {

QString ledgerPassword();
QString backupKey();

} // namespace tablekeys
