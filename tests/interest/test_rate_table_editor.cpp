/*
 * Drives the rate table editor as a user would, by typing through the grid's model and clicking
 * its buttons, and checks the table behind it, the window title, the prompts and the files
 * written. File dialogs are answered from a script, so an answer must be queued before the click
 * that opens the dialog. Each test has a data folder of its own, and what lies there before the
 * editor is built decides whether it opens 利率表1 or a blank table. After loading a file or adding a
 * row, the tests check that every row still has its input formats.
 */
#include "data/rate_table_name.h"
#include "interest/ui/rate_table_editor.h"
#include "platform/grid_source.h"
#include "platform/ui/grid_view.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Compared as a whole with the label's text, so a change to the note, down to its ASCII commas,
// has to be made in both places.
const QString kNote = QStringLiteral(
    "日期格式为 20080808 新建利率表可以在现有表格上修改,保存时另起文件名为利率表2,利率表3...即可,"
    "您可以设置若干张利率表,供不同类型的贷款执行,比如个体贷款利率表,流动资金利率表,"
    "固定资产贷款利率表,一年期贷款利率表,三年期贷款利率表,等等,每个贷户根据其贷款的特性选择执行其中"
    "之一,系统即会即时算出应收利息.注意!!!利率表中的执行日期请务必保持由前到后的顺序,"
    "否则不保证计算的准确性.");

// Saves a rate table of the given rows (date text, rate text) as a grid file.
void saveTable(const QString& path, const QList<QPair<QString, QString>>& rows)
{
    // No cell formats are set here. The formats the tests find after loading such a file must
    // therefore come from the editor.
    GridSource grid;
    grid.newTable(int(rows.size()), 4);
    for (int r = 0; r < rows.size(); ++r) {
        grid.setCellText(r + 1, 1, rows.at(r).first);
        grid.setCellText(r + 1, 3, rows.at(r).second);
    }
    QVERIFY(grid.save(path));
}

QStringList columnTexts(const GridSource& grid, int column)
{
    QStringList texts;
    for (int row = 1; row <= grid.rowCount(); ++row)
        texts << grid.cellText(row, column);
    return texts;
}

// Every row takes dates in column 1 and rates in column 3; the other columns take text.
void verifyInputFormats(GridSource& grid)
{
    // Without this check the loop would pass on a grid that has no rows.
    QVERIFY(grid.rowCount() > 0);
    for (int row = 1; row <= grid.rowCount(); ++row) {
        QCOMPARE(grid.style(row, 1).format, CellFormat::DateTime);
        QCOMPARE(grid.style(row, 2).format, CellFormat::Text);
        QCOMPARE(grid.style(row, 3).format, CellFormat::Float);
    }
}

} // namespace

