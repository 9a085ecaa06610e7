// Settings files as outside bytes: any file must load without harm, and a value written into it
// must read back after the file is saved and loaded again, with the sections kept in order.
#include "platform/ini_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QString scratchPath()
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("taliborn_fuzz_ini_%1.ini").arg(::getpid()));
    return path;
}

bool startsWithUtf8Bom(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(3) == QByteArray("\xEF\xBB\xBF");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = scratchPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    IniFile ini(path);
    if (!ini.isLoaded())
        std::abort();
    const QStringList sections = ini.sections();
    for (const QString& section : sections)
        ini.value(section, QStringLiteral("yy"));

    const QString section = sections.isEmpty() ? QStringLiteral("新村") : sections.first();
    const QString key = QStringLiteral("yy");
    const QString value = QStringLiteral("值=1");
    if (!IniFile::canStore(section, key, value))
        return 0;
    ini.setValue(section, key, value);
    if (ini.value(section, key) != value || !ini.save())
        std::abort();

    // A GBK text that happens to begin with the bytes of a UTF-8 byte-order mark is read back
    // as UTF-8; that ambiguity is inherent in the format, so such files are not compared.
    if (startsWithUtf8Bom(path))
        return 0;
    IniFile reloaded(path);
    QStringList expected = sections;
    if (sections.isEmpty())
        expected.append(section);
    if (reloaded.sections() != expected || reloaded.value(section, key) != value)
        std::abort();

    reloaded.removeSection(section);
    if (reloaded.sections().contains(section) || !reloaded.save())
        std::abort();
    QFile::remove(path);
    return 0;
}
