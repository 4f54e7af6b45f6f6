#include "Source/booking/UCSBOOKING.h"
#include "ClientCommon/uGlobalCC.h"

#include "Common/uQVExceptions.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "Common/uQuorvelNetworkConfigGroup.h"
#include "Source/booking/IBookingClients.h"
#include "Source/booking/IBookingDetailWindows.h"
#include "Source/booking/IBookingPayments.h"
#include "Source/booking/IBookingAlertNotes.h"
#include "Source/booking/IBookingVISClaim.h"
#include "Source/booking/IBookingVIS.h"
#include "Source/booking/uAdditionalDriver.h"
#include "Source/risk/uRiskCheck.h"
#include "Source/vehicles/UdmVehicle.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "contracts/ClientServiceContract.h"
#include "memtable/FieldAccess.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

namespace {

bool HasRow(TDataSet* ADataSet)
{
    return ADataSet && ADataSet->Active() && !ADataSet->IsEmpty();
}

} // namespace

bool TCSBOOKING::CanChangeClient()
{
    static const QStringList open{QStringLiteral("ENQUIRY"),      QStringLiteral("BOOKING"), QStringLiteral("OVERDUE_PU"),
                                  QStringLiteral("CHECKING OUT"), QStringLiteral("CENTRAL"), QStringLiteral("UNCONFIRMED")};
    if (!open.contains(GetStatus())) {
        MessageDlg(QStringLiteral("You may only change the client if the booking has not yet been checked out."), mtInformation, {mbOK});
        return false;
    }
    if (GetHasPayments()) {
        MessageDlg(QStringLiteral("You must zero out the payments before changing the client."), mtInformation, {mbOK});
        return false;
    }
    return true;
}

void TCSBOOKING::CopyClientContacts(const QString& AClientNo)
{
    if (m_bookingContacts->Active()) {
        while (!m_bookingContacts->IsEmpty()) {
            m_bookingContacts->First();
            m_bookingContacts->Delete();
        }
    } else {
        m_bookingContacts->ParamByName(QStringLiteral("iBooking_no")).Value = GetBookingNo();
        m_bookingContacts->Open();
        while (!m_bookingContacts->IsEmpty()) {
            m_bookingContacts->First();
            m_bookingContacts->Delete();
        }
    }
    m_clientContacts->Close();
    m_clientContacts->ParamByName(QStringLiteral("iclient_no")).Value = AClientNo;
    m_clientContacts->Open();
    for (m_clientContacts->First(); !m_clientContacts->Eof(); m_clientContacts->Next()) {
        m_bookingContacts->Append();
        m_bookingContacts->FieldByName(QStringLiteral("BOOKING_CONTACT_ID"))->SetAsString(GetNextID());
        m_bookingContacts->FieldByName(QStringLiteral("BOOKING_NO"))->SetAsString(GetBookingNo());
        for (const char* f : {"CONTACT_NAME", "CONTACT_EMAIL", "COMPANION_CONTACT", "CONTACT_PHONE"})
            m_bookingContacts->FieldByName(QString::fromLatin1(f))->SetAsVariant(m_clientContacts->FieldByName(QString::fromLatin1(f))->AsVariant());
        m_bookingContacts->Post();
    }
    m_clientContacts->Close();
}

