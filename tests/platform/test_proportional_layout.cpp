/*
 * Checks two helpers for window geometry on real widgets. ProportionalLayout captures a widget's
 * size and the places of its direct children, then recomputes those places from the captured
 * numbers at each resize. GeometryKeeper puts a window where an INI file says and afterwards
 * writes the user's moves and resizes back to that file. The layout tests work on a small form
 * with fixed coordinates, while the keeper tests compare the file after each step, as the order of
 * restoring, showing and moving decides what may be written.
 */
#include "platform/gbk.h"
#include "platform/ui/geometry_keeper.h"
#include "platform/ui/proportional_layout.h"
#include "tests/support/test_files.h"
#include "tests/support/window_geometry_text.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// A window of 400 × 300 with controls at known places: a label, an edit box, a hidden button and
// a group box whose own child must be left to the group box.
struct Form
{
    // The widgets get the window or the group box as parent, which deletes them, so the plain
    // pointers need no cleanup. No Qt layout is installed, as it would set the places itself and
    // override the ones given here.
    Form()
    {
        window.resize(400, 300);
        label = new QLabel(QStringLiteral("户名"), &window);
        label->setGeometry(10, 20, 100, 30);
        edit = new QLineEdit(&window);
        edit->setGeometry(101, 51, 33, 17);
        button = new QPushButton(QStringLiteral("确定"), &window);
        button->setGeometry(150, 250, 90, 40);
        // Hidden controls are scaled as well, so that the button is in the right place when it is
        // shown later.
        button->hide();
        group = new QGroupBox(QStringLiteral("担保"), &window);
        group->setGeometry(200, 100, 150, 120);
        inner = new QLabel(QStringLiteral("抵押"), group);
        inner->setGeometry(5, 25, 50, 20);
    }

    // The order is the one of the expected lists in scalesFromCapturedSize_data(); the inner label
    // is left out and checked on its own.
    QList<QRect> geometries() const
    {
        return {label->geometry(), edit->geometry(), button->geometry(), group->geometry()};
    }

    QWidget window;
    QLabel* label;
    QLineEdit* edit;
    QPushButton* button;
    QGroupBox* group;
    QLabel* inner;
};

} // namespace

class TestProportionalLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void scalesFromCapturedSize_data();
    void scalesFromCapturedSize();
    void returnsExactlyToCapturedGeometry();
    void movesOnlyWhatWasCapturedAndStillExists();
    void mainWindowCapturedBeforeShown();

    void keeperRestoresWithoutRewriting();
    void keeperWritesMovesAndResizes();
    void keeperWhileMinimised_data();
    void keeperWhileMinimised();

private:
    QString file(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void TestProportionalLayout::scalesFromCapturedSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QRect>>("expected"); // label, edit, hidden button, group box

    QTest::newRow("twice the width")
        << QSize(800, 300)
        << QList<QRect>{
               {20, 20, 200, 30}, {202, 51, 66, 17}, {300, 250, 180, 40}, {400, 100, 300, 120}};
    QTest::newRow("twice the height")
        << QSize(400, 600)
        << QList<QRect>{
               {10, 40, 100, 60}, {101, 102, 33, 34}, {150, 500, 90, 80}, {200, 200, 150, 240}};
    // Left, top, width and height are each scaled and cut down separately. For the edit box 101 ×
    // 600 / 400 = 151.5 gives 151 and 33 × 600 / 400 = 49.5 gives 49; rounding to nearest would
    // give 152 and 50.
    QTest::newRow("one and a half truncates halves")
        << QSize(600, 450)
        << QList<QRect>{
               {15, 30, 150, 45}, {151, 76, 49, 25}, {225, 375, 135, 60}, {300, 150, 225, 180}};
    // The same rule going down: the label's left edge is 10 × 300 / 400 = 7.5, so 7, and its top
    // is 20 × 200 / 300 = 13.3, so 13.
    QTest::newRow("shrinking truncates")
        << QSize(300, 200)
        << QList<QRect>{{7, 13, 75, 20}, {75, 34, 24, 11}, {112, 166, 67, 26}, {150, 66, 112, 80}};
    // 232 / 400 × 200 is 116 exactly; as a floating-point factor times 200 it is a hair below.
    QTest::newRow("whole products stay whole")
        << QSize(232, 300)
        << QList<QRect>{{5, 20, 58, 30}, {58, 51, 19, 17}, {87, 250, 52, 40}, {116, 100, 87, 120}};
}

