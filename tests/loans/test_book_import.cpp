// Bringing a loan book in from a worksheet: which columns fill which fields, every row checked as
// the loan form checks a new loan, and the loans added all together or not at all.

#include "data/ledger_trail.h"
#include "data/long_work.h"
#include "data/table_keys.h"
#include "loans/book_import.h"
#include "loans/loan_actions.h"
#include "tests/loans/book_import_fixture.h"
#include "tests/support/table_content.h"

#include <QDir>
#include <QTest>

using namespace bookimport;

namespace {

// A cell from a table column: a text, a number or a date.
sheet::Cell cellOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double)
        return numberCell(value.toDouble());
    if (value.typeId() == QMetaType::QDate)
        return dateCell(value.toDate());
    return textCell(value.toString());
}

// A heading row "客户名称 借款金额 <heading>" over one row "张三 1000 <cell>"; a heading of the
// amount takes the place of 借款金额.
sheet::Sheet oneLoanWith(const QString& heading, const QVariant& cell)
{
    const bool amount = matchHeading(heading).field == ledger::金;
    sheet::Sheet sheet = textSheet({{QStringLiteral("客户名称"), QStringLiteral("借款金额")},
                                    {QStringLiteral("张三"), QStringLiteral("1000")}});
    if (amount) {
        sheet.rows[0][1] = textCell(heading);
        sheet.rows[1][1] = cellOf(cell);
    } else {
        sheet.rows[0].push_back(textCell(heading));
        sheet.rows[1].push_back(cellOf(cell));
    }
    return sheet;
}

// The box of the form that a field fills.
QString boxOf(const LoanEntry& e, int field)
{
    switch (field) {
    case ledger::金:
        return e.amount;
    case ledger::借:
        return e.loanDate;
    case ledger::利率:
        return e.rate;
    case ledger::科:
        return e.account;
    case ledger::电话:
        return e.phone;
    case ledger::类:
        return e.fiveClass;
    default:
        return {};
    }
}