void TCSBOOKING::AssignClient(const QString& AClientNo)
{
    CheckBookingOpen();
    const QString oldRate = m_client->Active() ? FieldText(m_client, QStringLiteral("Tariff Rate")).trimmed() : QString();
    const QString oldClient = GetTrimmedClientNo();
    const QString newClient = AClientNo.trimmed();
    const bool changed = oldClient != newClient;
    if (changed && !CanChangeClient())
        return;
    const bool usedOwnCover = BookingInt(QStringLiteral("Use_Client_INS")) == -1;

    if (changed)
        CopyClientContacts(newClient);
    LoadBookingClient(newClient);
    // The hirer's standing drivers are read again with the hirer.
    if (m_clientDrivers)
        m_clientDrivers->Close();
    SetChargeVAT(FieldInt(m_client, QStringLiteral("NoVATClient")) != -1);

    if (changed) {
        EditDataset(m_booking);
        TField* invoiceClient = m_booking->FindField(QStringLiteral("invoice_client_pkey"));
        if (invoiceClient && invoiceClient->AsString().trimmed() == oldClient)
            invoiceClient->SetAsString(newClient);
        m_booking->FieldByName(QStringLiteral("Client No"))->SetAsString(newClient);
        const int vor = FieldInt(m_client, QStringLiteral("VOR Type"));
        m_booking->FieldByName(QStringLiteral("VOR"))->SetAsInteger(vor);
        m_booking->FieldByName(QStringLiteral("InvoiceInAdvance"))->SetAsInteger(FieldInt(m_client, QStringLiteral("InvoiceInAdvance")));
        m_booking->FieldByName(QStringLiteral("Cust is an Account"))->SetAsInteger(GetIsAccountClient() ? -1 : 0);
        m_booking->FieldByName(QStringLiteral("Contact Name"))->SetAsString(FieldText(m_client, QStringLiteral("Contact Name")));
        m_booking->FieldByName(QStringLiteral("Contact Telephone No"))->SetAsString(FieldText(m_client, QStringLiteral("Contact Telephone No")));
        TField* grace = m_client->FindField(QStringLiteral("GRACE_MINUTES"));
        m_booking->FieldByName(QStringLiteral("GRACE_MINUTES"))
            ->SetAsInteger(grace && !grace->IsNull() ? grace->AsInteger() : QuorvelConfigManager()->SetupTableSettingsGroup()->GetGraceMinutes());
        m_booking->FieldByName(QStringLiteral("USE_GRACE_DAYS"))->SetAsInteger(GetHasClientGraceDayConfiguration() ? -1 : 0);
        m_booking->Post();
        if (m_bookVehicle->Active() && !m_bookVehicle->IsEmpty()) {
            GotoFirstBookVehicle();
            EditDataset(m_bookVehicle);
            m_bookVehicle->FieldByName(QStringLiteral("VOR"))->SetAsInteger(vor);
            if (vor == -1 && !GetRowRegistrationNo().trimmed().isEmpty())
                m_bookVehicle->FieldByName(QStringLiteral("Lock Allocated Reg No"))->SetAsInteger(-1);
            m_bookVehicle->Post();
        }

        QString rate, rateName;
        switch (GetTariffSystem()) {
        case 0:
            rate = rateName = FieldText(m_client, QStringLiteral("Tariff Rate")).trimmed();
            break;
        case 1:
            rate = FieldText(m_client, QStringLiteral("KTN_TARIFF_RATE"));
            rateName = FieldText(m_client, QStringLiteral("KTN_TARIFF_RATE_NAME"));
            break;
        case 2:
            break;
        default:
            throw EQVException(QStringLiteral("Tariff system not supported"));
        }
        if (!rate.isEmpty() ? rate != BookingText(QStringLiteral("Required Rate")) : !oldRate.isEmpty())
            ChangeTariffRate(rate, rateName);
    }

    try {
        if (GetUseGraceDays())
            RecalcQuote(true, false, false, TDateTime(0));
        else
            RecalcIfGraceMinutesChanged();
    } catch (const std::exception& e) {
        ReportRecalcFailure(e);
    }

    if (changed && usedOwnCover)
        RemoveClientInsurance();
    if (m_bookVehicle->Active() && !m_bookVehicle->IsEmpty() && !GetRegistrationNo().trimmed().isEmpty())
        SetFuelPriceForVehicle(GetRegistrationNo().trimmed());
    // The risk system reads the booking as saved.
    if (GetStatusIsBooked() && NetworkDriverRiskEnabled
        && QuorvelConfigManager()->QuorvelNetworkConfigGroup()->GetQuorvelNetworkDriverRiskCheckOnConfirm()) {
        SaveBooking();
        DriverRiskCheck(true, 0);
    }

    const int retail = FieldInt(m_client, QStringLiteral("RETAIL_CLIENT"));
    if ((changed || BookingInt(QStringLiteral("RetailClient")) != -1 || retail == -1) && BookingInt(QStringLiteral("RetailClient")) != retail)
        TQuorvelDataLayer::SetFieldValue(m_booking, QStringLiteral("RetailClient"), retail, true);

    if (!usedOwnCover && FieldInt(m_client, QStringLiteral("DEFAULT_COI")) == -1)
        ApplyClientDefaultInsurance();
}

void TCSBOOKING::ReportRecalcFailure(const std::exception& AError)
{
    MessageDlg(QStringLiteral("The following error occurred while recalculating quote: \"") + QString::fromUtf8(AError.what()), mtError, {mbOK});
}

