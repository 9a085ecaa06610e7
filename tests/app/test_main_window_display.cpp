/*
 * Runs the main window against a small ledger and checks what it displays: the name box, labels
 * and photographs, four lookup combos and the village tree. A fixture writes the loans and the
 * village list first and makes the window afterwards, so start-up reads finished files. The tests
 * then act as a user would, through signals, key presses and mouse clicks, and compare the
 * controls with the session's current record. Lookup entry n stands for record n +
 * ledger::kFirstLoan, which makes entry 0 record 2 and entry 2 record 4. The refresh tests change
 * the ledger under a living window and compare its lists with ones read freshly from the store.
 */
#include "app/lookup_entries.h"
#include "app/ui/loan_lookups.h"
#include "app/ui/lookup_combo.h"
#include "app/ui/main_menu.h"
#include "app/ui/main_window.h"
#include "app/ui/name_box.h"
#include "app/ui/village_tree.h"
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/villages.h"
#include "platform/ini_file.h"
#include "tests/support/ledger_loans.h"
#include "tests/support/session_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Loans whose accounts, ID numbers and phones share prefixes, so that a prefix search has an
// earlier candidate to pass over.
const QVector<Loan> kLoans = {
    {QStringLiteral("张三"), QStringLiteral("东村一组"), 201001000001,
     QStringLiteral("110101198001010011"), QStringLiteral("13900000001")},
    {QStringLiteral("李四"), QStringLiteral("西村"), 121001000002,
     QStringLiteral("120101198002020022"), QStringLiteral("13800000002")},
    {QStringLiteral("王五"), QStringLiteral("城关镇"), 121001000003,
     QStringLiteral("130101198003030033"), QStringLiteral("13912345678")},
    {QStringLiteral("赵六"), QStringLiteral("东村西村交界"), 301001000004,
     QStringLiteral("140101198004040044"), QStringLiteral("13700000004")},
};

// Returns the encoded bytes of a one-colour picture, in the form in which a picture field of a
// loan is filled. The sides are free so that a test can pick proportions it recognises after
// scaling.
QByteArray pngPicture(int width, int height)
{
    // A new QImage holds uninitialised pixels, hence the fill that follows.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, because a buffer has no file name from which Qt could infer it.
    image.save(&buffer, "PNG");
    return bytes;
}

// A ledger of the given loans and a village list, then the main window made on them. Now is
// 5 March 2012, 9:00.
struct DisplayFixture : SessionFixture
{
    // Null until create() runs. As a member of the derived struct it is destroyed before the
    // members of SessionFixture, so the window goes while the session it was given still exists.
    std::unique_ptr<MainWindow> window;

    // The default village list leaves out 城关镇, so the third loan of kLoans belongs to no village
    // until a test registers that one. An empty loan vector gives a ledger without loans.
    explicit DisplayFixture(const QVector<Loan>& loans = kLoans,
                            const QStringList& villages = {QStringLiteral("东村"),
                                                           QStringLiteral("西村")})
    {
        ledger::openOrCreate(store, dir.path());
        addLoans(store, loans);
        IniFile ini(path(filenames::Villages));
        // Each village is written under its own name with the key yy, the same form that
        // LedgerChange::VillageList uses later.
        for (const QString& village : villages)
            ini.setValue(village, QStringLiteral("yy"), village);
        // The list must be on disk before the window is made, since the window gets only the
        // session and no villages from here.
        ini.save();
    }

    // Changes fields of a loan before the window is made.
    void modifyLoan(int record, const std::vector<std::pair<int, QVariant>>& values)
    {
        // modify() works on the record the store stands on, so goTo() has to come first. The
        // number is a record number, not a lookup entry: the first loan is 2.
        store.goTo(record);
        store.modify(values);
    }

    // Call this once the ledger holds what the test needs; c(), value() and lookupIndices() go
    // through the window and may be used only afterwards.
    MainWindow& create()
    {
        // The store is closed so that the window opens the ledger itself, as at program start.
        // Tests go on using the same store afterwards, without opening it again.
        store.closeAll();
        window = std::make_unique<MainWindow>(session, nullptr);
        return *window;
    }

    // For tests that look at focus or visibility or send keys and clicks: hasFocus() is true only
    // in an active window, and isVisible() needs the window to be shown.
    MainWindow& createShown()
    {
        create();
        window->show();
        window->activateWindow();
        // A window manager may refuse activation. That only warns here, so the later focus checks
        // are what decides whether the test fails.
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the main window did not become active");
        return *window;
    }

