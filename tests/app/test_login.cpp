/*
 * Tests the login from the password formats up to the window, with real tables in a data directory
 * and a clock the test sets. Three things have to agree before the main window opens: the typed
 * password with the settings table, the same password with the check text in the ledger's header
 * record, and the creation times of both tables. Env builds these tables in the state a case
 * needs, closes them again and runs each confirm on a new Login, as a program start would.
 * Messages are collected by scripted prompts and compared as title and text. The last tests send
 * clicks and keys through LoginWindow.
 */
#include "app/login.h"
#include "app/ui/login_window.h"
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/login_password.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/settings_table.h"
#include "data/snapshot_folders.h"
#include "data/sqlite_util.h"
#include "data/table_keys.h"
#include "platform/backup_cipher.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/scripted_prompts.h"
#include "tests/support/disk_space_left.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(LoginOutcome)

namespace {

const QDateTime kNow(QDate(2012, 3, 5), QTime(9, 0), Qt::UTC);
const QDateTime kLastWeek = kNow.addDays(-7);
const QDateTime kYesterday = kNow.addDays(-1);

// A data directory with the program's session over it; the clock reads kNow unless a helper
// sets it to make a table with another creation time.
struct Env : SessionFixture
{
    Env() : SessionFixture(kNow) {}

    // A protected ledger with the given header check text, created at `created`.
    bool makeLedger(const QString& checkText, const QDateTime& created = kLastWeek)
    {
        // A table takes its creation time from the clock, so the clock is turned back before the
        // ledger is made. openOrCreate also accepts a ledger that exists, which lets a test call
        // this twice to change the check text.
        clock.set(created);
        const bool ok = ledger::openOrCreate(store, dir.path()) &&
                        store.goTo(ledger::kHeaderRecord) && store.write(ledger::址, checkText);
        // Closed because Login opens the tables itself. There is no early return above, so the
        // clock goes back to kNow even when a step fails.
        store.closeAll();
        clock.set(kNow);
        return ok;
    }

    // Writes the bytes as given, so a test can store a hash, an old clear text or nothing. The
    // creation time matters as soon as there is a ledger: a settings table newer than the ledger
    // ends the program at login.
    bool makeSettings(const QByteArray& stored, const QDateTime& created = kLastWeek)
    {
        clock.set(created);
        const bool ok = settings::createIfMissing(store, session.dataDir()) &&
                        settings::open(store, session.dataDir()) &&
                        settings::writeStoredPassword(store, stored);
        store.closeAll();
        clock.set(kNow);
        return ok;
    }

    QByteArray storedPassword()
    {
        settings::open(store, session.dataDir());
        const QByteArray stored = settings::storedPassword(store);
        store.closeAll();
        return stored;
    }

    QString headerCheck()
    {
        // The text returned here is not one that a test stores, so a ledger that cannot be read is
        // not taken for one with an empty check text.
        if (!ledger::open(store, dir.path()) || !store.goTo(ledger::kHeaderRecord))
            return QStringLiteral("<ledger not readable>");
        const QString text = store.text(ledger::址);
        store.closeAll();
        return text;
    }

    LoginOutcome confirm(LoginMode mode, const LoginEntry& entry)
    {
        // Constructing Login already does work, such as the day's snapshot, so each attempt goes
        // through a whole start.
        Login login(session);
        login.setMode(mode);
        return login.confirm(entry);
    }

    LoginOutcome logIn(const QString& password)
    {
        // The entry's order is old password, password, repeat; a login fills just the middle one.
        return confirm(LoginMode::Login, {{}, password, {}});
    }

    // The prompts shown since the last call, as "title|text".
    QStringList takeShown()
    {
        QStringList shown;
        for (const ScriptedPrompts::Shown& prompt : prompts.shown())
            shown << prompt.title + QLatin1Char('|') + prompt.text;
        // Reading empties the list, so a test that also looks at a prompt's icon or at the number
        // of prompts must do that first.
        prompts.clearShown();
        return shown;
    }
};

QString shown(const QString& title, const QString& text)
{
    return title + QLatin1Char('|') + text;
}

// Made once from "农信社2012" and kept as literals: the key derivation's settings and the encoding
// of the password are part of every ledger and settings table already written, so a change to
// either must fail here rather than lock officers out.
const QString kFixedPassword = QStringLiteral("农信社2012");
const QByteArray kFixedHash = "$argon2id$v=19$m=65536,t=2,p=1$8TxNkGsXXbJU+EQ7UEkm5w$"
                              "yXPYHbdc3oJzmRX4JbcyeRdmk1gkvWRVumDglq0f2Tk";
// A marker and two parts separated by $, 39 characters in all; passwordChange holds a newly made
// text to at most 40 bytes.
const QString kFixedCheckText = QStringLiteral("tk1$HF3xNOyVAVU_7x5dTQYODA$3sSb_m-kEcBf");

const QString kWrongPassword = shown(QStringLiteral("警告："), QStringLiteral("密码不对"));
// The title lacks the colon and the wording differs from kWrongPassword, so a failed test shows
// which of the two checks refused.
const QString kHeaderRefused = shown(QStringLiteral("警告"), QStringLiteral("密码有误"));
const QString kGuardRefused =
    shown(QString(), QStringLiteral("非法操作!可能是原始文件被删除,请与软件作者联系"));

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void passwordForms();
    // Qt Test runs the slot ending in _data first and then the slot named without that suffix,
    // once for every row.
    void headerCheckForms_data();
    void headerCheckForms();

