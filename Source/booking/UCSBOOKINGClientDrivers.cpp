/*
 * Changes who hires, drives and insures a booking, and keeps the booking's own rows in step with
 * that choice. Picking, creating or editing a hirer ends in AssignClient or LoadBookingClient.
 * AssignClient reloads the client row, copies its defaults into the booking, recalculates the
 * quote and adjusts the cover. Driver methods record the driver count, let a window change the
 * drivers, then refresh the charges. Drivers newly added through AssignDriver wait in
 * m_pendingDrivers until the insurance scheme accepts them or they are removed. Most steps work on
 * the current row of shared datasets, so cursor position and post order matter.
 */
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingRows.h"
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

// A null, closed or empty dataset gives false, so a caller that gets true may read the fields of
// the current row.
bool HasRow(TDataSet* ADataSet)
{
    return ADataSet && ADataSet->Active() && !ADataSet->IsEmpty();
}

} // namespace

// Answers by showing a message as well as by returning false, so it should be called only when a
// change is really being tried. AssignClient skips it when the client number stays the same.
bool TCSBOOKING::CanChangeClient()
{
    // CENTRAL is allowed here but is not in the similar list in EditClient, so the two lists
    // cannot simply be merged.
    static const QStringList open{QStringLiteral("ENQUIRY"),    QStringLiteral("BOOKING"),
                                  QStringLiteral("OVERDUE_PU"), QStringLiteral("CHECKING OUT"),
                                  QStringLiteral("CENTRAL"),    QStringLiteral("UNCONFIRMED")};
    if (!open.contains(GetStatus())) {
        MessageDlg(QStringLiteral("You may only change the client if the booking has not yet been checked out."),
                   mtInformation, {mbOK});
        return false;
    }
    if (GetHasPayments()) {
        MessageDlg(QStringLiteral("You must zero out the payments before changing the client."), mtInformation, {mbOK});
        return false;
    }
    return true;
}

// Replaces the booking's contacts with those of the given client. The number is passed in because
// AssignClient calls this before the booking row carries the new client.
void TCSBOOKING::CopyClientContacts(const QString& AClientNo)
{
    // Both branches end with the contacts dataset open and empty, ready for the appends below. One
    // that is already open is emptied as it stands, without being read again.
    if (qBookingContacts()->Active()) {
        while (!qBookingContacts()->IsEmpty()) {
            // Deleting the first row until none is left avoids stepping through a list that
            // shrinks while it is walked.
            qBookingContacts()->First();
            qBookingContacts()->Delete();
        }
    } else {
        qBookingContacts()->ParamByName(QStringLiteral("iBooking_no")).Value = GetBookingNo();
        qBookingContacts()->Open();
        while (!qBookingContacts()->IsEmpty()) {
            qBookingContacts()->First();
            qBookingContacts()->Delete();
        }
    }
    qClientContacts()->Close();
    qClientContacts()->ParamByName(QStringLiteral("iclient_no")).Value = AClientNo;
    qClientContacts()->Open();
    for (qClientContacts()->First(); !qClientContacts()->Eof(); qClientContacts()->Next()) {
        qBookingContacts()->Append();
        // Each copy gets a fresh id and this booking's number. Only the four contact fields below
        // come from the client's row.
        qBookingContacts()->FieldByName(QStringLiteral("BOOKING_CONTACT_ID"))->SetAsString(GetNextID());
        qBookingContacts()->FieldByName(QStringLiteral("BOOKING_NO"))->SetAsString(GetBookingNo());
        for (const char* f : {"CONTACT_NAME", "CONTACT_EMAIL", "COMPANION_CONTACT", "CONTACT_PHONE"})
            qBookingContacts()
                ->FieldByName(QString::fromLatin1(f))
                ->SetAsVariant(qClientContacts()->FieldByName(QString::fromLatin1(f))->AsVariant());
        qBookingContacts()->Post();
    }
    qClientContacts()->Close();
}

