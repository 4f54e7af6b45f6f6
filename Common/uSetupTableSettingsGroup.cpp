/*
 * Answers typed questions about columns of the Setup table from a copy held in memory. A getter
 * names its column and calls a Read method, which goes through GetFieldValue to GetSetupTable,
 * where the copy is fetched again once it is ten minutes old. Any read can therefore lead to a
 * server call, and two reads in a row may see different fetches. The Read methods also decide what
 * a null column means: empty text, false, zero or a given default time.
 */
#include "Common/uSetupTableSettingsGroup.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDatasetRetrievalServiceHelper.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Variants.h"

namespace {

const QString SetupTableQuery = QStringLiteral("TSetupTableSettingsGroup.SetupTable");
// Compared with whole minutes: at 9 minutes 59 seconds the copy is still used, at 10 minutes it is
// fetched again.
constexpr qint64 RefetchAfterMinutes = 10;

} // namespace

// Neither the table nor any data is fetched here; that waits for the first read. The age check and
// the fetch stamp both use m_clock, so they always compare times from one source.
TSetupTableSettingsGroup::TSetupTableSettingsGroup(TqmConfigManager* AManager)
    : TConfigGroup(AManager), m_clock([] { return Now(); })
{}

TSetupTableSettingsGroup::~TSetupTableSettingsGroup() = default;

// Makes the table once and returns the same one afterwards, so a pointer handed out earlier still
// refers to the table that later fetches fill.
TkbmMemTable* TSetupTableSettingsGroup::EnsureTable()
{
    if (!m_setupTable) {
        m_setupTable = new TkbmMemTable(this);
        // Set while the table is new, before any fetch can fill it.
        m_setupTable->SetAllDataFormat(TQuorvelDataLayer::BinaryStreamFormat());
    }
    return m_setupTable;
}

// The gate for the column reads: it makes the table if needed, checks its age and only then hands
// it out. RefreshSetupTable skips the age check and fetches at once.
TkbmMemTable* TSetupTableSettingsGroup::GetSetupTable()
{
    EnsureTable();
    if (MinutesBetween(m_clock(), m_lastFetch) >= RefetchAfterMinutes)
        RefreshSetupTable();
    return m_setupTable;
}

void TSetupTableSettingsGroup::RefreshSetupTable()
{
    // Stamped before the call, so a fetch that raises is not repeated by every following read; the
    // next attempt by age comes ten minutes later.
    m_lastFetch = m_clock();
    // The revision token of the last fetch goes along, so the service can answer that there is no
    // new data. EnsureTable is called again because a refresh may come before any read.
    TQuorvelDatasetRetrievalServiceHelper::GetInstance()->RetrieveDataset(EnsureTable(), SetupTableQuery, {},
                                                                          m_revisionToken);
}

QVariant TSetupTableSettingsGroup::GetFieldValue(const QString& AColumnName)
{
    // Reads from the current record of the table, so code that is given the table must not leave
    // it on another row.
    return GetSetupTable()->FieldByName(AColumnName)->Value();
}

QString TSetupTableSettingsGroup::ReadString(const QString& AColumnName)
{
    const QVariant v = GetFieldValue(AColumnName);
    // Null and an empty text give the same result, so callers cannot tell them apart.
    return VarIsNull(v) ? QString() : VarToStr(v);
}

bool TSetupTableSettingsGroup::ReadBool(const QString& AColumnName)
{
    const QVariant v = GetFieldValue(AColumnName);
    if (VarIsNull(v) || VarIsEmpty(v))
        return false;
    // A Boolean true stands for -1, as a variant compare makes it; 1 is not true here.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // The number must be exactly -1: -1 gives true, 0 and 1 give false. A text gives false even
    // when it reads "-1", since the check is on the type of the value.
    return VarIsNumeric(v) && VarAsDouble(v) == -1.0;
}

double TSetupTableSettingsGroup::ReadFloat(const QString& AColumnName)
{
    const QVariant v = GetFieldValue(AColumnName);
    // Null is caught before the conversion, so an unset column reads as 0.0 and looks like a
    // stored zero.
    return VarIsNull(v) || VarIsEmpty(v) ? 0.0 : VarAsDouble(v);
}

Currency TSetupTableSettingsGroup::ReadCurrency(const QString& AColumnName)
{
    const QVariant v = GetFieldValue(AColumnName);
    // Read directly as Currency rather than through ReadFloat, so the amount does not pass through
    // a double here.
    return VarIsNull(v) || VarIsEmpty(v) ? Currency(0) : VarAsCurrency(v);
}

int TSetupTableSettingsGroup::ReadInteger(const QString& AColumnName)
{
    const QVariant v = GetFieldValue(AColumnName);
    return VarIsNull(v) || VarIsEmpty(v) ? 0 : VarAsInteger(v);
}

TDateTime TSetupTableSettingsGroup::ReadTime(const QString& AColumnName, const QString& ADefault)
{
    QString text = ReadString(AColumnName);
    // The default replaces a null or empty column only. Any other text goes to StrToTime, which
    // raises if it is not a time.
    if (text.isEmpty())
        text = ADefault;
    return StrToTime(text);
}