    void firstStartAcceptsEmptyPassword();
    void loginPassword_data();
    void loginPassword();
    void passwordChange();
    void passwordChangeRefused_data();
    void passwordChangeRefused();
    void passwordChangeNeedsReadableLedger();
    void passwordChangeRestoresCheckTextWhenSettingsRefuse();
    void settingsGuard_data();
    void settingsGuard();
    void headerCheck_data();
    void headerCheck();
    void unprotectedLedgerIsProtectedAtLogin_data();
    void unprotectedLedgerIsProtectedAtLogin();
    void autoPrintToggle();
    void unitName();
    void snapshotOncePerDay();
    void snapshotThatCannotBeMadeIsToldAndTriedAgain();

    void windowModes();
    void windowEnterChain();
    void windowClosesWhenProgramEnds();
};

void TestLogin::passwordForms()
{
    const QByteArray hashed = hashPassword(QStringLiteral("农信2012"));
    QVERIFY(isPasswordHash(hashed));
    // The readable digits of the password must not survive in what gets stored.
    QVERIFY(!hashed.contains("2012"));
    QVERIFY(verifyPassword(hashed, QStringLiteral("农信2012")));
    QVERIFY(!verifyPassword(hashed, QStringLiteral("农信2013")));
    QVERIFY(hashPassword(QStringLiteral("农信2012")) != hashed); // salted

    // Older versions kept the GBK bytes of the password; a plain text that merely looks like a
    // hash is still a plain text.
    const QByteArray plain = gbk::encode(QStringLiteral("农信"));
    QVERIFY(!isPasswordHash(plain));
    QVERIFY(verifyPassword(plain, QStringLiteral("农信")));
    QVERIFY(!verifyPassword(plain, QStringLiteral("农")));
    // The marker alone does not make a hash: this string is malformed, so it is compared as clear
    // text, and the very same string passes as the password.
    QVERIFY(!isPasswordHash(QByteArray("$argon2id$v=19$bogus")));
    QVERIFY(
        verifyPassword(QByteArray("$argon2id$v=19$bogus"), QStringLiteral("$argon2id$v=19$bogus")));
    // An empty stored value matches an empty entry but not a typed character.
    QVERIFY(verifyPassword({}, QString()));
    QVERIFY(!verifyPassword({}, QStringLiteral("x")));
}

void TestLogin::headerCheckForms_data()
{
    QTest::addColumn<QString>("checkText");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("passes");

    // One derived text serves several rows. It holds for the exact password: another letter case
    // or one more character fails.
    const QString derived = headerCheckText(QStringLiteral("Abc密码12"));
    QTest::newRow("derived, own password") << derived << QStringLiteral("Abc密码12") << true;
    QTest::newRow("derived, other case") << derived << QStringLiteral("abc密码12") << false;
    QTest::newRow("derived, longer password") << derived << QStringLiteral("Abc密码123") << false;
    // The last character becomes A, or B if it was A already, so the damaged text surely differs
    // from the good one.
    QString damaged = derived;
    damaged.back() = derived.endsWith(QLatin1Char('A')) ? QLatin1Char('B') : QLatin1Char('A');
    QTest::newRow("derived, tag damaged") << damaged << QStringLiteral("Abc密码12") << false;
    // Cut to 30 characters the text still begins with the marker, but it must fail even for the
    // right password.
    QTest::newRow("derived, cut short") << derived.left(30) << QStringLiteral("Abc密码12") << false;
    QTest::newRow("derived by an earlier build, own password")
        << kFixedCheckText << kFixedPassword << true;
    QTest::newRow("derived by an earlier build, other password")
        << kFixedCheckText << QStringLiteral("农信社2013") << false;
    // A header without check text lets any password through, so the stored password in the
    // settings table is what decides then.
    QTest::newRow("empty passes anything") << QString() << QStringLiteral("whatever") << true;
    // The old rule is loose: the typed password passes if it contains the check text in whatever
    // letter case, as xabCDefgh does with ABcd.
    QTest::newRow("old plain, contained ignoring case")
        << QStringLiteral("ABcd") << QStringLiteral("xabCDefgh") << true;
    QTest::newRow("old plain, not contained")
        << QStringLiteral("abcd") << QStringLiteral("abdc") << false;
    // The bare marker is not taken for a derived text and falls under the old rule, where tk1$pass
    // contains it.
    QTest::newRow("old plain that starts like the marker")
        << QStringLiteral("tk1$") << QStringLiteral("tk1$pass") << true;
}