// Also called with the client the booking already has, as EditClient does. Then the checks, the
// contacts and the block of copied defaults are skipped, while the client row, VAT, quote, fuel
// price, retail flag and default cover are still brought up to date.
void TCSBOOKING::AssignClient(const QString& AClientNo)
{
    CheckBookingOpen();
    // Taken before LoadBookingClient puts the new client in qryBKClient. The old rate is needed
    // further down to tell whether a new client without a rate is replacing one that had a rate.
    const QString oldRate =
        qryBKClient()->Active() ? FieldText(qryBKClient(), QStringLiteral("Tariff Rate")).trimmed() : QString();
    const QString oldClient = GetTrimmedClientNo();
    const QString newClient = AClientNo.trimmed();
    const bool changed = oldClient != newClient;
    if (changed && !CanChangeClient())
        return;
    // Remembered as it was on entry, because RemoveClientInsurance clears this flag further down
    // and the last test in the method still needs the earlier answer.
    const bool usedOwnCover = BookingFlag(QStringLiteral("Use_Client_INS"));

    if (changed)
        CopyClientContacts(newClient);
    LoadBookingClient(newClient);
    // The hirer's standing drivers are read again with the hirer.
    if (m_clientDrivers)
        m_clientDrivers->Close();
    // The client's flag is a "no VAT" flag, so it is inverted here: a set flag turns the charge
    // off.
    SetChargeVAT(!FieldFlagSet(qryBKClient(), QStringLiteral("NoVATClient")));

    if (changed) {
        EditDataset(qryBooking());
        // The invoice client follows the hirer only when the two were the same. With old hirer 100
        // and new hirer 200, an invoice client of 100 becomes 200, but one of 300 was chosen
        // separately and stays.
        TField* invoiceClient = qryBooking()->FindField(QStringLiteral("invoice_client_pkey"));
        if (invoiceClient && invoiceClient->AsString().trimmed() == oldClient)
            invoiceClient->SetAsString(newClient);
        qryBooking()->FieldByName(QStringLiteral("Client No"))->SetAsString(newClient);
        const int vor = FieldInt(qryBKClient(), QStringLiteral("VOR Type"));
        qryBooking()->FieldByName(QStringLiteral("VOR"))->SetAsInteger(vor);
        qryBooking()
            ->FieldByName(QStringLiteral("InvoiceInAdvance"))
            ->SetAsInteger(FieldInt(qryBKClient(), QStringLiteral("InvoiceInAdvance")));
        // Yes is written as -1 and no as 0, as with the other flags set in these rows.
        qryBooking()->FieldByName(QStringLiteral("Cust is an Account"))->SetAsInteger(GetIsAccountClient() ? -1 : 0);
        qryBooking()
            ->FieldByName(QStringLiteral("Contact Name"))
            ->SetAsString(FieldText(qryBKClient(), QStringLiteral("Contact Name")));
        qryBooking()
            ->FieldByName(QStringLiteral("Contact Telephone No"))
            ->SetAsString(FieldText(qryBKClient(), QStringLiteral("Contact Telephone No")));
        // The client's own value wins even when it is 0. Only a null or absent field falls back to
        // the minutes in the setup table.
        TField* grace = qryBKClient()->FindField(QStringLiteral("GRACE_MINUTES"));
        qryBooking()
            ->FieldByName(QStringLiteral("GRACE_MINUTES"))
            ->SetAsInteger(grace && !grace->IsNull()
                               ? grace->AsInteger()
                               : QuorvelConfigManager()->SetupTableSettingsGroup()->GetGraceMinutes());
        qryBooking()
            ->FieldByName(QStringLiteral("USE_GRACE_DAYS"))
            ->SetAsInteger(GetHasClientGraceDayConfiguration() ? -1 : 0);
        // Posted before the vehicle, tariff and quote steps, so they start from a booking row that
        // already carries the new client's values.
        qryBooking()->Post();
        // Only the first vehicle row takes over the client's VOR value, and the vehicle cursor is
        // left on that row.
        if (qryBookVehicle()->Active() && !qryBookVehicle()->IsEmpty()) {
            GotoFirstBookVehicle();
            EditDataset(qryBookVehicle());
            qryBookVehicle()->FieldByName(QStringLiteral("VOR"))->SetAsInteger(vor);
            // The registration is locked only for a VOR of exactly -1 on a row that has one. Other
            // values leave an existing lock as it was.
            if (vor == -1 && !GetRowRegistrationNo().trimmed().isEmpty())
                qryBookVehicle()->FieldByName(QStringLiteral("Lock Allocated Reg No"))->SetAsInteger(-1);
            qryBookVehicle()->Post();
        }

        // System 0 uses one text as both rate and name, system 1 has a separate key and name, and
        // system 2 leaves both empty. Other values throw, by which time the booking row has
        // already been posted.
        QString rate, rateName;
        switch (GetTariffSystem()) {
        case 0: rate = rateName = FieldText(qryBKClient(), QStringLiteral("Tariff Rate")).trimmed(); break;
        case 1:
            rate = FieldText(qryBKClient(), QStringLiteral("KTN_TARIFF_RATE"));
            rateName = FieldText(qryBKClient(), QStringLiteral("KTN_TARIFF_RATE_NAME"));
            break;
        case 2: break;
        default: throw EQVException(QStringLiteral("Tariff system not supported"));
        }
        // A client with a rate changes the tariff only if it differs from the booking's: "A"
        // against a required "B" switches to "A", "A" against "A" does nothing. A client without a
        // rate clears the tariff only if the previous client had one.
        if (!rate.isEmpty() ? rate != BookingText(QStringLiteral("Required Rate")) : !oldRate.isEmpty())
            ChangeTariffRate(rate, rateName);
    }

    // A failed recalculation is shown and swallowed, so the insurance, fuel, risk and retail steps
    // below still run for the new client.
    try {
        // With grace days in use the quote is always recalculated. Otherwise the work is left to
        // the routine that first looks for a change in grace minutes.
        if (GetUseGraceDays())
            RecalcQuote(true, false, false, TDateTime(0));
        else
            RecalcIfGraceMinutesChanged();
    } catch (const std::exception& e) {
        ReportRecalcFailure(e);
    }

    // The cover belonged to the previous client, so it goes when the client changes. This also
    // saves the booking, which is why it comes after the new client's values are posted.
    if (changed && usedOwnCover)
        RemoveClientInsurance();
    if (qryBookVehicle()->Active() && !qryBookVehicle()->IsEmpty() && !GetRegistrationNo().trimmed().isEmpty())
        SetFuelPriceForVehicle(GetRegistrationNo().trimmed());
    // The risk system reads the booking as saved.
    if (GetStatusIsBooked() && NetworkDriverRiskEnabled
        && QuorvelConfigManager()->QuorvelNetworkConfigGroup()->GetQuorvelNetworkDriverRiskCheckOnConfirm()) {
        SaveBooking();
        DriverRiskCheck(true, 0);
    }

    // For an unchanged client the retail flag can be switched on but not off: booking -1 and
    // client 0 stays -1, booking 0 and client -1 becomes -1. For a changed client the booking
    // takes the client's value. Equal values are not written.
    const int retail = FieldInt(qryBKClient(), QStringLiteral("RETAIL_CLIENT"));
    if ((changed || !BookingFlag(QStringLiteral("RetailClient")) || retail == -1)
        && BookingInt(QStringLiteral("RetailClient")) != retail)
        TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("RetailClient"), retail, true);

    // The client's default cover is applied only if the booking was not on client cover when the
    // method began, so an existing client policy is not overwritten by a mere refresh.
    if (!usedOwnCover && FieldFlagSet(qryBKClient(), QStringLiteral("DEFAULT_COI")))
        ApplyClientDefaultInsurance();
}