    // Dereferences the window, so it must not be called before create().
    const MainControls& c() const { return window->controls(); }

    // The entries chosen in the name, account, phone and ID lookups, in that order; -1 stands for
    // no choice. As the four lists are meant to move together, tests compare this with one value
    // repeated four times.
    QVector<int> lookupIndices() const
    {
        return {c().nameLookup->currentIndex(), c().accountLookup->currentIndex(),
                c().phoneLookup->currentIndex(), c().idLookup->currentIndex()};
    }

    QString value(DisplayRow row) const { return c().value(row)->text(); }
};

// Lists the direct children only, in row order, so a comparison also checks the order of the loans
// within the village.
QStringList childTexts(const QStandardItem* village)
{
    QStringList texts;
    for (int row = 0; row < village->rowCount(); ++row)
        texts << village->child(row)->text();
    return texts;
}

// What a command does to the ledger before the refresh that follows it.
enum class LedgerChange
{
    // The values differ in how the store learns of the change: single writes, added or moved
    // records, batch writes, a reopened file, or a file changed elsewhere. Each needs a case in
    // changeLedger() and a row in the refresh test's table.
    Posting,
    NameAndVillage,
    NumbersOfShownLoan,
    Add,
    Insert,
    InsertsAmongWrites,
    Delete,
    WriteToAll,
    WriteWhereEqual,
    VillageList,
    Restore,
    OtherConnection,
    RolledBack,
    ManyWrites,
};

