/*
 * Edits ini files as a list of text lines that are classified afresh on every look-up, so no
 * parsed model has to be kept in step with the text. TIniContent walks the lines and tracks
 * whether it is inside the wanted section. The typed readers and writers of TCustomIniFile convert
 * values and go through the virtual ReadString and WriteString. TIniFile loads the content for
 * each call and saves it after a change, while TMemIniFile keeps one content until UpdateFile.
 * Both write through WriteFile and hand out lists through Fill.
 */
#include "vcl/ScopeExit.h"
#include "vcl/IniFiles.h"

#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"
#include "vcl/NumberFormat.h"
#include "vcl/StrUtils.h"
#include "vcl/StringList.h"

#include <QFile>
#include <QSaveFile>

namespace {

enum class LineKind { Other, Section, Key, Comment };

// The name is set for sections and keys, the value for keys alone; both are already trimmed.
struct IniLine
{
    LineKind kind = LineKind::Other;
    QString name;
    QString value;
};

IniLine Classify(const QString& line)
{
    IniLine r;
    const QString t = Trim(line);
    if (t.startsWith(u'[')) {
        const qsizetype end = t.indexOf(u']');
        // Without a ']' the line stays Other, even if it holds an '=', so "[a=1" is neither
        // section nor key. "[]" is a section with an empty name.
        if (end > 0) {
            r.kind = LineKind::Section;
            r.name = Trim(t.mid(1, end - 1));
        }
        return r;
    }
    if (t.startsWith(u';')) {
        r.kind = LineKind::Comment;
        return r;
    }
    // Only the first '=' separates, so "path = a=b" gives the name "path" and the value "a=b".
    const qsizetype eq = t.indexOf(u'=');
    if (eq >= 0) {
        r.kind = LineKind::Key;
        r.name = Trim(t.left(eq));
        r.value = Trim(t.mid(eq + 1));
    }
    return r;
}

void Fill(TStrings& Strings, const QStringList& Lines)
{
    Strings.BeginUpdate();
    // Pairs EndUpdate with BeginUpdate even when Clear or Add throws, so the list is not left in
    // its updating state.
    const auto cleanup = ScopeExit([&] { Strings.EndUpdate(); });
    Strings.Clear();
    for (const QString& s : Lines)
        Strings.Add(s);
}

void WriteFile(const QString& FileName, const QByteArray& Bytes)
{
    QSaveFile file(FileName);
    // QSaveFile normally writes a temporary file and puts it in place on commit, so a failed write
    // leaves the old file intact. The fallback writes straight to the target where no temporary
    // file can be created, and that protection is then lost.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size() || !file.commit())
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(FileName));
}

// What the Windows profile routines hand back: one pair of surrounding quotes dropped,
// at most 2047 characters.
QString ProfileValue(const QString& Raw)
{
    QString v = Raw;
    // The size test keeps a lone quote character from counting as both ends. The quotes must match
    // each other, and they go before the cut, so a quoted text of 2047 characters survives whole.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.left(TIniFile::MaxValueLength);
}

} // namespace

// ---- TIniContent ----

bool TIniContent::Same(const QString& a, const QString& b) const
{
    return CaseSensitive ? a == b : AnsiSameText(a, b);
}

bool TIniContent::Find(const QString& Section, const QString& Ident, QString& Value) const
{
    // Keys above the first header belong to no section and are never found. The walk goes on after
    // the section ends, so a section that appears twice is searched in both places. Value is left
    // untouched when nothing matches.
    bool inSection = false;
    for (const QString& line : Lines) {
        const IniLine l = Classify(line);
        if (l.kind == LineKind::Section)
            inSection = Same(l.name, Section);
        else if (inSection && l.kind == LineKind::Key && Same(l.name, Ident)) {
            Value = l.value;
            return true;
        }
    }
    return false;
}

// Replaces the first matching key, else adds the key to the first section of that name, else
// appends a new section at the end. With "[A]", "x=1", "", "[B]", writing y to A leaves
// firstSectionEnd at 2, so the new line goes in right after "x=1" and the blank line still
// separates the sections.
void TIniContent::Write(const QString& Section, const QString& Ident, const QString& Value)
{
    // A line break in a value would start new keys or sections in the file; the format has
    // no escape, so breaks become blanks.
    QString flat = Value;
    // The pair goes first so that a Windows line break becomes one blank, not two.
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString newLine = Ident + u'=' + flat;
    bool inSection = false;
    qsizetype firstSectionEnd = -1; // after the last non-blank line of the first such section
    bool inFirst = false;
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        const IniLine l = Classify(Lines[i]);
        if (l.kind == LineKind::Section) {
            inSection = Same(l.name, Section);
            // A repeated header of the same name is still searched for the key, but no longer
            // moves the insertion point.
            inFirst = inSection && firstSectionEnd < 0;
            if (inFirst)
                firstSectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (l.kind == LineKind::Key && Same(l.name, Ident)) {
            // The whole line is replaced: "Name = 1" written as name with 2 becomes "name=2", in
            // the caller's spelling and without the blanks.
            Lines[i] = newLine;
            return;
        }
        if (inFirst && !Trim(Lines[i]).isEmpty())
            firstSectionEnd = i + 1;
    }
    if (firstSectionEnd >= 0) {
        Lines.insert(firstSectionEnd, newLine);
        return;
    }
    // A blank line sets the new section apart, unless the file is empty or already ends in one.
    if (!Lines.isEmpty() && !Trim(Lines.back()).isEmpty())
        Lines.append(QString());
    Lines.append(u'[' + Section + u']');
    Lines.append(newLine);
}

