#pragma once

#include "vcl/Classes.h"
#include "vcl/Exceptions.h"

#include <QString>

// Raised by the screens that refuse a failed lookup; the message is FormatPostcodeError's.
VCL_DECLARE_EXCEPTION(EPostcodeException, Exception)

// The result codes of a lookup.
enum TPostcodeResult : int {
    pcNoError = 0,
    pcGeneralError = 1,
    pcCannotConnect = 2,
    pcCannotFindDatabase = 3,
    pcCannotOpenDatabase = 4,
    pcPostcodeInvalid = 5,
    pcPostcodeNotFound = 6,
    pcNoMatches = 7,
    pcUserCancelled = 8,
    pcLookupsRefused = 9,
};

// The text shown for a result code.
QString GetPostcodeErrorText(int ACode);
// "!" + code + "!" + text; the code's own text when AText is empty.
QString FormatPostcodeError(int ACode, const QString& AText);

// What a typed text is made of: the leading digits and everything from the first non-digit.
struct TPostcodeParts
{
    QString HouseNumber;
    QString Postcode;
};
TPostcodeParts SplitPostcodeText(const QString& AText);

// The address lines a successful lookup gives.
struct TPostcodeAddress
{
    QString Line1, Line2, Town, County, Postcode;
};

// The one module per process that performs lookups; created on first use under a lock.
class TInternaldmPostcodes : public TComponent
{
    Q_OBJECT
public:
    static TInternaldmPostcodes* GetInstance();
    static void FreeInstance();

    int LookupPostcode(const QString& AText, TPostcodeAddress& AAddress);

private:
    TInternaldmPostcodes() = default;
};

// The component screens create for a lookup; it keeps nothing of its own.
class TDMPostcodes : public TComponent
{
    Q_OBJECT
public:
    explicit TDMPostcodes(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    // Writes the out values only when the result is 0.
    int LookupPostcode(const QString& AText, QString& ALine1, QString& ALine2, QString& ATown, QString& ACounty,
                       QString& APostcode);
    int LookupPostcode(const QString& AText, TPostcodeAddress& AAddress);
};

// Frees the shared module and the postcode service helper at program end.
void FinalizePostcodeUnit();
