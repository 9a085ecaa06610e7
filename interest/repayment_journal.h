#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

// The repayment journal "liushui.txt": a GBK text file that postings only ever append to. Each
// posting that moves money appends one entry that begins with CR LF, so the file starts with an
// empty line and the entries carry no separator of their own.
namespace journal {

// The entry for one posting, from the box texts exactly as typed:
//   interest (with or without principal): CR LF, date text, name, "还利息", interest, "元",
//     and with principal the continuation "; 还本金", principal, "元";
//   principal only: CR LF, date text, name, "还本金", principal, "元".
// Empty when both texts are empty (collections and settled-to dates are not journalled).
QString entryText(const QDate& today, const QString& name, const QString& principalText,
                  const QString& interestText);

// The entry as the bytes that go into the file (GB18030, a superset of GBK).
QByteArray entryBytes(const QDate& today, const QString& name, const QString& principalText,
                      const QString& interestText);

// Appends the bytes at the end of the journal and flushes them to the disk; a missing journal
// is created, so an entry is never lost for the lack of its file. False with an error text
// when the bytes could not be written (the file is then left as it was).
bool append(const QString& journalPath, const QByteArray& bytes, QString* error = nullptr);

} // namespace journal