void TestLogin::headerCheckForms()
{
    QFETCH(QString, checkText);
    QFETCH(QString, typed);
    QFETCH(bool, passes);
    QCOMPARE(headerCheckPasses(checkText, typed), passes);
}

void TestLogin::firstStartAcceptsEmptyPassword()
{
    // Neither table exists yet. The login makes the settings table but no ledger.
    Env env;
    QCOMPARE(env.logIn(QString()), LoginOutcome::OpenMainWindow);
    QCOMPARE(env.takeShown(), QStringList());
    QVERIFY(!QFileInfo::exists(env.path(filenames::Ledger)));

    // The new table has a single record with an empty password and unit name and auto print at 0,
    // and it carries the clock's current time as its creation time.
    QVERIFY(env.store.open(env.path(filenames::Settings), settings::kAlias));
    QCOMPARE(env.store.recordCount(), 1);
    QCOMPARE(env.store.bytes(settings::kPasswordField), QByteArray());
    QCOMPARE(env.store.text(settings::kUnitNameField), QString());
    QCOMPARE(env.store.integer(settings::kAutoPrintField), 0);
    QCOMPARE(env.store.creationTime(), kNow);
}

void TestLogin::loginPassword_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    const QByteArray hashed = hashPassword(QStringLiteral("abc12345"));
    QTest::newRow("hash, right") << hashed << QStringLiteral("abc12345") << true;
    QTest::newRow("hash, wrong") << hashed << QStringLiteral("abc1234") << false;
    QTest::newRow("hash made by an earlier build, right") << kFixedHash << kFixedPassword << true;
    QTest::newRow("hash made by an earlier build, wrong")
        << kFixedHash << QStringLiteral("农信社2013") << false;
    // Unlike an empty check text in the header, an empty stored password does not accept whatever
    // is typed.
    QTest::newRow("no password yet, something typed")
        << QByteArray() << QStringLiteral("1") << false;
    QTest::newRow("old clear text, right") << QByteArray("abc") << QStringLiteral("abc") << true;
    QTest::newRow("old clear text in GBK, right")
        << gbk::encode(QStringLiteral("农信社")) << QStringLiteral("农信社") << true;
    // Old clear text is compared exactly, while the old header check ignores case.
    QTest::newRow("old clear text, other case")
        << QByteArray("abc") << QStringLiteral("ABC") << false;
}

void TestLogin::loginPassword()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    Env env;
    // No ledger is made, so neither the header check nor the creation times can influence the
    // result.
    QVERIFY(env.makeSettings(stored));
    QCOMPARE(env.logIn(typed), accepted ? LoginOutcome::OpenMainWindow : LoginOutcome::Stay);
    // The password that let the officer in is what seals the session's backups.
    QCOMPARE(env.session.loginPassword.text(), accepted ? typed : QString());
    // Read before takeShown clears the list. value(0) yields a default prompt if none was shown,
    // so the test does not read past the end.
    if (!accepted)
        QCOMPARE(env.prompts.shown().value(0).icon, PromptIcon::Warning);
    QCOMPARE(env.takeShown(), accepted ? QStringList() : QStringList{kWrongPassword});
    if (!accepted) {
        // A refused login must not turn an old clear text into a hash.
        QCOMPARE(env.storedPassword(), stored);
        return;
    }
    // An accepted clear text is replaced by its hash; a hash stays as it was.
    const QByteArray now = env.storedPassword();
    QVERIFY(isPasswordHash(now));
    if (isPasswordHash(stored))
        QCOMPARE(now, stored);
    QVERIFY(verifyPassword(now, typed));
    // This second login goes against the hash that the first one may have just written.
    QCOMPARE(env.logIn(typed), LoginOutcome::OpenMainWindow);
}

