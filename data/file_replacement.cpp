#include "data/file_replacement.h"

#include "platform/file_ops.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

const QString kStagingFolder = QStringLiteral("替换准备中");
const QString kPlanFile = QStringLiteral("替换计划.txt");
const QString kJournalSuffix = QStringLiteral("-journal");

// One line per entry, tab-separated: "keep<TAB>folder", "replace<TAB>name", "remove<TAB>name".
const QString kKeep = QStringLiteral("keep");
const QString kReplace = QStringLiteral("replace");
const QString kRemove = QStringLiteral("remove");

struct Plan
{
    QString keepFolder;
    QStringList replaced;
    QStringList removed;
};

QByteArray planText(const Plan& plan)
{
    QString text = kKeep + u'\t' + plan.keepFolder + u'\n';
    for (const QString& name : plan.replaced)
        text += kReplace + u'\t' + name + u'\n';
    for (const QString& name : plan.removed)
        text += kRemove + u'\t' + name + u'\n';
    return text.toUtf8();
}

// A plan is only ever written whole (atomically), so anything else is a fault of the disk.
bool parsePlan(const QByteArray& bytes, Plan* plan)
{
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 2 || fields[1].isEmpty() || fields[1].contains(u'/'))
            return false;
        if (fields[0] == kKeep)
            plan->keepFolder = fields[1];
        else if (fields[0] == kReplace)
            plan->replaced << fields[1];
        else if (fields[0] == kRemove)
            plan->removed << fields[1];
        else
            return false;
    }
    return !plan->keepFolder.isEmpty();
}

// Moves a file of the data directory into the keep folder, unless an earlier, interrupted run of
// the same plan did so already.
bool keepOneAside(const FileSteps& steps, const DataDir& dir, const DataDir& keep,
                  const QString& name)
{
    if (!files::exists(dir.path(name)) || files::exists(keep.path(name)))
        return true;
    return steps.move(dir.path(name), keep.path(name), nullptr);
}

// Moves a file and the engine's journal beside it into the keep folder. A journal that cannot
// follow takes the file back: a table is never parted from its journal.
bool keepAside(const FileSteps& steps, const DataDir& dir, const DataDir& keep, const QString& name)
{
    if (!keepOneAside(steps, dir, keep, name))
        return false;
    if (keepOneAside(steps, dir, keep, name + kJournalSuffix))
        return true;
    if (files::exists(keep.path(name)) && !files::exists(dir.path(name)))
        steps.move(keep.path(name), dir.path(name), nullptr);
    return false;
}

// Carries the plan out in its order and stops at the first file that cannot be kept aside, whose
// successor then stays in the staging folder.
bool carryOut(const FileSteps& steps, const DataDir& dir, const Plan& plan)
{
    const DataDir staging(dir.path(kStagingFolder));
    const DataDir keep(dir.path(plan.keepFolder));
    if (!files::makeDir(keep.root()))
        return false;
    for (const QString& name : plan.replaced) {
        const QString staged = staging.path(name);
        if (!files::exists(staged))
            continue; // already in place
        // rename(2) puts the new file in place in one step, over anything still there.
        if (!keepAside(steps, dir, keep, name) ||
            std::rename(QFile::encodeName(staged).constData(),
                        QFile::encodeName(dir.path(name)).constData()) != 0)
            return false;
    }
    for (const QString& name : plan.removed) {
        if (!keepAside(steps, dir, keep, name))
            return false;
    }
    // The plan goes first: a staging folder without a plan is thrown away by the next start.
    return files::remove(staging.path(kPlanFile)) && files::removeDir(staging.root());
}

} // namespace

QString keepFolderName(const QString& prefix, const QDateTime& now)
{
    return prefix + QStringLiteral("%1年%2月%3日%4时%5分%6秒")
                        .arg(now.date().year())
                        .arg(now.date().month())
                        .arg(now.date().day())
                        .arg(now.time().hour())
                        .arg(now.time().minute())
                        .arg(now.time().second());
}

QString unusedFolderName(const DataDir& dir, const QString& name)
{
    QString unused = name;
    for (int n = 2; files::exists(dir.path(unused)); ++n)
        unused = name + QStringLiteral("_%1").arg(n);
    return unused;
}

bool finishInterruptedReplacement(const DataDir& dir)
{
    const DataDir staging(dir.path(kStagingFolder));
    if (!files::exists(staging.root()))
        return true;
    const std::optional<QByteArray> bytes = files::readAll(staging.path(kPlanFile));
    if (!bytes)
        return files::removeDir(staging.root());
    Plan plan;
    return parsePlan(*bytes, &plan) && carryOut(FileSteps::real(), dir, plan);
}

FileReplacement::FileReplacement(const DataDir& dir, const QString& keepFolder,
                                 const FileSteps& steps)
    : m_dir(dir), m_keepFolder(keepFolder), m_steps(&steps)
{
}

FileReplacement::~FileReplacement()
{
    if (m_begun && !m_committed && !QFileInfo(stagedPath(kPlanFile)).isFile())
        files::removeDir(m_dir.path(kStagingFolder));
}

bool FileReplacement::begin(QString* error)
{
    if (!finishInterruptedReplacement(m_dir) || !files::makeDir(m_dir.path(kStagingFolder))) {
        if (error)
            *error = QStringLiteral("无法在资料文件夹 %1 里准备文件").arg(m_dir.root());
        return false;
    }
    m_keepFolder = unusedFolderName(m_dir, m_keepFolder);
    m_begun = true;
    return true;
}

QString FileReplacement::stagedPath(const QString& name) const
{
    return DataDir(m_dir.path(kStagingFolder)).path(name);
}

void FileReplacement::replace(const QString& name)
{
    m_replaced << name;
}

void FileReplacement::remove(const QString& name)
{
    m_removed << name;
}

QString FileReplacement::keepPath() const
{
    return m_dir.path(m_keepFolder);
}

ReplacementOutcome FileReplacement::commit(QString* error)
{
    auto failed = [error](ReplacementOutcome outcome, const QString& text) {
        if (error)
            *error = text;
        return outcome;
    };
    if (!m_begun)
        return failed(ReplacementOutcome::Unchanged, QStringLiteral("替换没有准备"));
    for (const QString& name : std::as_const(m_replaced)) {
        if (!files::exists(stagedPath(name)))
            return failed(ReplacementOutcome::Unchanged,
                          QStringLiteral("文件 %1 没有准备好").arg(name));
    }
    if (!files::makeDir(keepPath()))
        return failed(ReplacementOutcome::Unchanged,
                      QStringLiteral("无法建立文件夹 %1").arg(keepPath()));
    const Plan plan{m_keepFolder, m_replaced, m_removed};
    QString reason;
    if (!files::writeAll(stagedPath(kPlanFile), planText(plan), &reason)) {
        // Nothing was moved yet: the keep folder is still empty.
        QDir().rmdir(keepPath());
        return failed(ReplacementOutcome::Unchanged,
                      QStringLiteral("无法写入 %1：%2").arg(stagedPath(kPlanFile), reason));
    }
    m_committed = true;
    if (!carryOut(*m_steps, m_dir, plan))
        return failed(ReplacementOutcome::Unfinished,
                      QStringLiteral("文件没有全部换好，下次启动时会换完"));
    return ReplacementOutcome::Replaced;
}