void TestProportionalLayout::scalesFromCapturedSize()
{
    QFETCH(QSize, size);
    QFETCH(QList<QRect>, expected);
    Form form;
    ProportionalLayout layout;
    layout.capture(&form.window);
    QCOMPARE(layout.capturedSize(), QSize(400, 300));
    // Qt holds back the resize event of a hidden widget until it is shown. With the window
    // visible, resize() delivers it at once and the geometries can be read on the next line.
    form.window.show();

    form.window.resize(size);
    QCOMPARE(form.geometries(), expected);
    // The inner label belongs to the group box, so it keeps its place there although the box
    // itself was scaled.
    QCOMPARE(form.inner->geometry(), QRect(5, 25, 50, 20));
}

void TestProportionalLayout::returnsExactlyToCapturedGeometry()
{
    Form form;
    const QList<QRect> captured = form.geometries();
    ProportionalLayout layout;
    layout.capture(&form.window);
    form.window.show();

    // Each step has to start from the captured numbers. Scaling the current ones would pile up the
    // losses: the edit box's left edge of 101 would go to 151, 83, 99 and end at 98.
    for (const QSize& size : {QSize(600, 450), QSize(333, 777), QSize(401, 299), QSize(400, 300)})
        form.window.resize(size);
    QCOMPARE(form.geometries(), captured);
}

void TestProportionalLayout::movesOnlyWhatWasCapturedAndStillExists()
{
    Form earlier;
    Form form;
    ProportionalLayout layout;
    layout.capture(&earlier.window);
    layout.capture(&form.window); // forgets the earlier window
    earlier.window.show();
    form.window.show();

    // The layout still knows this control from the capture, and the resize below must skip it
    // instead of using a dangling pointer.
    delete form.edit;
    auto* late = new QLabel(&form.window);
    late->setGeometry(1, 2, 3, 4);
    earlier.window.resize(800, 600);
    form.window.resize(800, 600);

    // Twice the size in both directions doubles all four numbers of the label. The late label was
    // added after the capture and stays put, as does the form whose capture was replaced.
    QCOMPARE(form.label->geometry(), QRect(20, 40, 200, 60));
    QCOMPARE(late->geometry(), QRect(1, 2, 3, 4));
    QCOMPARE(earlier.label->geometry(), QRect(10, 20, 100, 30));
}

void TestProportionalLayout::mainWindowCapturedBeforeShown()
{
    // The central widget gets its size from the main window's layout only when that layout runs;
    // a capture right after creation must see the real size, not the widget's initial one.
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&Y.程序运行"));
    auto* central = new QWidget;
    window.setCentralWidget(central);
    auto* box = new QLineEdit(central);
    box->setGeometry(100, 50, 200, 40);
    window.resize(858, 589);

    ProportionalLayout layout;
    layout.capture(central);
    const QSize captured = layout.capturedSize();
    QCOMPARE(captured.width(), 858);
    // The menu bar takes its share of the 589 pixels, and how much depends on style and font, so
    // the height is only checked against a range.
    QVERIFY(captured.height() > 500 && captured.height() < 589);

    window.show();
    // Showing the window must not shift anything. Had the capture seen a smaller initial size, the
    // first real resize would already have stretched the box.
    QCOMPARE(box->geometry(), QRect(100, 50, 200, 40));
    window.resize(2 * 858, 589);
    QCOMPARE(box->geometry(), QRect(200, 50, 400, 40));
}