// A key that appears twice is listed twice, and repeated sections of the same name are gathered
// into one list.
QStringList TIniContent::Keys(const QString& Section) const
{
    QStringList r;
    bool inSection = false;
    for (const QString& line : Lines) {
        const IniLine l = Classify(line);
        if (l.kind == LineKind::Section)
            inSection = Same(l.name, Section);
        else if (inSection && l.kind == LineKind::Key)
            r.append(l.name);
    }
    return r;
}

QStringList TIniContent::KeyValues(const QString& Section) const
{
    QStringList r;
    bool inSection = false;
    for (const QString& line : Lines) {
        const IniLine l = Classify(line);
        if (l.kind == LineKind::Section)
            inSection = Same(l.name, Section);
        else if (inSection && l.kind == LineKind::Key)
            r.append(l.name + u'=' + l.value);
    }
    return r;
}

QStringList TIniContent::Sections() const
{
    QStringList r;
    for (const QString& line : Lines) {
        const IniLine l = Classify(line);
        if (l.kind != LineKind::Section)
            continue;
        bool known = false;
        // Compares through Same so that duplicates follow CaseSensitive. The first spelling met is
        // the one kept, and sections without keys are listed too.
        for (const QString& s : r)
            known = known || Same(s, l.name);
        if (!known)
            r.append(l.name);
    }
    return r;
}

// Removes every section of that name, from its header up to the next header, including the
// comments and blank lines in between.
bool TIniContent::Erase(const QString& Section)
{
    bool erased = false;
    bool inSection = false;
    for (qsizetype i = 0; i < Lines.size();) {
        const IniLine l = Classify(Lines[i]);
        if (l.kind == LineKind::Section)
            inSection = Same(l.name, Section);
        if (inSection) {
            // The next line moves into position i, so i advances only when a line is kept.
            Lines.removeAt(i);
            erased = true;
        } else {
            ++i;
        }
    }
    return erased;
}

bool TIniContent::Delete(const QString& Section, const QString& Ident)
{
    bool inSection = false;
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        const IniLine l = Classify(Lines[i]);
        if (l.kind == LineKind::Section)
            inSection = Same(l.name, Section);
        else if (inSection && l.kind == LineKind::Key && Same(l.name, Ident)) {
            // Only the first match goes; a later duplicate then becomes the one Find returns.
            Lines.removeAt(i);
            return true;
        }
    }
    return false;
}

void TIniContent::Parse(const QByteArray& Utf8)
{
    QByteArray bytes = Utf8;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    TStringList list;
    list.SetText(QString::fromUtf8(bytes));
    Lines.clear();
    for (int i = 0; i < list.Count(); ++i)
        Lines.append(list.Strings(i));
}

QByteArray TIniContent::ToUtf8() const
{
    QByteArray r;
    for (const QString& line : Lines) {
        r += line.toUtf8();
        // The last line gets its line end too, and no lines at all give an empty array.
        r += '\n';
    }
    return r;
}

// ---- TCustomIniFile ----

int TCustomIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) const
{
    // The empty default sends an absent key down the same path as unreadable text, so StrToIntDef
    // alone decides when Default applies.
    return StrToIntDef(ReadString(Section, Ident, QString()), Default);
}

void TCustomIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value)
{
    WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const QString& Section, const QString& Ident, double Default) const
{
    double v = 0;
    // v counts only when the parse succeeds; the date and time readers below work the same way.
    return TryStrToFloat(ReadString(Section, Ident, QString()), v) ? v : Default;
}

void TCustomIniFile::WriteFloat(const QString& Section, const QString& Ident, double Value)
{
    WriteString(Section, Ident, FloatToStr(Value));
}

TDateTime TCustomIniFile::ReadDate(const QString& Section, const QString& Ident, TDateTime Default) const
{
    TDateTime v;
    return TryStrToDate(ReadString(Section, Ident, QString()), v) ? v : Default;
}

void TCustomIniFile::WriteDate(const QString& Section, const QString& Ident, TDateTime Value)
{
    // The text depends on the format settings in force now, and ReadDate parses it with those in
    // force later, so the two must agree for the date to come back.
    WriteString(Section, Ident, DateToStr(Value));
}

TDateTime TCustomIniFile::ReadDateTime(const QString& Section, const QString& Ident, TDateTime Default) const
{
    TDateTime v;
    return TryStrToDateTime(ReadString(Section, Ident, QString()), v) ? v : Default;
}

