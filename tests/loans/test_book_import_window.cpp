// The window of bringing a loan book in, driven as the officer drives it: the sheet and heading
// row it finds, a column's field changed by hand, the import confirmed, the refused rows saved.

#include "loans/book_import.h"
#include "loans/ui/book_import_window.h"
#include "platform/gbk.h"
#include "tests/loans/book_import_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QTableView>
#include <QTest>

namespace {

// A title row, the headings, two good rows and one with a bad date; a second sheet of one loan.
BookImportSource twoSheets()
{
    BookImportSource source;
    source.fileName = QStringLiteral("台账.xlsx");
    source.sheetNames = {QStringLiteral("2026年"), QStringLiteral("旧贷")};
    // The function captures nothing, so the source can be used after twoSheets returns. Index 0
    // gives the good sheet; any other index fails with a message and leaves the sheet alone.
    source.read = [](int index, sheet::Sheet* sheet, QString* error) {
        if (index == 0) {
            *sheet = textSheet({
                {QStringLiteral("东村信用社贷款台账")},
                {QStringLiteral("户名"), QStringLiteral("余额"), QStringLiteral("借款日期"),
                 QStringLiteral("备用")},
                {QStringLiteral("甲"), QStringLiteral("1,000"), QStringLiteral("2026/8/8"),
                 QStringLiteral("x")},
                {QStringLiteral("乙"), QStringLiteral("2万元"), QStringLiteral("2026/13/01"),
                 QStringLiteral("y, \"z\"")},
                {QStringLiteral("李四"), QStringLiteral("300"), QStringLiteral("20260101")},
            });
            return true;
        }
        *error = QStringLiteral("工作表“旧贷”已损坏");
        return false;
    };
    return source;
}

// Reads the problems from the model behind the window's list view, which has to be a
// QStringListModel for the cast to work.
QStringList problemList(const BookImportWindow& window)
{
    return qobject_cast<QStringListModel*>(window.findChild<QListView*>()->model())->stringList();
}

} // namespace

// The tests find widgets by type, and findChild gives the first match, so adding or reordering
// widgets of the same type in the window can change which one a test drives.
class TestBookImportWindow : public QObject
{
    Q_OBJECT

private slots:
    void findsTheHeadingsAndListsTheProblems()
    {
        LedgerFixture f;
        BookImportWindow window(f.session, twoSheets());
        window.show();

        // The window counts rows from 0 while the spin box shows them from 1, so the headings
        // under the title row are 1 here and 2 there.
        QCOMPARE(window.headingRow(), 1);
        QCOMPARE(window.findChild<QSpinBox*>()->value(), 2);
        auto* grid = window.findChild<QTableView*>();
        // The grid's top row holds a combo box for each column's field; this is the one over the
        // second column, whose heading "余额" was matched to the field shown as "贷款余额".
        const auto* list = qobject_cast<QComboBox*>(grid->indexWidget(grid->model()->index(0, 1)));
        QVERIFY(list);
        QCOMPARE(list->currentText(), QStringLiteral("贷款余额"));
        // Problems carry the row number counted from 1: 乙 is at index 3, hence row 4. The clash of
        // 李四 with a loan already in the ledger is listed too, but that row is still accepted under
        // a new name.
        QCOMPARE(problemList(window),
                 QStringList({QStringLiteral("第4行 借款日期：“2026/13/01”不是日期"),
                              QStringLiteral("第5行 已有客户“李四”，导入为“李四1”")}));
        QStringList labels;
        for (const QLabel* label : window.findChildren<QLabel*>())
            labels.append(label->text());
        // The renamed loan is one of the two to be added: 甲 and 李四1 go in, and 乙 is the one
        // refused.
        QVERIFY(labels.contains(QStringLiteral("将添加 2 笔，有问题不导入 1 行，同名改名 1 笔")));
        QCOMPARE(int(window.check().accepted.size()), 2);
        QCOMPARE(window.check().renamed, 1);

        // The date column left out, the row is fine; picked again for another column, it leaves
        // the one it was taken from.
        window.chooseField(2, 0);
        // Field 0 means the column is not imported. With no date to check, 乙 is accepted as the
        // third row and only the renaming of 李四 is still listed.
        QCOMPARE(problemList(window).size(), 1);
        QCOMPARE(int(window.check().accepted.size()), 3);
        window.chooseField(3, ledger::借);
        QCOMPARE(window.columns()[3].field, int(ledger::借));
        // The message names the column by its own heading, "备用", not by the field chosen for it.
        // Only the first two problems are compared, those of 甲 and 乙.
        QCOMPARE(problemList(window).mid(0, 2),
                 QStringList({QStringLiteral("第3行 备用：“x”不是日期"),
                              QStringLiteral("第4行 备用：“y, \"z\"”不是日期")}));
        window.chooseField(2, ledger::借);
        // A field belongs to one column at a time, so giving the date back to the third column
        // resets the fourth to 0.
        QCOMPARE(window.columns()[3].field, 0);

        // A heading row chosen by hand matches its own headings.
        window.chooseHeadingRow(0);
        // The title row has a single cell, so the second column has no heading to match and no row
        // can be accepted.
        QCOMPARE(window.columns()[1].field, 0);
        QCOMPARE(int(window.check().accepted.size()), 0);
    }

