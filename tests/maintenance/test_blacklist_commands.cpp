/*
 * Tests adding a typed entry to the blacklist and importing a text file into it, with scripted
 * answers in place of dialogs. The list lives in two places, the 笔记 field of the ledger's header
 * record and a copy in the session, and the tests compare both, since a command that updated one
 * alone would leave them apart. makeLedger() fills both and puts the store on record 3, where the
 * commands must leave it; storedList() can read the header without spoiling that check. The last
 * test feeds isWellFormedUtf8() directly with valid and broken byte sequences.
 */
#include "data/ledger.h"
#include "data/villages.h"
#include "maintenance/blacklist_commands.h"
#include "maintenance/text_file_encoding.h"
#include "platform/file_ops.h"
#include "platform/gbk.h"
#include "tests/support/session_fixture.h"

#include <QTest>

namespace {

// Ends with CR LF, so whatever is appended starts on a line of its own. kEntry below has no line
// end, because the command has to add it.
const QString kOldList = QStringLiteral("李四110101198001011111\r\n");
const QString kEntry = QStringLiteral("张三110101199001011234");

} // namespace

class TestBlacklistCommands : public QObject
{
    Q_OBJECT

private slots:
    void addedEntryCountsAtOnce();
    void addAppends_data();
    void addAppends();
    void addReopensADisplacedLedger();
    void import_data();
    void import();
    void importOfAMissingFileChangesNothing();
    void wellFormedUtf8_data();
    void wellFormedUtf8();

private:
    // A ledger whose header holds kOldList, positioned on its second loan.
    static void makeLedger(SessionFixture& f);
    static QString storedList(SessionFixture& f);
};

void TestBlacklistCommands::makeLedger(SessionFixture& f)
{
    QVERIFY2(ledger::openOrCreate(f.store, f.dir.path()), qPrintable(f.store.lastError()));
    // write() works on the current record, so the store must stand on the header before the list
    // is written.
    QVERIFY(f.store.goTo(ledger::kHeaderRecord));
    QVERIFY(f.store.write(ledger::笔记, kOldList));
    QVERIFY(f.store.addRecord({QStringLiteral("王五"), QStringLiteral("青山1组")}));
    QVERIFY(f.store.addRecord({QStringLiteral("赵六"), QStringLiteral("青山2组")}));
    // The two loans are records 2 and 3. The session and the store are set to the same record, so
    // that a command which has to reopen the ledger can return to it.
    f.session.currentRecord = 3;
    // Set by hand to equal the stored text, as the tests expect the two copies to agree from the
    // start.
    f.session.blacklist = kOldList;
    QVERIFY(f.store.goTo(3));
}

QString TestBlacklistCommands::storedList(SessionFixture& f)
{
    // Remembers the record and goes back to it, so a test may still check the position left by a
    // command after calling this. It reads whichever table is current.
    const int at = f.store.recordNumber();
    f.store.goTo(ledger::kHeaderRecord);
    const QString list = f.store.text(ledger::笔记);
    f.store.goTo(at);
    return list;
}

void TestBlacklistCommands::addedEntryCountsAtOnce()
{
    SessionFixture f;
    makeLedger(f);
    f.store.goTo(ledger::kHeaderRecord);
    const QDateTime stamp = f.store.dateTime(ledger::本息日);
    f.store.goTo(3);
    // Shows that the number is unknown beforehand, so the same question answered with yes below is
    // due to the new entry.
    QVERIFY(!isBlacklisted(QStringLiteral("110101199001011234"), f.session.blacklist));
    f.prompts.answerText(kEntry);

    QVERIFY(addBlacklistEntry(f.session));

    QVERIFY(isBlacklisted(QStringLiteral("110101199001011234"), f.session.blacklist));
    const auto& shown = f.prompts.shown();
    // One prompt for the entry and one message of success, with no question in between.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).title, QStringLiteral("请输入名称和身份号"));
    QCOMPARE(shown.at(0).text,
             QStringLiteral("自然人请输姓名和身份证号,法人请输企业名称和机构代码号."
                            "比如欲将我入黑名单,请填 张三000000xxxxxxxxxxxx 号码请务必填写准确"));
    QCOMPARE(shown.at(1).text, QStringLiteral("张三110101199001011234添加黑名单成功"));
    // Checked before the store is moved to the header for the stamp.
    QCOMPARE(f.store.recordNumber(), 3);
    f.store.goTo(ledger::kHeaderRecord);
    QCOMPARE(f.store.dateTime(ledger::本息日), stamp); // the blacklist is no loan change
}