bool TSetupTableSettingsGroup::GetAllowAllAllocChart()
{
    return ReadBool(QStringLiteral("ALLOW_ALL_ALLOC_CHART"));
}

bool TSetupTableSettingsGroup::GetNextRentalNo()
{
    // Read as a number and not with ReadBool, so any value but 0 gives true: a 1 is true here,
    // though ReadBool would call it false.
    return ReadInteger(QStringLiteral("Next Rental No")) != 0;
}

QString TSetupTableSettingsGroup::GetDefFieldTitle(int AIndex)
{
    // The index goes into the column name unchecked: 3 reads "DefField_Title_3", the column
    // GetDefFieldTitle3 also reads. An index must therefore match an existing column.
    return ReadString(QStringLiteral("DefField_Title_%1").arg(AIndex));
}

QString TSetupTableSettingsGroup::GetCliDefFieldTitle1()
{
    // The client titles have their own columns with the "Cli_" prefix, numbered 1 to 15, and are
    // not reached by GetDefFieldTitle.
    return ReadString(QStringLiteral("Cli_DefField_Title_1"));
}

QString TSetupTableSettingsGroup::GetCliDefFieldTitle2()
{
    return ReadString(QStringLiteral("Cli_DefField_Title_2"));
}

QString TSetupTableSettingsGroup::GetCliDefFieldTitle3()
{
    return ReadString(QStringLiteral("Cli_DefField_Title_3"));
}

QString TSetupTableSettingsGroup::GetCliDefFieldTitle4()
{
    return ReadString(QStringLiteral("Cli_DefField_Title_4"));
}

QString TSetupTableSettingsGroup::GetCliDefFieldTitle5()
{
    return ReadString(QStringLiteral("Cli_DefField_Title_5"));
}

QString TSetupTableSettingsGroup::GetCliDefFieldTitle6()
{
    return ReadString(QStringLiteral("Cli_DefField_Title_6"));
}

QString TSetupTableSettingsGroup::GetCliDefFieldTitle7()
{
    return ReadString(QStringLiteral("Cli_DefField_Title_7"));
}

QString TSetupTableSettingsGroup::GetCliDefFieldTitle8()
{
    return ReadString(QStringLiteral("Cli_DefField_Title_8"));
}

QString TSetupTableSettingsGroup::GetCliDefFieldTitle9()
{
    return ReadString(QStringLiteral("Cli_DefField_Title_9"));
}

QString TSetupTableSettingsGroup::GetCliDefFieldTitle10()
{
    return ReadString(QStringLiteral("Cli_DefField_Title_10"));
}

QString TSetupTableSettingsGroup::GetCliDefFieldTitle11()
{
    return ReadString(QStringLiteral("Cli_DefField_Title_11"));
}

QString TSetupTableSettingsGroup::GetCliDefFieldTitle12()
{
    return ReadString(QStringLiteral("Cli_DefField_Title_12"));
}

QString TSetupTableSettingsGroup::GetCliDefFieldTitle13()
{
    return ReadString(QStringLiteral("Cli_DefField_Title_13"));
}

QString TSetupTableSettingsGroup::GetCliDefFieldTitle14()
{
    return ReadString(QStringLiteral("Cli_DefField_Title_14"));
}