void TestLogin::passwordChange()
{
    Env env;
    // The settings are a week old and the ledger is from yesterday; the other way round, the check
    // of the creation times would end the logins further down.
    QVERIFY(env.makeSettings(hashPassword(QStringLiteral("old")), kLastWeek));
    QVERIFY(env.makeLedger(QString(), kYesterday));

    const QString fresh = QStringLiteral("新密码2012");
    // A successful change ends the program, so the new password is first used at the next start.
    QCOMPARE(env.confirm(LoginMode::ChangePassword, {QStringLiteral("old"), fresh, fresh}),
             LoginOutcome::EndProgram);
    QCOMPARE(env.takeShown(),
             QStringList{shown(QString(), QStringLiteral("密码已更换\n以前的U盘"
                                                         "备份仍需用原密码导入"))});

    const QByteArray stored = env.storedPassword();
    QVERIFY(isPasswordHash(stored));
    // Looked for in both encodings, as older versions stored the GBK bytes of the password.
    QVERIFY(!stored.contains(fresh.toUtf8()) && !stored.contains(gbk::encode(fresh)));
    const QString check = env.headerCheck();
    // The header had an empty check text. The change has to write a derived one, within 40 bytes
    // and without the first characters of the password.
    QVERIFY(isHeaderCheckText(check));
    QVERIFY(gbk::byteLength(check) <= 40);
    QVERIFY(!check.contains(fresh.left(2)));

    QCOMPARE(env.logIn(fresh), LoginOutcome::OpenMainWindow);
    QCOMPARE(env.takeShown(), QStringList());
    QCOMPARE(env.logIn(QStringLiteral("old")), LoginOutcome::Stay);
    QCOMPARE(env.takeShown(), QStringList{kWrongPassword});

    // Backups made before the first password were sealed with the built-in key, which still
    // opens them: nothing to warn about.
    Env first;
    // There is no ledger in this directory, and the change goes through without one.
    QVERIFY(first.makeSettings(QByteArray(), kLastWeek));
    QCOMPARE(first.confirm(LoginMode::ChangePassword, {QString(), fresh, fresh}),
             LoginOutcome::EndProgram);
    QCOMPARE(first.takeShown(), QStringList{shown(QString(), QStringLiteral("密码已更换"))});
}

void TestLogin::passwordChangeRefused_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("repeat");

    // The first character typed is a zero. The two new entries agree, so the old password alone is
    // at fault.
    QTest::newRow("old password wrong") << QStringLiteral("0ld") << QStringLiteral("new");
    // The old password is right, and the new entries differ in the case of one letter.
    QTest::newRow("new ones differ") << QStringLiteral("old") << QStringLiteral("neW");
}

void TestLogin::passwordChangeRefused()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, repeat);

    Env env;
    // Both tables hold the old clear form, so the checks at the end also show that a refused
    // change does not convert them.
    QVERIFY(env.makeSettings("old", kLastWeek));
    QVERIFY(env.makeLedger(QStringLiteral("old"), kYesterday));
    QCOMPARE(env.confirm(LoginMode::ChangePassword, {oldPassword, QStringLiteral("new"), repeat}),
             LoginOutcome::Stay);
    QCOMPARE(env.prompts.shown().size(), 1);
    QCOMPARE(env.prompts.shown().first().icon, PromptIcon::Warning);
    QCOMPARE(env.takeShown(),
             QStringList{shown(QStringLiteral("警告："),
                               QStringLiteral("旧密码不符或者两次输入新密码不一样"))});
    QCOMPARE(env.storedPassword(), QByteArray("old"));
    QCOMPARE(env.headerCheck(), QStringLiteral("old"));
}

// The header check text and the stored password must change together: a ledger that cannot be
// written keeps the old password, or the next login would end with "密码有误".
void TestLogin::passwordChangeNeedsReadableLedger()
{
    Env env;
    QVERIFY(env.makeSettings("old"));
    // 4 KiB of one repeated byte, which cannot be read as a table.
    const QByteArray damaged(4096, '\x5a');
    writeBytes(env.path(filenames::Ledger), damaged);

    QCOMPARE(env.confirm(LoginMode::ChangePassword,
                         {QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("new")}),
             LoginOutcome::Stay);
    QCOMPARE(env.prompts.shown().size(), 1);
    QCOMPARE(env.prompts.shown().first().title, QStringLiteral("错误："));
    // The beginning alone is compared, because the text goes on after this prefix.
    QVERIFY(env.prompts.shown().first().text.startsWith(QStringLiteral("密码未能更换：")));
    QCOMPARE(env.storedPassword(), QByteArray("old"));
    // The unreadable file has to stay byte for byte as it was and must not be replaced by a new
    // ledger.
    QCOMPARE(readBytes(env.path(filenames::Ledger)), damaged);
}