void TestBlacklistCommands::addAppends_data()
{
    // An optional, because a cancelled prompt (no value) and an empty text that was confirmed must
    // lead to different results.
    QTest::addColumn<std::optional<QString>>("typed");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("texts");

    const QString prompt = blacklist_texts::AddPrompt;
    QTest::newRow("entry with CR LF")
        << std::optional<QString>(kEntry) << kOldList + kEntry + QStringLiteral("\r\n")
        << QStringList{prompt, kEntry + QStringLiteral("添加黑名单成功")};
    // Confirming an empty text counts as success: a bare CR LF is added, and the message is left
    // without a name in front.
    QTest::newRow("empty entry appends an empty line")
        << std::optional<QString>(QString()) << kOldList + QStringLiteral("\r\n")
        << QStringList{prompt, QStringLiteral("添加黑名单成功")};
    // After a cancel the prompt is the only text shown, and the list stays as it was.
    QTest::newRow("cancel") << std::optional<QString>() << kOldList << QStringList{prompt};
}

void TestBlacklistCommands::addAppends()
{
    QFETCH(std::optional<QString>, typed);
    QFETCH(QString, list);
    QFETCH(QStringList, texts);

    SessionFixture f;
    makeLedger(f);
    f.prompts.answerText(typed);

    // True for the empty entry too, since the result tells whether the prompt was confirmed.
    QCOMPARE(addBlacklistEntry(f.session), typed.has_value());

    QCOMPARE(f.prompts.shownTexts(), texts);
    QCOMPARE(storedList(f), list);
    QCOMPARE(f.session.blacklist, list);
}

void TestBlacklistCommands::addReopensADisplacedLedger()
{
    SessionFixture f;
    makeLedger(f);
    const QString other = f.path(QStringLiteral("xdqd.qmv"));
    // This table has a 笔记 field as well, so a command that wrote to the current table without
    // looking would succeed there unnoticed.
    QVERIFY(f.store.create(other, {FieldDef{QStringLiteral("笔记"), FieldType::Memo, 0}}));
    // Opening it makes it the current table in place of the ledger.
    QVERIFY(f.store.open(other, QStringLiteral("xdqd")));
    QVERIFY(f.store.addRecord({QStringLiteral("不该写到这里")}));
    f.session.ListMode = 2;
    f.prompts.answerText(kEntry);

    QVERIFY(addBlacklistEntry(f.session));

    // Needed before storedList(), which would otherwise read from the wrong table.
    QCOMPARE(f.store.current(), ledger::kAlias);
    QCOMPARE(f.store.recordNumber(), 3);
    QCOMPARE(storedList(f), kOldList + kEntry + QStringLiteral("\r\n"));
}

void TestBlacklistCommands::import_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("appended");

    // The text has no line end after its second line. The import adds that one itself.
    const QString twoLines = QStringLiteral("张三110101199001011234\r\n某某公司12345678-9");
    QTest::newRow("GBK") << gbk::encode(twoLines) << twoLines;
    QTest::newRow("UTF-8 with byte-order mark")
        << QByteArray("\xEF\xBB\xBF" + twoLines.toUtf8()) << twoLines;
    QTest::newRow("UTF-8 without mark") << twoLines.toUtf8() << twoLines;
    // GBK bytes C1 AA CD A8 would pass a lax UTF-8 check (C1 as an overlong lead byte).
    QTest::newRow("short GBK text that looks like UTF-8")
        << gbk::encode(QStringLiteral("联通")) << QStringLiteral("联通");
    // Nothing is converted, and CR LF is still added after the final LF, so the list then ends in
    // "B2\n\r\n".
    QTest::newRow("LF line ends are kept") << QByteArray("A1\nB2\n") << QStringLiteral("A1\nB2\n");
    QTest::newRow("empty file") << QByteArray() << QString();
    // Once the mark is taken off nothing remains, so this counts as an empty file.
    QTest::newRow("byte-order mark only") << QByteArray("\xEF\xBB\xBF") << QString();
}