class TestRateTableEditor : public QObject
{
    Q_OBJECT

private slots:
    // The name is the last 7 bytes of the file name in GBK, where a Chinese character takes two
    // bytes and an ASCII one takes one. 利率表1 is 3 * 2 + 1 = 7 and stays whole. 个体利率表 is 10 bytes,
    // so the cut falls inside 体 and leaves half a character, which is dropped. rates2024 loses its
    // first two letters. Folders are split off first, at either kind of slash.
    void rateTableName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("default name is whole")
            << QStringLiteral("利率表1") << QStringLiteral("利率表1");
        QTest::newRow("path with folders")
            << QStringLiteral("/home/信贷/资料/利率表3") << QStringLiteral("利率表3");
        QTest::newRow("longer name keeps its last 7 bytes")
            << QStringLiteral("D:/资料/个体贷款利率表2") << QStringLiteral("利率表2");
        QTest::newRow("a character cut in half is left out")
            << QStringLiteral("/资料/个体利率表") << QStringLiteral("利率表");
        QTest::newRow("ascii name")
            << QStringLiteral("/tmp/rates2024") << QStringLiteral("tes2024");
        QTest::newRow("short name takes nothing of its folder")
            << QStringLiteral("C:\\资料\\表1") << QStringLiteral("表1");
        QTest::newRow("empty") << QString() << QString();
    }

    void rateTableName()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        // The leading :: is needed because this slot has the same name as the function under test
        // and would hide it.
        QCOMPARE(::rateTableName(path), name);
    }

    void opensTheDefaultTableWhenItExists()
    {
        SessionFixture f;
        saveTable(f.path(QStringLiteral("利率表1")),
                  {{QStringLiteral("2008年8月8日"), QStringLiteral("5.1")},
                   {QStringLiteral("2010年1月1日"), QStringLiteral("4.8")}});
        RateTableEditor editor(f.session);
        QCOMPARE(editor.windowTitle(), QStringLiteral("利率表1"));
        QCOMPARE(editor.table().rowCount(), 2);
        QCOMPARE(columnTexts(editor.table(), 3),
                 (QStringList{QStringLiteral("5.1"), QStringLiteral("4.8")}));
        verifyInputFormats(editor.table());
        // Grid view and editor share one GridSource, so a change made through either is seen by
        // the other.
        QCOMPARE(editor.grid()->source(), &editor.table());
        QVERIFY(f.prompts.shown().isEmpty());
    }

    void opensABlankTableOtherwise_data()
    {
        QTest::addColumn<QByteArray>("defaultFile"); // empty: no file
        QTest::newRow("no 利率表1") << QByteArray();
        // An unreadable default table is treated like a missing one: a blank table under the
        // general title, and no message.
        QTest::newRow("unreadable 利率表1") << QByteArray("not a grid file");
    }

    void opensABlankTableOtherwise()
    {
        QFETCH(QByteArray, defaultFile);
        SessionFixture f;
        if (!defaultFile.isEmpty())
            writeBytes(f.path(QStringLiteral("利率表1")), defaultFile);
        RateTableEditor editor(f.session);
        QCOMPARE(editor.windowTitle(), QStringLiteral("利率调整"));
        // The blank table has 12 rows of 4 columns, already formatted, so that typing can begin
        // without adding rows.
        QCOMPARE(editor.table().rowCount(), 12);
        QCOMPARE(editor.table().columnCount(), 4);
        verifyInputFormats(editor.table());
        QVERIFY(f.prompts.shown().isEmpty());
    }

    void showsItsCaptionsNoteAndButtons()
    {
        SessionFixture f;
        RateTableEditor editor(f.session);
        editor.show();
        // The positions and widths compared below are settled only once the window has been laid
        // out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QCOMPARE(editor.noteLabel()->text(), kNote);
        QVERIFY(editor.noteLabel()->wordWrap());
        QCOMPARE(editor.openButton()->text(), QStringLiteral("打开"));
        QCOMPARE(editor.addRowButton()->text(), QStringLiteral("添加一行"));
        QCOMPARE(editor.deleteRowButton()->text(), QStringLiteral("删去一行"));
        QCOMPARE(editor.saveButton()->text(), QStringLiteral("保存表格"));

        // Each caption stands over its column, which the grid fits to its width.
        const QList<QLabel*> captions = editor.captionLabels();
        const QStringList texts = {QStringLiteral("执 行  日  期"), QStringLiteral(" 月  利  率‰"),
                                   QStringLiteral("备      注")};
        // Column 2 has no caption, so the three captions belong to columns 1, 3 and 4.
        const QList<int> columns = {1, 3, 4};
        GridView* grid = editor.grid();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(captions.at(i)->text(), texts.at(i));
            // Label and grid are both mapped to the editor's coordinates, since they may sit in
            // different parent widgets.
            const QRect label(captions.at(i)->mapTo(&editor, QPoint(0, 0)), captions.at(i)->size());
            QCOMPARE(label.left(),
                     grid->mapTo(&editor, QPoint(grid->columnX(columns.at(i)), 0)).x());
            QCOMPARE(label.width(), grid->columnPixelWidth(columns.at(i)));
            QVERIFY(label.bottom() < grid->mapTo(&editor, QPoint(0, 0)).y());
        }
        int width = 0;
        for (int column = 1; column <= 4; ++column)
            width += grid->columnPixelWidth(column);
        // The four columns together fill the viewport exactly, with neither a gap at the right nor
        // anything to scroll to.
        QCOMPARE(width, grid->tableView()->viewport()->width());
    }

    void typedDatesAndRatesAreNormalised()
    {
        SessionFixture f;
        RateTableEditor editor(f.session);
        QAbstractItemModel* model = editor.grid()->model();
        // The model counts from 0 and the grid from 1, so index(0, 2) is cell (1, 3), the rate.
        // The same text 20080808 is typed into a date column and into the remarks column to show
        // that only the first rewrites it.
        QVERIFY(model->setData(model->index(0, 0), QStringLiteral("20080808")));
        QVERIFY(model->setData(model->index(0, 2), QStringLiteral("5.10‰")));
        QVERIFY(model->setData(model->index(0, 3), QStringLiteral("20080808")));
        QCOMPARE(editor.table().cellText(1, 1), QStringLiteral("2008年8月8日"));
        QCOMPARE(editor.table().cellText(1, 3), QStringLiteral("5.1"));
        QCOMPARE(editor.table().cellText(1, 4), QStringLiteral("20080808"));
    }

    void addAndDeleteRows()
    {
        SessionFixture f;
        saveTable(f.path(QStringLiteral("利率表1")),
                  {{QStringLiteral("2008年8月8日"), QStringLiteral("5.1")},
                   {QStringLiteral("2010年1月1日"), QStringLiteral("4.8")}});
        RateTableEditor editor(f.session);
        QTest::mouseClick(editor.addRowButton(), Qt::LeftButton);
        QCOMPARE(editor.table().rowCount(), 3);
        verifyInputFormats(editor.table());
        QCOMPARE(editor.grid()->model()->rowCount(), 3);

        // The first click takes away the row just added, the second the row of 2010, so the first
        // row remains.
        QTest::mouseClick(editor.deleteRowButton(), Qt::LeftButton);
        QTest::mouseClick(editor.deleteRowButton(), Qt::LeftButton);
        QCOMPARE(columnTexts(editor.table(), 1), QStringList{QStringLiteral("2008年8月8日")});

        QTest::mouseClick(editor.deleteRowButton(), Qt::LeftButton);
        QCOMPARE(editor.table().rowCount(), 0);
        // Deleting from an empty table must do nothing, and the next click on add must still give
        // a row with the right formats, although there is no row left to copy them from.
        QTest::mouseClick(editor.deleteRowButton(), Qt::LeftButton); // nothing left to delete
        QTest::mouseClick(editor.addRowButton(), Qt::LeftButton);
        QCOMPARE(editor.table().rowCount(), 1);
        verifyInputFormats(editor.table());
    }

    void openLoadsTheChosenFileAndNamesIt()
    {
        SessionFixture f;
        // The folder has to exist before saveTable can write into it.
        QDir(f.dir.path()).mkdir(QStringLiteral("其他"));
        const QString chosen = f.path(QStringLiteral("其他/个体贷款利率表2"));
        saveTable(chosen, {{QStringLiteral("2012年7月6日"), QStringLiteral("4.2")}});
        RateTableEditor editor(f.session);
        f.prompts.answerOpenFile(chosen);
        QTest::mouseClick(editor.openButton(), Qt::LeftButton);

        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().kind, ScriptedPrompts::Kind::OpenFile);
        // The dialog is offered the data folder with the pattern 利率表?, in which ? stands for one
        // character. The file chosen need not match it: this one lies in another folder and has a
        // longer name.
        QCOMPARE(f.prompts.shown().first().detail, f.path(QStringLiteral("利率表?")));
        // The file is 个体贷款利率表2, but the title shows the shortened name, its last 7 bytes.
        QCOMPARE(editor.windowTitle(), QStringLiteral("利率表2"));
        QCOMPARE(columnTexts(editor.table(), 3), QStringList{QStringLiteral("4.2")});
        verifyInputFormats(editor.table());
    }

    void openThatReadsNothingLeavesTheTable_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("dialog cancelled") << true;
        QTest::newRow("file unreadable") << false;
    }

    void openThatReadsNothingLeavesTheTable()
    {
        QFETCH(bool, cancel);
        SessionFixture f;
        saveTable(f.path(QStringLiteral("利率表1")),
                  {{QStringLiteral("2008年8月8日"), QStringLiteral("5.1")}});
        // A file the dialog's own name would match: cancelling must not load it.
        saveTable(f.path(QStringLiteral("利率表?")),
                  {{QStringLiteral("2001年1月1日"), QStringLiteral("9.9")}});
        const QString broken = f.path(QStringLiteral("利率表5"));
        writeBytes(broken, "damaged");
        RateTableEditor editor(f.session);
        // Tells a table left alone from one read again: loading 利率表1 a second time would bring
        // back the rate 5.1 but lose this remark.
        editor.table().setCellText(1, 4, QStringLiteral("未保存的备注"));
        // No value stands for a cancelled dialog. The unreadable file must leave the table just as
        // cancelling does, and as quietly.
        f.prompts.answerOpenFile(cancel ? std::nullopt : std::optional<QString>(broken));
        QTest::mouseClick(editor.openButton(), Qt::LeftButton);

        QCOMPARE(f.prompts.shown().size(), 1); // the dialog alone: no message
        QCOMPARE(editor.windowTitle(), QStringLiteral("利率表1"));
        QCOMPARE(editor.table().rowCount(), 1);
        QCOMPARE(editor.table().cellText(1, 3), QStringLiteral("5.1"));
        QCOMPARE(editor.table().cellText(1, 4), QStringLiteral("未保存的备注"));
    }

    void saveWritesTheFileAndCloses()
    {
        SessionFixture f;
        RateTableEditor editor(f.session);
        editor.show();
        QAbstractItemModel* model = editor.grid()->model();
        const QList<QPair<QString, QString>> typed = {
            {QStringLiteral("20080808"), QStringLiteral("5.31")},
            {QStringLiteral("20101020"), QStringLiteral("5.56")},
            {QStringLiteral("20111209"), QStringLiteral("6.1")}};
        // Typed as plain digits through the model, so the saved file also shows that the dates are
        // stored in their normalised form.
        for (int r = 0; r < typed.size(); ++r) {
            model->setData(model->index(r, 0), typed.at(r).first);
            model->setData(model->index(r, 2), typed.at(r).second);
        }
        const QString target = f.path(QStringLiteral("利率表2"));
        f.prompts.answerSaveFile(target);
        QTest::mouseClick(editor.saveButton(), Qt::LeftButton);

        QCOMPARE(f.prompts.shown().first().kind, ScriptedPrompts::Kind::SaveFile);
        QCOMPARE(f.prompts.shown().first().detail, f.path(QStringLiteral("利率表?")));
        // A save that succeeds closes the dialog as accepted, which tells its caller that a table
        // was written.
        QVERIFY(!editor.isVisible());
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        GridSource saved;
        QVERIFY(saved.load(target));
        // The whole table is saved, the nine rows left blank included. That is why only the first
        // three texts of each column are compared.
        QCOMPARE(saved.rowCount(), 12);
        QCOMPARE(columnTexts(saved, 1).mid(0, 3),
                 (QStringList{QStringLiteral("2008年8月8日"), QStringLiteral("2010年10月20日"),
                              QStringLiteral("2011年12月9日")}));
        QCOMPARE(
            columnTexts(saved, 3).mid(0, 3),
            (QStringList{QStringLiteral("5.31"), QStringLiteral("5.56"), QStringLiteral("6.1")}));
    }

    void saveThatWritesNothingKeepsTheEditorOpen_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("dialog cancelled") << true;
        QTest::newRow("folder missing") << false;
    }

    void saveThatWritesNothingKeepsTheEditorOpen()
    {
        QFETCH(bool, cancel);
        SessionFixture f;
        RateTableEditor editor(f.session);
        editor.show();
        // The folder is not created, so writing to this path fails even though the dialog was
        // answered.
        const QString target = f.path(QStringLiteral("没有的文件夹/利率表2"));
        f.prompts.answerSaveFile(cancel ? std::nullopt : std::optional<QString>(target));
        QTest::mouseClick(editor.saveButton(), Qt::LeftButton);

        QVERIFY(editor.isVisible());
        QVERIFY(!QFile::exists(target));
        if (cancel) {
            // A cancelled dialog is not a failure, so no message may follow it. Only the failed
            // write shows a second prompt, and in both cases the editor stays open with what was
            // typed.
            QCOMPARE(f.prompts.shown().size(), 1);
            return;
        }
        QCOMPARE(f.prompts.shown().size(), 2);
        QCOMPARE(f.prompts.shown().last().title, QStringLiteral("错误："));
        QCOMPARE(f.prompts.shown().last().text, QStringLiteral("保存文件失败！"));
        QCOMPARE(f.prompts.shown().last().icon, PromptIcon::Error);
    }
};

// The editor is a widget, so this test needs a full QApplication.
QTEST_MAIN(TestRateTableEditor)
#include "test_rate_table_editor.moc"