// Reports without rethrowing, so the caller carries on after the message. The exception text is
// read as UTF-8.
void TCSBOOKING::ReportRecalcFailure(const std::exception& AError)
{
    MessageDlg(
        QStringLiteral("The following error occurred while recalculating quote: \"") + QString::fromUtf8(AError.what()),
        mtError, {mbOK});
}

// Throws away the booking's present policy rows and starts one new row filled from the client's
// policy. That row is left unposted: EditBookingInsurance recognises a new policy by its insert
// state and posts or cancels it.
void TCSBOOKING::UseClientInsurance(bool AShowWindow)
{
    CheckBookingOpen();
    TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("ThirdParty"), 0, false);
    if (GetTrimmedClientNo().isEmpty())
        throw EQVException(QStringLiteral("Please Select a client before attemting to use client's own insurance"));
    ReopenBookingInsuranceEmpty();
    qClientIns()->Close();
    qClientIns()->ParamByName(QStringLiteral("iClientNo")).Value = GetTrimmedClientNo();
    qClientIns()->Open();
    if (HasRow(qClientIns())) {
        // Copies a run of fields by their order in the client query, from Insurance Company to
        // CoverNoteRequired, plus POLICY_EXCESS wherever it stands. For the order X, Insurance
        // Company, Policy No, CoverNoteRequired, Y, POLICY_EXCESS, both X and Y are left out.
        // Reordering the query's columns therefore changes what is copied.
        bool inRange = false;
        for (TField* source : qClientIns()->Fields()) {
            if (source->FieldName().compare(QLatin1String("Insurance Company"), Qt::CaseInsensitive) == 0)
                inRange = true;
            if (inRange || source->FieldName().compare(QLatin1String("POLICY_EXCESS"), Qt::CaseInsensitive) == 0)
                if (TField* target = qryBKInsurance()->FindField(source->FieldName()))
                    target->SetAsVariant(source->AsVariant());
            // The run is closed after the copy above, so CoverNoteRequired itself is still carried
            // over.
            if (source->FieldName().compare(QLatin1String("CoverNoteRequired"), Qt::CaseInsensitive) == 0)
                inRange = false;
        }
    }
    if (AShowWindow)
        EditBookingInsurance();
}

// Opens the policy only when it is closed, so a row still being filled in is not lost before the
// window shows it.
void TCSBOOKING::OpenBookingInsurance()
{
    CheckBookingOpen();
    if (!qryBKInsurance()->Active()) {
        qryBKInsurance()->ParamByName(QStringLiteral("BKNO")).Value = GetBookingNo();
        qryBKInsurance()->Open();
    }
    EditBookingInsurance();
}

// Expects the policy dataset to be open and throws otherwise. The booking's own fields are touched
// only after the window is accepted, and only for a new policy.
void TCSBOOKING::EditBookingInsurance()
{
    CheckBookingOpen();
    if (!qryBKInsurance()->Active())
        throw EQVException(QStringLiteral("The booking's insurance is not open"));
    // A booking without a policy row gets one for the window to fill in.
    if (qryBKInsurance()->State() != dsInsert && qryBKInsurance()->IsEmpty()) {
        qryBKInsurance()->Append();
        qryBKInsurance()->FieldByName(QStringLiteral("Booking No"))->SetAsString(GetBookingNo());
    }
    // Noted before the window opens, since the dataset's state afterwards no longer shows reliably
    // whether the policy was new.
    const bool isNew = qryBKInsurance()->State() == dsInsert;
    TField* coverNote = qryBKInsurance()->FieldByName(QStringLiteral("CoverNoteRequired"));
    // A null becomes an explicit 0, so the row posted later holds a definite value and not an
    // unknown one.
    if (coverNote->IsNull()) {
        EditDataset(qryBKInsurance());
        coverNote->SetAsInteger(0);
    }
    const int result =
        TUIManagerRegistry::Require<IBookingDetailWindows>()->ShowBookingInsurance(this, coverNote->AsInteger() != 0);
    if (result == mrCancel) {
        // A cancelled new policy leaves the booking on the cover it had.
        qryBKInsurance()->Cancel();
        return;
    }
    // A new policy switches the booking to client cover. The flag is set before the default cover
    // and the excess are worked out, the same order as in RemoveClientInsurance. An edited policy
    // leaves these booking values alone.
    if (isNew) {
        EditDataset(qryBooking());
        qryBooking()->FieldByName(QStringLiteral("Use_Client_INS"))->SetAsInteger(-1);
        SetDefaultInsuranceCover();
        UpdateInsuranceExcess();
        PostIfEditing(qryBooking());
    }
    PostIfEditing(qryBKInsurance());
    ShowInsuranceOnDisplay();
}

void TCSBOOKING::ShowInsuranceOnDisplay()
{
    // The policy may not be saved yet: the one display row is copied from the booking's own.
    qryDispBKIns()->Close();
    qryDispBKIns()->ParamByName(QStringLiteral("BKNO")).Value = GetBookingNo();
    qryDispBKIns()->Open();
    // An existing display row is overwritten rather than joined by a second one.
    if (qryDispBKIns()->IsEmpty())
        qryDispBKIns()->Append();
    else
        qryDispBKIns()->Edit();
    for (const char* f : {"Insurance Company", "Policy No"})
        qryDispBKIns()
            ->FieldByName(QString::fromLatin1(f))
            ->SetAsVariant(qryBKInsurance()->FieldByName(QString::fromLatin1(f))->AsVariant());
    qryDispBKIns()->Post();
    // Set together with the filled display row. RemoveClientInsurance undoes both by closing the
    // display dataset and clearing this.
    HasInsuranceRecord = true;
}

