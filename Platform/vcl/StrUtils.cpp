/*
 * Supplies Delphi's string, conversion and file name routines on top of QString. Positions are
 * 1-based with 0 for "not found", and are shifted to Qt's 0-based indexes inside each routine; the
 * position AnsiExtractQuotedStr takes is 0-based. Integer parsing runs through ValInteger: the Try
 * functions set its limits, the StrTo functions turn a failure into EConvertError and the Def
 * functions into the default. UpperCase, LowerCase and CompareText fold ASCII letters only, while
 * their Ansi counterparts use Qt's Unicode rules. The path functions find their cut with
 * LastDelimiter and take the piece with Copy.
 */
#include "vcl/StrUtils.h"

#include "vcl/Exceptions.h"
#include "vcl/NumberFormat.h"

#include <limits>

namespace {

bool IsBlank(QChar c)
{
    // Control characters such as tab and line feed count as blanks; a no-break space (160) does
    // not.
    return c.unicode() <= 32;
}

char16_t AsciiUpper(char16_t c)
{
    return (c >= 'a' && c <= 'z') ? char16_t(c - 32) : c;
}
char16_t AsciiLower(char16_t c)
{
    return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
}

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

// Delphi's Val for integers, checked against [-MinMagnitude, MaxPositive]; hex reaches the
// full unsigned width (HexMax) and wraps, as "$FFFFFFFF" is -1.
bool ValInteger(const QString& S, quint64 MaxPositive, quint64 MinMagnitude, quint64 HexMax, int Bits, qint64& Result)
{
    // Only leading spaces are skipped: a tab in front or a space behind the digits makes the parse
    // fail. Result is written only on success.
    qsizetype i = 0;
    const qsizetype n = S.size();
    while (i < n && S[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (S[i] == u'-' || S[i] == u'+')) {
        negative = S[i] == u'-';
        ++i;
    }
    quint64 value = 0;
    bool empty = true;
    // A lone 0 is not a prefix, so "012" is read as decimal 12; only 0 followed by x or X starts
    // hex.
    if (i < n
        && (S[i] == u'$' || S[i] == u'x' || S[i] == u'X'
            || (S[i] == u'0' && i + 1 < n && (S[i + 1] == u'x' || S[i + 1] == u'X')))) {
        i += S[i] == u'0' ? 2 : 1;
        for (; i < n; ++i) {
            const char16_t c = S[i].unicode();
            const int d = (c >= '0' && c <= '9')   ? c - '0'
                          : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                   : -1;
            if (d < 0)
                return false;
            // Tested before the shift so that no bits are lost. In 32 bits $0FFFFFFF may take one
            // more digit and $10000000 may not; leading zeros are free, because the value is
            // limited and not the digit count.
            if (value > (HexMax >> 4))
                return false;
            value = value * 16 + quint64(d);
            empty = false;
        }
        if (empty)
            return false;
        // Wrap the unsigned pattern into the signed width.
        qint64 wrapped;
        if (Bits == 32)
            wrapped = qint32(quint32(value));
        else
            wrapped = qint64(value);
        // Negating as unsigned avoids signed overflow at the lowest value.
        Result = negative ? qint64(0 - quint64(wrapped)) : wrapped;
        // Negation can leave the 32-bit range: "-$80000000" gives 2147483648 here, which wraps
        // back to -2147483648.
        if (Bits == 32)
            Result = qint32(quint32(quint64(Result)));
        return true;
    }
    for (; i < n; ++i) {
        const char16_t c = S[i].unicode();
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + quint64(c - '0');
        // The limit depends on the sign, as the negative side reaches one further: in 32 bits
        // "-2147483648" is accepted and "2147483648" refused.
        if (value > (negative ? MinMagnitude : MaxPositive))
            return false;
        empty = false;
    }
    if (empty)
        return false;
    Result = negative ? qint64(0 - value) : qint64(value);
    return true;
}

QString InvalidInteger(const QString& S)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(S);
}

} // namespace

QString Trim(const QString& S)
{
    qsizetype b = 0, e = S.size();
    while (b < e && IsBlank(S[b]))
        ++b;
    // Stopping at b rather than 0 keeps the length from going negative when the text is all
    // blanks.
    while (e > b && IsBlank(S[e - 1]))
        --e;
    return S.mid(b, e - b);
}

QString TrimLeft(const QString& S)
{
    qsizetype b = 0;
    while (b < S.size() && IsBlank(S[b]))
        ++b;
    return S.mid(b);
}

QString TrimRight(const QString& S)
{
    qsizetype e = S.size();
    while (e > 0 && IsBlank(S[e - 1]))
        --e;
    return S.left(e);
}

int Pos(const QString& SubStr, const QString& S)
{
    return PosEx(SubStr, S, 1);
}

