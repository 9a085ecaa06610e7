/*
 * Checks that village names are added to and dropped from the villages file under the right
 * conditions, and that a name then gathers the loans whose address contains it. The tests build
 * their own SessionFixture, fill the villages file and the ledger through the two helpers, run the
 * command, and then read back the file and the prompts that were shown. A scripted answer must be
 * queued before the command that asks for it. The data functions feed the test slots of the same
 * name, one row per run.
 */
#include "data/ledger.h"
#include "data/villages.h"
#include "maintenance/villages_commands.h"
#include "platform/file_ops.h"
#include "platform/ini_file.h"
#include "tests/support/session_fixture.h"

#include <QTest>

using VillageList = QStringList;

class TestVillagesCommands : public QObject
{
    Q_OBJECT

private slots:
    void registerVillage_data();
    void registerVillage();
    void registeredVillageGroupsLoans();
    void unregisterVillage_data();
    void unregisterVillage();
    void lastVillageTakesTheTreeFileAlong();
    void unregisterReopensADisplacedLedger();

private:
    static void makeLedger(SessionFixture& f, const QStringList& addresses);
    static void writeVillages(SessionFixture& f, const QStringList& villages);
};

void TestVillagesCommands::makeLedger(SessionFixture& f, const QStringList& addresses)
{
    QVERIFY2(ledger::openOrCreate(f.store, f.dir.path()), qPrintable(f.store.lastError()));
    int n = 0;
    // The counter is raised before use, so the loans are named 贷户1, 贷户2 and so on in the order of
    // the addresses. Only the name and the address are filled in.
    for (const QString& address : addresses)
        QVERIFY(f.store.addRecord({QStringLiteral("贷户%1").arg(++n), address}));
    // Session and store are put on the same record. An empty address list leaves no loan to stand
    // on, and the result of goTo is not checked here.
    f.session.currentRecord = ledger::kFirstLoan;
    f.store.goTo(ledger::kFirstLoan);
}

void TestVillagesCommands::writeVillages(SessionFixture& f, const QStringList& villages)
{
    // A village is one section named after it, with the same name again as the value of yy. The
    // sections are written in list order, which is the order readVillages() is later compared
    // against.
    for (const QString& village : villages)
        QVERIFY(iniWrite(f.path(filenames::Villages), village, QStringLiteral("yy"), village));
}

void TestVillagesCommands::registerVillage_data()
{
    QTest::addColumn<VillageList>("before");
    // An optional without a value stands for a cancelled prompt, while an optional holding an
    // empty string stands for a confirmed but empty answer. Both must come back as no registered
    // name.
    QTest::addColumn<std::optional<QString>>("typed");
    QTest::addColumn<std::optional<QString>>("registered");
    QTest::addColumn<VillageList>("after");

    const QString qs = QStringLiteral("青山");
    const QString hx = QStringLiteral("河西");
    QTest::newRow("new village goes last") << VillageList{hx} << std::optional<QString>(qs)
                                           << std::optional<QString>(qs) << VillageList{hx, qs};
    QTest::newRow("blanks around the name are dropped")
        << VillageList{} << std::optional<QString>(QStringLiteral(" 青山 "))
        << std::optional<QString>(qs) << VillageList{qs};
    // The village keeps its first place: 青山, 河西 stays in that order and 青山 does not move to the
    // end.
    QTest::newRow("registering twice keeps one section")
        << VillageList{qs, hx} << std::optional<QString>(qs) << std::optional<QString>(qs)
        << VillageList{qs, hx};
    QTest::newRow("cancel") << VillageList{hx} << std::optional<QString>()
                            << std::optional<QString>() << VillageList{hx};
    QTest::newRow("empty name") << VillageList{hx} << std::optional<QString>(QString())
                                << std::optional<QString>() << VillageList{hx};
    QTest::newRow("blank name") << VillageList{} << std::optional<QString>(QStringLiteral("  "))
                                << std::optional<QString>() << VillageList{};
}

void TestVillagesCommands::registerVillage()
{
    QFETCH(VillageList, before);
    QFETCH(std::optional<QString>, typed);
    QFETCH(std::optional<QString>, registered);
    QFETCH(VillageList, after);

    SessionFixture f;
    writeVillages(f, before);
    // The answer has to be in place before the command runs, since the command asks for it
    // straight away.
    f.prompts.answerText(typed);

    // The leading :: picks the command; without it the name would resolve to this test slot.
    QCOMPARE(::registerVillage(f.session), registered);

    QCOMPARE(readVillages(f.path(filenames::Villages)), after);
    const auto& shown = f.prompts.shown();
    QCOMPARE(shown.first().title, QStringLiteral("请输入村名"));
    QCOMPARE(shown.first().text,
             QStringLiteral("注册村名是为了给贷户分组,比如我注册一个村名 青山 "
                            "则只要地址中含有青山字样的贷户，都会归集到 青山 名下排列。"));
    // The confirmation can be spelled out with 青山 because the rows that register something all
    // register that name. A cancelled, empty or blank answer shows the question alone, with no
    // message after it.
    const QStringList expected =
        registered ? QStringList{shown.first().text, QStringLiteral("您输入的青山村名已录入")}
                   : QStringList{shown.first().text};
    QCOMPARE(f.prompts.shownTexts(), expected);
    if (registered)
        QCOMPARE(iniRead(f.path(filenames::Villages), *registered, QStringLiteral("yy")),
                 *registered);
}