// The settings table refuses the new password after the ledger's check text was already
// rewritten: the old check text must come back, or every later login would end with "密码有误".
void TestLogin::passwordChangeRestoresCheckTextWhenSettingsRefuse()
{
    Env env;
    // The stored form matters here: an accepted clear text would be replaced by its hash, a write
    // that the trigger set below would refuse at the logins that follow.
    QVERIFY(env.makeSettings(hashPassword(QStringLiteral("old")), kLastWeek));
    const QString oldCheck = headerCheckText(QStringLiteral("old"));
    QVERIFY(env.makeLedger(oldCheck, kYesterday));
    // As a full disk would: the engine refuses every change to the settings record.
    QString error;
    sqlite3* db = sqlite_util::openConnection(env.path(filenames::Settings), QString(), &error);
    QVERIFY2(db, qPrintable(error));
    // The trigger is part of the settings file and stays after this connection closes. The tables
    // can still be opened and read, but an UPDATE of tb_records is aborted with the error text
    // given here.
    QVERIFY(sqlite_util::exec(db,
                              "CREATE TRIGGER refuse BEFORE UPDATE ON tb_records "
                              "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END",
                              &error));
    sqlite3_close_v2(db);

    QCOMPARE(env.confirm(LoginMode::ChangePassword,
                         {QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("new")}),
             LoginOutcome::Stay);
    QCOMPARE(env.prompts.shown().size(), 1);
    QCOMPARE(env.prompts.shown().first().title, QStringLiteral("错误："));
    QVERIFY(env.prompts.shown().first().text.startsWith(QStringLiteral("密码未能更换：")));
    // Called for its side effect: the logins below must start with an empty list of messages.
    env.takeShown();
    // The former text itself has to come back, and it still fits the password that the settings
    // table kept.
    QCOMPARE(env.headerCheck(), oldCheck);
    QVERIFY(verifyPassword(env.storedPassword(), QStringLiteral("old")));

    QCOMPARE(env.logIn(QStringLiteral("old")), LoginOutcome::OpenMainWindow);
    QCOMPARE(env.takeShown(), QStringList());
    QCOMPARE(env.logIn(QStringLiteral("new")), LoginOutcome::Stay);
    QCOMPARE(env.takeShown(), QStringList{kWrongPassword});
}

void TestLogin::settingsGuard_data()
{
    QTest::addColumn<QDateTime>("settingsCreated");
    QTest::addColumn<bool>("refused");

    QTest::newRow("settings older than ledger") << kLastWeek << false;
    // Equal times pass and the refusal begins one second later, so the settings must be strictly
    // newer to be refused.
    QTest::newRow("created in the same second") << kYesterday << false;
    QTest::newRow("settings one second newer") << kYesterday.addSecs(1) << true;
    QTest::newRow("settings made again today") << kNow << true;
}

void TestLogin::settingsGuard()
{
    QFETCH(QDateTime, settingsCreated);
    QFETCH(bool, refused);

    Env env;
    // An empty check text and an empty password pass their own checks, which leaves the creation
    // times to decide.
    QVERIFY(env.makeLedger(QString(), kYesterday));
    QVERIFY(env.makeSettings(QByteArray(), settingsCreated));
    QCOMPARE(env.logIn(QString()),
             refused ? LoginOutcome::EndProgram : LoginOutcome::OpenMainWindow);
    QCOMPARE(env.takeShown(), refused ? QStringList{kGuardRefused} : QStringList());
}

void TestLogin::headerCheck_data()
{
    QTest::addColumn<QString>("checkText");
    QTest::addColumn<bool>("passes");

    // The settings table says "Other1"; the header was written for whatever password it names.
    QTest::newRow("derived from another password")
        << headerCheckText(QStringLiteral("mine")) << false;
    QTest::newRow("derived from this password")
        << headerCheckText(QStringLiteral("Other1")) << true;
    // OTHE is contained in Other1 once case is ignored.
    QTest::newRow("old plain text contained") << QStringLiteral("OTHE") << true;
    QTest::newRow("old plain text of another password") << QStringLiteral("mine") << false;
    QTest::newRow("no check text") << QString() << true;
}