int PosEx(const QString& SubStr, const QString& S, int Offset)
{
    if (SubStr.isEmpty() || Offset < 1 || Offset > S.size())
        return 0;
    // A miss is -1 in Qt and becomes 0 here. Searching "a" in "banana" from Offset 3 starts at
    // index 2, finds index 3 and returns 4.
    return int(S.indexOf(SubStr, Offset - 1, Qt::CaseSensitive)) + 1;
}

int LastDelimiter(const QString& Delimiters, const QString& S)
{
    // Delimiters is a set of single characters, not a substring; the last place in S holding one
    // of them wins.
    for (qsizetype i = S.size() - 1; i >= 0; --i) {
        if (Delimiters.contains(S[i]))
            return int(i) + 1;
    }
    return 0;
}

bool IsDelimiter(const QString& Delimiters, const QString& S, int Index)
{
    return Index >= 1 && Index <= S.size() && Delimiters.contains(S[Index - 1]);
}

QString Copy(const QString& S, int Index, int Count)
{
    // Raising Index does not shorten Count: Copy("hello", -2, 2) is "he".
    if (Index < 1)
        Index = 1;
    if (Count <= 0 || Index > S.size())
        return QString();
    const qsizetype available = S.size() - (Index - 1);
    return S.mid(Index - 1, qMin<qsizetype>(Count, available));
}

void Delete(QString& S, int Index, int Count)
{
    // Unlike Copy and Insert, an Index below 1 is not raised to 1; S stays as it is.
    if (Index < 1 || Index > S.size() || Count <= 0)
        return;
    S.remove(Index - 1, qMin<qsizetype>(Count, S.size() - (Index - 1)));
}

void Insert(const QString& Source, QString& S, int Index)
{
    if (Index < 1)
        Index = 1;
    // An Index equal to the size still inserts before the last character: "X" into "abc" at 3
    // gives "abXc".
    if (Index > S.size())
        S.append(Source);
    else
        S.insert(Index - 1, Source);
}

QString LeftStr(const QString& S, int Count)
{
    return Copy(S, 1, Count);
}

QString RightStr(const QString& S, int Count)
{
    if (Count <= 0)
        return QString();
    return Count >= S.size() ? S : S.right(Count);
}

QString MidStr(const QString& S, int From, int Count)
{
    return Copy(S, From, Count);
}

QString UpperCase(const QString& S)
{
    QString r = S;
    for (QChar& c : r)
        c = QChar(AsciiUpper(c.unicode()));
    return r;
}

QString LowerCase(const QString& S)
{
    QString r = S;
    for (QChar& c : r)
        c = QChar(AsciiLower(c.unicode()));
    return r;
}

QString AnsiUpperCase(const QString& S)
{
    return S.toUpper();
}
QString AnsiLowerCase(const QString& S)
{
    return S.toLower();
}

int CompareStr(const QString& S1, const QString& S2)
{
    return Sign(S1.compare(S2, Qt::CaseSensitive));
}

int CompareText(const QString& S1, const QString& S2)
{
    const qsizetype n = qMin(S1.size(), S2.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Folding to upper case decides where the characters between Z and a sort: "_" (95) comes
        // after "a", which counts as 65.
        const int d = int(AsciiUpper(S1[i].unicode())) - int(AsciiUpper(S2[i].unicode()));
        if (d != 0)
            return Sign(d);
    }
    return Sign(int(S1.size() - S2.size()));
}

bool SameStr(const QString& S1, const QString& S2)
{
    return S1 == S2;
}
bool SameText(const QString& S1, const QString& S2)
{
    return CompareText(S1, S2) == 0;
}

int AnsiCompareText(const QString& S1, const QString& S2)
{
    return Sign(S1.compare(S2, Qt::CaseInsensitive));
}

int AnsiCompareStr(const QString& S1, const QString& S2)
{
    // Case matters only as a tie-breaker, so "a" sorts before "A" here, while CompareStr puts "A"
    // first.
    const int c = AnsiCompareText(S1, S2);
    if (c != 0)
        return c;
    // On a case-only difference the lower-case letter comes first.
    const qsizetype n = qMin(S1.size(), S2.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (S1[i] != S2[i])
            return S1[i].isLower() ? -1 : S2[i].isLower() ? 1 : Sign(S1[i].unicode() - S2[i].unicode());
    }
    return Sign(int(S1.size() - S2.size()));
}

bool AnsiSameText(const QString& S1, const QString& S2)
{
    return AnsiCompareText(S1, S2) == 0;
}
bool AnsiSameStr(const QString& S1, const QString& S2)
{
    return S1 == S2;
}