// The version without a window: it marks the booking as using client cover, copies the client's
// policy and posts it at once. UseClientInsurance instead leaves its row open for the user to
// accept.
void TCSBOOKING::ApplyClientDefaultInsurance()
{
    CheckBookingOpen();
    EditDataset(qryBooking());
    qryBooking()->FieldByName(QStringLiteral("ThirdParty"))->SetAsInteger(0);
    qryBooking()->FieldByName(QStringLiteral("Use_Client_INS"))->SetAsInteger(-1);
    SetDefaultInsuranceCover();
    if (GetTrimmedClientNo().isEmpty())
        throw EQVException(QStringLiteral("Please Select a client before attemting to use client's own insurance"));
    qClientIns()->Close();
    qClientIns()->ParamByName(QStringLiteral("iClientNo")).Value = GetTrimmedClientNo();
    qClientIns()->Open();
    // Tested before the booking's policy is emptied, so a client without a policy does not cost
    // the booking the rows it has.
    if (!HasRow(qClientIns()))
        return;
    ReopenBookingInsuranceEmpty();
    const TFields& fields = qClientIns()->Fields();
    // Copies by position, starting with the fourth field: with ten fields, indexes 3 to 9 are
    // tried. Fields the booking's policy lacks are skipped. A column added among the first three
    // would shift the start.
    for (int i = 3; i < fields.Count(); ++i)
        if (TField* target = qryBKInsurance()->FindField(fields[i]->FieldName()))
            target->SetAsVariant(fields[i]->AsVariant());
    qryBKInsurance()->Post();
    ShowInsuranceOnDisplay();
}

// Leaves exactly one row, appended but not posted, holding just the booking number. The caller has
// to fill it and then post or cancel it.
void TCSBOOKING::ReopenBookingInsuranceEmpty()
{
    qryBKInsurance()->Close();
    qryBKInsurance()->ParamByName(QStringLiteral("BKNO")).Value = GetBookingNo();
    qryBKInsurance()->SetAutoPopulateOnOpen(true);
    qryBKInsurance()->Open();
    while (!qryBKInsurance()->IsEmpty()) {
        qryBKInsurance()->First();
        qryBKInsurance()->Delete();
    }
    qryBKInsurance()->Append();
    qryBKInsurance()->FieldByName(QStringLiteral("Booking No"))->SetAsString(GetBookingNo());
}

// Takes the booking off client cover: policy rows, booking flag, default cover, excess and display
// row are all reset. The final SaveBooking also saves whatever else was pending on the booking.
void TCSBOOKING::RemoveClientInsurance()
{
    CheckBookingOpen();
    if (!qryBKInsurance()->Active()) {
        qryBKInsurance()->ParamByName(QStringLiteral("BKNO")).Value = GetBookingNo();
        qryBKInsurance()->Open();
    }
    // A row still being edited is posted first, so the loop below deletes settled rows only.
    PostIfEditing(qryBKInsurance());
    while (!qryBKInsurance()->IsEmpty()) {
        qryBKInsurance()->First();
        qryBKInsurance()->Delete();
    }
    EditDataset(qryBooking());
    qryBooking()->FieldByName(QStringLiteral("Use_Client_INS"))->SetAsInteger(0);
    SetDefaultInsuranceCover();
    UpdateInsuranceExcess();
    PostIfEditing(qryBooking());
    qryDispBKIns()->Close();
    HasInsuranceRecord = false;
    SaveBooking();
}

// Throws instead of returning a result, so a caller that goes on past it knows that no rental
// number has been assigned.
void TCSBOOKING::CheckCanChangeInsuranceType()
{
    if (GetHasRentalNo())
        throw EQVException(QStringLiteral("Cannot alter the insurance type after a Rental Number has been assigned."));
}

// Asks only when the client defaults to its own insurance and the booking is not using it yet. A
// refusal changes nothing.
void TCSBOOKING::CheckClientDefaultInsurance()
{
    if (FieldInt(qryBKClient(), QStringLiteral("DEFAULT_COI")) == 0
        || BookingInt(QStringLiteral("Use_Client_INS")) != 0)
        return;
    if (MessageDlg(
            QStringLiteral(
                "Client assigned to booking has been configured to default to own insurance, however the hire "
                "companies insurance is assigned to this booking. Would you like to assign the clients own insurance "
                "to this booking?"),
            mtConfirmation, mbYesNo)
        != mrYes)
        return;
    // Must stay ahead of UseClientInsurance, which deletes the present policy rows before its
    // window even opens.
    CheckCanChangeInsuranceType();
    UseClientInsurance(true);
}

// The stored number selects the kind of driver check in CheckDriversInsurance, where 0, 1 and 2
// are handled. Any value but 0 counts as having an insurance kind.
int TCSBOOKING::GetRivalInsurance()
{
    return BookingInt(QStringLiteral("RIVAL_INSURANCE"));
}

bool TCSBOOKING::GetHasInsuranceKind()
{
    return GetRivalInsurance() != 0;
}