void TCSBOOKING::UseClientInsurance(bool AShowWindow)
{
    CheckBookingOpen();
    TQuorvelDataLayer::SetFieldValue(m_booking, QStringLiteral("ThirdParty"), 0, false);
    if (GetTrimmedClientNo().isEmpty())
        throw EQVException(QStringLiteral("Please Select a client before attemting to use client's own insurance"));
    ReopenBookingInsuranceEmpty();
    m_clientIns->Close();
    m_clientIns->ParamByName(QStringLiteral("iClientNo")).Value = GetTrimmedClientNo();
    m_clientIns->Open();
    if (HasRow(m_clientIns)) {
        bool inRange = false;
        for (TField* source : m_clientIns->Fields()) {
            if (source->FieldName().compare(QLatin1String("Insurance Company"), Qt::CaseInsensitive) == 0)
                inRange = true;
            if (inRange || source->FieldName().compare(QLatin1String("POLICY_EXCESS"), Qt::CaseInsensitive) == 0)
                if (TField* target = m_insurance->FindField(source->FieldName()))
                    target->SetAsVariant(source->AsVariant());
            if (source->FieldName().compare(QLatin1String("CoverNoteRequired"), Qt::CaseInsensitive) == 0)
                inRange = false;
        }
    }
    if (AShowWindow)
        EditBookingInsurance();
}

void TCSBOOKING::OpenBookingInsurance()
{
    CheckBookingOpen();
    if (!m_insurance->Active()) {
        m_insurance->ParamByName(QStringLiteral("BKNO")).Value = GetBookingNo();
        m_insurance->Open();
    }
    EditBookingInsurance();
}

void TCSBOOKING::EditBookingInsurance()
{
    CheckBookingOpen();
    if (!m_insurance->Active())
        throw EQVException(QStringLiteral("The booking's insurance is not open"));
    // A booking without a policy row gets one for the window to fill in.
    if (m_insurance->State() != dsInsert && m_insurance->IsEmpty()) {
        m_insurance->Append();
        m_insurance->FieldByName(QStringLiteral("Booking No"))->SetAsString(GetBookingNo());
    }
    const bool isNew = m_insurance->State() == dsInsert;
    TField* coverNote = m_insurance->FieldByName(QStringLiteral("CoverNoteRequired"));
    if (coverNote->IsNull()) {
        EditDataset(m_insurance);
        coverNote->SetAsInteger(0);
    }
    const int result =
        TUIManagerRegistry::Require<IBookingDetailWindows>()->ShowBookingInsurance(this, coverNote->AsInteger() != 0);
    if (result == mrCancel) {
        // A cancelled new policy leaves the booking on the cover it had.
        m_insurance->Cancel();
        return;
    }
    if (isNew) {
        EditDataset(m_booking);
        m_booking->FieldByName(QStringLiteral("Use_Client_INS"))->SetAsInteger(-1);
        SetDefaultInsuranceCover();
        UpdateInsuranceExcess();
        PostIfEditing(m_booking);
    }
    PostIfEditing(m_insurance);
    ShowInsuranceOnDisplay();
}

void TCSBOOKING::ShowInsuranceOnDisplay()
{
    // The policy may not be saved yet: the one display row is copied from the booking's own.
    m_dispInsurance->Close();
    m_dispInsurance->ParamByName(QStringLiteral("BKNO")).Value = GetBookingNo();
    m_dispInsurance->Open();
    if (m_dispInsurance->IsEmpty())
        m_dispInsurance->Append();
    else
        m_dispInsurance->Edit();
    for (const char* f : {"Insurance Company", "Policy No"})
        m_dispInsurance->FieldByName(QString::fromLatin1(f))->SetAsVariant(m_insurance->FieldByName(QString::fromLatin1(f))->AsVariant());
    m_dispInsurance->Post();
    HasInsuranceRecord = true;
}

void TCSBOOKING::ApplyClientDefaultInsurance()
{
    CheckBookingOpen();
    EditDataset(m_booking);
    m_booking->FieldByName(QStringLiteral("ThirdParty"))->SetAsInteger(0);
    m_booking->FieldByName(QStringLiteral("Use_Client_INS"))->SetAsInteger(-1);
    SetDefaultInsuranceCover();
    if (GetTrimmedClientNo().isEmpty())
        throw EQVException(QStringLiteral("Please Select a client before attemting to use client's own insurance"));
    m_clientIns->Close();
    m_clientIns->ParamByName(QStringLiteral("iClientNo")).Value = GetTrimmedClientNo();
    m_clientIns->Open();
    if (!HasRow(m_clientIns))
        return;
    ReopenBookingInsuranceEmpty();
    const TFields& fields = m_clientIns->Fields();
    for (int i = 3; i < fields.Count(); ++i)
        if (TField* target = m_insurance->FindField(fields[i]->FieldName()))
            target->SetAsVariant(fields[i]->AsVariant());
    m_insurance->Post();
    ShowInsuranceOnDisplay();
}