void TestLogin::headerCheck()
{
    QFETCH(QString, checkText);
    QFETCH(bool, passes);

    // A settings table brought from elsewhere: older than the ledger, with its own password.
    Env env;
    // The password typed below is the right one and the settings are the older table, so a refusal
    // can come from the header alone.
    QVERIFY(env.makeSettings(hashPassword(QStringLiteral("Other1")), kLastWeek));
    QVERIFY(env.makeLedger(checkText, kYesterday));
    // A header that does not match ends the program, while a wrong password lets the officer try
    // again.
    QCOMPARE(env.logIn(QStringLiteral("Other1")),
             passes ? LoginOutcome::OpenMainWindow : LoginOutcome::EndProgram);
    QCOMPARE(env.prompts.shown().size(), passes ? 0 : 1);
    if (!passes)
        QCOMPARE(env.prompts.shown().first().icon, PromptIcon::Warning);
    QCOMPARE(env.takeShown(), passes ? QStringList() : QStringList{kHeaderRefused});
    // An old plain check text stays until the next password change.
    QCOMPARE(env.headerCheck(), checkText);
}

void TestLogin::unprotectedLedgerIsProtectedAtLogin_data()
{
    QTest::addColumn<bool>("enciphered");

    QTest::newRow("in the backup cipher's form") << true;
    QTest::newRow("plain table") << false;
}

void TestLogin::unprotectedLedgerIsProtectedAtLogin()
{
    QFETCH(bool, enciphered);

    Env env;
    QVERIFY(env.makeSettings(hashPassword(QStringLiteral("pw")), kLastWeek));
    // A backup carries the ledger without its table password.
    const QString path = env.path(filenames::Ledger);
    const QString check = headerCheckText(QStringLiteral("pw"));
    // With yesterday's time the ledger is newer than the settings table; otherwise the login would
    // stop at that comparison.
    env.clock.set(kYesterday);
    // Created through the store itself and without a password, since ledger::openOrCreate would
    // make a protected table.
    QVERIFY(env.store.create(path, ledger::fieldDefs()));
    env.clock.set(kNow);
    QVERIFY(env.store.open(path, ledger::kAlias));
    // The first record is the header: no name, and the check text in the second field.
    QVERIFY(env.store.addRecord({QString(), check}));
    QVERIFY(env.store.addRecord({QStringLiteral("张三"), QStringLiteral("东村"), 5000.0}));
    env.store.closeAll();
    if (enciphered)
        QVERIFY(encipherFile(path, tablekeys::backupKey()));
    // The backup cipher does not count as the table's own protection, so this holds in both rows.
    QVERIFY(!RecordStore::isEncrypted(path));

    QCOMPARE(env.logIn(QStringLiteral("pw")), LoginOutcome::OpenMainWindow);
    QCOMPARE(env.takeShown(), QStringList());
    QVERIFY(RecordStore::isEncrypted(path));
    // Opening with the ledger's own password, finding both records and reading the 5,000 back
    // shows that the table was converted and not made anew.
    QVERIFY(ledger::open(env.store, env.dir.path()));
    QCOMPARE(env.store.recordCount(), 2);
    QCOMPARE(env.store.text(ledger::址), check);
    QVERIFY(env.store.goTo(2));
    QCOMPARE(env.store.number(ledger::金), 5000.0);
    env.store.closeAll();

    // The checks still hold for the deciphered ledger.
    QCOMPARE(env.logIn(QStringLiteral("px")), LoginOutcome::Stay);
}

void TestLogin::autoPrintToggle()
{
    Env env;
    {
        // A first start: the toggle makes the settings table so the setting can be chosen.
        Login login(env.session);
        // The caption names what a click would do, so it reads 自动打印 while auto print is off. After
        // switching on it is 不需打印 in the same Login, but 无需打印 when a later Login reads the stored
        // setting.
        QCOMPARE(login.autoPrintCaption(), QStringLiteral("自动打印"));
        login.toggleAutoPrint();
        QCOMPARE(login.autoPrintCaption(), QStringLiteral("不需打印"));
        QCOMPARE(env.takeShown(),
                 QStringList{shown(QString(), QStringLiteral("已设置成自动打印状态"))});
        QVERIFY(settings::exists(env.session.dataDir()));
    }
    {
        Login login(env.session);
        QCOMPARE(login.autoPrintCaption(), QStringLiteral("无需打印"));
        // An empty entry in the default login mode is enough, as the new settings table has no
        // password. The session holds the setting after this confirm.
        QCOMPARE(login.confirm({}), LoginOutcome::OpenMainWindow);
        QVERIFY(env.session.autoPrint);
    }
    {
        Login login(env.session);
        login.toggleAutoPrint();
        QCOMPARE(login.autoPrintCaption(), QStringLiteral("自动打印"));
        QCOMPARE(env.takeShown(),
                 QStringList{shown(QString(), QStringLiteral("已设置成非自动打印状态"))});
        QVERIFY(settings::open(env.store, env.session.dataDir()));
        QCOMPARE(env.store.integer(settings::kAutoPrintField), settings::kAutoPrintOff);
        QCOMPARE(login.confirm({}), LoginOutcome::OpenMainWindow);
        QVERIFY(!env.session.autoPrint);
    }
    {
        // One more start reads the stored off state back and offers to switch auto print on.
        Login login(env.session);
        QCOMPARE(login.autoPrintCaption(), QStringLiteral("自动打印"));
    }
}