void TCustomIniFile::WriteDateTime(const QString& Section, const QString& Ident, TDateTime Value)
{
    WriteString(Section, Ident, DateTimeToStr(Value));
}

TDateTime TCustomIniFile::ReadTime(const QString& Section, const QString& Ident, TDateTime Default) const
{
    TDateTime v;
    return TryStrToTime(ReadString(Section, Ident, QString()), v) ? v : Default;
}

void TCustomIniFile::WriteTime(const QString& Section, const QString& Ident, TDateTime Value)
{
    WriteString(Section, Ident, TimeToStr(Value));
}

bool TCustomIniFile::SectionExists(const QString& Section) const
{
    TStringList keys;
    ReadSection(Section, keys);
    return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const QString& Section, const QString& Ident) const
{
    TStringList keys;
    // The list must compare names as the ini content does, or IndexOf could disagree with
    // ReadString about whether a key exists.
    keys.SetCaseSensitive(NamesCaseSensitive());
    ReadSection(Section, keys);
    return keys.IndexOf(Ident) >= 0;
}

// ---- TIniFile ----

TIniContent TIniFile::Load() const
{
    TIniContent content;
    QFile file(FileName());
    // A file that cannot be opened gives empty content: reads fall back to their defaults, and a
    // write starts from nothing.
    if (file.open(QIODevice::ReadOnly))
        content.Parse(file.readAll());
    return content;
}

void TIniFile::Save(const TIniContent& Content) const
{
    WriteFile(FileName(), Content.ToUtf8());
}

QString TIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const
{
    QString raw;
    // Unquoting and cutting apply to a stored value only; Default is returned as passed.
    return Load().Find(Section, Ident, raw) ? ProfileValue(raw) : Default;
}

void TIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    // Reading the file again before the change keeps what others have written to it since the last
    // call.
    TIniContent content = Load();
    content.Write(Section, Ident, Value);
    Save(content);
}

void TIniFile::ReadSection(const QString& Section, TStrings& Strings) const
{
    Fill(Strings, Load().Keys(Section));
}

void TIniFile::ReadSections(TStrings& Strings) const
{
    Fill(Strings, Load().Sections());
}

void TIniFile::ReadSectionValues(const QString& Section, TStrings& Strings) const
{
    QStringList lines = Load().KeyValues(Section);
    for (QString& line : lines) {
        // A key name cannot contain '=', so the first one ends the name. The line a="b=c" becomes
        // a=b=c.
        const qsizetype eq = line.indexOf(u'=');
        line = line.left(eq + 1) + ProfileValue(line.mid(eq + 1));
    }
    Fill(Strings, lines);
}

void TIniFile::EraseSection(const QString& Section)
{
    TIniContent content = Load();
    // Saves only after a real removal, so erasing an absent section neither rewrites nor creates
    // the file.
    if (content.Erase(Section))
        Save(content);
}

void TIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    TIniContent content = Load();
    if (content.Delete(Section, Ident))
        Save(content);
}

// ---- TMemIniFile ----

TMemIniFile::TMemIniFile(const QString& FileName) : TCustomIniFile(FileName)
{
    LoadFromFile();
}

void TMemIniFile::LoadFromFile()
{
    // Cleared first, so a file that cannot be opened leaves the content empty instead of keeping
    // the old lines. CaseSensitive is not reset by a reload.
    m_content.Lines.clear();
    QFile file(FileName());
    if (file.open(QIODevice::ReadOnly))
        m_content.Parse(file.readAll());
}

QString TMemIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const
{
    QString raw;
    return m_content.Find(Section, Ident, raw) ? raw : Default;
}

void TMemIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    m_content.Write(Section, Ident, Value);
}

void TMemIniFile::ReadSection(const QString& Section, TStrings& Strings) const
{
    Fill(Strings, m_content.Keys(Section));
}

void TMemIniFile::ReadSections(TStrings& Strings) const
{
    Fill(Strings, m_content.Sections());
}

void TMemIniFile::ReadSectionValues(const QString& Section, TStrings& Strings) const
{
    Fill(Strings, m_content.KeyValues(Section));
}

void TMemIniFile::EraseSection(const QString& Section)
{
    m_content.Erase(Section);
}

void TMemIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    m_content.Delete(Section, Ident);
}

void TMemIniFile::UpdateFile()
{
    // If the write throws, the content in memory is unchanged and UpdateFile can be called again.
    WriteFile(FileName(), m_content.ToUtf8());
}

void TMemIniFile::GetStrings(TStrings& List) const
{
    Fill(List, m_content.Lines);
}

void TMemIniFile::SetStrings(const TStrings& List)
{
    // The lines need no parsing step here, as each look-up classifies them anew.
    m_content.Lines.clear();
    for (int i = 0; i < List.Count(); ++i)
        m_content.Lines.append(List.Strings(i));
}

// Without Reload the current content stays, and the next UpdateFile writes it to the new name.
// With Reload, changes not yet written are dropped.
void TMemIniFile::Rename(const QString& FileName, bool Reload)
{
    SetFileName(FileName);
    if (Reload)
        LoadFromFile();
}