void TCSBOOKING::ReopenBookingInsuranceEmpty()
{
    m_insurance->Close();
    m_insurance->ParamByName(QStringLiteral("BKNO")).Value = GetBookingNo();
    m_insurance->SetAutoPopulateOnOpen(true);
    m_insurance->Open();
    while (!m_insurance->IsEmpty()) {
        m_insurance->First();
        m_insurance->Delete();
    }
    m_insurance->Append();
    m_insurance->FieldByName(QStringLiteral("Booking No"))->SetAsString(GetBookingNo());
}

void TCSBOOKING::RemoveClientInsurance()
{
    CheckBookingOpen();
    if (!m_insurance->Active()) {
        m_insurance->ParamByName(QStringLiteral("BKNO")).Value = GetBookingNo();
        m_insurance->Open();
    }
    PostIfEditing(m_insurance);
    while (!m_insurance->IsEmpty()) {
        m_insurance->First();
        m_insurance->Delete();
    }
    EditDataset(m_booking);
    m_booking->FieldByName(QStringLiteral("Use_Client_INS"))->SetAsInteger(0);
    SetDefaultInsuranceCover();
    UpdateInsuranceExcess();
    PostIfEditing(m_booking);
    m_dispInsurance->Close();
    HasInsuranceRecord = false;
    SaveBooking();
}

void TCSBOOKING::CheckCanChangeInsuranceType()
{
    if (GetHasRentalNo())
        throw EQVException(QStringLiteral("Cannot alter the insurance type after a Rental Number has been assigned."));
}

void TCSBOOKING::CheckClientDefaultInsurance()
{
    if (FieldInt(m_client, QStringLiteral("DEFAULT_COI")) == 0 || BookingInt(QStringLiteral("Use_Client_INS")) != 0)
        return;
    if (MessageDlg(QStringLiteral("Client assigned to booking has been configured to default to own insurance, however the hire "
                                  "companies insurance is assigned to this booking. Would you like to assign the clients own insurance "
                                  "to this booking?"),
                   mtConfirmation, mbYesNo)
        != mrYes)
        return;
    CheckCanChangeInsuranceType();
    UseClientInsurance(true);
}

int TCSBOOKING::GetRivalInsurance()
{
    return BookingInt(QStringLiteral("RIVAL_INSURANCE"));
}

bool TCSBOOKING::GetHasInsuranceKind()
{
    return GetRivalInsurance() != 0;
}

bool TCSBOOKING::GetHasPhoto(const QString& AClientNo)
{
    if (AClientNo.trimmed().isEmpty())
        return false;
    try {
        namespace Photo = ClientServiceContract::PhotoPresent;
        const QVariantList reply = m_services->Call(Photo::Call, Photo::Args(AClientNo)).toList();
        return At(reply, Photo::Reply::Status).toString() == QLatin1String(ClientServiceContract::StatusOk) &&
               At(reply, Photo::Reply::Present).toBool();
    } catch (const std::exception&) {
        return false;
    }
}

bool TCSBOOKING::GetClientIsBadRisk()
{
    return !GetTrimmedClientNo().isEmpty() && !FieldText(m_client, QStringLiteral("BadRisk")).trimmed().isEmpty();
}

void TCSBOOKING::EditClientBadRisk()
{
    const QString client = GetTrimmedClientNo();
    if (client.isEmpty())
        return;
    TUIManagerRegistry::Require<IBookingClients>()->EditBadRisk(client);
}

bool TCSBOOKING::GetIsBrokerBooking()
{
    return !BookingText(QStringLiteral("BROKER_BOOKING_ID")).isEmpty();
}

QString TCSBOOKING::GetKtnSchemePKey()
{
    return BookingText(QStringLiteral("KTN_SCHEME_PKEY"));
}

QString TCSBOOKING::GetInvoiceClientPkey()
{
    return BookingText(QStringLiteral("invoice_client_pkey"));
}

QString TCSBOOKING::GetInvoiceClientName()
{
    const QString invoiceClient = GetInvoiceClientPkey().trimmed();
    if (invoiceClient.isEmpty() || invoiceClient == GetTrimmedClientNo())
        return GetClientName();
    if (!m_invoiceClientName->Active()) {
        m_invoiceClientName->ParamByName(QStringLiteral("iClientNo")).Value = invoiceClient;
        m_invoiceClientName->Open();
    }
    return FieldText(m_invoiceClientName, QStringLiteral("Name"));
}

