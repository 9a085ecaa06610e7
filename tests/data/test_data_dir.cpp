#include "data/data_dir.h"
#include "tests/support/without_permission_override.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Directory names in the rows are relative to a fresh temporary folder; absolute ones are used
// as they are. "-" in the option column means the option was not given.
class TestDataDir : public QObject
{
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void readsOptionFromArguments_data();
    void readsOptionFromArguments();
    void joinsFileNames();
};

void TestDataDir::choice_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("executableHolds"); // a file placed in the executable's folder
    QTest::addColumn<QString>("readOnly");        // a folder made read-only beforehand
    QTest::addColumn<QString>("appData");
    QTest::addColumn<QString>("expected"); // empty: the choice fails

    const QString none = QStringLiteral("-");
    const QString ledger = QStringLiteral("lnbk.qmv");
    const QString app = QStringLiteral("appdata/Taliborn");
    QTest::newRow("option beats everything") << QStringLiteral("opt") << QStringLiteral("env")
                                             << ledger << QString() << app << QStringLiteral("opt");
    QTest::newRow("option folder is created")
        << QStringLiteral("new/deeper") << QString() << QString() << QString() << app
        << QStringLiteral("new/deeper");
    QTest::newRow("environment beats the program folder")
        << none << QStringLiteral("env") << ledger << QString() << app << QStringLiteral("env");
    QTest::newRow("portable install with a ledger")
        << none << QString() << ledger << QString() << app << QStringLiteral("exe");
    QTest::newRow("portable install with settings only")
        << none << QString() << QStringLiteral("daik.qmv") << QString() << app
        << QStringLiteral("exe");
    QTest::newRow("program folder without tables")
        << none << QString() << QStringLiteral("lnbk1.qmv") << QString() << app << app;
    QTest::newRow("read-only program folder with a ledger")
        << none << QString() << ledger << QStringLiteral("exe") << app << app;
    QTest::newRow("option given without a folder")
        << QString() << QStringLiteral("env") << QString() << QString() << app << QString();
    QTest::newRow("option names a file")
        << QStringLiteral("exe/lnbk.qmv") << QString() << ledger << QString() << app << QString();
    QTest::newRow("option folder cannot be created")
        << QStringLiteral("exe/lnbk.qmv/sub") << QString() << ledger << QString() << app
        << QString();
    QTest::newRow("read-only option folder") << QStringLiteral("locked") << QString() << QString()
                                             << QStringLiteral("locked") << app << QString();
    QTest::newRow("read-only environment folder does not fall through")
        << none << QStringLiteral("locked") << ledger << QStringLiteral("locked") << app
        << QString();
    QTest::newRow("application data folder cannot be created")
        << none << QString() << QStringLiteral("lnbk1.qmv") << QString()
        << QStringLiteral("exe/lnbk1.qmv/Taliborn") << QString();
    // A folder that refuses new files even to the administrator.
    QTest::newRow("system folder refusing files")
        << QStringLiteral("/proc") << QString() << QString() << QString() << app << QString();
}

void TestDataDir::choice()
{
    QFETCH(QString, option);
    QFETCH(QString, environment);
    QFETCH(QString, executableHolds);
    QFETCH(QString, readOnly);
    QFETCH(QString, appData);
    QFETCH(QString, expected);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QDir root(temp.path());
    const auto resolve = [&](const QString& name) {
        return name.isEmpty() ? QString() : root.absoluteFilePath(name);
    };
    QVERIFY(root.mkdir(QStringLiteral("exe")));
    if (!executableHolds.isEmpty()) {
        QFile table(root.filePath(QStringLiteral("exe/") + executableHolds));
        QVERIFY(table.open(QIODevice::WriteOnly));
    }

    DataDirSources sources;
    if (option != QLatin1String("-"))
        sources.option = resolve(option);
    sources.environment = resolve(environment);
    sources.executableDir = root.filePath(QStringLiteral("exe"));
    sources.appDataDir = resolve(appData);

    // Read-only folders stay read-only to this test even when it runs as root.
    const WithoutPermissionOverride withoutOverride;
    const QString locked = resolve(readOnly);
    if (!locked.isEmpty()) {
        QVERIFY(QDir().mkpath(locked));
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        if (isWritableDir(locked)) {
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this process may write into read-only folders");
        }
    }

    QString chosen = QStringLiteral("unchanged");
    QString error;
    const bool ok = chooseDataDir(sources, chosen, error);

    if (!locked.isEmpty())
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (expected.isEmpty()) {
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
        QCOMPARE(chosen, QStringLiteral("unchanged"));
    } else {
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(chosen, resolve(expected));
        QVERIFY(QFileInfo(chosen).isDir());
    }
}

void TestDataDir::readsOptionFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("given");
    QTest::addColumn<QString>("option");

    const QString program = QStringLiteral("taliborn");
    const QString flag = QStringLiteral("--data-dir");
    QTest::newRow("not given") << QStringList{program} << false << QString();
    QTest::newRow("separate value") << QStringList{program, flag, QStringLiteral("/data/贷款")}
                                    << true << QStringLiteral("/data/贷款");
    QTest::newRow("joined value") << QStringList{program, QStringLiteral("--data-dir=/d")} << true
                                  << QStringLiteral("/d");
    QTest::newRow("value missing at the end") << QStringList{program, flag} << true << QString();
}

void TestDataDir::readsOptionFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, given);
    QFETCH(QString, option);

    const DataDirSources sources = currentDataDirSources(arguments);
    QCOMPARE(sources.option.has_value(), given);
    if (given)
        QCOMPARE(*sources.option, option);
    QVERIFY(!sources.executableDir.isEmpty());
}

void TestDataDir::joinsFileNames()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const DataDir dir(temp.path() + QStringLiteral("/sub/../data/"));
    QCOMPARE(dir.root(), temp.path() + QStringLiteral("/data"));
    QCOMPARE(dir.path(QStringLiteral("利率表1")), temp.path() + QStringLiteral("/data/利率表1"));
    QCOMPARE(dir.path(QStringLiteral("3/2012年3月5日")),
             temp.path() + QStringLiteral("/data/3/2012年3月5日"));
}

QTEST_GUILESS_MAIN(TestDataDir)
#include "test_data_dir.moc"
