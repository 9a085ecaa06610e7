#include "app/login.h"

#include "data/data_dir.h"
#include "data/file_replacement.h"
#include "data/ledger.h"
#include "data/login_password.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/settings_table.h"
#include "data/snapshot_folders.h"
#include "data/table_keys.h"
#include "platform/clock.h"
#include "platform/prompts.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool ledgerExists(const DataDir& dir)
{
    return QFileInfo::exists(dir.path(filenames::Ledger));
}

// The header record's check text, replaced; the ledger is open and current.
bool writeHeaderCheck(RecordStore& store, const QString& checkText)
{
    return store.goTo(ledger::kHeaderRecord) && store.write(ledger::址, checkText);
}

} // namespace

Login::Login(Session& session) : m_session(session)
{
    const DataDir& dir = session.dataDir();
    // An import or restore cut off by a kill is finished before anything is read.
    finishInterruptedReplacement(dir);
    QString error;
    if (ledgerExists(dir) && !takeDailySnapshot(dir, session.clock().today(), &error))
        session.prompts().message(titles::Warning, SnapshotNotMade + error, PromptIcon::Warning);
    RecordStore& store = session.store();
    if (settings::exists(dir) && settings::open(store, dir))
        m_autoPrintCaption =
            settings::autoPrint(store) ? autoprintcaption::IsOn : autoprintcaption::SwitchOn;
}

void Login::toggleAutoPrint()
{
    RecordStore& store = m_session.store();
    const DataDir& dir = m_session.dataDir();
    if (!store.isOpen(settings::kAlias) &&
        !(settings::createIfMissing(store, dir) && settings::open(store, dir)))
        return;
    const bool on = !settings::autoPrint(store);
    if (!settings::writeAutoPrint(store, on))
        return;
    m_session.prompts().message(QString(),
                                on ? QStringLiteral("已设置成自动打印状态")
                                   : QStringLiteral("已设置成非自动打印状态"),
                                PromptIcon::Information);
    m_autoPrintCaption = on ? autoprintcaption::JustSwitchedOn : autoprintcaption::SwitchOn;
}

LoginOutcome Login::confirm(const LoginEntry& entry)
{
    RecordStore& store = m_session.store();
    const DataDir& dir = m_session.dataDir();
    Prompts& prompts = m_session.prompts();
    if (!settings::createIfMissing(store, dir)) {
        prompts.message(QString(), QStringLiteral("创建数据库失败,请重试."), PromptIcon::Warning);
        return LoginOutcome::EndProgram;
    }
    // A settings table that cannot be opened cannot vouch for any password.
    if (!settings::open(store, dir)) {
        prompts.message(titles::Error, store.lastError(), PromptIcon::Error);
        return LoginOutcome::EndProgram;
    }
    const QDateTime settingsCreated = settings::creationTime(store);
    m_session.autoPrint = settings::autoPrint(store);
    m_session.unitName = settings::unitName(store);

    switch (m_mode) {
    case LoginMode::UnitName:
        return changeUnitName(entry.password);
    case LoginMode::ChangePassword:
        return changePassword(entry, settings::storedPassword(store));
    case LoginMode::Login:
        break;
    }
    return logIn(entry.password, settings::storedPassword(store), settingsCreated);
}

LoginOutcome Login::changeUnitName(const QString& name)
{
    RecordStore& store = m_session.store();
    if (!settings::writeUnitName(store, name))
        return LoginOutcome::Stay;
    store.close(settings::kAlias);
    m_session.prompts().message(titles::GoodNews, QStringLiteral("个性化窗口设计成功"),
                                PromptIcon::Information);
    return LoginOutcome::EndProgram;
}