void TestLogin::unitName()
{
    Env env;
    QVERIFY(env.makeSettings(hashPassword(QStringLiteral("pw"))));
    // In this mode the middle field of the entry carries the unit's name instead of a password.
    QCOMPARE(env.confirm(LoginMode::UnitName, {{}, QStringLiteral("城关信用社"), {}}),
             LoginOutcome::EndProgram);
    QCOMPARE(env.takeShown(),
             QStringList{shown(QStringLiteral("好消息："), QStringLiteral("个性化窗口设计成功"))});
    // Setting the name ended the program; the session holds it after the next login.
    QCOMPARE(env.logIn(QStringLiteral("pw")), LoginOutcome::OpenMainWindow);
    QCOMPARE(env.session.unitName, QStringLiteral("城关信用社"));
}

void TestLogin::snapshotOncePerDay()
{
    Env env;
    const QString folder = snapshotFolderName(kNow.date());
    {
        // Constructing Login is enough to take the day's snapshot; no confirm is needed. With no
        // tables to copy yet, no folder must appear.
        Login login(env.session);
    }
    QVERIFY(!QFileInfo::exists(env.path(folder)));

    QVERIFY(env.makeLedger(QStringLiteral("a")));
    // The files are compared by hash, since the copy must equal the ledger byte for byte.
    const QByteArray morning = fileHash(env.path(filenames::Ledger));
    {
        Login login(env.session);
    }
    QCOMPARE(fileHash(env.path(folder + QStringLiteral("/lnbk.qmv"))), morning);

    QVERIFY(env.makeLedger(QStringLiteral("b"), kNow));
    // Makes sure that the ledger has really changed, as the last comparison would prove nothing if
    // the file were still the same.
    QVERIFY(fileHash(env.path(filenames::Ledger)) != morning);
    {
        Login login(env.session);
    }
    // The second start on the same day must keep the morning's copy.
    QCOMPARE(fileHash(env.path(folder + QStringLiteral("/lnbk.qmv"))), morning);
}

// A start on a nearly full disk says once that the day has no restore point; the next start
// makes it.
void TestLogin::snapshotThatCannotBeMadeIsToldAndTriedAgain()
{
    Env env;
    QVERIFY(env.makeLedger(QStringLiteral("a")));
    // The journal's 1 MiB is twice the 512 KiB left below, so its copy cannot fit. Filler bytes
    // will do, because the snapshot is just compared with them at the end.
    const QByteArray journal(1024 * 1024, 'x');
    writeBytes(env.path(filenames::Journal), journal);
    const QString folder = snapshotFolderName(kNow.date());
    {
        // The limit lasts as long as this object, so the second start, after the block, has room
        // again.
        const DiskSpaceLeft nearlyFull(512 * 1024);
        Login login(env.session);
    }
    const QStringList messages = env.takeShown();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(shown(titles::Warning, SnapshotNotMade)),
             qPrintable(messages.first()));
    QVERIFY2(messages.first().contains(filenames::Journal), qPrintable(messages.first()));
    // No half-made folder may stay behind; the next start on the same day makes the snapshot anew.
    QVERIFY(!QFileInfo::exists(env.path(folder)));

    {
        Login login(env.session);
    }
    QCOMPARE(env.takeShown(), QStringList());
    QCOMPARE(readBytes(env.path(folder + u'/' + filenames::Journal)), journal);
}

