#pragma once

#include "vcl/DateTime.h"
#include "vcl/Classes.h"

#include <QString>

// Card checks: the type by name, the digit count, the issuer prefix, the check digit, and
// the expiry and start months.
class TCreditCardVerify : public TComponent
{
    Q_OBJECT
public:
    enum TCardType {
        ctAmex = 0,
        ctVisa = 1,
        ctMasterCard = 2,
        ctDiscover = 3,
        ctMaestro = 4,
        ctDiners = 5,
        ctSolo = 6,
        ctVisaElectron = 7,
        ctSwitch = 8,
        ctJcb = 9,
        ctUnknown = 10
    };
    enum TCardStatus { csValid = 0, csInvalid = 1, csExpired = 2 };

    explicit TCreditCardVerify(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    // The name in upper case; false (and type 10) when it is not one the table knows.
    bool SetCardType(const QString& AName);
    int CardType() const { return m_cardType; }
    QString CardNumber;

    // MM/YY, MMYY, MM-YY and MM/YYYY; EConvertError for a month outside 1 to 12.
    void SetExpiryDate(const QString& AText);
    // The last second of the month; a year below 100 is 2000 and up.
    void SetExpiryMonthYear(int AMonth, int AYear);
    TDateTime ExpiryDate() const { return m_expiry; }

    bool IsNumberValid() const;
    bool IsNumberInvalid() const { return !IsNumberValid(); }
    static bool CheckDigitIsValid(const QString& ADigits);
    // Now is before the expiry; AToday for tests.
    bool IsNotExpired(TDateTime ANow) const { return ANow < m_expiry; }
    int GetExpiryStatus(TDateTime ANow) const { return IsNotExpired(ANow) ? 0 : csExpired; }
    int GetCardStatus(TDateTime ANow) const;
    // The expiry set as a start: true while now is before the first day of its month.
    bool IsBeforeStartMonth(TDateTime ANow) const;

    // The month and year texts of MMYY, M/YY, MM/YY, MM-YY and MM/YYYY; other lengths give none.
    static void SplitCardDateText(const QString& AText, QString& AMonth, QString& AYear);
    // The month and year parts of a card date text (an empty or non-numeric part counts as 1).
    static void SplitCardDate(const QString& AText, int& AMonth, int& AYear);
    static bool IsLeapYear(int AYear);

private:
    int m_cardType = ctUnknown;
    TDateTime m_expiry;
};
