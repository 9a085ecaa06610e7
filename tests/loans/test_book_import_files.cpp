// Loan books brought in from files end to end: the program's own exported list read back into an
// empty ledger gives the same loans, and CSV in UTF-8 and in GBK gives the same rows.

#include "data/values.h"
#include "lists/spreadsheet_export.h"
#include "lists/standard_lists.h"
#include "loans/book_import.h"
#include "loans/loan_actions.h"
#include "platform/gbk.h"
#include "platform/sheet.h"
#include "tests/loans/book_import_fixture.h"

#include <QFile>
#include <QTest>

namespace {

// The fields the default list carries and an import fills.
const std::vector<int> kListedFields = {
    ledger::科, ledger::名, ledger::金, ledger::借,   ledger::到,   ledger::时,
    ledger::止, ledger::类, ledger::式, ledger::旧类, ledger::用途, ledger::管,
    ledger::行, ledger::种, ledger::性, ledger::产,   ledger::址,   ledger::按揭,
};

// Turns each loan into one string, its fields in the order of kListedFields with "|" between them,
// so two ledgers can be compared as plain string lists. Order in the ledger counts, and so does
// each empty field, which leaves two bars side by side.
QStringList loansOf(const RecordStore& store)
{
    QStringList loans;
    store.readColumns(
        kListedFields,
        [&](int, const QVariantList& values) {
            QStringList line;
            for (const QVariant& value : values)
                line << value.toString();
            loans << line.join(u'|');
            return true;
        },
        ledger::kFirstLoan);
    return loans;
}

// Reads the first sheet of path and brings its rows into the fixture's ledger; the check made.
bookimport::RowCheck importFile(SessionFixture& f, const QString& path)
{
    sheet::Sheet sheet;
    QString error;
    // A failed read returns before any import, so a caller learns of it from its own count of
    // loans or rows; the warning only puts the reason in the test log.
    if (!sheet::readSheet(path, 0, &sheet, &error)) {
        qWarning() << error;
        return {};
    }
    const int heading = bookimport::detectHeadingRow(sheet);
    const bookimport::RowCheck check = checkSheet(f, sheet, heading);
    // The check is returned even when the import fails, so it says what was found in the file, not
    // what reached the ledger. Callers look at the ledger for that.
    if (!bookimport::importLoans(f.session, check, path))
        qWarning() << f.prompts.shownTexts();
    return check;
}

// The file is opened without QIODevice::Text, so the bytes land as given: the "\r\n" pairs stay as
// they are on every platform, and the encoding under test is untouched.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestBookImportFiles : public QObject
{
    Q_OBJECT

private slots:
    // One row for each kind of output file. The first name has no extension, so outputPath has to
    // give the name of the file really written.
    void exportedListComesBackAsTheSameLoans_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::newRow("spreadsheet (.xls, an HTML table in GBK)") << QStringLiteral("清单");
        QTest::newRow("workbook (.xlsx)") << QStringLiteral("清单.xlsx");
    }

