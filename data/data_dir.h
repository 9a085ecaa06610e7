#pragma once

#include <QString>
#include <optional>

// Names of the files the program keeps in its data directory.
namespace filenames {
inline const QString Ledger = QStringLiteral("lnbk.qmv");
inline const QString LedgerMemo = QStringLiteral("lnbk.edt");
inline const QString Settings = QStringLiteral("daik.qmv");
inline const QString SettingsMemo = QStringLiteral("daik.edt");
inline const QString Journal = QStringLiteral("liushui.txt");
inline const QString WindowGeometry = QStringLiteral("peizi.ini");
inline const QString Villages = QStringLiteral("pz.ini");
inline const QString ListTable = QStringLiteral("xdqd.qmv");
inline const QString ListTableMemo = QStringLiteral("xdqd.edt");
inline const QString SortedLedger = QStringLiteral("ddd.dd");
inline const QString SortedLedgerMemo = QStringLiteral("ddd.edt");
inline const QString SearchTable = QStringLiteral("lsk.qmv");
inline const QString SummaryLedger = QStringLiteral("xdkm.qmv");
inline const QString SummaryLedgerMemo = QStringLiteral("xdkm.edt");
inline const QString LedgerCopy1 = QStringLiteral("lnbk1.qmv");
inline const QString LedgerCopy1Memo = QStringLiteral("lnbk1.edt");
inline const QString LedgerCopy2 = QStringLiteral("lnbk2.qmv");
inline const QString LedgerCopy2Memo = QStringLiteral("lnbk2.edt");
inline const QString Backup = QStringLiteral("U盘备份.bf");
// Rate tables are named by this prefix and a number: "利率表1", "利率表2", ...
inline const QString RateTablePrefix = QStringLiteral("利率表");
} // namespace filenames

// The directory that holds everything the program keeps. Paths are joined by QDir.
class DataDir
{
public:
    explicit DataDir(const QString& directory);

    // The absolute, cleaned directory path.
    const QString& root() const { return m_root; }
    // The path of a file or folder in the data directory; fileName may hold subfolders ("3/x").
    QString path(const QString& fileName) const;

private:
    QString m_root;
};

// Where the data directory may come from.
struct DataDirSources
{
    std::optional<QString> option; // the value of --data-dir when it was given (may be empty)
    QString environment;           // TALIBORN_DATA_DIR; empty when unset
    QString executableDir;         // the folder of the running program
    QString appDataDir;            // the per-user application data folder
};

// Chooses the data directory, in this order: the --data-dir option; TALIBORN_DATA_DIR; the
// program's own folder when it is writable and already holds a ledger or settings table (a
// portable install); otherwise the application data folder. An explicit choice (option or
// environment) is used or fails; it never falls through to the next source.
// Creates the chosen directory when missing, and takes group and other access away from it and
// everything in it. False with an error text when it cannot be created or is not writable.
bool chooseDataDir(const DataDirSources& sources, QString& chosen, QString& error);

// The sources of the running program: the --data-dir option as read from its command line, the
// environment, the executable's folder and QStandardPaths. Needs a QCoreApplication.
DataDirSources currentDataDirSources(const std::optional<QString>& option);

// True when a file can be created in the directory (checked by creating and removing one).
bool isWritableDir(const QString& directory);