void TestVillagesCommands::registeredVillageGroupsLoans()
{
    SessionFixture f;
    const QString address = QStringLiteral("青山村5组");
    // Checked before registering, so that the match found afterwards can only come from the new
    // name. The address 青山村5组 matches because it contains 青山, not because it equals it.
    QVERIFY(!hasRegisteredVillage(address, readVillages(f.path(filenames::Villages))));
    f.prompts.answerText(QStringLiteral("青山"));
    QVERIFY(::registerVillage(f.session));
    QCOMPARE(villagesOf(address, readVillages(f.path(filenames::Villages))),
             QStringList{QStringLiteral("青山")});
}

void TestVillagesCommands::unregisterVillage_data()
{
    QTest::addColumn<VillageList>("villages");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("node");
    QTest::addColumn<bool>("isLoan");
    // This is the command's return value, not proof that a section went: the last row expects true
    // although the file stays as it was.
    QTest::addColumn<bool>("removed");
    QTest::addColumn<VillageList>("after");

    const QString qs = QStringLiteral("青山");
    const QString qsk = QStringLiteral("青山口");
    const QString hx = QStringLiteral("河西");
    const QString refused = QStringLiteral("目前该村名下尚有用户,暂不能删除");

    QTest::newRow("village without loans")
        << VillageList{hx, qs} << QStringList{QStringLiteral("河西3组")} << qs << false << true
        << VillageList{hx};
    QTest::newRow("shorter name listed first is matched exactly, not as a part")
        << VillageList{qs, qsk} << QStringList{QStringLiteral("河西3组")} << qsk << false << true
        << VillageList{qs};
    QTest::newRow("village with a loan is refused")
        << VillageList{hx, qs} << QStringList{QStringLiteral("河西3组"), QStringLiteral("青山5组")}
        << qs << false << false << VillageList{hx, qs};
    // The address 青山口2组 contains 青山 as well as 青山口, so removing the shorter village would leave
    // that loan without one of its groups.
    QTest::newRow("loans of a longer village also belong to the shorter one")
        << VillageList{qs, qsk} << QStringList{QStringLiteral("青山口2组")} << qs << false << false
        << VillageList{qs, qsk};
    // No loan lies in 青山 here, so the node kind alone causes the refusal.
    QTest::newRow("loan node is refused")
        << VillageList{qs} << QStringList{QStringLiteral("河西3组")} << qs << true << false
        << VillageList{qs};
    QTest::newRow("name in no section leaves the file alone")
        << VillageList{qs} << QStringList{} << hx << false << true << VillageList{qs};
}

void TestVillagesCommands::unregisterVillage()
{
    QFETCH(VillageList, villages);
    QFETCH(QStringList, addresses);
    QFETCH(QString, node);
    QFETCH(bool, isLoan);
    QFETCH(bool, removed);
    QFETCH(VillageList, after);

    SessionFixture f;
    makeLedger(f, addresses);
    writeVillages(f, villages);
    // Standing on the last record gives the position check at the end something to detect. With
    // two addresses that is record 3, after the header and the first loan.
    f.session.currentRecord = f.store.recordCount();
    f.store.goTo(f.session.currentRecord);

    QCOMPARE(
        ::unregisterVillage(f.session, node, isLoan ? TreeNodeKind::Loan : TreeNodeKind::Village),
        removed);

    QCOMPARE(readVillages(f.path(filenames::Villages)), after);
    QCOMPARE(f.prompts.shownTexts(),
             removed ? QStringList{}
                     : QStringList{QStringLiteral("目前该村名下尚有用户,暂不能删除")});
    // The command may walk through the ledger to look for loans, but must leave the store on the
    // session's current record.
    QCOMPARE(f.store.recordNumber(), f.session.currentRecord);
}

void TestVillagesCommands::lastVillageTakesTheTreeFileAlong()
{
    SessionFixture f;
    // The only loan lies in 河西, so neither of the two villages removed below is refused.
    makeLedger(f, {QStringLiteral("河西3组")});
    writeVillages(f, {QStringLiteral("青山"), QStringLiteral("东坡")});
    const QString treeFile = f.path(QStringLiteral("sxk"));
    QVERIFY(files::writeAll(treeFile, QByteArrayLiteral("x")));

    // One village is still registered after this call, so the tree file must stay; it goes only
    // with the second call. The node kind is left to its default, which has to count as a village.
    QVERIFY(::unregisterVillage(f.session, QStringLiteral("青山")));
    QVERIFY(files::exists(treeFile));
    QVERIFY(::unregisterVillage(f.session, QStringLiteral("东坡")));
    QVERIFY(!files::exists(treeFile));
    QVERIFY(iniSections(f.path(filenames::Villages)).isEmpty());
}

void TestVillagesCommands::unregisterReopensADisplacedLedger()
{
    SessionFixture f;
    makeLedger(f, {QStringLiteral("青山5组")});
    writeVillages(f, {QStringLiteral("青山")});
    const QString other = f.path(QStringLiteral("xdqd.qmv"));
    // The other table holds a single 河西 record. A search run on it would find no loan in 青山 and
    // allow the removal, so the refusal below shows that the ledger was searched instead.
    QVERIFY(f.store.create(other, {FieldDef{QStringLiteral("址"), FieldType::Text, 40}}));
    QVERIFY(f.store.open(other, QStringLiteral("xdqd")));
    QVERIFY(f.store.addRecord({QStringLiteral("河西")}));
    f.session.ListMode = 2;

    QVERIFY(!::unregisterVillage(f.session, QStringLiteral("青山")));
    QCOMPARE(f.store.current(), ledger::kAlias);
    QCOMPARE(f.prompts.shownTexts(),
             QStringList{QStringLiteral("目前该村名下尚有用户,暂不能删除")});
}

QTEST_GUILESS_MAIN(TestVillagesCommands)
#include "test_villages_commands.moc"
