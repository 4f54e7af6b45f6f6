#pragma once

#include "vcl/DateTime.h"

#include <QString>
#include <QStringList>

class TStrings;

// Delphi's ini files, written here rather than over QSettings: section and key names are
// case-insensitive, values are neither escaped nor unescaped, "[General]" is an ordinary
// section, and lines the program does not touch (comments, blank lines, unknown lines) are
// kept as they are on rewrite.
//
// A line is a section header when it starts with '[' (blanks aside); the name is the text up
// to the first ']', trimmed. A line starting with ';' is a comment. Any other line with '='
// is a key: name and value are trimmed at the first '='. Where a key appears twice the first
// one wins. Files are read as UTF-8 (with or without a BOM) and written as UTF-8 without a
// BOM, lines ending in "\n".
class TCustomIniFile
{
public:
    explicit TCustomIniFile(const QString& FileName) : m_fileName(FileName) {}
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;
    virtual ~TCustomIniFile() = default;

    const QString& FileName() const { return m_fileName; }

    // The value of a key that exists (even empty), else Default.
    virtual QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const = 0;
    virtual void WriteString(const QString& Section, const QString& Ident, const QString& Value) = 0;
    // Key names of the section, in file order.
    virtual void ReadSection(const QString& Section, TStrings& Strings) const = 0;
    virtual void ReadSections(TStrings& Strings) const = 0;
    // "Name=Value" lines of the section.
    virtual void ReadSectionValues(const QString& Section, TStrings& Strings) const = 0;
    virtual void EraseSection(const QString& Section) = 0;
    virtual void DeleteKey(const QString& Section, const QString& Ident) = 0;
    virtual void UpdateFile() = 0;

    // Decimal, "$1F" or "0x1F"; an absent key, an empty value or junk gives Default.
    int ReadInteger(const QString& Section, const QString& Ident, int Default) const;
    void WriteInteger(const QString& Section, const QString& Ident, int Value);
    // Read as an integer: 0 is false, any other integer true, anything else Default.
    // Written as "1"/"0".
    bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
    void WriteBool(const QString& Section, const QString& Ident, bool Value);
    // Through the process-wide format settings; junk gives Default.
    double ReadFloat(const QString& Section, const QString& Ident, double Default) const;
    void WriteFloat(const QString& Section, const QString& Ident, double Value);
    TDateTime ReadDate(const QString& Section, const QString& Ident, TDateTime Default) const;
    void WriteDate(const QString& Section, const QString& Ident, TDateTime Value);
    TDateTime ReadDateTime(const QString& Section, const QString& Ident, TDateTime Default) const;
    void WriteDateTime(const QString& Section, const QString& Ident, TDateTime Value);
    TDateTime ReadTime(const QString& Section, const QString& Ident, TDateTime Default) const;
    void WriteTime(const QString& Section, const QString& Ident, TDateTime Value);

    // A section exists when it holds at least one key, as Delphi decides it.
    bool SectionExists(const QString& Section) const;
    bool ValueExists(const QString& Section, const QString& Ident) const;

protected:
    void SetFileName(const QString& FileName) { m_fileName = FileName; }
    virtual bool NamesCaseSensitive() const { return false; }

private:
    QString m_fileName;
};

// The lines of an ini file and the look-ups on them.
class TIniContent
{
public:
    QStringList Lines;
    bool CaseSensitive = false;

    // The raw value of the first key Ident in Section; false when there is none.
    bool Find(const QString& Section, const QString& Ident, QString& Value) const;
    void Write(const QString& Section, const QString& Ident, const QString& Value);
    QStringList Keys(const QString& Section) const;
    QStringList KeyValues(const QString& Section) const; // "Name=Value", values raw
    QStringList Sections() const;
    bool Erase(const QString& Section); // false when nothing was there
    bool Delete(const QString& Section, const QString& Ident);

    void Parse(const QByteArray& Utf8);
    QByteArray ToUtf8() const;

private:
    bool Same(const QString& a, const QString& b) const;
};

// Every call goes to the disk: a read reads the file, a write rewrites it (creating it).
// Values read are cut to 2047 characters and lose one pair of surrounding quotes ('…' or
// "…"), as the Windows profile routines give them. A failed write raises EIniFileException
// "Unable to write to %s".
class TIniFile : public TCustomIniFile
{
public:
    explicit TIniFile(const QString& FileName) : TCustomIniFile(FileName) {}

    static constexpr int MaxValueLength = 2047;

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const override;
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
    void ReadSection(const QString& Section, TStrings& Strings) const override;
    void ReadSections(TStrings& Strings) const override;
    void ReadSectionValues(const QString& Section, TStrings& Strings) const override;
    void EraseSection(const QString& Section) override;
    void DeleteKey(const QString& Section, const QString& Ident) override;
    void UpdateFile() override {}

private:
    TIniContent Load() const;
    void Save(const TIniContent& Content) const;
};

// Reads the file once and keeps it in memory until UpdateFile writes it back (it is not
// written on destruction). Values are returned as written, quotes included.
class TMemIniFile : public TCustomIniFile
{
public:
    explicit TMemIniFile(const QString& FileName);

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const override;
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
    void ReadSection(const QString& Section, TStrings& Strings) const override;
    void ReadSections(TStrings& Strings) const override;
    void ReadSectionValues(const QString& Section, TStrings& Strings) const override;
    void EraseSection(const QString& Section) override;
    void DeleteKey(const QString& Section, const QString& Ident) override;
    // EIniFileException "Unable to write to %s" on failure.
    void UpdateFile() override;

    bool CaseSensitive() const { return m_content.CaseSensitive; }
    void SetCaseSensitive(bool Value) { m_content.CaseSensitive = Value; }

    void Clear() { m_content.Lines.clear(); }
    // The whole file as lines, and back.
    void GetStrings(TStrings& List) const;
    void SetStrings(const TStrings& List);
    // Points at another file; with Reload the content is read from it.
    void Rename(const QString& FileName, bool Reload);

protected:
    bool NamesCaseSensitive() const override { return m_content.CaseSensitive; }

private:
    void LoadFromFile();

    TIniContent m_content;
};