// Carries out one change through the fixture's store, or around it, without telling the window.
// Whatever the window shows afterwards must therefore come from its next refresh.
void changeLedger(DisplayFixture& f, LedgerChange change)
{
    RecordStore& store = f.store;
    switch (change) {
    case LedgerChange::Posting: {
        // Writes the loan, the header and a side value in one transaction, none of which the
        // lookups or the tree are built from. The refresh can thus leave the lists standing.
        Transaction transaction(store);
        store.goTo(4);
        store.modify({{ledger::金, 900.0}, {ledger::本息日, naiveTime(2012, 3, 5)}});
        ledger::stampHeader(store, f.clock.now());
        store.setSideValue(QStringLiteral("pending"), "line");
        transaction.commit();
        break;
    }
    case LedgerChange::NameAndVillage:
        // 李四 moves from 西村 to 东村 under another name; 赵六 leaves 东村 but stays in 西村.
        store.goTo(3);
        store.modify(
            {{ledger::名, QStringLiteral("李四海")}, {ledger::址, QStringLiteral("东村")}});
        store.goTo(5);
        store.write(ledger::址, QStringLiteral("西村"));
        break;
    // Record 4 is the loan the refresh test has on display, so both the labels and the chosen
    // entries of three lookups have to take the new values.
    case LedgerChange::NumbersOfShownLoan:
        store.goTo(4);
        store.modify({{ledger::科, 555},
                      {ledger::电话, QStringLiteral("13600000000")},
                      {ledger::身号, QStringLiteral("990101198003030033")}});
        break;
    case LedgerChange::Add:
        // The record starts empty and gets its name and address in a second step, which relies on
        // addRecord() leaving the store on the new record. A list that looked only at the addition
        // would miss the name.
        store.addRecord({});
        store.modify({{ledger::名, QStringLiteral("孙七")}, {ledger::址, QStringLiteral("西村")}});
        break;
    case LedgerChange::Insert:
        // Unlike an added record, an inserted one shifts the numbers of the loans behind it, which
        // the lookups and the tree nodes both carry.
        store.insertRecord(3, {});
        store.modify({{ledger::名, QStringLiteral("孙七")}, {ledger::址, QStringLiteral("西村")}});
        break;
    case LedgerChange::InsertsAmongWrites:
        // Writes before an insert name the records as they were then, so each must be followed
        // to where the later inserts moved it.
        store.goTo(5);
        store.write(ledger::名, QStringLiteral("赵六六"));
        store.insertRecord(2, {QStringLiteral("孙七"), QStringLiteral("东村")});
        store.goTo(3);
        store.write(ledger::址, QStringLiteral("西村东头"));
        store.addRecord({QStringLiteral("周八"), QStringLiteral("西村")});
        // A record without values still has to take its place in the lookups, or the entries
        // behind it would no longer match their record numbers.
        store.insertRecord(6, {});
        store.insertRecord(2, {QStringLiteral("吴九")});
        break;
    case LedgerChange::Delete:
        store.goTo(3);
        store.deleteRecord();
        // Purging closes the gap: the loan of record 5 moves to record 4, so the window's current
        // record number then means a different loan.
        store.purge();
        break;
    case LedgerChange::WriteToAll:
        // Starting at the first loan spares the header record before it. All loans end up in one
        // village and the other one is left without any.
        store.writeToAll({{ledger::址, QStringLiteral("西村")}}, ledger::kFirstLoan);
        break;
    case LedgerChange::WriteWhereEqual:
        // Only record 2 matches, but the write goes by value and not by record, so it counts as a
        // batch write.
        store.writeWhereEqual(ledger::名, QStringLiteral("张三"), ledger::名,
                              QStringLiteral("张三丰"));
        break;
    case LedgerChange::VillageList: {
        // Leaves the ledger alone. The lookups have no reason to change, while the tree gains a
        // third village, which takes in the third loan.
        IniFile ini(f.path(filenames::Villages));
        ini.setValue(QStringLiteral("城关镇"), QStringLiteral("yy"), QStringLiteral("城关镇"));
        ini.save();
        break;
    }
    case LedgerChange::Restore: {
        // The ledger file is replaced while it is closed, as a restore or an import does.
        store.closeAll();
        RecordStore other;
        ledger::open(other, f.dir.path());
        other.goTo(2);
        other.write(ledger::名, QStringLiteral("张三丰"));
        other.closeAll();
        ledger::open(store, f.dir.path());
        break;
    }
    case LedgerChange::OtherConnection: {
        // Once our store lets go of the file (here at the end of an empty transaction), another
        // connection, such as a second copy of the program, can write to it.
        Transaction(store).commit();
        RecordStore other;
        ledger::open(other, f.dir.path());
        other.goTo(5);
        // On failure the macro returns from this helper only; the calling test is marked as failed
        // but carries on.
        QVERIFY2(other.write(ledger::址, QStringLiteral("城关镇")), qPrintable(other.lastError()));
        break;
    }
    case LedgerChange::RolledBack: {
        store.goTo(2);
        store.write(ledger::名, QStringLiteral("张三丰"));
        // Leaves scope without a commit, so the write to record 3 is undone, while the one to
        // record 2, made before the transaction began, stays.
        Transaction transaction(store);
        store.goTo(3);
        store.write(ledger::名, QStringLiteral("不算数"));
        break;
    }
    case LedgerChange::ManyWrites: {
        // More single writes of a lookup field than the store lists one by one.
        Transaction transaction(store);
        // The four loans take turns, 1250 writes each, and the last write to each one counts.
        // Record 4 is written last at i = 4998, so its phone ends as 13000004998.
        for (int i = 0; i < 5000; ++i) {
            store.goTo(2 + i % 4);
            store.write(ledger::电话, QString::number(13000000000LL + i));
        }
        transaction.commit();
        break;
    }
    }
}