    void importsAfterTheOfficerConfirms()
    {
        LedgerFixture f;
        BookImportWindow window(f.session, twoSheets());
        auto* importButton = window.findChild<QPushButton*>();
        QCOMPARE(importButton->text(), QStringLiteral("导入"));

        f.prompts.answerYesNo(YesNo::No);
        importButton->click();
        // Answering no leaves the record count as it was and the window open to a second try.
        QCOMPARE(f.store.recordCount(), 6);

        f.prompts.answerYesNo(YesNo::Yes);
        importButton->click();
        QVERIFY(window.imported());
        QCOMPARE(f.names().mid(5), QStringList({QStringLiteral("甲"), QStringLiteral("李四1")}));
        const QString question =
            QStringLiteral("将添加2笔贷款，有问题的1行不导入。导入前的台帐会另存一份。要导入吗？");
        // The question is asked once for each click, and the refused one adds no message of its
        // own. The result is shown only after the import.
        QCOMPARE(f.prompts.shownTexts(),
                 QStringList({question, question,
                              QStringLiteral("已导入2笔贷款，其中1笔与已有的客户同名，名称后加了"
                                             "数字。")}));
    }

    // The saved file is GBK and holds the headings, the refused rows as they were read and one
    // more column with the problem. The title row and the accepted rows, the renamed one included,
    // are left out.
    void savesTheRefusedRowsWithTheirProblems()
    {
        LedgerFixture f;
        BookImportWindow window(f.session, twoSheets());
        const QString path = f.path(QStringLiteral("有问题.csv"));
        f.prompts.answerSaveFile(path);
        // The save button is picked by the start of its text, because findChild alone would give
        // the import button.
        QPushButton* save = nullptr;
        for (QPushButton* button : window.findChildren<QPushButton*>())
            if (button->text().startsWith(QStringLiteral("保存")))
                save = button;
        save->click();

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A cell with a comma or quotes is quoted and its quotes doubled, so y, "z" is written as
        // "y, ""z""" and can be read back as the same text.
        QCOMPARE(gbk::decode(file.readAll()),
                 QStringLiteral("户名,余额,借款日期,备用,问题\r\n"
                                "乙,2万元,2026/13/01,\"y, \"\"z\"\"\","
                                "第4行 借款日期：“2026/13/01”不是日期\r\n"));
        QCOMPARE(f.prompts.shownTexts().last(),
                 QStringLiteral("有问题的1行已保存到“有问题.csv”，改好后可以再导入。"));
    }

    void aSheetThatCannotBeReadIsSaidSo()
    {
        LedgerFixture f;
        BookImportWindow window(f.session, twoSheets());
        auto* sheets = window.findChild<QComboBox*>();
        QCOMPARE(sheets->count(), 2);
        sheets->setCurrentIndex(1);
        // QComboBox sends activated only when a user picks an item, not from setCurrentIndex, so
        // the test sends it itself.
        emit sheets->activated(1);
        QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("工作表“旧贷”已损坏")});
        // The rows accepted from the first sheet must not remain after the failed read, or they
        // could be imported under the second sheet's name; the import button is disabled as well.
        QCOMPARE(int(window.check().accepted.size()), 0);
        QVERIFY(!window.findChild<QPushButton*>()->isEnabled());
    }
};

QTEST_MAIN(TestBookImportWindow)
#include "test_book_import_window.moc"
