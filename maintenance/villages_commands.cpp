/*
 * Adds a village to the village list, or removes one once the ledger holds no undeleted loan whose
 * address contains its name. Both functions talk to the officer through the session's prompts, and
 * their return value tells the caller whether its tree has to change. Removal depends on its
 * order: the ledger is made current, its loans are searched, and the list file is changed after
 * that search finds nothing.
 */
#include "maintenance/villages_commands.h"

#include "data/ledger.h"
#include "data/session.h"
#include "data/villages.h"
#include "maintenance/ledger_position.h"
#include "platform/file_ops.h"
#include "platform/ini_file.h"
#include "platform/prompts.h"

namespace {

const QString kVillageKey = QStringLiteral("yy");
const QString kTreeFile = QStringLiteral("sxk");
const QString kLedgerConflict = QStringLiteral("系统冲突请关闭后重新打开");

// The match is a case-sensitive substring test, so for 青山 a loan at 青山村3号 counts. Records marked
// deleted do not.
bool villageHasLoans(Session& session, const QString& village)
{
    RecordStore& store = session.store();
    bool found = false;
    ledger::forEachLoan(store, [&] {
        // Each loan overwrites found, so the walk has to end at the first match; otherwise a later
        // loan would reset it to false.
        found = !store.isDeleted() && store.text(ledger::址).contains(village, Qt::CaseSensitive);
        return !found;
    });
    // The walk moves the store's position, so the current loan is restored before the result is
    // returned.
    returnToCurrentLoan(session);
    return found;
}

// The name of the first section whose yy is the village, as the file spells it.
std::optional<QString> sectionOf(const IniFile& file, const QString& village)
{
    for (const auto& [section, value] : file.sectionValues(kVillageKey)) {
        if (value == village)
            return section;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> registerVillage(Session& session)
{
    const std::optional<QString> typed = session.prompts().inputText(
        village_texts::RegisterTitle, village_texts::RegisterPrompt, QString());
    if (!typed)
        return std::nullopt;
    const QString name = typed->trimmed();
    // An entry of blanks alone trims to nothing and ends like a cancel, without a message.
    if (name.isEmpty())
        return std::nullopt;
    if (!iniWrite(session.dataDir().path(filenames::Villages), name, kVillageKey, name))
        return std::nullopt;
    session.prompts().message(QString(), village_texts::Registered.arg(name),
                              PromptIcon::Information);
    return name;
}

bool unregisterVillage(Session& session, const QString& nodeText, TreeNodeKind node)
{
    // A loan node is refused before the ledger or the list file is touched.
    if (node == TreeNodeKind::Loan) {
        session.prompts().message(QString(), village_texts::StillHasLoans, PromptIcon::Warning);
        return false;
    }
    if (!makeLedgerCurrent(session)) {
        session.prompts().message(QString(), kLedgerConflict, PromptIcon::Warning);
        return false;
    }
    // Every address contains the empty text, so without this test an empty name would match the
    // first undeleted loan and be refused.
    if (!nodeText.isEmpty() && villageHasLoans(session, nodeText)) {
        session.prompts().message(QString(), village_texts::StillHasLoans, PromptIcon::Warning);
        return false;
    }

    const QString path = session.dataDir().path(filenames::Villages);
    IniFile file(path);
    // The section is looked up by its yy value, so its own name may differ. Without a match the
    // file is not rewritten and the call still succeeds.
    if (const std::optional<QString> section = sectionOf(file, nodeText)) {
        file.removeSection(*section);
        if (!file.save())
            return false;
    }
    // The list is read again from disk, so the section just removed no longer counts.
    if (readVillages(path).isEmpty())
        files::remove(session.dataDir().path(kTreeFile));
    return true;
}
