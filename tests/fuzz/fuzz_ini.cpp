// Settings files as outside bytes: any text file must load without harm, and a value written into
// it must read back after the file is saved and loaded again, with the sections kept in order.
// Bytes that are not text (a zero byte among them) must be refused and never overwritten.
#include "platform/ini_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
    const bool text = std::memchr(data, 0, size) == nullptr;
    if (ini.isLoaded() != text || ini.errorString().isEmpty() == !text)
        std::abort();
    if (!text) {
        if (!ini.sections().isEmpty() || ini.save())
            std::abort();
        QFile::remove(path);
        return 0;
    }
    const QStringList sections = ini.sections();
    // The one-pass read gives what a read per section gives.
    const auto values = ini.sectionValues(QStringLiteral("yy"));
    if (values.size() != size_t(sections.size()))
        std::abort();
    for (qsizetype i = 0; i < sections.size(); ++i) {
        if (values[size_t(i)].first != sections.at(i) ||
            values[size_t(i)].second != ini.value(sections.at(i), QStringLiteral("yy")))
            std::abort();
    }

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
