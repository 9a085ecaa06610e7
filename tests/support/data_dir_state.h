#pragma once

#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/login_password.h"
#include "data/record_store.h"
#include "data/settings_table.h"
#include "platform/backup_container.h"
#include "platform/file_ops.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QTemporaryDir>

// What a data directory holds, as far as a backup, an import or a restore is concerned: the
// loans' names, the settings, the village and geometry files. Tests write one into a directory
// (the ledger keyed as the program keeps it) or make the parts of a backup of it (the ledger as
// a plain table image, as a backup holds it).
struct DataDirState
{
    QStringList loans;
    QString unitName;
    QString loginPassword;
    QByteArray villages; // pz.ini
    QByteArray geometry; // peizi.ini
};

// Writes the ledger and the settings table of state at ledgerPath and settingsPath, the ledger
// under ledgerPassword (empty: a plain table). False with a test failure otherwise.
inline bool writeStateTables(const DataDirState& state, const QString& ledgerPath,
                             const QString& ledgerPassword, const QString& settingsPath)
{
    RecordStore store;
    bool ok = store.create(ledgerPath, ledger::fieldDefs(), ledgerPassword) &&
              store.open(ledgerPath, ledger::kAlias, ledgerPassword) && store.addRecord({}) &&
              store.goTo(ledger::kHeaderRecord) &&
              store.write(ledger::址, headerCheckText(state.loginPassword));
    for (const QString& name : state.loans)
        ok = ok && store.addRecord({name, QStringLiteral("东村")});
    ok = ok && store.create(settingsPath, settings::fieldDefs()) &&
         store.open(settingsPath, settings::kAlias) && store.addBlankRecord() &&
         settings::writeStoredPassword(store, hashPassword(state.loginPassword)) &&
         settings::writeUnitName(store, state.unitName);
    if (!ok)
        qWarning("%s", qPrintable(store.lastError()));
    store.closeAll();
    return ok;
}

// Writes state into the data directory, as the program keeps it.
inline bool writeDataDirState(const DataDirState& state, const DataDir& dir,
                              const QString& ledgerPassword)
{
    return writeStateTables(state, dir.path(filenames::Ledger), ledgerPassword,
                            dir.path(filenames::Settings)) &&
           files::writeAll(dir.path(filenames::Villages), state.villages) &&
           files::writeAll(dir.path(filenames::WindowGeometry), state.geometry);
}

// The parts of a backup of state: the six files, the memo files missing.
inline QVector<BackupPart> backupPartsOf(const DataDirState& state)
{
    QTemporaryDir scratch;
    const DataDir dir(scratch.path());
    if (!writeStateTables(state, dir.path(filenames::Ledger), QString(),
                          dir.path(filenames::Settings)))
        return {};
    return {{filenames::Settings, files::readAll(dir.path(filenames::Settings))},
            {filenames::SettingsMemo, std::nullopt},
            {filenames::Ledger, files::readAll(dir.path(filenames::Ledger))},
            {filenames::LedgerMemo, std::nullopt},
            {filenames::Villages, state.villages},
            {filenames::WindowGeometry, state.geometry}};
}

// The loans' names of the open, current ledger.
inline QStringList loanNames(RecordStore& store)
{
    QStringList names;
    for (int record = ledger::kFirstLoan; record <= store.recordCount(); ++record) {
        store.goTo(record);
        names << store.text(ledger::名);
    }
    return names;
}

// Every file and folder below root with a digest of each file: equal snapshots mean that nothing
// was added, removed or changed.
inline QMap<QString, QByteArray> treeDigest(const QString& root)
{
    QMap<QString, QByteArray> digest;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        digest.insert(base.relativeFilePath(path),
                      it.fileInfo().isDir() ? QByteArray("folder") : fileHash(path));
    }
    return digest;
}