void TestProportionalLayout::keeperRestoresWithoutRewriting()
{
    const QString path = file(QStringLiteral("restore.ini"));
    // The values come back as left 50, width 700 and height 500. The section for the top is left
    // out on purpose: if restoring wrote the geometry, the missing section would appear and the
    // byte comparison would fail.
    writeBytes(path, gbk::encode(QStringLiteral("[q窗口1z]\r\nq窗口1.z=50\r\n[q窗口1k]\r\n"
                                                "q窗口1.k=700\r\n[q窗口1g]\r\nq窗口1.g=500\r\n")));
    const QByteArray before = readBytes(path);

    QWidget window;
    GeometryKeeper keeper(&window, path, windows::main(), true);
    keeper.restore();
    QCOMPARE(window.pos(), QPoint(50, 12)); // the missing top is the default
    QCOMPARE(window.size(), QSize(700, 500));
    window.show(); // delivers the pending move and resize of the restore
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(readBytes(path), before);

    // Restoring a shown window again does not write either.
    window.move(0, 0);
    // The move above is a real one and gets written, so the old content is put back first; after
    // that only restore() itself could change the file.
    writeBytes(path, before);
    keeper.restore();
    QCOMPARE(window.pos(), QPoint(50, 12));
    QCOMPARE(readBytes(path), before);
}

void TestProportionalLayout::keeperWritesMovesAndResizes()
{
    const QString path = file(QStringLiteral("keep.ini"));
    QFile::remove(path);
    QWidget window;
    GeometryKeeper keeper(&window, path, windows::loanNotes(), false);
    keeper.restore();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    window.move(120, 130);
    // The defaults of -1 show which values are in the file: after a move only left and top are,
    // while width and height still come back as -1.
    QCOMPARE(readWindowGeometry(path, {windows::loanNotes().prefix, {-1, -1, -1, -1}}),
             (WindowGeometry{120, 130, -1, -1}));

    window.resize(640, 480);
    QCOMPARE(readWindowGeometry(path, {windows::loanNotes().prefix, {-1, -1, -1, -1}}),
             (WindowGeometry{120, 130, 640, 480}));

    // What is written restores the same place in a new window.
    QWidget again;
    // The keeper is a temporary that is gone after this statement; the restored place and size
    // stay with the window and can be read without showing it.
    GeometryKeeper(&again, path, windows::loanNotes(), false).restore();
    QCOMPARE(again.pos(), window.pos());
    QCOMPARE(again.size(), window.size());
}

void TestProportionalLayout::keeperWhileMinimised_data()
{
    QTest::addColumn<bool>("skipWhenMinimised");
    QTest::addColumn<WindowGeometry>("whileMinimised");
    QTest::addColumn<WindowGeometry>("movedAfterwards"); // a move writes left and top only
    // Values absent from the file are filled in from windows::main(). While minimised nothing is
    // recorded, so 28, 12, 988, 718 remain; the later move changes only 7 and 8, and the 300 × 200
    // set meanwhile never reaches the file.
    QTest::newRow("main window keeps its place")
        << true << WindowGeometry{28, 12, 988, 718} << WindowGeometry{7, 8, 988, 718};
    // Without the skip, the move and the resize made while minimised are both recorded, and 300 ×
    // 200 is still there after the last move.
    QTest::newRow("other windows write in every state")
        << false << WindowGeometry{5, 6, 300, 200} << WindowGeometry{7, 8, 300, 200};
}

void TestProportionalLayout::keeperWhileMinimised()
{
    QFETCH(bool, skipWhenMinimised);
    QFETCH(WindowGeometry, whileMinimised);
    QFETCH(WindowGeometry, movedAfterwards);
    const QString path = file(QStringLiteral("minimised.ini"));
    QFile::remove(path);
    QWidget window;
    GeometryKeeper keeper(&window, path, windows::main(), skipWhenMinimised);
    keeper.restore();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    window.setWindowState(Qt::WindowMinimized);
    window.move(5, 6);
    window.resize(300, 200);
    QCOMPARE(readWindowGeometry(path, windows::main()), whileMinimised);

    // The state has to return to normal before the move, since a keeper that skips minimised
    // windows would ignore it otherwise.
    window.setWindowState(Qt::WindowNoState);
    window.move(7, 8);
    QCOMPARE(readWindowGeometry(path, windows::main()), movedAfterwards);
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestProportionalLayout)
#include "test_proportional_layout.moc"
