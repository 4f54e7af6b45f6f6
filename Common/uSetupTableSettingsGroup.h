#pragma once

#include "Common/qmConfigManager.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QString>
#include <QVariant>

#include <functional>

class TkbmMemTable;

// The hire company's older settings: the columns of the one row of the server's Setup
// table, read from a local copy that is fetched again once it is ten minutes old (the
// fetch carries the copy's revision token, so an unchanged row does not travel again).
// Binds no keys to any repository.
class TSetupTableSettingsGroup : public TConfigGroup
{
    Q_OBJECT
public:
    explicit TSetupTableSettingsGroup(TqmConfigManager* AManager);
    ~TSetupTableSettingsGroup() override;

    QString GetSectionName() override { return QStringLiteral("Setup"); }

    // The copy, fetched first when the last fetch is ten whole minutes old or there was none.
    TkbmMemTable* GetSetupTable();
    // Fetches now. The time of the fetch is taken before the request, so a failed fetch is
    // tried again only after ten minutes; meanwhile reads use what the table holds.
    void RefreshSetupTable();

    // A column's value; a column the copy lacks raises "Field '<name>' not found".
    QVariant GetFieldValue(const QString& AColumnName);
    QString ReadString(const QString& AColumnName);    // Null: empty
    bool ReadBool(const QString& AColumnName);         // true only for a Boolean true or -1
    double ReadFloat(const QString& AColumnName);      // Null: 0
    Currency ReadCurrency(const QString& AColumnName); // Null: 0; four places exactly
    int ReadInteger(const QString& AColumnName);       // Null: 0

    bool GetAllowAllAllocChart();
    bool GetNextRentalNo();
    // "DefField_Title_<n>" (1 to 20), the title of the vehicle's user-defined text n.
    QString GetDefFieldTitle(int AIndex);
    QString GetCliDefFieldTitle1();
    QString GetCliDefFieldTitle2();
    QString GetCliDefFieldTitle3();
    QString GetCliDefFieldTitle4();
    QString GetCliDefFieldTitle5();
    QString GetCliDefFieldTitle6();
    QString GetCliDefFieldTitle7();
    QString GetCliDefFieldTitle8();
    QString GetCliDefFieldTitle9();
    QString GetCliDefFieldTitle10();
    QString GetCliDefFieldTitle11();
    QString GetCliDefFieldTitle12();
    QString GetCliDefFieldTitle13();
    QString GetCliDefFieldTitle14();
    QString GetCliDefFieldTitle15();
    QString GetDefFieldTitle1();
    QString GetDefFieldTitle2();
    QString GetDefFieldTitle3();
    QString GetDefFieldTitle4();
    QString GetDefFieldTitle5();
    QString GetDefFieldTitle6();
    QString GetDefFieldTitle7();
    QString GetDefFieldTitle8();
    QString GetDefFieldTitle9();
    QString GetDefFieldTitle10();
    QString GetDefFieldTitle11();
    QString GetDefFieldTitle12();
    QString GetDefFieldTitle13();
    QString GetDefFieldTitle14();
    QString GetDefFieldTitle15();
    QString GetDefFieldTitle16();
    QString GetDefFieldTitle17();
    QString GetDefFieldTitle18();
    QString GetDefFieldTitle19();
    QString GetDefFieldTitle20();
    TDateTime GetDefaultAM();
    TDateTime GetDefaultPM();
    bool GetFinishOutstandingBalance();
    bool GetSundInvManualInvNo();
    bool GetNoOutstandingCCBalances();
    QString GetSalesInvInvType();
    QString GetSundInvInvType();
    QString GetPBInvType();
    Currency GetUnleadedPencePerLitre();
    Currency GetDieselPencePerLitre();
    Currency GetLeadedPencePerLitre();
    int GetDisassociateBookings();
    bool GetLockRemoteMoveBooking();
    QString GetBookingQuestion5Text();
    QString GetBookingQuestion6Text();
    QString GetMotoringAccidentsText();
    QString GetPhysicalMentalText();
    QString GetPreviousConvictionsText();
    QString GetProposalsDeclinedText();
    QString GetDriverRequirements();
    int GetGraceMinutes();
    bool GetDefaultRivalInsurance();
    bool GetRivalInsuranceAvailable();
    bool GetRivalInsuranceInvisible();
    bool GetVehicleChecksEnabled();

    const QString& RevisionToken() const { return m_revisionToken; }
    TDateTime LastFetch() const { return m_lastFetch; }
    // The clock the age of the copy is measured with (Now unless replaced).
    void SetClock(std::function<TDateTime()> AClock) { m_clock = std::move(AClock); }

protected:
    void RegisterSettings() override {}

private:
    // The text of the column, ADefault when empty, as a time of day; EConvertError
    // "'<text>' is not a valid time" for a text that is not one.
    TDateTime ReadTime(const QString& AColumnName, const QString& ADefault);
    TkbmMemTable* EnsureTable();

    TkbmMemTable* m_setupTable = nullptr;
    TDateTime m_lastFetch;
    QString m_revisionToken;
    std::function<TDateTime()> m_clock;
};
