#pragma once

#include <QString>

class Session;

// Adding to the blacklist: the header record's 笔记, entries ended by CR LF, each a name followed
// by an identity number (persons) or a firm's name followed by its organisation code. Entries
// are only ever appended. Each addition is one write to the ledger, and session.blacklist is read
// again from the header right after it, so the new entry counts at once. The header's change
// time is not stamped: the blacklist is not loan data. Both commands need the ledger (it is
// reopened when a list displaced it) and leave it on the current loan; the display needs no
// refresh.

namespace blacklist_texts {
inline const QString AddTitle = QStringLiteral("请输入名称和身份号");
inline const QString AddPrompt =
    QStringLiteral("自然人请输姓名和身份证号,法人请输企业名称和机构代码号.比如欲将我入黑名单,请填 "
                   "张三000000xxxxxxxxxxxx 号码请务必填写准确");
inline const QString Added = QStringLiteral("添加黑名单成功"); // follows the typed text
inline const QString ImportTitle = QStringLiteral("请先将黑名单写入文本文档");
inline const QString ImportFilter = QStringLiteral("*.txt (*.txt)");
inline const QString Imported = QStringLiteral("导入黑名单成功");
} // namespace blacklist_texts

// "&1.添加": asks for one entry and appends it with CR LF, as typed and unchecked (an empty entry
// appends an empty line). True when the blacklist changed; false when cancelled or when the
// ledger could not be written (then the store's error is shown and nothing changed).
bool addBlacklistEntry(Session& session);

// "&2.导入": appends the whole text of a chosen text file with CR LF, unchanged (the file holds
// one entry per line). The file is GBK, or UTF-8 when it says so (see text_file_encoding.h).
// True when the blacklist changed; false when cancelled, when the file is empty (nothing is
// said), or on a failure to read the file or write the ledger (an error is shown).
bool importBlacklist(Session& session);