QString TCSBOOKING::GetInvoiceClientType()
{
    const QString invoiceClient = GetInvoiceClientPkey().trimmed();
    if (invoiceClient.isEmpty() || invoiceClient == GetTrimmedClientNo())
        return FieldText(m_client, QStringLiteral("Client Type"));
    if (!m_invoiceClientName->Active()) {
        m_invoiceClientName->ParamByName(QStringLiteral("iClientNo")).Value = invoiceClient;
        m_invoiceClientName->Open();
    }
    return FieldText(m_invoiceClientName, QStringLiteral("Client Type"));
}

// ---------------------------------------------------------------- choosing and editing the hirer

void TCSBOOKING::WriteClientSourceAndReferrer(const QString& AClientNo)
{
    IBookingClients* clients = TUIManagerRegistry::Require<IBookingClients>();
    const QVariant source = clients->GetClientSourceID(AClientNo);
    const QVariant referrer = clients->GetClientReferrerID(AClientNo);
    EditDataset(m_booking);
    TField* sourceField = m_booking->FieldByName(QStringLiteral("Source Abrev"));
    if (source.isValid() && !source.isNull())
        sourceField->SetAsString(source.toString());
    else
        sourceField->Clear();
    TField* referrerField = m_booking->FieldByName(QStringLiteral("REFERRER_ID"));
    if (referrer.isValid() && !referrer.isNull())
        referrerField->SetAsVariant(referrer);
    else
        referrerField->Clear();
}

void TCSBOOKING::SelectClient(const QString& ASearchText)
{
    CheckBookingOpen();
    const QString chosen = TUIManagerRegistry::Require<IBookingClients>()->SelectClient(ASearchText).trimmed();
    if (chosen.isEmpty())
        return;
    AssignClient(chosen);
    WriteClientSourceAndReferrer(chosen);
    m_booking->FieldByName(QStringLiteral("RetailClient"))->SetAsInteger(FieldInt(m_client, QStringLiteral("RETAIL_CLIENT")));
    m_booking->FieldByName(QStringLiteral("Cust is an Account"))->SetAsInteger(GetIsAccountClient() ? -1 : 0);
    m_booking->Post();
    CheckClientDefFields();
    if (IBookingAlertNotes* notes = TUIManagerRegistry::Find<IBookingAlertNotes>())
        notes->ShowBookingAlertNotes(GetBookingNo(), chosen, GetRegistrationNo());
}

void TCSBOOKING::CheckClientDefFields()
{
    IBookingClients* clients = TUIManagerRegistry::Find<IBookingClients>();
    if (!clients || !m_client->Active() || m_client->IsEmpty())
        return;
    const QString n13 = FieldText(m_client, QStringLiteral("DefField_Text_13"));
    const QString n14 = FieldText(m_client, QStringLiteral("DefField_Text_14"));
    const QString n15 = FieldText(m_client, QStringLiteral("DefField_Text_15"));
    if (n13.trimmed().isEmpty() && n14.trimmed().isEmpty() && n15.trimmed().isEmpty())
        return;
    clients->ShowSpecialNotes(n13, n14, n15);
}

bool TCSBOOKING::OpenClientDetails()
{
    if (m_client->Active())
        TUIManagerRegistry::Require<IBookingClients>()->OpenClient(FieldText(m_client, QStringLiteral("Client No")));
    return false;
}

void TCSBOOKING::EditClient()
{
    CheckBookingOpen();
    const QString clientNo = GetTrimmedClientNo();
    if (clientNo.isEmpty()) {
        MessageDlg(QStringLiteral("Please select a client first"), mtInformation, {mbOK});
        return;
    }
    SaveBooking();
    const int mode = GetStatusIsDuringHire() ? 2 : 1;
    const bool allowAccount = QuorvelConfigManager()->BookingConfigGroup()->GetBookingAllowCreateAccount();
    if (TUIManagerRegistry::Require<IBookingClients>()->EditClient(clientNo, FieldText(m_client, QStringLiteral("Client Type")), mode,
                                                                   allowAccount))
        ReloadBooking();
    static const QStringList beforeHire{QStringLiteral("ENQUIRY"), QStringLiteral("BOOKING"), QStringLiteral("OVERDUE_PU"),
                                        QStringLiteral("CHECKING OUT"), QStringLiteral("UNCONFIRMED")};
    // Before the agreement is fixed the edited client's defaults are carried in again.
    if (beforeHire.contains(GetStatus()) && BookingText(QStringLiteral("Rental No")).trimmed().isEmpty())
        AssignClient(clientNo);
    else
        LoadBookingClient(clientNo);
    EditDataset(m_booking);
    m_booking->FieldByName(QStringLiteral("Cust is an Account"))->SetAsInteger(GetIsAccountClient() ? -1 : 0);
    m_booking->Post();
}