QString TSetupTableSettingsGroup::GetCliDefFieldTitle15()
{
    return ReadString(QStringLiteral("Cli_DefField_Title_15"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle1()
{
    // Same column as GetDefFieldTitle(1); a renamed column has to be changed in both places. These
    // titles run to 20, five more than the client ones.
    return ReadString(QStringLiteral("DefField_Title_1"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle2()
{
    return ReadString(QStringLiteral("DefField_Title_2"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle3()
{
    return ReadString(QStringLiteral("DefField_Title_3"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle4()
{
    return ReadString(QStringLiteral("DefField_Title_4"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle5()
{
    return ReadString(QStringLiteral("DefField_Title_5"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle6()
{
    return ReadString(QStringLiteral("DefField_Title_6"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle7()
{
    return ReadString(QStringLiteral("DefField_Title_7"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle8()
{
    return ReadString(QStringLiteral("DefField_Title_8"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle9()
{
    return ReadString(QStringLiteral("DefField_Title_9"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle10()
{
    return ReadString(QStringLiteral("DefField_Title_10"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle11()
{
    return ReadString(QStringLiteral("DefField_Title_11"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle12()
{
    return ReadString(QStringLiteral("DefField_Title_12"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle13()
{
    return ReadString(QStringLiteral("DefField_Title_13"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle14()
{
    return ReadString(QStringLiteral("DefField_Title_14"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle15()
{
    return ReadString(QStringLiteral("DefField_Title_15"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle16()
{
    return ReadString(QStringLiteral("DefField_Title_16"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle17()
{
    return ReadString(QStringLiteral("DefField_Title_17"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle18()
{
    return ReadString(QStringLiteral("DefField_Title_18"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle19()
{
    return ReadString(QStringLiteral("DefField_Title_19"));
}

QString TSetupTableSettingsGroup::GetDefFieldTitle20()
{
    return ReadString(QStringLiteral("DefField_Title_20"));
}

TDateTime TSetupTableSettingsGroup::GetDefaultAM()
{
    // With nothing stored, "08:00" is parsed to a third of a day, as a TDateTime holds time as a
    // fraction.
    return ReadTime(QStringLiteral("Default AM"), QStringLiteral("08:00"));
}

TDateTime TSetupTableSettingsGroup::GetDefaultPM()
{
    // The fallback "18:00" parses to 0.75 of a day.
    return ReadTime(QStringLiteral("Default PM"), QStringLiteral("18:00"));
}

bool TSetupTableSettingsGroup::GetFinishOutstandingBalance()
{
    // A null column gives false, so this option is off until -1 or a Boolean true is stored.
    return ReadBool(QStringLiteral("finish_outstanding_balance"));
}

bool TSetupTableSettingsGroup::GetSundInvManualInvNo()
{
    return ReadBool(QStringLiteral("SundInvManualInvNo"));
}

bool TSetupTableSettingsGroup::GetNoOutstandingCCBalances()
{
    return ReadBool(QStringLiteral("NoOutstandingCCBalances"));
}

QString TSetupTableSettingsGroup::GetSalesInvInvType()
{
    // An empty result can mean a null column as well as an empty one.
    return ReadString(QStringLiteral("SALES_INV_INV_TYPE"));
}

QString TSetupTableSettingsGroup::GetSundInvInvType()
{
    return ReadString(QStringLiteral("SundInvInvType"));
}

QString TSetupTableSettingsGroup::GetPBInvType()
{
    return ReadString(QStringLiteral("PBInvType"));
}

Currency TSetupTableSettingsGroup::GetUnleadedPencePerLitre()
{
    // An unset price reads as 0, the same as a price of zero, so a caller that multiplies by it
    // gets no charge and no error.
    return ReadCurrency(QStringLiteral("Unleaded_Pence_Per_Litre"));
}

Currency TSetupTableSettingsGroup::GetDieselPencePerLitre()
{
    return ReadCurrency(QStringLiteral("Diesel_Pence_Per_Litre"));
}

Currency TSetupTableSettingsGroup::GetLeadedPencePerLitre()
{
    return ReadCurrency(QStringLiteral("Leaded_Pence_Per_Litre"));
}

int TSetupTableSettingsGroup::GetDisassociateBookings()
{
    // Returned as the number itself, so -1 and 1 stay distinct for the caller and null becomes 0.
    return ReadInteger(QStringLiteral("DISASSOCIATE_BOOKINGS"));
}

bool TSetupTableSettingsGroup::GetLockRemoteMoveBooking()
{
    return ReadBool(QStringLiteral("LOCK_REMOTE_MOVE_BOOKING"));
}

QString TSetupTableSettingsGroup::GetBookingQuestion5Text()
{
    return ReadString(QStringLiteral("Booking Question 5 Text"));
}

QString TSetupTableSettingsGroup::GetBookingQuestion6Text()
{
    return ReadString(QStringLiteral("Booking Question 6 Text"));
}

QString TSetupTableSettingsGroup::GetMotoringAccidentsText()
{
    return ReadString(QStringLiteral("Motoring Accidents Text"));
}

QString TSetupTableSettingsGroup::GetPhysicalMentalText()
{
    return ReadString(QStringLiteral("Physical Mental Text"));
}

QString TSetupTableSettingsGroup::GetPreviousConvictionsText()
{
    return ReadString(QStringLiteral("Previous Convictions Text"));
}

QString TSetupTableSettingsGroup::GetProposalsDeclinedText()
{
    return ReadString(QStringLiteral("Proposals Declined Text"));
}

QString TSetupTableSettingsGroup::GetDriverRequirements()
{
    return ReadString(QStringLiteral("DRIVER_REQUIREMENTS"));
}

int TSetupTableSettingsGroup::GetGraceMinutes()
{
    // A null column means no grace at all, that is 0 minutes.
    return ReadInteger(QStringLiteral("GRACE_MINUTES"));
}

bool TSetupTableSettingsGroup::GetDefaultRivalInsurance()
{
    // TRivalConfigGroup reads this column and the next two by name through ReadBool, as defaults
    // for its own settings. It does not call these getters, so a changed column name must be
    // changed there too.
    return ReadBool(QStringLiteral("DEFAULT_RIVAL_INSURANCE"));
}

bool TSetupTableSettingsGroup::GetRivalInsuranceAvailable()
{
    return ReadBool(QStringLiteral("RIVAL_INSURANCE_AVAILABLE"));
}

bool TSetupTableSettingsGroup::GetRivalInsuranceInvisible()
{
    return ReadBool(QStringLiteral("RIVAL_INSURANCE_INVISIBLE"));
}

bool TSetupTableSettingsGroup::GetVehicleChecksEnabled()
{
    return ReadBool(QStringLiteral("VEHICLE_CHECKS_ENABLED"));
}
