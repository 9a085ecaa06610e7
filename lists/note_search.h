#pragma once

#include <QString>

class Session;

// "&3.笔记搜索": the loans whose notes hold a text, listed in the result list window.
namespace notesearch {

// The input box that asks for the text; it has no title of its own.
inline const QString kCaption = QStringLiteral("笔记搜索"); // the progress window's title
inline const QString kPrompt = QStringLiteral("请输入欲查内容,尽量简练一点");

// Copies the records of the current table (the ledger, or the sorted copy a sort left current)
// whose 笔记 holds text, letters compared without regard to case and every character taken
// literally, into the list table with the 20 standard fields in order. The header record is
// examined too: its 笔记 is the blacklist, so a blacklisted name is found as a row without a
// name. The list keeps the ledger's field names and password (no renaming step follows) and
// the source table stays current. A current table without 笔记 (none open, or the scratch table
// of a search within results) gives way to the ledger first. Sets FormMode to 0 and clears the
// column-21 context, as the list has no column 21. False with the reason in error.
bool fill(Session& session, const QString& text, QString* error = nullptr);

} // namespace notesearch
