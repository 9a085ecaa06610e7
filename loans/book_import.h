#pragma once

#include "loans/book_import_rows.h"

#include <QString>
#include <vector>

class Session;

// Bringing the checked rows of a loan book into the ledger: all of them or none.
namespace bookimport {

// The progress window's title, and the steps of the work: the copy of the ledger kept before,
// the new loans, saving.
inline const QString Caption = QStringLiteral("从电子表格导入贷款");
constexpr int Steps = 3;
// The folder the ledger is kept in before the import, followed by the date and time.
inline const QString KeepFolderPrefix = QStringLiteral("导入表格前");
inline const QString CopyFailed = QStringLiteral("导入前的资料无法保存，没有导入：");
inline const QString Failed = QStringLiteral("导入失败，没有添加任何贷款：");

// Adds the accepted rows' loans at the end of the ledger as "确认添加" stores a new loan without
// photographs, in one transaction, after a copy of the ledger is kept in a folder
// "导入表格前…" of the data directory; the transaction also writes one trail entry naming the
// source and the count, and stamps the header record. session.currentRecord becomes the first new
// loan. False with the whole message for the officer in failure, and nothing added (nor the copy
// left behind); cancelled through the store's progress, it returns false without a failure.
bool addLoans(Session& session, const std::vector<AcceptedRow>& rows, const QString& source,
              QString* failure);

// The import as the officer starts it from the window: addLoans() under a progress window, then
// one message: the loans added (and how many got a new name), the failure, or the cancel. True
// when the loans were added.
bool importLoans(Session& session, const RowCheck& check, const QString& source);

} // namespace bookimport