QString TCSBOOKING::NewClient(bool ACompany)
{
    CheckBookingOpen();
    IBookingClients* clients = TUIManagerRegistry::Require<IBookingClients>();
    const bool allowAccount = QuorvelConfigManager()->BookingConfigGroup()->GetBookingAllowCreateAccount();
    const QString created = (ACompany ? clients->NewCompanyClient(allowAccount) : clients->NewPersonalClient(allowAccount)).trimmed();
    if (created.isEmpty())
        return created;
    WriteClientSourceAndReferrer(created);
    m_booking->Post();
    AssignClient(created);
    return created;
}

void TCSBOOKING::NewPersonalClient() { NewClient(false); }
void TCSBOOKING::NewCompanyClient() { NewClient(true); }

// ---------------------------------------------------------------- drivers

void TCSBOOKING::OpenAdditionalDriverList(bool AForce)
{
    if (!AForce && m_addDrvList->Active())
        return;
    const QString current = FieldText(m_addDrvList, QStringLiteral("AddDrv No"));
    m_addDrvList->Close();
    m_addDrvList->ParamByName(QStringLiteral("PBKNO")).Value = m_bookingNo;
    m_addDrvList->Open();
    if (!current.isEmpty())
        m_addDrvList->Locate(QStringLiteral("AddDrv No"), current);
}

void TCSBOOKING::DisplayDriverDetails()
{
    if (!HasRow(m_addDrvList))
        return;
    const QString driver = FieldText(m_addDrvList, QStringLiteral("AddDrv No"));
    if (driver.trimmed().isEmpty())
        throw EAssertionFailed(QStringLiteral("The additional driver has no number"));
    m_driverCountBefore = GetDriverCount();
    m_addDrvList->Locate(QStringLiteral("AddDrv No"), driver);
    TUIManagerRegistry::Require<IBookingClients>()->ShowAdditionalDriver(GetBookingNo(), driver, GetStatusIsDuringHire() ? 2 : 1);
}

void TCSBOOKING::AssignDriver()
{
    CheckBookingOpen();
    OpenAdditionalDriverList(true);
    bool incomplete = false;
    for (m_addDrvList->First(); !m_addDrvList->Eof(); m_addDrvList->Next())
        if (FieldText(m_addDrvList, QStringLiteral("Client No")).trimmed().isEmpty()) {
            incomplete = true;
            break;
        }
    if (incomplete) {
        DisplayDriverDetails();
        OpenAdditionalDriverList(true);
    } else {
        if (GetStatusIsAfterHire())
            throw EQVException(QStringLiteral("Cannot assign a driver to a booking that is Returned or Checked In!"));
        m_driverCountBefore = GetDriverCount();
        QStringList before;
        for (m_addDrvList->First(); !m_addDrvList->Eof(); m_addDrvList->Next())
            before << FieldText(m_addDrvList, QStringLiteral("AddDrv No"));
        int mode = 1;
        if (GetStatusIsDuringHire())
            mode = GetIsRivalCover() ? 3 : 2;
        // The hirer's standing drivers are offered first when it has any.
        const QString hirer = GetClientAdditionalDrivers()->IsEmpty() ? QString() : GetTrimmedClientNo();
        TUIManagerRegistry::Require<IBookingClients>()->AssignAdditionalDrivers(GetBookingNo(), mode, hirer, before.isEmpty());
        OpenAdditionalDriverList(true);
        for (m_addDrvList->First(); !m_addDrvList->Eof(); m_addDrvList->Next()) {
            const QString driver = FieldText(m_addDrvList, QStringLiteral("AddDrv No"));
            if (!before.contains(driver) && !m_pendingDrivers.contains(driver))
                m_pendingDrivers << driver;
        }
    }
    RefreshDriverCharges(true, true);
}

TMWClientQuery* TCSBOOKING::GetClientAdditionalDrivers()
{
    if (!m_clientDrivers) {
        m_clientDrivers = QuorvelDataLayer()->CreateQuery(this, QStringLiteral("TClientAdditionalDrivers.LoadClientAdditionalDrivers"));
        m_clientDrivers->setObjectName(QStringLiteral("qClientAdditionalDrivers"));
    }
    const QString hirer = GetTrimmedClientNo();
    if (!m_clientDrivers->Active() || m_clientDriversFor != hirer) {
        m_clientDrivers->Close();
        QuorvelDataLayer()->OpenQuery(m_clientDrivers, {hirer}, true, 0);
        m_clientDriversFor = hirer;
    }
    return m_clientDrivers;
}