    void exportedListComesBackAsTheSameLoans()
    {
        QFETCH(QString, entered);
        LedgerFixture source;
        const auto add = [&](LoanEntry entry) {
            QCOMPARE(addLoan(source.session, entry, nullptr), AddOutcome::Added);
        };
        LoanEntry a = validEntry();
        add(a);
        LoanEntry b = validEntry();
        // "&", "<" and ">" have a meaning in HTML and XML, so this name only comes back whole if
        // the export escapes it and the import undoes that.
        b.name = QStringLiteral("东村 & <合作社>");
        b.amount = QStringLiteral("0.1");
        b.method = QStringLiteral("信用");
        b.mortgage = QStringLiteral("否");
        b.fiveClass = QStringLiteral("可疑");
        b.fourClass = QStringLiteral("呆滞");
        b.nature = QStringLiteral("集体");
        b.idNumber = QStringLiteral("330101198001010099");
        // Empty dates have to come back empty and must not be reported as bad dates.
        b.dueDate.clear();
        b.limitationDate.clear();
        add(b);

        QString error;
        QVERIFY2(standardlists::fillList(source.session, StandardList::Default, &error),
                 qPrintable(error));
        // The answer is queued before the export, which asks for the file name while it runs.
        source.prompts.answerText(source.path(entered));
        spreadsheet::exportList(source.session, source.dir.path());
        QCOMPARE(source.prompts.shownTexts().last(), QStringLiteral("已转换"));
        const QString file = spreadsheet::outputPath(source.path(entered));

        // A SessionFixture with a ledger newly made in its own folder, not a LedgerFixture, so no
        // loans are there beforehand and no imported name can clash with one. That is why renamed
        // must be 0 below.
        SessionFixture target;
        QVERIFY(ledger::openOrCreate(target.store, target.dir.path()));

        const bookimport::RowCheck check = importFile(target, file);
        QCOMPARE(problemTexts(check), QStringList());
        QCOMPARE(check.renamed, 0);
        QVERIFY(ledger::open(source.store, source.dir.path()));
        // The fixture's own five loans were never entered through the form (their classes are
        // empty, which the form never stores); the two that were come back as they were.
        QCOMPARE(loansOf(target.store).size(), 7);
        // mid(5) skips the fixture's own loans. The rest are compared position by position, so the
        // two entered loans must also keep their order.
        QCOMPARE(loansOf(target.store).mid(5), loansOf(source.store).mid(5));
    }

    void csvReadsTheSameInEitherEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The quoted cells hold what would otherwise end a cell or a row: a comma, a line break
        // and doubled quotes. The two rows also write the same day in two ways.
        const QString text =
            QStringLiteral("客户名称,借款金额,借款日期,其他备注\r\n"
                           "张三,\"1,234.50\",2026年8月8日,\"第一行\r\n第二行, 有逗号\"\r\n"
                           "王五,2万元,20260808,\"他说\"\"好\"\"\"\r\n");
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        // Without a byte order mark nothing in the file names its encoding, and importFile passes
        // none, so this row and the GBK one must be told apart by their bytes.
        QTest::newRow("UTF-8") << text.toUtf8();
        QTest::newRow("GBK") << gbk::encode(text);
    }

    void csvReadsTheSameInEitherEncoding()
    {
        QFETCH(QByteArray, bytes);
        LedgerFixture f;
        const QString path = f.path(QStringLiteral("台账.csv"));
        writeFile(path, bytes);
        const bookimport::RowCheck check = importFile(f, path);
        QCOMPARE(problemTexts(check), QStringList());
        // QCOMPARE leaves the test when it fails, so the indexing below is only reached with two
        // rows present.
        QCOMPARE(int(check.accepted.size()), 2);
        const LoanEntry& a = check.accepted[0].entry;
        // The amount loses its thousands comma and its last zero, "1,234.50" becoming "1234.5",
        // while the line break and comma inside the quoted remark stay.
        QCOMPARE(QStringList({a.name, a.amount, a.loanDate, a.remarks}),
                 QStringList({QStringLiteral("张三"), QStringLiteral("1234.5"),
                              QStringLiteral("2026年8月8日"),
                              QStringLiteral("第一行\r\n第二行, 有逗号")}));
        const LoanEntry& b = check.accepted[1].entry;
        // "2万元" is 2 times 10,000, so 20000; "20260808" takes the same written form as the other
        // row's date, and each doubled quote becomes a single one.
        QCOMPARE(QStringList({b.name, b.amount, b.loanDate, b.remarks}),
                 QStringList({QStringLiteral("王五"), QStringLiteral("20000"),
                              QStringLiteral("2026年8月8日"), QStringLiteral("他说\"好\"")}));
        QCOMPARE(f.names().mid(5), QStringList({QStringLiteral("张三"), QStringLiteral("王五")}));
    }
};

QTEST_MAIN(TestBookImportFiles)
#include "test_book_import_files.moc"
