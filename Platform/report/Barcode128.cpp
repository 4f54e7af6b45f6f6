/*
 * Turns a text into the bar and space widths of a Code 128 symbol. Code128Symbols checks the
 * characters, chooses between sets B and C as it walks the text and appends the check symbol.
 * EncodeCode128 then replaces each symbol value with its width pattern and adds the stop pattern.
 * The functions keep no state, and a character that does not fit ends the work with EReport before
 * a symbol is made.
 */
#include "report/Barcode128.h"

#include "report/ReportLayout.h"

namespace {

// Bar and space widths of the symbols 0 to 105; the stop symbol follows.
const char* const Patterns[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
// Seven widths instead of six, so the code ends on a bar as it began with one.
const char* const Stop = "2331112";

constexpr int StartB = 104, StartC = 105, CodeB = 100, CodeC = 99;

// Counts the digits from AFrom on, 0 at the end of the text. QChar::isDigit also accepts digits of
// other scripts, hence the bound of 128.
int DigitRun(const QString& AText, int AFrom)
{
    int n = 0;
    while (AFrom + n < AText.size() && AText[AFrom + n].isDigit() && AText[AFrom + n].unicode() < 128)
        ++n;
    return n;
}

} // namespace

// "1234" gives 105, 12, 34 and the check symbol 82. "A12345" gives 104, 33, 17, 99, 23, 45 and the
// check symbol 64.
QList<int> Code128Symbols(const QString& AText)
{
    for (const QChar c : AText)
        if (c.unicode() < 32 || c.unicode() > 126)
            throw EReport(QStringLiteral("A Code 128 bar code cannot hold \"%1\"").arg(AText));
    QList<int> symbols;
    // Set C packs digit pairs: worth it for four digits or more (or a text of digits only).
    bool inC =
        DigitRun(AText, 0) >= 4 || (AText.size() >= 2 && DigitRun(AText, 0) == AText.size() && AText.size() % 2 == 0);
    symbols << (inC ? StartC : StartB);
    int i = 0;
    while (i < AText.size()) {
        if (inC) {
            if (DigitRun(AText, i) >= 2) {
                symbols << AText.mid(i, 2).toInt();
                i += 2;
                continue;
            }
            // Fewer than two digits are left, so set C cannot go on. The character falls through
            // to set B below: "12345" ends with CodeB and 21 for the "5".
            symbols << CodeB;
            inC = false;
        }
        const int run = DigitRun(AText, i);
        if (run >= 4) {
            // An odd run keeps its first digit in set B so the rest pairs up.
            if (run % 2 == 1) {
                symbols << AText[i].unicode() - 32;
                ++i;
            }
            symbols << CodeC;
            inC = true;
            continue;
        }
        // Set B numbers the printable characters from the blank on, so "A" (65) is symbol 33.
        symbols << AText[i].unicode() - 32;
        ++i;
    }
    // The start symbol counts once and each later symbol by its position. For "1234" that is 105 +
    // 12 * 1 + 34 * 2 = 185, and 185 % 103 = 82.
    int check = symbols.first();
    for (int k = 1; k < symbols.size(); ++k)
        check += symbols[k] * k;
    symbols << check % 103;
    return symbols;
}

// Every symbol adds six widths, an even number, so each one starts on a bar again. "1234" makes
// four symbols and thus 4 * 6 + 7 = 31 widths.
QList<int> EncodeCode128(const QString& AText)
{
    QList<int> widths;
    for (const int s : Code128Symbols(AText))
        for (const char* p = Patterns[s]; *p; ++p)
            widths << (*p - '0');
    for (const char* p = Stop; *p; ++p)
        widths << (*p - '0');
    return widths;
}