void TCSBOOKING::AddClientDefaultDrivers()
{
    CheckBookingOpen();
    int count = m_addDrvList->Active() ? m_addDrvList->RecordCount() : 0;
    TMWClientQuery* own = GetClientAdditionalDrivers();
    bool hasPrimary = false;
    for (own->First(); !own->Eof(); own->Next())
        hasPrimary = hasPrimary || FieldInt(own, QStringLiteral("PRIMARY_DRIVER")) != 0;
    IBookingClients* clients = TUIManagerRegistry::Require<IBookingClients>();
    for (own->First(); !own->Eof(); own->Next()) {
        if (FieldInt(own, QStringLiteral("DEFAULT_DRIVER")) == 0)
            continue;
        const bool primary = hasPrimary ? FieldInt(own, QStringLiteral("PRIMARY_DRIVER")) != 0 : count == 0;
        clients->AddStandingDriver(GetBookingNo(), FieldText(own, QStringLiteral("ADD_DRIVER_CLIENT_ID")), primary);
        ++count;
    }
    RefreshDriverCharges(true, true);
}

void TCSBOOKING::UnassignDriver()
{
    CheckBookingOpen();
    if (GetStatusIsAfterHire())
        throw EQVException(QStringLiteral("Cannot unassign a driver from a booking that is Returned or Checked In!"));
    if (!HasRow(m_addDrvList))
        return;
    const QString driver = FieldText(m_addDrvList, QStringLiteral("AddDrv No"));
    m_driverCountBefore = GetDriverCount();
    TUIManagerRegistry::Require<IBookingClients>()->RemoveAdditionalDriver(driver);
    m_pendingDrivers.removeAll(driver);
    RefreshDriverCharges(true, true);
}

void TCSBOOKING::SetPrimaryDriver()
{
    if (!HasRow(m_addDrvList))
        return;
    const QString primary = FieldText(m_addDrvList, QStringLiteral("AddDrv No"));
    std::unique_ptr<TAdditionalDriver> drivers = TAdditionalDriverManager::GetInstance()->NewAdditionalDriver();
    drivers->LoadAllDriversForBooking(GetBookingNo());
    drivers->SetPrimaryDriver(primary);
    drivers->Save();
    for (m_addDrvList->First(); !m_addDrvList->Eof(); m_addDrvList->Next()) {
        m_addDrvList->Edit();
        m_addDrvList->FieldByName(QStringLiteral("PrimaryDriver"))->SetAsInteger(FieldText(m_addDrvList, QStringLiteral("AddDrv No")) == primary ? -1 : 0);
        m_addDrvList->Post();
    }
    m_addDrvList->Locate(QStringLiteral("AddDrv No"), primary);
}

QString TCSBOOKING::GetAdditionalDriverName()
{
    return FieldText(m_addDrvList, QStringLiteral("Name2")) + u' ' + FieldText(m_addDrvList, QStringLiteral("Name"));
}

void TCSBOOKING::CheckPendingDriversWithScheme(const QString& ARegistrationNo)
{
    if (m_pendingDrivers.isEmpty())
        return;
    TMWClientQuery* history = GetVISHistoryDataset();
    if (!history->Active())
        LoadVISHistory();
    // The scheme's open policy; its STATUS is the word and four blanks.
    if (!history->Locate(QStringLiteral("STATUS"), QStringLiteral("Active    ")))
        return;
    const TDateTime from = history->FieldByName(QStringLiteral("FROM_DT"))->AsDateTime();
    const TDateTime to = history->FieldByName(QStringLiteral("TO_DT"))->AsDateTime();
    IBookingVIS* vis = TUIManagerRegistry::Require<IBookingVIS>();
    try {
        vis->CheckExtensionInsurance(this, from, to, ARegistrationNo);
    } catch (const EVISCheckNotAvailable&) {
        throw;   // the product cannot tell: the drivers stay until it can
    } catch (const std::exception&) {
        MessageDlg(QStringLiteral("The additional drivers cannot be added to this booking for insurance reasons.  \r\n"
                                  "They will now be removed from the booking."),
                   mtError, {mbOK});
        IBookingClients* clients = TUIManagerRegistry::Require<IBookingClients>();
        for (const QString& driver : std::as_const(m_pendingDrivers))
            clients->RemoveAdditionalDriver(driver);
        m_pendingDrivers.clear();
        RefreshDriverCharges(true, true);
        return;
    }
    m_pendingDrivers.clear();
}

