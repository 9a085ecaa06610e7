/*
 * Parses an INI file into a flat list of lines, answers lookups by scanning that list and saves by
 * joining the lines' text again. Belonging is purely positional: an entry is part of the nearest
 * header above it, so edits must keep lines in their places. The constructor loads, and a refused
 * load leaves the list empty with m_loaded false, which makes save() fail. Names are folded or
 * compared in the same way for reads, edits and listings. The free functions at the end build a
 * fresh object on each call, so nothing is cached between them.
 */
#include "platform/ini_file.h"

#include "platform/file_ops.h"
#include "platform/gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {

// The classic INI API folds ASCII letters only; other characters must match exactly.
QChar foldAscii(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + (u'a' - u'A'))) : c;
}

bool sameName(const QString& a, const QString& b)
{
    // Folding maps one code unit to one code unit, so names of different length can't be equal.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldAscii(a.at(i)) != foldAscii(b.at(i)))
            return false;
    }
    return true;
}

// The key under which sameName() names are equal, for sets and lookups by name.
QString foldedName(const QString& name)
{
    QString folded = name;
    for (QChar& c : folded)
        c = foldAscii(c);
    return folded;
}

// load() splits rows at "\n" and drops a "\r" before it, so a stored break would come back as a
// different set of lines.
bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

const QByteArray& utf8Bom()
{
    static const QByteArray bom("\xEF\xBB\xBF", 3);
    return bom;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    load();
}

const QString& IniFile::path() const
{
    return m_path;
}

bool IniFile::isLoaded() const
{
    return m_loaded;
}

const QString& IniFile::errorString() const
{
    return m_error;
}

void IniFile::load()
{
    // A missing file leaves m_loaded true, which lets save() create it later.
    const QFileInfo info(m_path);
    if (!info.exists())
        return;
    const auto refuse = [this](const QString& why) {
        m_loaded = false;
        m_error = why + m_path;
    };
    if (info.isDir())
        return refuse(QStringLiteral("不是文件：")); // a folder under the file's name
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("无法读取："));
    // readAll() hands back what it got before a failure, so the error check must follow it;
    // otherwise a later save() would replace the file with a truncated copy.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return refuse(QStringLiteral("无法读取："));
    // Neither GBK nor UTF-8 text holds a zero byte; read as text, such bytes would become
    // thousands of sections of garbage.
    if (bytes.contains('\0'))
        return refuse(QStringLiteral("不是文本文件："));
    // save() writes no mark, so a UTF-8 file turns into GBK with its first save and takes the
    // other branch from then on.
    const QString text =
        bytes.startsWith(utf8Bom()) ? QString::fromUtf8(bytes.mid(3)) : gbk::decode(bytes);

    QStringList rows = text.split(QLatin1Char('\n'));
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast(); // the break that ends the last line opens no new one
    for (QString& row : rows) {
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        Line line;
        // Keeps the row untrimmed, so indentation and inner spacing survive a save for lines that
        // aren't edited.
        line.text = row;
        const QString trimmed = row.trimmed();
        // The last "]" closes the header, so a name may hold one: "[a]b]" gives "a]b". Text after
        // it stays in line.text only.
        const qsizetype close = trimmed.lastIndexOf(QLatin1Char(']'));
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (trimmed.startsWith(QLatin1Char('[')) && close > 0) {
            line.kind = Line::Kind::Section;
            line.name = trimmed.mid(1, close - 1).trimmed();
        } else if (!trimmed.startsWith(QLatin1Char(';')) && !trimmed.startsWith(QLatin1Char('#')) &&
                   equals > 0) {
            line.kind = Line::Kind::Entry;
            line.name = trimmed.left(equals).trimmed();
            // Only the first "=" separates: "k=a=b" is key "k" with value "a=b". A row such as
            // "=x" fails equals > 0 and stays Other.
            line.value = trimmed.mid(equals + 1).trimmed();
        }
        m_lines.push_back(std::move(line));
    }
}

// The returned index holds only until m_lines gains or loses a line.
int IniFile::findSection(const QString& section) const
{
    const QString name = section.trimmed();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Line::Kind::Section && sameName(m_lines[i].name, name))
            return int(i);
    }
    return -1;
}

int IniFile::sectionEnd(int header) const
{
    int end = header + 1;
    while (end < int(m_lines.size()) && m_lines[size_t(end)].kind != Line::Kind::Section)
        ++end;
    return end;
}

QString IniFile::value(const QString& section, const QString& key,
                       const QString& defaultValue) const
{
    const int header = findSection(section);
    if (header < 0)
        return defaultValue;
    const QString name = key.trimmed();
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Line& line = m_lines[size_t(i)];
        // An entry "k=" counts as found and yields an empty string, not defaultValue.
        if (line.kind == Line::Kind::Entry && sameName(line.name, name))
            return line.value;
    }
    return defaultValue;
}