QStringList entryDir(const QString& path)
{
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

class TestBookImport : public QObject
{
    Q_OBJECT

private slots:
    void headingNamesAField_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("field");
        QTest::addColumn<double>("scale");

        QTest::newRow("display caption") << QStringLiteral("客户名称") << int(ledger::名) << 1.0;
        QTest::newRow("with blanks") << QStringLiteral(" 借 款 金 额 ") << int(ledger::金) << 1.0;
        QTest::newRow("form's caption") << QStringLiteral("借款日期") << int(ledger::借) << 1.0;
        QTest::newRow("alias") << QStringLiteral("贷款户名") << int(ledger::名) << 1.0;
        QTest::newRow("list's caption") << QStringLiteral("贷户名称") << int(ledger::名) << 1.0;
        QTest::newRow("stored name") << QStringLiteral("身号") << int(ledger::身号) << 1.0;
        QTest::newRow("amount in 万元")
            << QStringLiteral("贷款余额（万元）") << int(ledger::金) << 10000.0;
        QTest::newRow("amount in 元") << QStringLiteral("金额(元)") << int(ledger::金) << 1.0;
        QTest::newRow("unit of a rate") << QStringLiteral("月利率(‰)") << int(ledger::利率) << 1.0;
        QTest::newRow("万元 is for amounts only")
            << QStringLiteral("客户名称(万元)") << int(ledger::名) << 1.0;
        QTest::newRow("unknown") << QStringLiteral("序号") << 0 << 1.0;
        QTest::newRow("not a field of the form") << QStringLiteral("本年收本") << 0 << 1.0;
        QTest::newRow("empty") << QString() << 0 << 1.0;
    }

    void headingNamesAField()
    {
        QFETCH(QString, heading);
        QFETCH(int, field);
        QFETCH(double, scale);
        const Column column = matchHeading(heading);
        QCOMPARE(column.field, field);
        QCOMPARE(column.scale, scale);
    }

    void headingRowBelowATitleIsFound()
    {
        const sheet::Sheet sheet =
            textSheet({{QStringLiteral("东村信用社贷款台账")},
                       {},
                       {QStringLiteral("序号"), QStringLiteral("户名"), QStringLiteral("借款金额"),
                        QStringLiteral("户名")},
                       {QStringLiteral("1"), QStringLiteral("王五"), QStringLiteral("客户名称")}});
        QCOMPARE(detectHeadingRow(sheet), 2);
        // The second column naming 名 fills nothing.
        const std::vector<Column> columns = matchColumns(sheet.rows[2]);
        QCOMPARE(int(columns.size()), 4);
        QCOMPARE(columns[0].field, 0);
        QCOMPARE(columns[1].field, int(ledger::名));
        QCOMPARE(columns[2].field, int(ledger::金));
        QCOMPARE(columns[3].field, 0);

        // Without a row naming two fields the first row is taken.
        QCOMPARE(detectHeadingRow(textSheet({{QStringLiteral("甲")}, {QStringLiteral("户名")}})),
                 0);
    }

    void cellsAreReadAsTheFormReadsThem_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("box"); // what the form's box holds for it

        const QString aug8 = QStringLiteral("2026年8月8日");
        QTest::newRow("date in words") << QStringLiteral("借款日期") << QVariant(aug8) << aug8;
        QTest::newRow("date as digits")
            << QStringLiteral("借款日期") << QVariant(QStringLiteral("20260808")) << aug8;
        QTest::newRow("date with dashes")
            << QStringLiteral("借款日期") << QVariant(QStringLiteral("2026-08-08")) << aug8;
        QTest::newRow("date with slashes")
            << QStringLiteral("借款日期") << QVariant(QStringLiteral("2026/8/8")) << aug8;
        QTest::newRow("serial as text")
            << QStringLiteral("借款日期") << QVariant(QStringLiteral("46242")) << aug8;
        QTest::newRow("serial as number")
            << QStringLiteral("借款日期") << QVariant(46242.0) << aug8;
        QTest::newRow("digits as number")
            << QStringLiteral("借款日期") << QVariant(20260808.0) << aug8;
        QTest::newRow("no date, as the ledger's lists write it")
            << QStringLiteral("借款日期") << QVariant(QStringLiteral("100年1月1日"))
            << QStringLiteral("100年1月1日");
        QTest::newRow("date cell")
            << QStringLiteral("借款日期") << QVariant(QDate(2026, 8, 8)) << aug8;
        QTest::newRow("thousands separators")
            << QStringLiteral("借款金额") << QVariant(QStringLiteral("1,234,567.50"))
            << QStringLiteral("1234567.5");
        QTest::newRow("元") << QStringLiteral("借款金额") << QVariant(QStringLiteral("5000元"))
                            << QStringLiteral("5000");
        QTest::newRow("万元") << QStringLiteral("借款金额") << QVariant(QStringLiteral("1.1万元"))
                              << QStringLiteral("11000");
        QTest::newRow("full-width digits")
            << QStringLiteral("借款金额") << QVariant(QStringLiteral("１２３"))
            << QStringLiteral("123");
        QTest::newRow("column in 万元, plain text")
            << QStringLiteral("贷款余额(万元)") << QVariant(QStringLiteral("2"))
            << QStringLiteral("20000");
        QTest::newRow("column in 万元, number")
            << QStringLiteral("贷款余额(万元)") << QVariant(3.5) << QStringLiteral("35000");
        QTest::newRow("column in 万元, own unit wins")
            << QStringLiteral("贷款余额(万元)") << QVariant(QStringLiteral("800元"))
            << QStringLiteral("800");
        QTest::newRow("rate with ‰") << QStringLiteral("原始利率")
                                     << QVariant(QStringLiteral("5.1‰")) << QStringLiteral("5.1");
        QTest::newRow("account as number")
            << QStringLiteral("科目帐号") << QVariant(1230000099.0) << QStringLiteral("1230000099");
        QTest::newRow("phone as number") << QStringLiteral("电话号码") << QVariant(13800000000.0)
                                         << QStringLiteral("13800000000");
        QTest::newRow("list item") << QStringLiteral("五级分类") << QVariant(QStringLiteral("次级"))
                                   << QStringLiteral("次级");
    }

    void cellsAreReadAsTheFormReadsThem()
    {
        QFETCH(QString, heading);
        QFETCH(QVariant, cell);
        QFETCH(QString, box);
        LedgerFixture f;
        const sheet::Sheet sheet = oneLoanWith(heading, cell);
        const RowCheck check = checkSheet(f, sheet);
        QCOMPARE(problemTexts(check), QStringList());
        QCOMPARE(int(check.accepted.size()), 1);
        QCOMPARE(boxOf(check.accepted.front().entry, matchHeading(heading).field), box);
    }

    void badCellsRefuseTheRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("message");

        const QString zhang = QStringLiteral("张三");
        const QString amount = QStringLiteral("1000");
        QTest::newRow("no such month") << zhang << amount << QStringLiteral("借款日期")
                                       << QVariant(QStringLiteral("2026/13/01"))
                                       << QStringLiteral("第2行 借款日期：“2026/13/01”不是日期");
        QTest::newRow("two-digit year")
            << zhang << amount << QStringLiteral("到期日期") << QVariant(QStringLiteral("26-8-8"))
            << QStringLiteral("第2行 到期日期：“26-8-8”不是日期");
        QTest::newRow("date cell too early")
            << zhang << amount << QStringLiteral("到期日期") << QVariant(-3.0)
            << QStringLiteral("第2行 到期日期：“-3”不是日期");
        QTest::newRow("amount with letters")
            << zhang << QStringLiteral("12a") << QString() << QVariant()
            << QStringLiteral("第2行 借款金额：“12a”不是金额");
        QTest::newRow("amount with an exponent")
            << zhang << QStringLiteral("1e5") << QString() << QVariant()
            << QStringLiteral("第2行 借款金额：“1e5”不是金额");
        QTest::newRow("negative amount") << zhang << QStringLiteral("-5") << QString() << QVariant()
                                         << QStringLiteral("第2行 借款金额：“-5”是负数");
        QTest::newRow("rate in percent")
            << zhang << amount << QStringLiteral("原始利率") << QVariant(QStringLiteral("6%"))
            << QStringLiteral("第2行 原始利率：“6%”不是月利率（‰）");
        QTest::newRow("account with a dash")
            << zhang << amount << QStringLiteral("会计科目") << QVariant(QStringLiteral("12-30"))
            << QStringLiteral("第2行 会计科目：“12-30”不是科目代号或帐号");
        QTest::newRow("class not in the list")
            << zhang << amount << QStringLiteral("五级分类") << QVariant(QStringLiteral("很好"))
            << QStringLiteral("第2行 五级分类：“很好”不是正常、关注、次级、可疑、损失之一");
        QTest::newRow("mortgage as Y")
            << zhang << amount << QStringLiteral("按揭") << QVariant(QStringLiteral("Y"))
            << QStringLiteral("第2行 按揭：“Y”不是是、否之一");
        QTest::newRow("address too long for its field")
            << zhang << amount << QStringLiteral("客户地址") << QVariant(QString(21, QChar(0x6751)))
            << QStringLiteral("第2行 客户地址：“") + QString(21, QChar(0x6751)) +
                   QStringLiteral("”太长，最多40个字节（20个汉字）");
        QTest::newRow("ID number cut by the spreadsheet")
            << zhang << amount << QStringLiteral("身份证号") << QVariant(1.10101199001011e17)
            << QStringLiteral(
                   "第2行 身份证号：“1.10101199001e+17”已被表格改成了科学记数，请把这一列设成文本");
        QTest::newRow("blacklisted ID")
            << zhang << amount << QStringLiteral("身份证号")
            << QVariant(QStringLiteral("110101199001011234"))
            << QStringLiteral("第2行 身份证号：“110101199001011234”已被列入黑名单");
        QTest::newRow("no name") << QString() << amount << QString() << QVariant()
                                 << QStringLiteral("第2行 客户名称：没有填写");
        QTest::newRow("no amount") << zhang << QString() << QString() << QVariant()
                                   << QStringLiteral("第2行 借款金额：没有填写");
    }

    void badCellsRefuseTheRow()
    {
        QFETCH(QString, name);
        QFETCH(QString, amount);
        QFETCH(QString, heading);
        QFETCH(QVariant, cell);
        QFETCH(QString, message);
        LedgerFixture f;
        sheet::Sheet sheet =
            textSheet({{QStringLiteral("客户名称"), QStringLiteral("借款金额"), heading},
                       {name, amount},
                       {QStringLiteral("王五"), QStringLiteral("1")}});
        sheet.rows[1].push_back(cellOf(cell));

        const RowCheck check = checkSheet(f, sheet);
        QCOMPARE(problemTexts(check), QStringList{message});
        QCOMPARE(check.refused, std::vector<int>{2});
        QCOMPARE(int(check.accepted.size()), 1);
        QCOMPARE(check.accepted.front().row, 3);
    }

    void derivedDatesAccountsAndNamesFollowTheForm()
    {
        LedgerFixture f; // five loans, 李四 among them: records 1 to 6
        const sheet::Sheet sheet = textSheet({
            {QStringLiteral("客户名称"), QStringLiteral("借款金额"), QStringLiteral("会计科目"),
             QStringLiteral("借款日期"), QStringLiteral("到期日期"), QStringLiteral("贷款方式"),
             QStringLiteral("息止日期")},
            {QStringLiteral("张三"), QStringLiteral("1000"), QStringLiteral("123000"),
             QStringLiteral("2026/8/8"), QStringLiteral("2027/8/8"), QStringLiteral("担保")},
            {QStringLiteral("李四"), QStringLiteral("2000"), QStringLiteral("123000"),
             QStringLiteral("2026/8/8"), QStringLiteral("2027/8/8"), QStringLiteral("信用"),
             QStringLiteral("2026/1/1")},
            {QString(), QStringLiteral("1")},
            {},
            {QStringLiteral("张三"), QStringLiteral("3000"), QStringLiteral("1230000099")},
        });
        const RowCheck check = checkSheet(f, sheet);
        QCOMPARE(problemTexts(check), QStringList{QStringLiteral("第4行 客户名称：没有填写")});
        QCOMPARE(int(check.accepted.size()), 3);

        const LoanEntry& a = check.accepted[0].entry;
        QCOMPARE(a.name, QStringLiteral("张三"));
        QCOMPARE(a.settledTo, QStringLiteral("2026年8月7日"));
        QCOMPARE(a.limitationDate, QStringLiteral("2029年8月8日"));
        QCOMPARE(a.extensionDate, QStringLiteral("2027年8月8日"));
        QCOMPARE(a.guaranteeDate, QStringLiteral("2028年2月8日"));
        QCOMPARE(a.account, QStringLiteral("1230000006")); // subject × 10000 + 6 records
        QCOMPARE(QStringList({a.fiveClass, a.fourClass, a.nature, a.mortgage}),
                 QStringList({QStringLiteral("正常"), QStringLiteral("正常"),
                              QStringLiteral("个体"), QStringLiteral("否")}));

        const LoanEntry& b = check.accepted[1].entry;
        QCOMPARE(b.name, QStringLiteral("李四1"));             // 李四 is in the ledger
        QCOMPARE(b.settledTo, QStringLiteral("2026年1月1日")); // given, not derived
        QCOMPARE(b.guaranteeDate, QString());                  // a credit loan has none
        QCOMPARE(b.account, QStringLiteral("1230000007"));     // one record more by then

        const LoanEntry& c = check.accepted[2].entry;
        QCOMPARE(c.name, QStringLiteral("张三1")); // 张三 came earlier in the file
        QCOMPARE(c.account, QStringLiteral("1230000099"));
        QCOMPARE(c.settledTo, QString());

        QCOMPARE(check.renamed, 2);
        QCOMPARE(check.accepted[0].typedName, QString());
        QCOMPARE(check.accepted[1].typedName, QStringLiteral("李四"));
        QCOMPARE(check.accepted[2].row, 6);
    }

    void storedLoanIsWhatTheFormStores()
    {
        // The officer types a loan into the form in one ledger...
        LedgerFixture typed;
        LoanEntry entry = validEntry();
        QCOMPARE(addLoan(typed.session, entry, nullptr), AddOutcome::Added);

        // ...and brings the same loan, written as spreadsheets write it, into another.
        LedgerFixture imported;
        sheet::Sheet sheet = textSheet({
            {QStringLiteral("客户名称"), QStringLiteral("客户地址"), QStringLiteral("科目帐号"),
             QStringLiteral("借款金额"), QStringLiteral("借款日期"), QStringLiteral("到期日期"),
             QStringLiteral("展期日期"), QStringLiteral("息止日期"), QStringLiteral("贷款时效"),
             QStringLiteral("担保时效"), QStringLiteral("五级分类"), QStringLiteral("四级分类"),
             QStringLiteral("按揭"),     QStringLiteral("原始利率"), QStringLiteral("利率表"),
             QStringLiteral("还款方式"), QStringLiteral("借款用途"), QStringLiteral("贷款方式"),
             QStringLiteral("客户性质"), QStringLiteral("贷款种类"), QStringLiteral("所属行业"),
             QStringLiteral("抵债资产"), QStringLiteral("客户经理"), QStringLiteral("其他备注"),
             QStringLiteral("身份证号"), QStringLiteral("电话号码")},
            {entry.name,
             entry.address,
             entry.account,
             QStringLiteral("5,000.50"),
             QStringLiteral("2008-08-08"),
             QString(),
             QStringLiteral("2009/8/8"),
             QStringLiteral("20080807"),
             QStringLiteral("2011年8月8日"),
             QStringLiteral("2010年2月8日"),
             entry.fiveClass,
             entry.fourClass,
             entry.mortgage,
             entry.rate,
             entry.rateTable,
             entry.repaymentMethod,
             entry.purpose,
             entry.method,
             entry.nature,
             entry.kind,
             entry.industry,
             entry.assets,
             entry.manager,
             entry.remarks,
             entry.idNumber,
             entry.phone},
        });
        sheet.rows[1][5] = dateCell(QDate(2009, 8, 8));
        const RowCheck check = checkSheet(imported, sheet);
        QCOMPARE(problemTexts(check), QStringList());
        QVERIFY(importLoans(imported.session, check, QStringLiteral("贷款.xlsx")));

        const QStringList want = tableContent(typed.store);
        const QStringList got = tableContent(imported.store);
        QCOMPARE(got.size(), 7);
        QCOMPARE(got.last(), want.last());
    }

    void loansAreAddedTogetherAfterACopyIsKept()
    {
        LedgerFixture f;
        const QStringList before = tableContent(f.store);
        const sheet::Sheet sheet = textSheet({{QStringLiteral("户名"), QStringLiteral("金额")},
                                              {QStringLiteral("甲"), QStringLiteral("1")},
                                              {QStringLiteral("李四"), QStringLiteral("2")},
                                              {QStringLiteral("丙"), QStringLiteral("x")}});
        const RowCheck check = checkSheet(f, sheet);
        QVERIFY(importLoans(f.session, check, QStringLiteral("台账.csv")));

        QCOMPARE(f.shown(), QStringList{titles::Congratulations +
                                        QStringLiteral("|已导入2笔贷款，其中1笔与已有的客户同名，"
                                                       "名称后加了数字。")});
        QCOMPARE(f.names().mid(5), QStringList({QStringLiteral("甲"), QStringLiteral("李四1")}));
        QCOMPARE(f.session.currentRecord, 7);
        QCOMPARE(f.headerStamp(), f.clock.now());

        const QString kept = QStringLiteral("导入表格前2012年3月5日9时0分0秒");
        QCOMPARE(entryDir(f.dir.path()), QStringList{kept});
        RecordStore copy;
        QVERIFY(ledger::open(copy, f.path(kept)));
        QCOMPARE(tableContent(copy), before);

        const std::vector<trail::Entry> entries =
            trail::trailBetween(f.store, f.clock.now(), f.clock.now());
        QCOMPARE(int(entries.size()), 1);
        QCOMPARE(entries.front().command, Caption);
        QCOMPARE(entries.front().loans, 2);
        QCOMPARE(entries.front().note, QStringLiteral("从台账.csv导入2笔；导入前的资料在") + kept);
    }

    void aFailedOrCancelledImportAddsNothing_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("cancelStep"); // 0: none
        QTest::newRow("ledger refuses the writes") << true << 0;
        QTest::newRow("cancelled while the copy is made") << false << 1;
        QTest::newRow("cancelled among the new loans") << false << 2;
    }

    void aFailedOrCancelledImportAddsNothing()
    {
        QFETCH(bool, readOnly);
        QFETCH(int, cancelStep);
        LedgerFixture f;
        if (readOnly)
            QVERIFY(f.store.openReplacingCurrent(f.path(filenames::Ledger), ledger::kAlias,
                                                 tablekeys::ledgerPassword(), Access::ReadOnly));
        const QStringList before = tableContent(f.store);
        sheet::Sheet sheet = textSheet({{QStringLiteral("户名"), QStringLiteral("金额")}});
        for (int i = 0; i < 600; ++i)
            sheet.rows.push_back(textRow({QStringLiteral("户%1").arg(i), QStringLiteral("1")}));
        const RowCheck check = checkSheet(f, sheet);
        if (cancelStep)
            f.prompts.cancelWork({cancelStep, cancelStep == 2 ? 256 : 0});

        QVERIFY(!importLoans(f.session, check, QStringLiteral("台账.csv")));

        const QStringList shown = f.prompts.shownTexts();
        QCOMPARE(shown.size(), 1);
        if (readOnly)
            QVERIFY2(shown.front().startsWith(Failed), qPrintable(shown.front()));
        else
            QCOMPARE(shown.front(), LongWork::CancelledText);
        QVERIFY(ledger::open(f.store, f.dir.path()));
        QCOMPARE(tableContent(f.store), before);
        QVERIFY(trail::trailBetween(f.store, f.clock.now(), f.clock.now()).empty());
        QCOMPARE(entryDir(f.dir.path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestBookImport)
#include "test_book_import.moc"