// ---------------------------------------------------------------- the insurance product's history

TMWClientQuery* TCSBOOKING::GetVISHistoryDataset()
{
    if (!m_visHistory)
        m_visHistory = NamedQuery(QStringLiteral("qVISHistory"), QStringLiteral("LoadVISHistory"));
    return m_visHistory;
}

void TCSBOOKING::LoadVISHistory()
{
    TMWClientQuery* history = GetVISHistoryDataset();
    history->Close();
    QuorvelDataLayer()->OpenQuery(history, {GetBookingNo()}, true, 0);
    if (OnVISHistoryChanged)
        OnVISHistoryChanged();
}

bool TCSBOOKING::GetHasVISHistoryType999()
{
    TMWClientQuery* history = GetVISHistoryDataset();
    if (!history->Active())
        LoadVISHistory();
    return history->Locate(QStringLiteral("BOOKING_VIS_HISTORY_TYPE"), 999);
}

void TCSBOOKING::QuoteVISNow()
{
    if (!GetStatusIsPreHire())
        throw EQVException(QStringLiteral("Can only quote VIS before the booking is on hire."));
    SaveBooking();
    CheckVISInsurance(1);
    LoadVISHistory();
}

void TCSBOOKING::CheckDriversInsurance()
{
    if (!GetStatusIsDuringHire())
        return;
    const QString reg = GetRegistrationNo().trimmed();
    ReloadVehicle(reg);
    const bool ownInsurance = BookingInt(QStringLiteral("Use_Client_INS")) != 0;
    const int minimumAge = GetMinimumAge(FieldText(m_vehicle->qVehicleDets(), QStringLiteral("Group")), ownInsurance);
    switch (GetRivalInsurance()) {
    case 0:
        CheckAllAdditionalDriversAssigned(ownInsurance, minimumAge, 2);
        break;
    case 1:
        CheckAllAdditionalDriversAssigned(ownInsurance, minimumAge, 3);
        ValidateRivalInsurance();
        break;
    case 2:
        CheckPendingDriversWithScheme(reg);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- small client, insurance and risk operations

QString TCSBOOKING::GetBookingClientNo() { return GetClientNo(); }

bool TCSBOOKING::GetIsKtnAccountBooking() { return GetIsKtnBooking() && GetIsAccountClient(); }

void TCSBOOKING::CloseClientPhoto() { m_clientPhoto->Close(); }

void TCSBOOKING::EditInvoiceClient()
{
    CheckBookingOpen();
    const QString invoiceClient = GetInvoiceClientPkey().trimmed();
    if (invoiceClient.isEmpty()) {
        MessageDlg(QStringLiteral("Please select an Invoice Client first"), mtInformation, {mbOK});
        return;
    }
    TUIManagerRegistry::Require<IBookingClients>()->EditClient(invoiceClient, GetInvoiceClientType(), 1, false);
}

QString TCSBOOKING::GetVISProductName()
{
    if (m_visProductName.isNull())
        m_visProductName = QuorvelConfigManager()->VISSettingsConfigGroup()->GetVISProductName();
    return m_visProductName;
}

void TCSBOOKING::AskClientInsuranceQuestions()
{
    AskInsuranceQuestions(m_booking, FieldText(m_client, QStringLiteral("Name2")), true,
                          BookingInt(QStringLiteral("Client Not Driver")) == -1, FieldText(m_client, QStringLiteral("Name")));
}

void TCSBOOKING::ClearRivalRef()
{
    CheckBookVehicleOpen();
    TQuorvelDataLayer::SetFieldValue(m_bookVehicle, QStringLiteral("rival_ref"), QString(), true);
}

TRiskCheck* TCSBOOKING::GetRiskCheck()
{
    if (!m_riskCheck)
        m_riskCheck = MakeRiskCheck ? MakeRiskCheck(GetBookingNo()) : std::make_shared<TBookingRiskCheck>(GetBookingNo());
    return m_riskCheck.get();
}

void TCSBOOKING::RunRiskCheck(const QString& AContext) { GetRiskCheck()->Report(GetBookingNo(), AContext); }

bool TCSBOOKING::MakeVISClaim()
{
    CheckBookVehicleOpen();
    IBookingVISClaim* claims = TUIManagerRegistry::Require<IBookingVISClaim>();
    return claims->ShowMakeVISClaim(GetBookingNo(), BookingText(QStringLiteral("Rental No")).trimmed(), GetAdditionalDriverCount(),
                                    GlobalCC()->mtRAs, m_bookVehicle);
}