void TestLogin::windowModes()
{
    Env env;
    LoginWindow window(env.session, {});
    QCOMPARE(window.windowTitle(), QStringLiteral("Taliborn2012"));
    // The window is never shown in this test, so isVisible would be false for each of its boxes,
    // while isHidden tells which ones were hidden explicitly.
    QVERIFY(window.oldPasswordBox()->isHidden() && window.repeatBox()->isHidden());
    QVERIFY(window.headingLabel()->isHidden() && !window.promptLabel()->isHidden());
    QCOMPARE(window.promptLabel()->text(), QStringLiteral("请输入密码(初始密码为空)"));
    QCOMPARE(window.passwordBox()->echoMode(), QLineEdit::Password);
    QCOMPARE(window.autoPrintAction()->text(), QStringLiteral("自动打印"));

    window.changePasswordAction()->trigger();
    QCOMPARE(window.mode(), LoginMode::ChangePassword);
    QVERIFY(!window.oldPasswordBox()->isHidden() && !window.repeatBox()->isHidden());
    QVERIFY(!window.headingLabel()->isHidden() && window.promptLabel()->isHidden());
    QCOMPARE(window.headingLabel()->text(), QStringLiteral("  旧密码            新密码"));
    for (QLineEdit* box : {window.oldPasswordBox(), window.passwordBox(), window.repeatBox()})
        QCOMPARE(box->echoMode(), QLineEdit::Password);

    // Left in the box before the switch to a mode with readable echo, which has to empty it.
    window.passwordBox()->setText(QStringLiteral("secret"));
    window.unitNameAction()->trigger();
    QCOMPARE(window.mode(), LoginMode::UnitName);
    QVERIFY(window.oldPasswordBox()->isHidden() && window.repeatBox()->isHidden());
    QVERIFY(window.headingLabel()->isHidden() && !window.promptLabel()->isHidden());
    QCOMPARE(window.promptLabel()->text(), QStringLiteral("请输入单位名称"));
    QCOMPARE(window.passwordBox()->echoMode(), QLineEdit::Normal);
    QCOMPARE(window.passwordBox()->text(), QString()); // a typed password never shows in clear

    window.autoPrintAction()->trigger();
    QCOMPARE(window.autoPrintAction()->text(), QStringLiteral("不需打印"));
    QCOMPARE(env.takeShown(),
             QStringList{shown(QString(), QStringLiteral("已设置成自动打印状态"))});
}

void TestLogin::windowEnterChain()
{
    Env env;
    QVERIFY(env.makeSettings("old"));
    int opened = 0;
    LoginWindow window(env.session, [&opened] { ++opened; });
    window.show();
    // A widget has the focus only while its window is active, and the steps below check the focus
    // after each Enter.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Change mode: Enter walks old → new → repeat, and the last Enter presses "确定".
    window.changePasswordAction()->trigger();
    QVERIFY(window.oldPasswordBox()->hasFocus());
    // The wrong old password makes the last Enter end in a refusal, so the window stays open and
    // the callback is not called.
    QTest::keyClicks(window.oldPasswordBox(), QStringLiteral("wrong"));
    QTest::keyClick(window.oldPasswordBox(), Qt::Key_Return);
    QVERIFY(window.passwordBox()->hasFocus());
    QTest::keyClicks(window.passwordBox(), QStringLiteral("n1"));
    QTest::keyClick(window.passwordBox(), Qt::Key_Return);
    QVERIFY(window.repeatBox()->hasFocus());
    QTest::keyClicks(window.repeatBox(), QStringLiteral("n1"));
    QTest::keyClick(window.repeatBox(), Qt::Key_Return);
    QCOMPARE(env.takeShown(),
             QStringList{shown(QStringLiteral("警告："),
                               QStringLiteral("旧密码不符或者两次输入新密码不一样"))});
    QVERIFY(window.isVisible());
    QCOMPARE(opened, 0);

    // Login mode: the password and Enter.
    LoginWindow fresh(env.session, [&opened] { ++opened; });
    fresh.show();
    QApplication::setActiveWindow(&fresh);
    QVERIFY(QTest::qWaitForWindowActive(&fresh));
    QTest::keyClicks(fresh.passwordBox(), QStringLiteral("olD"));
    QTest::keyClick(fresh.passwordBox(), Qt::Key_Return);
    QCOMPARE(env.takeShown(), QStringList{kWrongPassword});
    // The refused text stays selected, so the next keys replace it; without the selection the box
    // would hold olDold and the right password would fail.
    QCOMPARE(fresh.passwordBox()->selectedText(), QStringLiteral("olD"));
    QTest::keyClicks(fresh.passwordBox(), QStringLiteral("old"));
    QTest::keyClick(fresh.passwordBox(), Qt::Key_Return);
    QCOMPARE(opened, 1);
    QVERIFY(fresh.isVisible()); // the main window closes it once it is set up
}

void TestLogin::windowClosesWhenProgramEnds()
{
    // No settings table has been made here, so this also covers setting the unit name on a first
    // start.
    Env env;
    LoginWindow window(env.session, {});
    window.show();
    window.unitNameAction()->trigger();
    window.passwordBox()->setText(QStringLiteral("城关"));
    // The unit name mode ends in EndProgram, on which the window has to close itself. The callback
    // given above is empty, as no main window is to open.
    window.confirmButton()->click();
    QCOMPARE(env.takeShown(),
             QStringList{shown(QStringLiteral("好消息："), QStringLiteral("个性化窗口设计成功"))});
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestLogin)
#include "test_login.moc"
