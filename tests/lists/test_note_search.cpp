/*
 * Tests the search for a text in the loans' notes at two levels. notesearch::fill writes the
 * matching records to the list table under the ledger's field names and returns to the record the
 * user was on. runNoteSearch asks for the text, fills the table, shows it in a modal window and
 * removes the file once that window is closed. The command tests script the answer to the prompt
 * beforehand, because the call returns only when everything is finished.
 */
#include "data/ledger.h"
#include "lists/list_table.h"
#include "lists/note_search.h"
#include "lists/ui/list_host.h"
#include "lists/ui/result_list_window.h"
#include "lists/ui/search_commands.h"
#include "tests/lists/listed_table.h"
#include "tests/support/empty_ledger.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

namespace {

// The header record's notes are the blacklist.
const QString kBlacklist = QStringLiteral("李四110101198001011111\r\n");

// A ledger of four loans with notes, positioned on the third loan.
struct NotesLedger : EmptyLedger
{
    NotesLedger()
    {
        QVERIFY(store.goTo(ledger::kHeaderRecord));
        QVERIFY(store.write(ledger::笔记, kBlacklist));
        addLoan({{ledger::名, QStringLiteral("张三")},
                 {ledger::笔记, QStringLiteral("已走访ABC   2008年8月8日\r\n")}});
        addLoan({{ledger::名, QStringLiteral("王五")}, {ledger::笔记, QStringLiteral("还清100%")}});
        addLoan({{ledger::名, QStringLiteral("赵六")}, {ledger::笔记, QStringLiteral("a_b")}});
        addLoan({{ledger::名, QStringLiteral("钱七")}});
        // The tests expect record 4 again after a search, so this position is set after the last
        // loan has been added.
        QVERIFY(store.goTo(4));
    }
};

} // namespace

class TestNoteSearch : public QObject
{
    Q_OBJECT

private slots:
    void fill_data();
    void fill();
    void fillOpensTheLedgerWhenTheCurrentTableHasNoNotes();
    void commandListsTheFoundLoans();
    void cancelOrEmptyTextListsNothing_data();
    void cancelOrEmptyTextListsNothing();
};

void TestNoteSearch::fill_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("letters regardless of case")
        << QStringLiteral("abc") << QStringList{QStringLiteral("张三")};
    QTest::newRow("entry date") << QStringLiteral("2008年8月")
                                << QStringList{QStringLiteral("张三")};
    // As an SQL wildcard this would match the other notes too; only 还清100% contains the sign
    // itself.
    QTest::newRow("percent sign literally")
        << QStringLiteral("%") << QStringList{QStringLiteral("王五")};
    QTest::newRow("underscore literally")
        << QStringLiteral("_") << QStringList{QStringLiteral("赵六")};
    // The header record has no name, so it appears as an empty string. Unlike lists made with
    // hasName, this search keeps it.
    QTest::newRow("blacklist in the header record")
        << QStringLiteral("李四") << QStringList{QString()};
    // The digit occurs in the blacklist and in 100%, but not in the date 2008年8月8日 of the first
    // loan.
    QTest::newRow("header and loan")
        << QStringLiteral("1") << QStringList{QString(), QStringLiteral("王五")};
    // Finding nothing is no error: fill still returns true and leaves a table that opens with no
    // records.
    QTest::newRow("nothing found") << QStringLiteral("无此") << QStringList{};
}

void TestNoteSearch::fill()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    NotesLedger f;
    // A value other than 0 is needed here, or the check below could not show that fill resets it.
    f.session.FormMode = 5555; // left by a custom list: this list has the standard columns

    QString error;
    QVERIFY2(notesearch::fill(f.session, text, &error), qPrintable(error));

    QCOMPARE(f.store.current(), ledger::kAlias);
    QCOMPARE(f.store.recordNumber(), 4);
    QCOMPARE(f.session.FormMode, 0);
    const ListedTable listed = readListedTable(f.store, listtable::path(f.session));
    QVERIFY(listed.opened);
    QCOMPARE(listed.fieldNames, listtable::standardFields());
    QCOMPARE(listed.column(QStringLiteral("名")), names);
}

void TestNoteSearch::fillOpensTheLedgerWhenTheCurrentTableHasNoNotes()
{
    NotesLedger f;
    // No table is current after this, so fill has to open the ledger itself and leave it as the
    // current table.
    f.store.closeAll();
    QString error;
    QVERIFY2(notesearch::fill(f.session, QStringLiteral("ABC"), &error), qPrintable(error));
    QCOMPARE(f.store.current(), ledger::kAlias);
    QCOMPARE(readListedTable(f.store, listtable::path(f.session)).column(QStringLiteral("名")),
             QStringList{QStringLiteral("张三")});
}

void TestNoteSearch::commandListsTheFoundLoans()
{
    NotesLedger f;
    ListHost host;
    host.setLargeTextVisible = [](bool) {};
    // The answer must be queued before the command runs, as the prompt takes it from the script
    // instead of showing a dialog.
    f.prompts.answerText(QStringLiteral("aBc"));
    QStringList shownNames;
    // runNoteSearch blocks in the event loop of the modal window, so the timer is set first and
    // fires inside that loop. The names are collected before close, which lets the command return;
    // the references stay valid because the call has not ended yet.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<ResultListWindow*>(QApplication::activeModalWidget());
        QVERIFY(window);
        // Caption row, the found loan, the totals row.
        for (int row = 1; row <= window->table().rowCount(); ++row)
            shownNames << window->table().cellText(row, 2);
        window->close();
    });

    runNoteSearch(f.session, host);

    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().at(0).kind, ScriptedPrompts::Kind::InputText);
    QCOMPARE(f.prompts.shown().at(0).title, QString());
    QCOMPARE(f.prompts.shown().at(0).text, notesearch::kPrompt);
    QCOMPARE(shownNames.size(), 3);
    QCOMPARE(shownNames.at(1), QStringLiteral("张三"));
    QCOMPARE(f.session.ListMode, 2);
    // The list table holds borrowers' data and must be gone once the window is closed.
    QVERIFY(!QFile::exists(listtable::path(f.session)));
}

void TestNoteSearch::cancelOrEmptyTextListsNothing_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancel") << true;
    QTest::newRow("empty text") << false;
}

void TestNoteSearch::cancelOrEmptyTextListsNothing()
{
    QFETCH(bool, cancel);
    NotesLedger f;
    ListHost host;
    // An empty optional means the prompt was cancelled, and an optional holding an empty string
    // means it was confirmed without text. Both must leave the session and the ledger position as
    // they were.
    f.prompts.answerText(cancel ? std::nullopt : std::optional<QString>(QString()));

    runNoteSearch(f.session, host);

    QCOMPARE(f.prompts.shown().size(), 1);
    QVERIFY(!QFile::exists(listtable::path(f.session)));
    QCOMPARE(f.session.ListMode, 0);
    QCOMPARE(f.store.recordNumber(), 4);
}

// Needs a full QApplication, because the command opens a real window.
QTEST_MAIN(TestNoteSearch)
#include "test_note_search.moc"