QStringList itemTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test and takes the rows for a slot from its namesake ending
// in _data. Each test builds its own DisplayFixture, so none sees a ledger changed by another.
class TestMainWindowDisplay : public QObject
{
    Q_OBJECT

private slots:
    void loanValuesArePutOnTheDisplay()
    {
        DisplayFixture f;
        // The values are chosen so that formatting shows: a balance with a fraction and a
        // thousands separator, a due date four days before the fixture's 5 March, and a
        // single-precision rate that must print as 5.1 and not as 5.0999999.
        f.modifyLoan(2, {{ledger::金, 12345.5},
                         {ledger::原金, 20000.0},
                         {ledger::借, naiveTime(2010, 3, 5)},
                         {ledger::到, naiveTime(2012, 3, 1)},
                         {ledger::止, naiveTime(2012, 2, 4)},
                         {ledger::类, QStringLiteral("关注")},
                         {ledger::旧类, QStringLiteral("逾期")},
                         {ledger::利率, 5.1f},
                         {ledger::按揭, QStringLiteral("否")},
                         {ledger::相片1, pngPicture(400, 200)}});
        f.create();
        // Four days overdue, the loan is reminded of first; its display follows the last step.
        QVERIFY(!f.c().firstReminderButton->isHidden());
        for (QPushButton* step : {f.c().firstReminderButton, f.c().secondReminderButton,
                                  f.c().thirdReminderButton, f.c().lastReminderButton})
            step->click();

        QCOMPARE(f.c().nameBox->text(), QStringLiteral("张三"));
        QCOMPARE(f.value(DisplayRow::Address), QStringLiteral("东村一组"));
        QCOMPARE(f.value(DisplayRow::Account), QStringLiteral("201001000001"));
        QCOMPARE(f.value(DisplayRow::Balance), QStringLiteral("12,345.5 元 原贷金额 20000 元"));
        QCOMPARE(f.value(DisplayRow::LoanDate), QStringLiteral("2010年3月5日"));
        QCOMPARE(f.value(DisplayRow::DueDate), QStringLiteral("2012年3月1日"));
        QCOMPARE(f.value(DisplayRow::SettledTo),
                 QStringLiteral("2012年2月4日    未设定执行利率表"));
        QCOMPARE(f.value(DisplayRow::Class), QStringLiteral("关注  (原四级: 逾期)"));
        QCOMPARE(f.value(DisplayRow::OverdueDays), QStringLiteral("4天"));
        QCOMPARE(f.c().rateLine->text(), QStringLiteral("利率5.1‰"));

        // The photograph fits its box with its proportions kept; a missing one leaves it empty.
        const QLabel* box = f.c().borrowerPicture;
        const QPixmap picture = box->pixmap();
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() <= box->contentsRect().width());
        QVERIFY(picture.height() <= box->contentsRect().height());
        // The picture was made 400 by 200, so its width must stay twice its height. Scaling rounds
        // to whole pixels, and doubling the height doubles that error, hence the tolerance of 2.
        QVERIFY(qAbs(picture.width() - 2 * picture.height()) <= 2);
        QVERIFY(f.c().guarantorPicture->pixmap().isNull());
    }

    void startUpSelectsEntry167OrTheFirstLoan_data()
    {
        QTest::addColumn<int>("loanCount");
        QTest::addColumn<int>("entry");

        // Entry 167 is record 169. With 168 loans the records run from 2 to 169, which just
        // suffices; with 167 they end at 168 and the window falls back to entry 0.
        QTest::newRow("ledger reaching record 169") << 170 << 167;
        QTest::newRow("ledger just reaching record 169") << 168 << 167;
        QTest::newRow("ledger ending at record 168: first loan") << 167 << 0;
        QTest::newRow("three loans: first loan") << 3 << 0;
    }

    void startUpSelectsEntry167OrTheFirstLoan()
    {
        QFETCH(int, loanCount);
        QFETCH(int, entry);

        QVector<Loan> loans;
        // The running number in the name tells the entries apart, so the name box reveals which
        // loan was really chosen. ID number and phone stay empty for all of them.
        for (int i = 0; i < loanCount; ++i)
            loans << Loan{QStringLiteral("贷户%1").arg(i), QStringLiteral("东村"), 1000 + i,
                          QString(), QString()};
        DisplayFixture f(loans);
        f.create();

        QCOMPARE(f.lookupIndices(), QVector<int>(4, entry));
        QCOMPARE(f.session.currentRecord, entry + ledger::kFirstLoan);
        QCOMPARE(f.c().nameBox->text(), QStringLiteral("贷户%1").arg(entry));
        // The store itself must stand on the chosen loan too, because commands such as modify()
        // act on the store's position.
        QCOMPARE(f.store.recordNumber(), entry + ledger::kFirstLoan);
    }

    void emptyLedgerSelectsNothing()
    {
        // The empty vector is passed explicitly, as leaving it out would bring in the four default
        // loans.
        DisplayFixture f(QVector<Loan>{});
        f.create();
        QCOMPARE(f.lookupIndices(), QVector<int>(4, -1));
        QVERIFY(f.c().nameBox->text().isEmpty());
        // An empty ledger is an ordinary state, so start-up must not raise a prompt about it.
        QVERIFY(f.prompts.shown().isEmpty());
    }

    void choosingAnEntryKeepsTheFourListsInStep_data()
    {
        QTest::addColumn<int>("lookup"); // name, account, phone, ID

        QTest::newRow("name list") << 0;
        QTest::newRow("account list") << 1;
        QTest::newRow("phone list") << 2;
        QTest::newRow("ID list") << 3;
    }

    void choosingAnEntryKeepsTheFourListsInStep()
    {
        QFETCH(int, lookup);

        DisplayFixture f;
        f.createShown();
        LookupCombo* combos[] = {f.c().nameLookup, f.c().accountLookup, f.c().phoneLookup,
                                 f.c().idLookup};
        QCOMPARE(combos[lookup]->count(), kLoans.size());

        // Emitted directly, as the combo does when a user picks an entry; whichever list it comes
        // from, the other three must follow.
        emit combos[lookup]->activated(2);
        QCOMPARE(f.lookupIndices(), QVector<int>(4, 2));
        QCOMPARE(f.session.currentRecord, 4);
        QCOMPARE(f.c().nameBox->text(), QStringLiteral("王五"));
        QCOMPARE(f.value(DisplayRow::Account), QStringLiteral("121001000003"));
        QVERIFY(f.c().textBox->hasFocus());
    }

    void typingANameSelectsItsEntry()
    {
        DisplayFixture f;
        f.create();
        f.c().nameLookup->setEditText(QStringLiteral("李"));
        // One character is not a whole name, so the loan chosen at start-up stays. Only the full
        // name in the next step matches entry 1, which is record 3.
        QCOMPARE(f.session.currentRecord, 2);
        f.c().nameLookup->setEditText(QStringLiteral("李四"));
        QCOMPARE(f.lookupIndices(), QVector<int>(4, 1));
        QCOMPARE(f.session.currentRecord, 3);
        QCOMPARE(f.value(DisplayRow::Address), QStringLiteral("西村"));
    }

    void aNamelessRecordKeepsTheLabelsAndEmptiesTheTextBox()
    {
        DisplayFixture f;
        // Emptied before the window is made, so that the nameless record is already among the
        // lookup entries.
        f.modifyLoan(3, {{ledger::名, QString()}});
        f.create();
        f.c().textBox->setPlainText(QStringLiteral("提醒"));

        emit f.c().nameLookup->activated(1);
        // The session moves on to the nameless record although the labels still show the loan of
        // record 2, so the two differ here on purpose.
        QCOMPARE(f.session.currentRecord, 3);
        QCOMPARE(f.c().nameBox->text(), QStringLiteral("张三"));
        QCOMPARE(f.value(DisplayRow::Address), QStringLiteral("东村一组"));
        QVERIFY(f.c().textBox->toPlainText().isEmpty());
    }

    void enterSearchesTheDigitBuffer_data()
    {
        QTest::addColumn<int>("lookup"); // account, phone, ID
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("entry");

        // The rows for 12 and 13 must pass over entries that come earlier but start differently;
        // 139 fits both entry 0 and entry 2, and the first wins.
        QTest::newRow("account 12: first account starting with 12")
            << 1 << QStringLiteral("12") << 1;
        QTest::newRow("phone 139: first phone starting with 139")
            << 2 << QStringLiteral("139") << 0;
        QTest::newRow("ID 13: the only ID starting with 13") << 3 << QStringLiteral("13") << 2;
        QTest::newRow("account 99: no entry, nothing selected") << 1 << QStringLiteral("99") << -1;
    }

    void enterSearchesTheDigitBuffer()
    {
        QFETCH(int, lookup);
        QFETCH(QString, digits);
        QFETCH(int, entry);

        DisplayFixture f;
        f.createShown();
        // Moves off the start-up loan first. If a search finds nothing, the display must then
        // still show record 5, which could not be confused with a fall back to record 2.
        emit f.c().nameLookup->activated(3);
        LookupCombo* combos[] = {f.c().nameLookup, f.c().accountLookup, f.c().phoneLookup,
                                 f.c().idLookup};
        LookupCombo* combo = combos[lookup];
        // The edit line still holds the number of the chosen loan, and the typed digits would
        // otherwise be added to it.
        combo->lineEdit()->clear();

        QTest::keyClicks(combo, digits);
        // Checked before Return is pressed, because the search empties the buffer whether or not
        // it finds an entry.
        QCOMPARE(f.window->lookups().digitBuffer(), digits);
        QTest::keyClick(combo, Qt::Key_Return);

        QCOMPARE(f.window->lookups().digitBuffer(), QString());
        QCOMPARE(f.lookupIndices(), QVector<int>(4, entry));
        if (entry >= 0) {
            QCOMPARE(f.session.currentRecord, entry + ledger::kFirstLoan);
            QCOMPARE(f.c().nameBox->text(), kLoans[entry].name);
            QVERIFY(f.c().textBox->hasFocus());
        } else {
            // The display keeps the loan it showed.
            QCOMPARE(f.session.currentRecord, 5);
            QCOMPARE(f.c().nameBox->text(), QStringLiteral("赵六"));
        }
    }

    void theIdAndPhoneLookupsShareTheDigitBuffer()
    {
        DisplayFixture f;
        f.createShown();
        // The three digits typed in one lookup and the two typed in the other must join into a
        // single prefix, 13912.
        QTest::keyClicks(f.c().idLookup, QStringLiteral("139"));
        QTest::keyClicks(f.c().phoneLookup, QStringLiteral("12"));
        QCOMPARE(f.window->lookups().digitBuffer(), QStringLiteral("13912"));

        // 13900000001 comes first but only 13912345678 starts with all five digits.
        QTest::keyClick(f.c().phoneLookup, Qt::Key_Return);
        QCOMPARE(f.lookupIndices(), QVector<int>(4, 2));
        QCOMPARE(f.c().nameBox->text(), QStringLiteral("王五"));
    }

    void theTreeListsLoansUnderTheirVillages()
    {
        DisplayFixture f;
        f.create();
        const QStandardItemModel* tree = f.window->villageTree().model();

        QCOMPARE(tree->rowCount(), 2);
        QCOMPARE(tree->item(0)->text(), QStringLiteral("东村"));
        QCOMPARE(tree->item(1)->text(), QStringLiteral("西村"));
        // 王五 of 城关镇 names no village: absent from the tree but in every lookup.
        QCOMPARE(childTexts(tree->item(0)),
                 QStringList({QStringLiteral("张三"), QStringLiteral("赵六")}));
        QCOMPARE(childTexts(tree->item(1)),
                 QStringList({QStringLiteral("李四"), QStringLiteral("赵六")}));
        // A loan in two villages has a node under each, both leading to the same record. A village
        // node gives 0, which cannot be a loan since loans start at record 2.
        QCOMPARE(VillageTree::recordOf(tree->item(1)->child(1)->index()), 5);
        QCOMPARE(VillageTree::recordOf(tree->item(1)->index()), 0);
        QCOMPARE(f.c().nameLookup->count(), 4);
        QCOMPARE(f.c().idLookup->itemText(2), QStringLiteral("130101198003030033"));
    }

    void villageCommandsFromTheMenusRebuildTheTree()
    {
        DisplayFixture f;
        f.create();
        // The answer has to be ready beforehand, as triggering the action asks for the village
        // name at once.
        f.prompts.answerText(QStringLiteral("城关镇"));
        f.window->menu().action(MenuCommand::RegisterVillage)->trigger();
        const QStandardItemModel* tree = f.window->villageTree().model();
        QCOMPARE(tree->rowCount(), 3);
        QCOMPARE(childTexts(tree->item(2)), QStringList{QStringLiteral("王五")});

        // A village that still has loans stays.
        f.c().villageTree->setCurrentIndex(tree->item(0)->index());
        f.window->menu().action(MenuCommand::TreeUnregisterVillage)->trigger();
        QCOMPARE(f.window->villageTree().model()->rowCount(), 3);
        QCOMPARE(f.prompts.shown().last().text, QStringLiteral("目前该村名下尚有用户,暂不能删除"));
    }

    void choosingALoanInTheTreeShowsItOnceTheTreeIsUp()
    {
        DisplayFixture f;
        f.createShown();
        QTreeView* view = f.c().villageTree;
        const QStandardItemModel* tree = f.window->villageTree().model();

        emit f.c().nameBox->downPressed();
        QVERIFY(view->isVisible());
        // Loans under a folded village have no rectangle on screen, and a click aimed at one would
        // miss.
        view->expandAll();

        // A village node chooses nothing.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(tree->item(0)->index()).center());
        QVERIFY(view->isVisible());
        QCOMPARE(f.session.currentRecord, 2);

        // A plain model index must not be used once the model has been rebuilt. It serves only up
        // to the wait for the timer; after that the nodes are fetched from the tree again.
        const QModelIndex li = tree->item(1)->child(0)->index();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(li).center());
        QVERIFY(!view->isVisible());
        // Record and name change within the click itself. The lookups and the remaining labels
        // follow later from the timer, which is why the next check polls instead of comparing
        // once.
        QCOMPARE(f.session.currentRecord, 3);
        QCOMPARE(f.c().nameBox->text(), QStringLiteral("李四"));
        QVERIFY(li.data(Qt::FontRole).value<QFont>().bold());

        // The timer notices the tree is up and shows the chosen loan.
        QTRY_COMPARE(f.lookupIndices(), QVector<int>(4, 1));
        QCOMPARE(f.value(DisplayRow::Address), QStringLiteral("西村"));

        // Dropped down again after the rebuild, the last chosen node is bold again.
        emit f.c().nameBox->downPressed();
        QVERIFY(view->isVisible());
        QVERIFY(tree->item(1)->child(0)->font().bold());
        QVERIFY(!tree->item(0)->child(0)->font().bold());
        QTest::mouseClick(f.c().closeTreeButton, Qt::LeftButton);
        QVERIFY(!view->isVisible());
    }

    void theTreeHidesOnTheNameBoxAndTheTextBox_data()
    {
        QTest::addColumn<int>("how");

        QTest::newRow("up button") << 0;
        QTest::newRow("click into the name box") << 1;
        QTest::newRow("mouse press in the large text box") << 2;
    }

    void theTreeHidesOnTheNameBoxAndTheTextBox()
    {
        QFETCH(int, how);

        DisplayFixture f;
        f.createShown();
        // The tree must be up first, or the check at the end would pass without anything having
        // hidden it.
        emit f.c().nameBox->downPressed();
        QVERIFY(f.c().villageTree->isVisible());
        if (how == 0)
            emit f.c().nameBox->upPressed();
        else if (how == 1)
            QTest::mouseClick(f.c().nameBox->edit(), Qt::LeftButton);
        else
            QTest::mousePress(f.c().textBox->viewport(), Qt::LeftButton);
        QVERIFY(!f.c().villageTree->isVisible());
    }

    void refreshShowsWhatAFullRebuildShows_data()
    {
        QTest::addColumn<LedgerChange>("change");
        QTest::addColumn<bool>("listsKept"); // the lists changed in place, not filled anew

        // The lists stay in place where the change reaches the store as single writes or new
        // records that it can list. Deletions, batch writes, a reopened or outside-changed file, a
        // rollback and an overlong list of writes call for filling them anew.
        QTest::newRow("posting") << LedgerChange::Posting << true;
        QTest::newRow("name and village modified") << LedgerChange::NameAndVillage << true;
        QTest::newRow("numbers of the shown loan") << LedgerChange::NumbersOfShownLoan << true;
        QTest::newRow("loan added") << LedgerChange::Add << true;
        QTest::newRow("loan inserted") << LedgerChange::Insert << true;
        QTest::newRow("inserts among writes") << LedgerChange::InsertsAmongWrites << true;
        QTest::newRow("loan deleted") << LedgerChange::Delete << false;
        QTest::newRow("batch write to all") << LedgerChange::WriteToAll << false;
        QTest::newRow("batch write where equal") << LedgerChange::WriteWhereEqual << false;
        QTest::newRow("village registered") << LedgerChange::VillageList << true;
        QTest::newRow("restore: ledger reopened") << LedgerChange::Restore << false;
        QTest::newRow("written by another connection") << LedgerChange::OtherConnection << false;
        QTest::newRow("transaction rolled back") << LedgerChange::RolledBack << false;
        QTest::newRow("more writes than listed") << LedgerChange::ManyWrites << false;
    }

    void refreshShowsWhatAFullRebuildShows()
    {
        QFETCH(LedgerChange, change);
        QFETCH(bool, listsKept);

        DisplayFixture f;
        f.createShown();
        QTreeView* view = f.c().villageTree;
        const QStandardItemModel* tree = f.window->villageTree().model();
        // The officer looked at 王五, unfolded the tree and pointed at a node.
        f.c().nameLookup->setCurrentIndex(2);
        emit f.c().nameLookup->activated(2);
        QVERIFY(f.c().textBox->hasFocus());
        view->expandAll();
        view->setCurrentIndex(tree->item(1)->child(0)->index());

        changeLedger(f, change);
        // Created after the change, so it counts only resets caused by the refresh. No reset means
        // the entries were altered in place.
        QSignalSpy refills(f.c().nameLookup->model(), &QAbstractItemModel::modelReset);
        f.window->refresh();
        QVERIFY(!f.window->hasEnded());
        QCOMPARE(refills.isEmpty(), listsKept);
        // Fetched again, so that the checks hold whether or not the refresh replaced the model.
        tree = f.window->villageTree().model();

        // Read from scratch after the refresh, this is the yardstick for all the cases: changing
        // lists in place must end in the same result as reading the whole ledger.
        const LookupEntries fresh = readLookupEntries(f.store);
        QCOMPARE(itemTexts(f.c().nameLookup), fresh.names);
        QCOMPARE(itemTexts(f.c().accountLookup), fresh.accounts);
        QCOMPARE(itemTexts(f.c().phoneLookup), fresh.phones);
        QCOMPARE(itemTexts(f.c().idLookup), fresh.ids);

        // The addresses serve to sort the loans under villages, and the village file is read again
        // too, so that a newly registered village is expected as well.
        const QVector<VillageNode> freshTree =
            buildVillageTree(fresh, fresh.addresses, readVillages(f.path(filenames::Villages)));
        QCOMPARE(tree->rowCount(), freshTree.size());
        for (int v = 0; v < freshTree.size(); ++v) {
            const QStandardItem* village = tree->item(v);
            QCOMPARE(village->text(), freshTree.at(v).village);
            QStringList names;
            QVector<int> records;
            for (int entry : freshTree.at(v).loanEntries) {
                names << fresh.names.at(entry);
                // Names alone would not reveal a node that kept its old number after an insert, so
                // the records are compared too.
                records << fresh.records.at(entry);
            }
            QCOMPARE(childTexts(village), names);
            for (int row = 0; row < village->rowCount(); ++row)
                QCOMPARE(VillageTree::recordOf(village->child(row)->index()), records.at(row));
            // Together with the missing current node checked below, this holds even where the
            // ledger change did not touch the tree: a refresh folds it and drops the selection.
            QVERIFY(!view->isExpanded(village->index()));
        }
        QVERIFY(!view->currentIndex().isValid());

        // Record 4 stays the current loan, whatever it now holds.
        QCOMPARE(f.session.currentRecord, 4);
        QCOMPARE(f.lookupIndices(), QVector<int>(4, 2));
        QCOMPARE(f.c().nameLookup->currentText(), fresh.names.at(2));
        QCOMPARE(f.c().accountLookup->currentText(), fresh.accounts.at(2));
        QCOMPARE(f.c().nameBox->text(), fresh.names.at(2));
        // Neither the refresh nor the fresh reading above may leave the store on another record.
        QCOMPARE(f.store.recordNumber(), 4);
        QVERIFY(f.c().nameLookup->hasFocus());
    }

    void refreshRefillsTheLookupsAndClearDisplayHidesTheLoan()
    {
        DisplayFixture f;
        f.create();
        f.window->clearDisplay();
        QVERIFY(f.c().nameBox->isHidden());
        QVERIFY(f.c().nameLookup->isHidden());
        QVERIFY(f.c().value(DisplayRow::Address)->isHidden());
        QVERIFY(f.c().closeTreeButton->isHidden());

        // A loan added behind the window's back appears after F1.
        f.store.goTo(5);
        f.store.addBlankRecord();
        f.store.write(ledger::名, QStringLiteral("孙七"));
        // The four loans fill records 2 to 5, so the new one is record 6, or entry 4. The refresh
        // shows the session's current record, which is why it is set by hand.
        f.session.currentRecord = 6;
        f.window->refresh();
        QVERIFY(!f.window->hasEnded());
        QCOMPARE(f.c().nameLookup->count(), 5);
        QCOMPARE(f.lookupIndices(), QVector<int>(4, 4));
        QCOMPARE(f.c().nameBox->text(), QStringLiteral("孙七"));
        // Refreshing also brings back the controls that clearDisplay() hid, so no separate call is
        // needed to show them.
        QVERIFY(!f.c().nameBox->isHidden());
        QVERIFY(!f.c().nameLookup->isHidden());
        QVERIFY(!f.c().value(DisplayRow::Address)->isHidden());
    }
};

// Supplies main() with an application object. As the test class is declared in this source file,
// its moc output has to be included below, or its meta-object would be undefined at link time.
QTEST_MAIN(TestMainWindowDisplay)
#include "test_main_window_display.moc"
