/*
 * Appends to the blacklist in the ledger's header record, from one typed entry or a whole decoded
 * file. Both commands collect their input first, then make the ledger current, then append; a
 * false at any step ends the command, so success is announced only after the write. The append
 * also refreshes the session's copy of the list.
 */
#include "maintenance/blacklist_commands.h"

#include "data/ledger.h"
#include "data/session.h"
#include "maintenance/ledger_position.h"
#include "maintenance/text_file_encoding.h"
#include "platform/file_ops.h"
#include "platform/prompts.h"

#include <optional>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
const QString kLedgerConflict = QStringLiteral("系统冲突请关闭后重新打开");

// Appends text + CR LF to the header's blacklist in one write and reads the whole list back.
// On failure the error is shown and the blacklist is as it was.
bool appendToBlacklist(Session& session, const QString& text)
{
    RecordStore& store = session.store();
    // The append runs only once the store stands on the header; otherwise the text could go into a
    // loan's record.
    const bool written =
        store.goTo(ledger::kHeaderRecord) && store.appendMemo(ledger::笔记, {text, kLineEnd});
    if (written)
        session.blacklist = store.text(ledger::笔记);
    else
        session.prompts().message(titles::Error, store.lastError(), PromptIcon::Error);
    // Needed after a failure too, as goTo may already have moved the store. It comes last because
    // the list is read back from the header.
    returnToCurrentLoan(session);
    return written;
}

bool ledgerReady(Session& session)
{
    if (makeLedgerCurrent(session))
        return true;
    session.prompts().message(QString(), kLedgerConflict, PromptIcon::Warning);
    return false;
}

} // namespace

bool addBlacklistEntry(Session& session)
{
    const std::optional<QString> entry = session.prompts().inputText(
        blacklist_texts::AddTitle, blacklist_texts::AddPrompt, QString());
    if (!entry || !ledgerReady(session) || !appendToBlacklist(session, *entry))
        return false;
    session.prompts().message(QString(), *entry + blacklist_texts::Added, PromptIcon::Information);
    return true;
}

bool importBlacklist(Session& session)
{
    const std::optional<QString> path = session.prompts().openFile(
        blacklist_texts::ImportTitle, QString(), blacklist_texts::ImportFilter);
    if (!path)
        return false;
    const std::optional<QByteArray> bytes = files::readAll(*path);
    if (!bytes) {
        session.prompts().message(titles::Error, QStringLiteral("无法读取文件 %1").arg(*path),
                                  PromptIcon::Error);
        return false;
    }
    const QString text = decodeTextFile(*bytes);
    // The line end is added even if the file ends with one: "A\r\n" is stored as "A\r\n\r\n",
    // leaving an empty line.
    if (text.isEmpty() || !ledgerReady(session) || !appendToBlacklist(session, text))
        return false;
    session.prompts().message(QString(), blacklist_texts::Imported, PromptIcon::Information);
    return true;
}