void TestBlacklistCommands::import()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, appended);

    SessionFixture f;
    makeLedger(f);
    const QString path = f.path(QStringLiteral("黑名单.txt"));
    QVERIFY(files::writeAll(path, file));
    f.prompts.answerOpenFile(path);

    // An import that adds nothing returns false, even though the file was found and read.
    QCOMPARE(importBlacklist(f.session), !appended.isEmpty());

    const QString list =
        appended.isEmpty() ? kOldList : kOldList + appended + QStringLiteral("\r\n");
    QCOMPARE(storedList(f), list);
    QCOMPARE(f.session.blacklist, list);
    const auto& shown = f.prompts.shown();
    QCOMPARE(shown.first().kind, ScriptedPrompts::Kind::OpenFile);
    QCOMPARE(shown.first().title, QStringLiteral("请先将黑名单写入文本文档"));
    QVERIFY(shown.first().text.contains(QStringLiteral("*.txt")));
    // For an empty file the open dialog is all that is shown: neither an error nor a message of
    // success follows.
    QCOMPARE(shown.size(), appended.isEmpty() ? 1 : 2);
    if (!appended.isEmpty())
        QCOMPARE(shown.last().text, QStringLiteral("导入黑名单成功"));
    // storedList() returned to the record it found, so this still tests where the import left the
    // store.
    QCOMPARE(f.store.recordNumber(), 3);
}

void TestBlacklistCommands::importOfAMissingFileChangesNothing()
{
    SessionFixture f;
    makeLedger(f);
    // No file is chosen: the import ends silently, with just the dialog shown.
    f.prompts.answerOpenFile(std::nullopt);
    QVERIFY(!importBlacklist(f.session));
    QCOMPARE(f.prompts.shown().size(), 1);

    // A path is chosen but no such file exists. This time an error is shown, and both copies of
    // the list stay as they were.
    f.prompts.answerOpenFile(f.path(QStringLiteral("没有这个文件.txt")));
    QVERIFY(!importBlacklist(f.session));
    QCOMPARE(f.prompts.shown().last().icon, PromptIcon::Error);
    QCOMPARE(storedList(f), kOldList);
    QCOMPARE(f.session.blacklist, kOldList);
}

void TestBlacklistCommands::wellFormedUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("wellFormed");

    QTest::newRow("ASCII") << QByteArray("abc123") << true;
    QTest::newRow("three-byte character") << QByteArray("\xE9\x9D\x92") << true;
    QTest::newRow("four-byte character") << QByteArray("\xF0\x9F\x98\x80") << true;
    // C0 AF would decode to 2F, which fits in a single byte. UTF-8 allows the shortest form alone,
    // so it must be refused.
    QTest::newRow("overlong two-byte form") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("overlong three-byte form") << QByteArray("\xE0\x80\xAF") << false;
    // ED A0 80 would decode to D800, the first surrogate. Those code points belong to UTF-16 and
    // are not valid in UTF-8.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    // F4 90 80 80 would decode to 110000, one past the last code point; the lead byte F4 is valid
    // with a smaller second byte.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    // E9 announces three bytes but only two are left, so the check must not read past the end.
    QTest::newRow("truncated at the end") << QByteArray("a\xE9\x9D") << false;
    QTest::newRow("stray continuation byte") << QByteArray("\x80") << false;
}

void TestBlacklistCommands::wellFormedUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, wellFormed);
    QCOMPARE(isWellFormedUtf8(bytes), wellFormed);
}

QTEST_GUILESS_MAIN(TestBlacklistCommands)
#include "test_blacklist_commands.moc"
