#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

// Delphi's string routines over QString. Positions are 1-based as in Delphi: the first
// character is at 1 and "not found" is 0. UpperCase/LowerCase/CompareText/SameText touch
// ASCII letters only, as Delphi's do; the Ansi* routines are the full Unicode forms.

// Removes every character <= #32 (control characters included), not only blanks.
QString Trim(const QString& S);
QString TrimLeft(const QString& S);
QString TrimRight(const QString& S);

int Pos(const QString& SubStr, const QString& S);                   // 0 when absent or SubStr empty
int PosEx(const QString& SubStr, const QString& S, int Offset = 1); // 0 when Offset < 1
int LastDelimiter(const QString& Delimiters, const QString& S);     // 0 when none
bool IsDelimiter(const QString& Delimiters, const QString& S, int Index);

// Index < 1 counts as 1, a count past the end is cut, Count <= 0 gives "".
QString Copy(const QString& S, int Index, int Count = INT_MAX);
// Nothing happens unless 1 <= Index <= Length(S) and Count > 0.
void Delete(QString& S, int Index, int Count);
// Index < 1 inserts at the start, past the end appends.
void Insert(const QString& Source, QString& S, int Index);
QString LeftStr(const QString& S, int Count);
QString RightStr(const QString& S, int Count);
QString MidStr(const QString& S, int From, int Count);

QString UpperCase(const QString& S);
QString LowerCase(const QString& S);
QString AnsiUpperCase(const QString& S);
QString AnsiLowerCase(const QString& S);

int CompareStr(const QString& S1, const QString& S2);  // ordinal
int CompareText(const QString& S1, const QString& S2); // ordinal, ASCII letters folded
bool SameStr(const QString& S1, const QString& S2);
bool SameText(const QString& S1, const QString& S2);
// Case-insensitive Unicode comparison; AnsiCompareStr orders by it first and puts a lower-case
// letter before its capital on a tie ("a" < "A" < "b"), as the Windows collation does.
int AnsiCompareText(const QString& S1, const QString& S2);
int AnsiCompareStr(const QString& S1, const QString& S2);
bool AnsiSameText(const QString& S1, const QString& S2);
bool AnsiSameStr(const QString& S1, const QString& S2);

// Delphi's set of replace flags: StringReplace(S, a, b, rfReplaceAll | rfIgnoreCase).
using TReplaceFlags = unsigned;
enum : unsigned { rfReplaceAll = 1u, rfIgnoreCase = 2u };
QString StringReplace(const QString& S, const QString& OldPattern, const QString& NewPattern, TReplaceFlags Flags = 0);

QString QuotedStr(const QString& S); // 'it''s'
QString AnsiQuotedStr(const QString& S, QChar Quote);
// Reads a quoted string starting at the 0-based position Pos (which must hold Quote):
// doubled quotes become one, an unterminated string runs to the end. Pos moves past it.
// Returns "" and leaves Pos when S[Pos] is not Quote.
QString AnsiExtractQuotedStr(const QString& S, qsizetype& Pos, QChar Quote);
// The unquoted text of S; S itself when it is not a quoted string.
QString AnsiDequotedStr(const QString& S, QChar Quote);

QString IntToStr(int Value);
QString IntToStr(qint64 Value);
// qsizetype is long here: without this, IntToStr(list.size()) would be ambiguous.
inline QString IntToStr(long Value)
{
    return IntToStr(qint64(Value));
}
// Upper-case hex padded to Digits; negative values show their two's complement.
QString IntToHex(int Value, int Digits);
QString IntToHex(qint64 Value, int Digits);
inline QString IntToHex(long Value, int Digits)
{
    return IntToHex(qint64(Value), Digits);
}

// Delphi's Val rules: leading spaces skipped, an optional sign, then decimal digits or hex
// after "$", "x" or "0x"; anything after the digits (trailing blanks too) is rejected.
// Errors raise EConvertError "'%s' is not a valid integer value".
int StrToInt(const QString& S);
qint64 StrToInt64(const QString& S);
int StrToIntDef(const QString& S, int Default);
qint64 StrToInt64Def(const QString& S, qint64 Default);
bool TryStrToInt(const QString& S, int& Value);
bool TryStrToInt64(const QString& S, qint64& Value);

// "-1"/"0", or "True"/"False" with UseBoolStrs.
QString BoolToStr(bool B, bool UseBoolStrs = false);
// A number as StrToFloat reads it (zero is false) or "True"/"False" in any case;
// else EConvertError "'%s' is not a valid boolean value".
bool StrToBool(const QString& S);
bool StrToBoolDef(const QString& S, bool Default);
bool TryStrToBool(const QString& S, bool& Value);

bool ContainsStr(const QString& AText, const QString& ASubText);
bool ContainsText(const QString& AText, const QString& ASubText); // false for an empty ASubText
bool StartsStr(const QString& ASubText, const QString& AText);
bool StartsText(const QString& ASubText, const QString& AText);
bool EndsStr(const QString& ASubText, const QString& AText);
bool EndsText(const QString& ASubText, const QString& AText);

QString DupeString(const QString& AText, int ACount);
QString StringOfChar(QChar Ch, int Count);

// File names with '/' as the path delimiter.
inline constexpr QChar PathDelim = u'/';
QString ExtractFileName(const QString& FileName);
QString ExtractFilePath(const QString& FileName); // with its trailing '/'
QString ExtractFileDir(const QString& FileName);  // without it (except for the root)
QString ExtractFileExt(const QString& FileName);  // with its dot, "" when none
QString ChangeFileExt(const QString& FileName, const QString& Extension);
bool IsPathDelimiter(const QString& S, int Index);
// As Delphi: "" becomes "/" and "/" becomes "".
QString IncludeTrailingPathDelimiter(const QString& S);
QString ExcludeTrailingPathDelimiter(const QString& S);
