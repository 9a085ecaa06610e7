#pragma once

#include "data/data_dir.h"
#include "platform/file_steps.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Replaces several files of the data directory together: after a kill at any point, the next
// start finds either every old file or every new one, never a mix.
//
// The new files are prepared in a staging folder of the data directory. commit() first writes a
// plan into that folder (which files come in, which go, and where the replaced ones are kept);
// once the plan is on disk the replacement is decided, and it is carried out by moving each
// replaced file into the keep folder and each new file into its place. A start that finds a plan
// carries it out to the end (finishInterruptedReplacement); a start that finds a staging folder
// without a plan throws it away, and the old files stay.
//
// The keep folder is named by the caller (for example "导入前2012年3月5日10时20分30秒") and lies
// in the data directory, so a replacement can be undone by hand. The engine's journal beside a
// replaced or removed table ("lnbk.qmv-journal") goes with the table: it belongs to the old file
// and must never be played back into the new one. A new file takes its place only once the old
// one and its journal are kept aside; when either cannot be moved, the old file stays where it is
// (its journal beside it) and the new one waits in the staging folder for the next start.

// What FileReplacement::commit() did.
enum class ReplacementOutcome
{
    Unchanged,  // nothing in the data directory changed (see error)
    Replaced,   // every file is in place
    Unfinished, // the plan is written but a file could not be moved; the next start goes on
};

class FileReplacement
{
public:
    // steps moves the old files aside; a test may hand in a disk that fails.
    FileReplacement(const DataDir& dir, const QString& keepFolder,
                    const FileSteps& steps = FileSteps::real());
    // Throws the staging folder away unless commit() succeeded.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Makes an empty staging folder (throwing away one left by an earlier attempt that never got
    // as far as its plan, and finishing one that did). False with the reason in error.
    bool begin(QString* error);

    // Where the new version of the data directory's file name is to be written before commit().
    QString stagedPath(const QString& name) const;

    // The file name is to be replaced by the file written at stagedPath(name).
    void replace(const QString& name);
    // The file name is to leave the data directory (into the keep folder) without a successor.
    void remove(const QString& name);

    // Writes the plan and carries it out, with the reason in error unless every file is in place.
    // When a file of it was not prepared or the plan could not be written, nothing has changed and
    // no keep folder is left; once the plan is written, a failure to move a file is finished by
    // the next start.
    ReplacementOutcome commit(QString* error);

    // The keep folder's path.
    QString keepPath() const;

private:
    DataDir m_dir;
    QString m_keepFolder;
    const FileSteps* m_steps;
    QStringList m_replaced;
    QStringList m_removed;
    bool m_begun = false;
    bool m_committed = false;
};

// "导入前2012年3月5日10时20分30秒": prefix followed by the date and time without leading zeros.
QString keepFolderName(const QString& prefix, const QDateTime& now);

// name, or name with "_2", "_3" … appended when it is taken in dir: two keep folders made within
// one second stay apart.
QString unusedFolderName(const DataDir& dir, const QString& name);

// Called at start, before anything in the data directory is read: carries out a replacement whose
// plan was written before a kill, or throws away a staging folder without a plan. True when the
// data directory is in a whole state afterwards (also when nothing was pending).
bool finishInterruptedReplacement(const DataDir& dir);