bool IniFile::canStore(const QString& section, const QString& key, const QString& value)
{
    // The tests on the name mirror how load() classifies a row. Key "[a" with value "x]" would be
    // written as "[a=x]" and read back as a section header. Line breaks are looked for before
    // trimming, so even a trailing one is refused.
    const QString name = key.trimmed();
    return !hasLineBreak(section) && !hasLineBreak(key) && !hasLineBreak(value) &&
           !name.isEmpty() && !name.contains(QLatin1Char('=')) &&
           !name.startsWith(QLatin1Char('[')) && !name.startsWith(QLatin1Char(';')) &&
           !name.startsWith(QLatin1Char('#'));
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    if (!canStore(section, key, value))
        return;
    const QString name = key.trimmed();
    // Trimmed as load() does it, so the comparison with line.value is fair and the next read
    // returns the same text.
    const QString stored = value.trimmed();

    int header = findSection(section);
    if (header < 0) {
        Line line;
        line.kind = Line::Kind::Section;
        line.name = section.trimmed();
        line.text = QLatin1Char('[') + line.name + QLatin1Char(']');
        m_lines.push_back(std::move(line));
        header = int(m_lines.size()) - 1;
    }

    const int end = sectionEnd(header);
    // Tracks the slot after the last entry seen. With the header at 4, entries at 5 and 6 and a
    // blank line at 7, a new key goes in at 7, above the blank; without entries it goes directly
    // below the header.
    int insertAt = header + 1;
    for (int i = header + 1; i < end; ++i) {
        Line& line = m_lines[size_t(i)];
        if (line.kind != Line::Kind::Entry)
            continue;
        if (sameName(line.name, name)) {
            if (line.value == stored)
                return; // an unchanged value keeps the line exactly as it was written
            line.value = stored;
            line.text = line.name + QLatin1Char('=') + stored; // keeps the key's own spelling
            return;
        }
        insertAt = i + 1;
    }

    Line line;
    line.kind = Line::Kind::Entry;
    line.name = name;
    line.value = stored;
    line.text = name + QLatin1Char('=') + stored;
    m_lines.insert(m_lines.begin() + insertAt, std::move(line));
}

QStringList IniFile::sections() const
{
    QStringList names;
    QSet<QString> seen;
    for (const Line& line : m_lines) {
        if (line.kind != Line::Kind::Section)
            continue;
        // The set holds folded names while the list keeps the written spelling, so "[Abc]"
        // followed by "[ABC]" yields just "Abc".
        const QString folded = foldedName(line.name);
        if (!seen.contains(folded)) {
            seen.insert(folded);
            names.append(line.name);
        }
    }
    return names;
}

std::vector<std::pair<QString, QString>> IniFile::sectionValues(const QString& key) const
{
    const QString name = key.trimmed();
    std::vector<std::pair<QString, QString>> values;
    QSet<QString> seen;
    // The index into values of the section being walked; -1 in a later occurrence of a section
    // already seen, or before the first section.
    int walking = -1;
    // Makes the first matching entry win, as in value(): "[A]", "k=1", "k=2", "[a]", "k=3" gives
    // the pair A and 1.
    bool found = false;
    for (const Line& line : m_lines) {
        if (line.kind == Line::Kind::Section) {
            const QString folded = foldedName(line.name);
            // Reset before the lookup in seen, so entries under a repeated header are skipped.
            walking = -1;
            if (!seen.contains(folded)) {
                seen.insert(folded);
                values.emplace_back(line.name, QString());
                walking = int(values.size()) - 1;
                found = false;
            }
        } else if (line.kind == Line::Kind::Entry && walking >= 0 && !found &&
                   sameName(line.name, name)) {
            values[size_t(walking)].second = line.value;
            found = true;
        }
    }
    return values;
}

bool IniFile::removeSection(const QString& section)
{
    bool removed = false;
    // Searches again from the top after each erase, because the indices behind the removed block
    // have shifted. Comments and blank lines up to the next header go with the section.
    for (int header = findSection(section); header >= 0; header = findSection(section)) {
        m_lines.erase(m_lines.begin() + header, m_lines.begin() + sectionEnd(header));
        removed = true;
    }
    return removed;
}

bool IniFile::save(QString* error) const
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!m_loaded)
        return fail(QStringLiteral("设置文件无法读取，未覆盖：") + m_path);

    QString text;
    for (const Line& line : m_lines) {
        // Only text is written, so any change to a line's name or value must rebuild text too, as
        // setValue() does.
        text += line.text;
        text += QLatin1String("\r\n");
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    files::makePrivate(file);
    const QByteArray bytes = gbk::encode(text);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return fail(file.errorString());
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

QString iniRead(const QString& path, const QString& section, const QString& key,
                const QString& defaultValue)
{
    // An unreadable file gives defaultValue just like a missing one; the caller can't tell them
    // apart here.
    return IniFile(path).value(section, key, defaultValue);
}

bool iniWrite(const QString& path, const QString& section, const QString& key, const QString& value)
{
    // Must come first: setValue() drops such a request silently, and save() would then report
    // success.
    if (!IniFile::canStore(section, key, value))
        return false;
    IniFile file(path);
    file.setValue(section, key, value);
    return file.save();
}

QStringList iniSections(const QString& path)
{
    return IniFile(path).sections();
}

bool iniDeleteSection(const QString& path, const QString& section)
{
    IniFile file(path);
    // removeSection() also returns false for a file that was refused, as its list is empty.
    // isLoaded() separates the two: true for an absent section, false for an unreadable file.
    if (!file.removeSection(section))
        return file.isLoaded();
    return file.save();
}
