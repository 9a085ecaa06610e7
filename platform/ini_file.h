#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// An INI settings file ("peizi.ini", "pz.ini") kept line by line, so that rewriting it keeps the
// order of sections and keys, comments and lines it does not understand.
//
// The file is GBK text. Reading tolerates LF or CR LF line ends, blank lines, spaces around "="
// and a UTF-8 byte-order mark (a file that starts with one is read as UTF-8); writing always
// produces GBK (GB18030) with CR LF line ends. Section and key names compare case-insensitively
// for ASCII letters only, and with surrounding spaces ignored; surrounding spaces of a value are
// not kept either. When a section occurs more than
// once, reads and writes use its first occurrence. A file holding a zero byte is not text (a
// binary or UTF-16 file, or one overwritten with other data) and is not read at all.
//
// Line breaks cannot be stored; neither can a key that contains "=" or starts with "[", ";" or
// "#", nor an empty key. setValue() ignores such a request (see canStore()); iniWrite() reports
// it as a failure.
class IniFile
{
public:
    // Loads the file if it exists; a missing file is empty.
    explicit IniFile(QString path);

    const QString& path() const;

    // False when the file existed but could not be read, or is not text. Such a file is never
    // overwritten: save() refuses, so the settings it holds are not replaced by the few values
    // set here. errorString() then says why; it is empty for a file that was read.
    bool isLoaded() const;
    const QString& errorString() const;

    QString value(const QString& section, const QString& key,
                  const QString& defaultValue = {}) const;

    // Replaces the value in place; a new key goes after the last key of its section, a new
    // section at the end of the file.
    void setValue(const QString& section, const QString& key, const QString& value);

    // Section names in file order, each once (the spelling of its first occurrence).
    QStringList sections() const;

    // Each section of sections() with the value of key in its first occurrence (empty when it
    // has none), in one pass over the file rather than a search per section.
    std::vector<std::pair<QString, QString>> sectionValues(const QString& key) const;

    // Removes every occurrence of the section with all its lines; false when there was none.
    bool removeSection(const QString& section);

    // Writes the whole file atomically (a temporary file renamed into place), so a failed save
    // leaves the previous file intact.
    bool save(QString* error = nullptr) const;

    static bool canStore(const QString& section, const QString& key, const QString& value);

private:
    struct Line
    {
        enum class Kind
        {
            Other,
            Section,
            Entry
        };
        Kind kind = Kind::Other;
        QString text; // as read; rebuilt when an entry's value changes
        QString name; // section name or key, trimmed
        QString value;
    };

    void load();
    // Index of the header line of the section's first occurrence, or -1.
    int findSection(const QString& section) const;
    // One past the last line of the section whose header is at index header.
    int sectionEnd(int header) const;

    QString m_path;
    bool m_loaded = true;
    QString m_error;
    std::vector<Line> m_lines;
};

// One-shot helpers that load, change and save atomically (what the program calls most).
// A missing file reads as empty; iniWrite creates it (but not its folder).
QString iniRead(const QString& path, const QString& section, const QString& key,
                const QString& defaultValue = {});
bool iniWrite(const QString& path, const QString& section, const QString& key,
              const QString& value);
QStringList iniSections(const QString& path);
// Succeeds without writing when the section is not there.
bool iniDeleteSection(const QString& path, const QString& section);