LoginOutcome Login::changePassword(const LoginEntry& entry, const QByteArray& stored)
{
    Prompts& prompts = m_session.prompts();
    if (!verifyPassword(stored, entry.oldPassword) || entry.password != entry.repeat) {
        prompts.message(titles::Warning, QStringLiteral("旧密码不符或者两次输入新密码不一样"),
                        PromptIcon::Warning);
        return LoginOutcome::Stay;
    }
    QString error;
    if (!storeNewPassword(entry.repeat, &error)) {
        // Nothing was changed: the settings table is open again for another try.
        settings::open(m_session.store(), m_session.dataDir());
        prompts.message(titles::Error, QStringLiteral("密码未能更换：") + error, PromptIcon::Error);
        return LoginOutcome::Stay;
    }
    // Backups are sealed with the password of the day they were made.
    prompts.message(QString(),
                    stored.isEmpty() ? QStringLiteral("密码已更换")
                                     : QStringLiteral("密码已更换\n以前的U盘备份仍需用原密码导入"),
                    PromptIcon::Information);
    return LoginOutcome::EndProgram;
}

// The ledger's check text is written before the settings table's password, and put back when
// the password cannot be stored: a ledger whose check text belongs to another password than the
// settings table's would end every later login with "密码有误".
bool Login::storeNewPassword(const QString& password, QString* error)
{
    RecordStore& store = m_session.store();
    const DataDir& dir = m_session.dataDir();
    const QByteArray hashed = hashPassword(password);
    const QString checkText = headerCheckText(password);
    if (hashed.isEmpty() || checkText.isEmpty())
        return fail(error, QStringLiteral("无法计算密码的散列值"));
    store.close(settings::kAlias);

    const bool hasLedger = ledgerExists(dir);
    QString oldCheckText;
    if (hasLedger) {
        if (!ledger::openInAnyForm(store, dir, error))
            return false;
        store.goTo(ledger::kHeaderRecord);
        oldCheckText = store.text(ledger::址);
        if (!writeHeaderCheck(store, checkText)) {
            fail(error, store.lastError());
            store.close(ledger::kAlias);
            return false;
        }
        store.close(ledger::kAlias);
    }

    if (settings::open(store, dir) && settings::writeStoredPassword(store, hashed)) {
        store.close(settings::kAlias);
        return true;
    }
    fail(error, store.lastError());
    store.close(settings::kAlias);
    if (hasLedger && ledger::openInAnyForm(store, dir, nullptr)) {
        writeHeaderCheck(store, oldCheckText);
        store.close(ledger::kAlias);
    }
    return false;
}

LoginOutcome Login::logIn(const QString& typed, const QByteArray& stored,
                          const QDateTime& settingsCreated)
{
    RecordStore& store = m_session.store();
    const DataDir& dir = m_session.dataDir();
    Prompts& prompts = m_session.prompts();
    if (!verifyPassword(stored, typed)) {
        prompts.message(titles::Warning, QStringLiteral("密码不对"), PromptIcon::Warning);
        return LoginOutcome::Stay;
    }
    // A password kept in the clear by an older version is replaced by its hash now that it is
    // known; should that fail, the next login tries again.
    if (!stored.isEmpty() && !isPasswordHash(stored)) {
        const QByteArray hashed = hashPassword(typed);
        if (!hashed.isEmpty())
            settings::writeStoredPassword(store, hashed);
    }
    store.close(settings::kAlias);
    // Only a set password seals backups.
    m_session.loginPassword.set(stored.isEmpty() ? QString() : typed);

    // A ledger that cannot be opened here is left to the main window, which reports it and ends
    // the program; no data is shown without it.
    if (ledgerExists(dir) && ledger::openInAnyForm(store, dir, nullptr)) {
        // A settings table newer than the ledger was deleted and made again, which would have
        // reset the password.
        if (store.creationTime().msecsTo(settingsCreated) > 0) {
            store.close(ledger::kAlias);
            prompts.message(QString(),
                            QStringLiteral("非法操作!可能是原始文件被删除,请与软件作者联系"),
                            PromptIcon::Warning);
            return LoginOutcome::EndProgram;
        }
        store.goTo(ledger::kHeaderRecord);
        const QString checkText = store.text(ledger::址);
        store.close(ledger::kAlias);
        if (!headerCheckPasses(checkText, typed)) {
            prompts.message(QStringLiteral("警告"), QStringLiteral("密码有误"),
                            PromptIcon::Warning);
            return LoginOutcome::EndProgram;
        }
    }
    return LoginOutcome::OpenMainWindow;
}