QString StringReplace(const QString& S, const QString& OldPattern, const QString& NewPattern, TReplaceFlags Flags)
{
    // An empty pattern would match at the same place forever under rfReplaceAll.
    if (OldPattern.isEmpty())
        return S;
    const Qt::CaseSensitivity cs = (Flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result;
    qsizetype from = 0;
    while (true) {
        // The search runs over S and not over result, so inserted text is never matched again:
        // replacing "a" by "ab" in "aa" gives "abab".
        const qsizetype at = S.indexOf(OldPattern, from, cs);
        if (at < 0)
            break;
        result += QStringView(S).mid(from, at - from);
        result += NewPattern;
        from = at + OldPattern.size();
        if (!(Flags & rfReplaceAll))
            break;
    }
    result += QStringView(S).mid(from);
    return result;
}

QString AnsiQuotedStr(const QString& S, QChar Quote)
{
    QString r;
    r.reserve(S.size() + 2);
    r += Quote;
    for (QChar c : S) {
        r += c;
        // A quote inside the text is doubled, the form AnsiExtractQuotedStr undoes: it's becomes
        // 'it''s'.
        if (c == Quote)
            r += c;
    }
    r += Quote;
    return r;
}

QString QuotedStr(const QString& S)
{
    return AnsiQuotedStr(S, u'\'');
}

QString AnsiExtractQuotedStr(const QString& S, qsizetype& Pos, QChar Quote)
{
    // Pos must stand on the opening quote. If it doesn't, Pos stays put, which lets a caller tell
    // this from an empty quoted string, where it moves on by two.
    if (Pos < 0 || Pos >= S.size() || S[Pos] != Quote)
        return QString();
    QString r;
    qsizetype i = Pos + 1;
    while (i < S.size()) {
        if (S[i] == Quote) {
            // The doubled quote has to be tested before the closing one, or 'it''s' would end
            // after "it". Read from 0, that text yields it's and leaves Pos at 7.
            if (i + 1 < S.size() && S[i + 1] == Quote) {
                r += Quote;
                i += 2;
                continue;
            }
            ++i; // the closing quote
            Pos = i;
            return r;
        }
        r += S[i++];
    }
    // Without a closing quote the rest of S is taken and Pos ends at its size.
    Pos = i;
    return r;
}

QString AnsiDequotedStr(const QString& S, QChar Quote)
{
    qsizetype pos = 0;
    const QString r = AnsiExtractQuotedStr(S, pos, Quote);
    // Text with no opening quote, or with one that is never closed, comes back whole. Where the
    // closing quote comes earlier, what follows it is dropped: 'ab'c gives ab. The test of both
    // ends lets a quoted empty string yield an empty result.
    if ((r.isEmpty() || pos >= S.size()) && !S.isEmpty() && (S.front() != Quote || S.back() != Quote))
        return S;
    return r;
}

QString IntToStr(int Value)
{
    return QString::number(Value);
}
QString IntToStr(qint64 Value)
{
    return QString::number(Value);
}

QString IntToHex(int Value, int Digits)
{
    // The unsigned cast shows negatives in two's complement, so -1 is FFFFFFFF. Digits is a
    // minimum width and never cuts: 255 with 4 digits is 00FF.
    return QString::number(quint32(Value), 16).toUpper().rightJustified(qMax(Digits, 0), u'0');
}

QString IntToHex(qint64 Value, int Digits)
{
    return QString::number(quint64(Value), 16).toUpper().rightJustified(qMax(Digits, 0), u'0');
}

bool TryStrToInt(const QString& S, int& Value)
{
    qint64 r = 0;
    // The negative magnitude is one above the positive limit, and hex may fill all 32 bits. Value
    // is left untouched on failure.
    if (!ValInteger(S, quint64(std::numeric_limits<qint32>::max()), quint64(1) << 31,
                    std::numeric_limits<quint32>::max(), 32, r))
        return false;
    Value = int(r);
    return true;
}

bool TryStrToInt64(const QString& S, qint64& Value)
{
    qint64 r = 0;
    if (!ValInteger(S, quint64(std::numeric_limits<qint64>::max()), quint64(1) << 63,
                    std::numeric_limits<quint64>::max(), 64, r))
        return false;
    Value = r;
    return true;
}

int StrToInt(const QString& S)
{
    int v = 0;
    if (!TryStrToInt(S, v))
        throw EConvertError(InvalidInteger(S));
    return v;
}

qint64 StrToInt64(const QString& S)
{
    qint64 v = 0;
    if (!TryStrToInt64(S, v))
        throw EConvertError(InvalidInteger(S));
    return v;
}

int StrToIntDef(const QString& S, int Default)
{
    int v = 0;
    // Out-of-range text takes the default as well as malformed text: "4294967296" gives Default.
    return TryStrToInt(S, v) ? v : Default;
}

qint64 StrToInt64Def(const QString& S, qint64 Default)
{
    qint64 v = 0;
    return TryStrToInt64(S, v) ? v : Default;
}

QString BoolToStr(bool B, bool UseBoolStrs)
{
    if (UseBoolStrs)
        return B ? QStringLiteral("True") : QStringLiteral("False");
    // TryStrToBool reads both forms back: "-1" as a non-zero number, "True" by name.
    return B ? QStringLiteral("-1") : QStringLiteral("0");
}

bool TryStrToBool(const QString& S, bool& Value)
{
    double number = 0;
    // Numbers are tried first, and any non-zero one is true. The names are then compared whatever
    // their case, but with no blanks trimmed.
    if (TryStrToFloat(S, number)) {
        Value = number != 0;
        return true;
    }
    if (AnsiSameText(S, QStringLiteral("True"))) {
        Value = true;
        return true;
    }
    if (AnsiSameText(S, QStringLiteral("False"))) {
        Value = false;
        return true;
    }
    return false;
}

bool StrToBool(const QString& S)
{
    bool v = false;
    if (!TryStrToBool(S, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(S));
    return v;
}

bool StrToBoolDef(const QString& S, bool Default)
{
    bool v = false;
    return TryStrToBool(S, v) ? v : Default;
}

bool ContainsStr(const QString& AText, const QString& ASubText)
{
    // An empty ASubText is never contained, although Qt's contains would say it is; the Starts and
    // Ends functions leave that case to Qt.
    return !ASubText.isEmpty() && AText.contains(ASubText, Qt::CaseSensitive);
}

bool ContainsText(const QString& AText, const QString& ASubText)
{
    return !ASubText.isEmpty() && AText.contains(ASubText, Qt::CaseInsensitive);
}

bool StartsStr(const QString& ASubText, const QString& AText)
{
    return AText.startsWith(ASubText, Qt::CaseSensitive);
}

bool StartsText(const QString& ASubText, const QString& AText)
{
    return AText.startsWith(ASubText, Qt::CaseInsensitive);
}

bool EndsStr(const QString& ASubText, const QString& AText)
{
    return AText.endsWith(ASubText, Qt::CaseSensitive);
}

bool EndsText(const QString& ASubText, const QString& AText)
{
    return AText.endsWith(ASubText, Qt::CaseInsensitive);
}

QString DupeString(const QString& AText, int ACount)
{
    return ACount > 0 ? AText.repeated(ACount) : QString();
}

QString StringOfChar(QChar Ch, int Count)
{
    return Count > 0 ? QString(Count, Ch) : QString();
}

QString ExtractFileName(const QString& FileName)
{
    // With no delimiter LastDelimiter is 0, so the copy starts at 1 and the whole name is
    // returned.
    return Copy(FileName, LastDelimiter(QString(PathDelim), FileName) + 1);
}

QString ExtractFilePath(const QString& FileName)
{
    return Copy(FileName, 1, LastDelimiter(QString(PathDelim), FileName));
}

QString ExtractFileDir(const QString& FileName)
{
    int i = LastDelimiter(QString(PathDelim), FileName);
    // The trailing delimiter is dropped unless it is the first character or follows another one.
    // With / as PathDelim, "/a/b.txt" gives "/a" and "/b.txt" gives "/", so the root survives.
    if (i > 1 && FileName[i - 1] == PathDelim && !IsDelimiter(QString(PathDelim), FileName, i - 1))
        --i;
    return Copy(FileName, 1, i);
}

QString ExtractFileExt(const QString& FileName)
{
    // Looking for the dot and PathDelim together keeps a dot in a directory name from counting: in
    // "dir.d/file" the / is found last and there is no extension. The result includes its dot.
    const int i = LastDelimiter(QStringLiteral(".") + PathDelim, FileName);
    if (i > 0 && FileName[i - 1] == u'.')
        return Copy(FileName, i);
    return QString();
}

QString ChangeFileExt(const QString& FileName, const QString& Extension)
{
    int i = LastDelimiter(QStringLiteral(".") + PathDelim, FileName);
    // With no extension to replace, i is set just past the end so that the whole name is kept.
    // Extension must bring its own dot: "a.txt" with ".bak" is "a" + ".bak".
    if (i == 0 || FileName[i - 1] != u'.')
        i = int(FileName.size()) + 1;
    return Copy(FileName, 1, i - 1) + Extension;
}

bool IsPathDelimiter(const QString& S, int Index)
{
    return Index >= 1 && Index <= S.size() && S[Index - 1] == PathDelim;
}

QString IncludeTrailingPathDelimiter(const QString& S)
{
    // An empty S has no last character to test, so it becomes a lone PathDelim.
    return IsPathDelimiter(S, int(S.size())) ? S : S + PathDelim;
}

QString ExcludeTrailingPathDelimiter(const QString& S)
{
    // Only one delimiter is removed, and a path that is nothing but PathDelim becomes empty.
    return IsPathDelimiter(S, int(S.size())) ? S.left(S.size() - 1) : S;
}