// Asks the service each time and keeps no result. A blank number, a failed call and a reply other
// than OK all give false, so false does not prove that the client has no photo.
bool TCSBOOKING::GetHasPhoto(const QString& AClientNo)
{
    if (AClientNo.trimmed().isEmpty())
        return false;
    try {
        namespace Photo = ClientServiceContract::PhotoPresent;
        const QVariantList reply = m_services->Call(Photo::Call, Photo::Args(AClientNo)).toList();
        return At(reply, Photo::Reply::Status).toString() == QLatin1String(ClientServiceContract::StatusOk)
               && At(reply, Photo::Reply::Present).toBool();
    } catch (const std::exception&) {
        return false;
    }
}

// BadRisk is a text field, and any text that is not blank marks the client. Without a client the
// answer is false.
bool TCSBOOKING::GetClientIsBadRisk()
{
    return !GetTrimmedClientNo().isEmpty() && !FieldText(qryBKClient(), QStringLiteral("BadRisk")).trimmed().isEmpty();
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

// A blank invoice client, or one equal to the hirer, means the hirer pays, and the name comes from
// the booking's own client without a query.
QString TCSBOOKING::GetInvoiceClientName()
{
    const QString invoiceClient = GetInvoiceClientPkey().trimmed();
    if (invoiceClient.isEmpty() || invoiceClient == GetTrimmedClientNo())
        return GetClientName();
    // The query is shared with GetInvoiceClientType, and whichever runs first opens it. While it
    // stays open, its parameter is not set again.
    if (!qInvoiceClientName()->Active()) {
        qInvoiceClientName()->ParamByName(QStringLiteral("iClientNo")).Value = invoiceClient;
        qInvoiceClientName()->Open();
    }
    return FieldText(qInvoiceClientName(), QStringLiteral("Name"));
}

// Follows the same rule as GetInvoiceClientName: the hirer's type unless a different invoice
// client is set.
QString TCSBOOKING::GetInvoiceClientType()
{
    const QString invoiceClient = GetInvoiceClientPkey().trimmed();
    if (invoiceClient.isEmpty() || invoiceClient == GetTrimmedClientNo())
        return FieldText(qryBKClient(), QStringLiteral("Client Type"));
    if (!qInvoiceClientName()->Active()) {
        qInvoiceClientName()->ParamByName(QStringLiteral("iClientNo")).Value = invoiceClient;
        qInvoiceClientName()->Open();
    }
    return FieldText(qInvoiceClientName(), QStringLiteral("Client Type"));
}

// ---------------------------------------------------------------- choosing and editing the hirer

void TCSBOOKING::WriteClientSourceAndReferrer(const QString& AClientNo)
{
    // Leaves the booking row in edit state, so the caller has to post it. Both ids are fetched
    // before the edit starts.
    IBookingClients* clients = TUIManagerRegistry::Require<IBookingClients>();
    const QVariant source = clients->GetClientSourceID(AClientNo);
    const QVariant referrer = clients->GetClientReferrerID(AClientNo);
    EditDataset(qryBooking());
    TField* sourceField = qryBooking()->FieldByName(QStringLiteral("Source Abrev"));
    // A client without a source clears the field, so the previous client's source does not linger
    // on the booking. The referrer below is treated the same way.
    if (source.isValid() && !source.isNull())
        sourceField->SetAsString(source.toString());
    else
        sourceField->Clear();
    TField* referrerField = qryBooking()->FieldByName(QStringLiteral("REFERRER_ID"));
    if (referrer.isValid() && !referrer.isNull())
        referrerField->SetAsVariant(referrer);
    else
        referrerField->Clear();
}

void TCSBOOKING::SelectClient(const QString& ASearchText)
{
    CheckBookingOpen();
    const QString chosen = TUIManagerRegistry::Require<IBookingClients>()->SelectClient(ASearchText).trimmed();
    // A blank result means that nobody was chosen, and the booking stays as it was.
    if (chosen.isEmpty())
        return;
    AssignClient(chosen);
    WriteClientSourceAndReferrer(chosen);
    // Written without the conditions AssignClient applies to this flag: a client picked here sets
    // it either way. The post below also stores the source and referrer written just before.
    qryBooking()
        ->FieldByName(QStringLiteral("RetailClient"))
        ->SetAsInteger(FieldInt(qryBKClient(), QStringLiteral("RETAIL_CLIENT")));
    qryBooking()->FieldByName(QStringLiteral("Cust is an Account"))->SetAsInteger(GetIsAccountClient() ? -1 : 0);
    qryBooking()->Post();
    CheckClientDefFields();
    // Find may return null, and then the notes are simply not shown. Where Require is used the
    // result goes untested, because the operation depends on it.
    if (IBookingAlertNotes* notes = TUIManagerRegistry::Find<IBookingAlertNotes>())
        notes->ShowBookingAlertNotes(GetBookingNo(), chosen, GetRegistrationNo());
}

// Shows the client's three note fields when at least one has text. All three are passed on, blank
// ones included.
void TCSBOOKING::CheckClientDefFields()
{
    IBookingClients* clients = TUIManagerRegistry::Find<IBookingClients>();
    if (!clients || !qryBKClient()->Active() || qryBKClient()->IsEmpty())
        return;
    const QString n13 = FieldText(qryBKClient(), QStringLiteral("DefField_Text_13"));
    const QString n14 = FieldText(qryBKClient(), QStringLiteral("DefField_Text_14"));
    const QString n15 = FieldText(qryBKClient(), QStringLiteral("DefField_Text_15"));
    if (n13.trimmed().isEmpty() && n14.trimmed().isEmpty() && n15.trimmed().isEmpty())
        return;
    clients->ShowSpecialNotes(n13, n14, n15);
}

bool TCSBOOKING::OpenClientDetails()
{
    if (qryBKClient()->Active())
        TUIManagerRegistry::Require<IBookingClients>()->OpenClient(
            FieldText(qryBKClient(), QStringLiteral("Client No")));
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
    // Pending changes are saved before the client window opens, since an accepted edit goes on to
    // ReloadBooking.
    SaveBooking();
    // Mode 2 is passed during hire and 1 at any other time, also once the hire is over.
    // DisplayDriverDetails chooses in the same way.
    const int mode = GetStatusIsDuringHire() ? 2 : 1;
    const bool allowAccount = QuorvelConfigManager()->BookingConfigGroup()->GetBookingAllowCreateAccount();
    if (TUIManagerRegistry::Require<IBookingClients>()->EditClient(
            clientNo, FieldText(qryBKClient(), QStringLiteral("Client Type")), mode, allowAccount))
        ReloadBooking();
    // The number handed to AssignClient is the booking's own, so no status or payment refusal can
    // stop it. From a later status, or once there is a rental number, only the client row is
    // loaded again and the quote and cover stay untouched.
    static const QStringList beforeHire{QStringLiteral("ENQUIRY"), QStringLiteral("BOOKING"),
                                        QStringLiteral("OVERDUE_PU"), QStringLiteral("CHECKING OUT"),
                                        QStringLiteral("UNCONFIRMED")};
    // Before the agreement is fixed the edited client's defaults are carried in again.
    if (beforeHire.contains(GetStatus()) && BookingText(QStringLiteral("Rental No")).trimmed().isEmpty())
        AssignClient(clientNo);
    else
        LoadBookingClient(clientNo);
    // The edit may have turned the client into an account or back, so the flag is written again
    // from the reloaded client.
    EditDataset(qryBooking());
    qryBooking()->FieldByName(QStringLiteral("Cust is an Account"))->SetAsInteger(GetIsAccountClient() ? -1 : 0);
    qryBooking()->Post();
}

QString TCSBOOKING::NewClient(bool ACompany)
{
    CheckBookingOpen();
    IBookingClients* clients = TUIManagerRegistry::Require<IBookingClients>();
    const bool allowAccount = QuorvelConfigManager()->BookingConfigGroup()->GetBookingAllowCreateAccount();
    const QString created =
        (ACompany ? clients->NewCompanyClient(allowAccount) : clients->NewPersonalClient(allowAccount)).trimmed();
    // Blank means that no client was created. The caller gets the blank string and the booking is
    // unchanged.
    if (created.isEmpty())
        return created;
    // Source and referrer are posted before AssignClient, which starts its own edit on the same
    // row. SelectClient does it in the reverse order and posts afterwards.
    WriteClientSourceAndReferrer(created);
    qryBooking()->Post();
    AssignClient(created);
    return created;
}

void TCSBOOKING::NewPersonalClient()
{
    NewClient(false);
}
void TCSBOOKING::NewCompanyClient()
{
    NewClient(true);
}

// ---------------------------------------------------------------- drivers

void TCSBOOKING::OpenAdditionalDriverList(bool AForce)
{
    // An open list is reused unless the caller forces a fresh read, which is needed after a window
    // may have changed the drivers.
    if (!AForce && qryAddDrvList()->Active())
        return;
    // The selected driver is remembered, because closing and reopening loses the cursor.
    const QString current = FieldText(qryAddDrvList(), QStringLiteral("AddDrv No"));
    qryAddDrvList()->Close();
    qryAddDrvList()->ParamByName(QStringLiteral("PBKNO")).Value = m_bookingNo;
    qryAddDrvList()->Open();
    if (!current.isEmpty())
        qryAddDrvList()->Locate(QStringLiteral("AddDrv No"), current);
}

// Works on the list's current row, so the caller must have placed the cursor on the wanted driver.
// An empty list does nothing, while a driver without a number throws.
void TCSBOOKING::DisplayDriverDetails()
{
    if (!HasRow(qryAddDrvList()))
        return;
    const QString driver = FieldText(qryAddDrvList(), QStringLiteral("AddDrv No"));
    if (driver.trimmed().isEmpty())
        throw EAssertionFailed(QStringLiteral("The additional driver has no number"));
    m_driverCountBefore = GetDriverCount();
    // Puts the list back on this driver, whatever the count above did to the cursor.
    qryAddDrvList()->Locate(QStringLiteral("AddDrv No"), driver);
    TUIManagerRegistry::Require<IBookingClients>()->ShowAdditionalDriver(GetBookingNo(), driver,
                                                                         GetStatusIsDuringHire() ? 2 : 1);
}

// First sees to a driver who has no client number yet, and offers new drivers only when there is
// none. Either way the list is read again and the charges are refreshed at the end.
void TCSBOOKING::AssignDriver()
{
    CheckBookingOpen();
    OpenAdditionalDriverList(true);
    bool incomplete = false;
    for (qryAddDrvList()->First(); !qryAddDrvList()->Eof(); qryAddDrvList()->Next())
        if (FieldText(qryAddDrvList(), QStringLiteral("Client No")).trimmed().isEmpty()) {
            incomplete = true;
            // Stopping here leaves the cursor on the incomplete driver, which is the row
            // DisplayDriverDetails then opens. Moving the cursor in between would show the wrong
            // driver.
            break;
        }
    if (incomplete) {
        DisplayDriverDetails();
        OpenAdditionalDriverList(true);
    } else {
        // The refusal covers adding drivers only. Completing the details of one already on the
        // booking is still possible after the hire.
        if (GetStatusIsAfterHire())
            throw EQVException(QStringLiteral("Cannot assign a driver to a booking that is Returned or Checked In!"));
        m_driverCountBefore = GetDriverCount();
        // The numbers present beforehand, compared below with the list as the window leaves it.
        QStringList before;
        for (qryAddDrvList()->First(); !qryAddDrvList()->Eof(); qryAddDrvList()->Next())
            before << FieldText(qryAddDrvList(), QStringLiteral("AddDrv No"));
        // The mode is 1 outside the hire. During it, the mode is 3 under rival cover and 2
        // otherwise.
        int mode = 1;
        if (GetStatusIsDuringHire())
            mode = GetIsRivalCover() ? 3 : 2;
        // The hirer's standing drivers are offered first when it has any.
        const QString hirer = GetClientAdditionalDrivers()->IsEmpty() ? QString() : GetTrimmedClientNo();
        TUIManagerRegistry::Require<IBookingClients>()->AssignAdditionalDrivers(GetBookingNo(), mode, hirer,
                                                                                before.isEmpty());
        OpenAdditionalDriverList(true);
        // Finds the additions by comparison: with 1 and 2 before and 1, 2 and 5 after, only 5
        // becomes pending. A driver already pending is not listed twice.
        for (qryAddDrvList()->First(); !qryAddDrvList()->Eof(); qryAddDrvList()->Next()) {
            const QString driver = FieldText(qryAddDrvList(), QStringLiteral("AddDrv No"));
            if (!before.contains(driver) && !m_pendingDrivers.contains(driver))
                m_pendingDrivers << driver;
        }
    }
    RefreshDriverCharges(true, true);
}

TMWClientQuery* TCSBOOKING::GetClientAdditionalDrivers()
{
    // The query is created once and kept. It is read again only if it was closed, as AssignClient
    // does, or if the hirer differs from the one it was last read for.
    if (!m_clientDrivers) {
        m_clientDrivers = QuorvelDataLayer()->CreateQuery(
            this, QStringLiteral("TClientAdditionalDrivers.LoadClientAdditionalDrivers"));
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

// Adds the hirer's standing drivers that are marked as default. The charges are refreshed once at
// the end, not per driver.
void TCSBOOKING::AddClientDefaultDrivers()
{
    CheckBookingOpen();
    // Counts the drivers already on the booking, taking a closed list as none. The count decides
    // below whether a first driver has to become the primary one.
    int count = qryAddDrvList()->Active() ? qryAddDrvList()->RecordCount() : 0;
    TMWClientQuery* own = GetClientAdditionalDrivers();
    bool hasPrimary = false;
    for (own->First(); !own->Eof(); own->Next())
        hasPrimary = hasPrimary || FieldInt(own, QStringLiteral("PRIMARY_DRIVER")) != 0;
    IBookingClients* clients = TUIManagerRegistry::Require<IBookingClients>();
    for (own->First(); !own->Eof(); own->Next()) {
        if (FieldInt(own, QStringLiteral("DEFAULT_DRIVER")) == 0)
            continue;
        // If a standing driver is marked primary, that mark decides. Otherwise the first driver
        // added to a booking without any becomes primary: starting from 0, the first gets true and
        // the second, at count 1, gets false. Starting from 2, none does.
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
    if (!HasRow(qryAddDrvList()))
        return;
    const QString driver = FieldText(qryAddDrvList(), QStringLiteral("AddDrv No"));
    m_driverCountBefore = GetDriverCount();
    TUIManagerRegistry::Require<IBookingClients>()->RemoveAdditionalDriver(driver);
    // Dropped from the waiting list too, so that a later scheme check does not try to remove this
    // driver again.
    m_pendingDrivers.removeAll(driver);
    RefreshDriverCharges(true, true);
}

// Saves the choice through the driver manager straight away, then writes the same flags into the
// open list so that it need not be read again.
void TCSBOOKING::SetPrimaryDriver()
{
    if (!HasRow(qryAddDrvList()))
        return;
    const QString primary = FieldText(qryAddDrvList(), QStringLiteral("AddDrv No"));
    std::unique_ptr<TAdditionalDriver> drivers = TAdditionalDriverManager::GetInstance()->NewAdditionalDriver();
    drivers->LoadAllDriversForBooking(GetBookingNo());
    drivers->SetPrimaryDriver(primary);
    drivers->Save();
    // Every row is rewritten, so the old primary driver loses the mark as the new one gains it.
    // The loop ends past the last row, hence the Locate afterwards.
    for (qryAddDrvList()->First(); !qryAddDrvList()->Eof(); qryAddDrvList()->Next()) {
        qryAddDrvList()->Edit();
        qryAddDrvList()
            ->FieldByName(QStringLiteral("PrimaryDriver"))
            ->SetAsInteger(FieldText(qryAddDrvList(), QStringLiteral("AddDrv No")) == primary ? -1 : 0);
        qryAddDrvList()->Post();
    }
    qryAddDrvList()->Locate(QStringLiteral("AddDrv No"), primary);
}

// The separating space is always there, so a driver with neither name gives a single space and not
// an empty string.
QString TCSBOOKING::GetAdditionalDriverName()
{
    return FieldText(qryAddDrvList(), QStringLiteral("Name2")) + u' '
           + FieldText(qryAddDrvList(), QStringLiteral("Name"));
}

// Tries the waiting drivers against the open policy for its whole period. They are cleared if it
// accepts them and removed from the booking if it refuses. Without an open policy they keep
// waiting for a later call.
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
    // The handler for a check that is not available must stay ahead of the general one, or an
    // unanswered check would be taken as a refusal and remove the drivers.
    try {
        vis->CheckExtensionInsurance(this, from, to, ARegistrationNo);
    } catch (const EVISCheckNotAvailable&) {
        throw; // the product cannot tell: the drivers stay until it can
    } catch (const std::exception&) {
        MessageDlg(QStringLiteral("The additional drivers cannot be added to this booking for insurance reasons.  \r\n"
                                  "They will now be removed from the booking."),
                   mtError, {mbOK});
        // The check answers for the booking as a whole, so a refusal removes all the waiting
        // drivers and not just one.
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
    // Created on first use and possibly still closed when returned, so callers test Active and
    // call LoadVISHistory when they need rows.
    if (!m_visHistory)
        m_visHistory = m_rows->NamedQuery(QStringLiteral("qVISHistory"), QStringLiteral("LoadVISHistory"));
    return m_visHistory;
}

// Reads the history afresh on each call and then tells the listener, if one is set. A getter that
// finds the history closed can therefore also set off that notice.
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
    // Locate moves the history's cursor when it finds a row, so the current row may differ after
    // this question.
    return history->Locate(QStringLiteral("BOOKING_VIS_HISTORY_TYPE"), 999);
}

void TCSBOOKING::QuoteVISNow()
{
    if (!GetStatusIsPreHire())
        throw EQVException(QStringLiteral("Can only quote VIS before the booking is on hire."));
    // The booking is saved before it is quoted, and the history is read again afterwards so that
    // it shows what the quote added.
    SaveBooking();
    CheckVISInsurance(1);
    LoadVISHistory();
}

// Does nothing unless the booking is on hire. The vehicle is reloaded first because its group,
// together with the kind of cover, decides the minimum driver age.
void TCSBOOKING::CheckDriversInsurance()
{
    if (!GetStatusIsDuringHire())
        return;
    const QString reg = GetRegistrationNo().trimmed();
    ReloadVehicle(reg);
    const bool ownInsurance = BookingInt(QStringLiteral("Use_Client_INS")) != 0;
    const int minimumAge = GetMinimumAge(FieldText(m_vehicle->qVehicleDets(), QStringLiteral("Group")), ownInsurance);
    // The insurance kind picks the test: 0 and 1 check the assigned drivers against the minimum
    // age, with 1 also validating the rival cover. Kind 2 leaves the decision to the scheme, and
    // other values check nothing.
    switch (GetRivalInsurance()) {
    case 0: CheckAllAdditionalDriversAssigned(ownInsurance, minimumAge, 2); break;
    case 1:
        CheckAllAdditionalDriversAssigned(ownInsurance, minimumAge, 3);
        ValidateRivalInsurance();
        break;
    case 2: CheckPendingDriversWithScheme(reg); break;
    default: break;
    }
}

// ---------------------------------------------------------------- small client, insurance and risk operations

QString TCSBOOKING::GetBookingClientNo()
{
    return GetClientNo();
}

bool TCSBOOKING::GetIsKtnAccountBooking()
{
    return GetIsKtnBooking() && GetIsAccountClient();
}

void TCSBOOKING::CloseClientPhoto()
{
    memClientPhoto()->Close();
}

void TCSBOOKING::EditInvoiceClient()
{
    CheckBookingOpen();
    const QString invoiceClient = GetInvoiceClientPkey().trimmed();
    if (invoiceClient.isEmpty()) {
        MessageDlg(QStringLiteral("Please select an Invoice Client first"), mtInformation, {mbOK});
        return;
    }
    // Opens the client with the fixed mode 1 and without the option to create an account, whatever
    // the booking's status or the configuration says.
    TUIManagerRegistry::Require<IBookingClients>()->EditClient(invoiceClient, GetInvoiceClientType(), 1, false);
}

QString TCSBOOKING::GetVISProductName()
{
    // Tests for null rather than empty, so a configured name that is empty but not null is also
    // kept and not read again.
    if (m_visProductName.isNull())
        m_visProductName = QuorvelConfigManager()->VISSettingsConfigGroup()->GetVISProductName();
    return m_visProductName;
}

void TCSBOOKING::AskClientInsuranceQuestions()
{
    AskInsuranceQuestions(qryBooking(), FieldText(qryBKClient(), QStringLiteral("Name2")), true,
                          BookingFlag(QStringLiteral("Client Not Driver")),
                          FieldText(qryBKClient(), QStringLiteral("Name")));
}

void TCSBOOKING::ClearRivalRef()
{
    // The vehicle rows must be open first, because the reference is blanked on the current one.
    CheckBookVehicleOpen();
    TQuorvelDataLayer::SetFieldValue(qryBookVehicle(), QStringLiteral("rival_ref"), QString(), true);
}

// Built on first use and kept, with the booking number it had then. MakeRiskCheck, when set,
// supplies a different checker. The returned pointer belongs to m_riskCheck, so callers must not
// delete it.
TRiskCheck* TCSBOOKING::GetRiskCheck()
{
    if (!m_riskCheck)
        m_riskCheck =
            MakeRiskCheck ? MakeRiskCheck(GetBookingNo()) : std::make_shared<TBookingRiskCheck>(GetBookingNo());
    return m_riskCheck.get();
}

void TCSBOOKING::RunRiskCheck(const QString& AContext)
{
    GetRiskCheck()->Report(GetBookingNo(), AContext);
}

bool TCSBOOKING::MakeVISClaim()
{
    // Opened first because the vehicle dataset itself is handed to the claim window.
    CheckBookVehicleOpen();
    IBookingVISClaim* claims = TUIManagerRegistry::Require<IBookingVISClaim>();
    return claims->ShowMakeVISClaim(GetBookingNo(), BookingText(QStringLiteral("Rental No")).trimmed(),
                                    GetAdditionalDriverCount(), GlobalCC()->mtRAs, qryBookVehicle());
}
