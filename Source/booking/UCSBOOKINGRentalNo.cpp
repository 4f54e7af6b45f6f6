/*
 * Gives a booking its rental agreement number, prints the agreement and checks an account client's
 * credit limit. GenerateRentalNo runs the optional credit check, takes a number through
 * GetNextRANumber and has AssignRentalNo write and save it. The fetched number waits in
 * m_pendingRANumber until a save succeeds, so it survives a failure in between. Printing saves the
 * booking first, then records the print in RA_PRINTED. Refusals by the user or by the credit check
 * leave these methods as EQVException, so callers must expect them to throw.
 */
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingRows.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uWEX.h"
#include "Common/qmUtils.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelEnvironment.h"
#include "Source/booking/IAccountLimitDialogs.h"
#include "Source/booking/IdmReportRA.h"
#include "Source/booking/uBooking_ServiceHelper.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/FieldAccess.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <QJsonDocument>
#include <QJsonObject>

// Does nothing when the booking already has a number. A declined question returns quietly, leaving
// the booking without one, unless the configuration demands a number before printing, in which
// case it throws.
void TCSBOOKING::GenerateRentalNo(bool AAsk, bool ACheckCredit)
{
    CheckBookingOpen();
    const auto rentalNo = [this] { return BookingText(QStringLiteral("Rental No")).trimmed(); };
    bool goingOn = true;
    // The field is read again before each pass, so the loop ends as soon as a number is in place,
    // and after five passes at the latest.
    for (int pass = 0; pass < 5 && goingOn && rentalNo().isEmpty(); ++pass) {
        if (m_pendingRANumber.isEmpty()) {
            // The question is put only when no number is waiting. With one already held, goingOn
            // stays true and that number is assigned without asking again.
            goingOn = !AAsk;
            if (AAsk)
                goingOn = MessageDlg(
                              QStringLiteral("Do you wish to generate a Rental Agreement No in advance of Check Out ?"),
                              mtConfirmation, mbYesNo)
                          == mrYes;
        }
        if (goingOn) {
            // The credit check comes before the fetch because it can throw, and a refused booking
            // should not use up a number. The zero date is a filler: it is read only for
            // extensions.
            if (ACheckCredit)
                CheckCreditLimit(false, false, TDateTime(0));
            // A number fetched earlier and not kept by the booking is used before another is taken.
            if (m_pendingRANumber.isEmpty())
                m_pendingRANumber = GetNextRANumber(BookingText(QStringLiteral("InvoiceSite")));
            AssignRentalNo(m_pendingRANumber);
        } else if (QuorvelConfigManager()->BookingConfigGroup()->GetBookingRANumberMustBeGeneratedBeforePrinting()) {
            throw EQVException(
                QStringLiteral("Security Settings do not allow the Rental Agreement to be printed without a Rental "
                               "Agreement Number!"));
        }
    }
    if (!goingOn)
        return;
    if (rentalNo().isEmpty())
        throw EQVException(QStringLiteral("Failed to generate a Rental Agreement Number"));
}

void TCSBOOKING::AssignRentalNo(const QString& ANumber)
{
    // ORIGINAL_CO_DATE, ORIGINAL_NET and ORIGINAL_RENTAL capture the charge-to date and totals as
    // they stand when the number is given.
    const TDateTime chargeTo = GetChargeToDateTime();
    EditDataset(qryBooking());
    qryBooking()->FieldByName(QStringLiteral("Rental No"))->SetAsString(ANumber);
    qryBooking()->FieldByName(QStringLiteral("ORIGINAL_CO_DATE"))->SetAsDateTime(chargeTo);
    qryBooking()
        ->FieldByName(QStringLiteral("ORIGINAL_NET"))
        ->SetAsCurrency(FieldCurrency(qryBooking(), QStringLiteral("Sub Total")));
    qryBooking()
        ->FieldByName(QStringLiteral("ORIGINAL_RENTAL"))
        ->SetAsCurrency(FieldCurrency(qryBooking(), QStringLiteral("Rental Total")));
    qryBooking()->Post();
    // Saved, the number is the booking's: the module holds it no longer. A refused save keeps
    // it for the next attempt on this booking.
    if (SaveBooking())
        m_pendingRANumber.clear();
}

// Returns a trimmed, non-empty number or throws; it never returns blank. FetchNextRANumber, when
// set, takes the place of the booking service.
QString TCSBOOKING::GetNextRANumber(const QString& ASite)
{
    const auto fetch = [this](const QString& ASiteId) {
        return FetchNextRANumber ? FetchNextRANumber(ASiteId)
                                 : TBooking_ServiceHelper::GetInstance()->GetNextRANumber(ASiteId);
    };
    for (;;) {
        // A blank reply and an exception both use up one of five attempts. After the fifth the
        // user is asked, and Yes starts another five.
        for (int attempt = 0; attempt < 5; ++attempt) {
            try {
                const QString number = fetch(ASite).trimmed();
                if (!number.isEmpty())
                    return number;
            } catch (const std::exception&) {
                LogBookingMessage(3, QStringLiteral("ERR : Cannot get the next RA for Site : ") + ASite);
            }
        }
        LogBookingMessage(3, QStringLiteral("RA is not valid"));
        if (MessageDlg(
                QStringLiteral(
                    "Quorvel has been unable to generate a valid Rental Agreement No.  Would you like to try again?"),
                mtConfirmation, mbYesNo)
            != mrYes)
            throw EQVException(
                QStringLiteral("Error, cannot generate a Rental Agreement Number.  Please contact Quorvel Support"));
    }
}

void TCSBOOKING::PrintRentalAgreement()
{
    CheckBookingOpen();
    IdmReportRA* printer = TUIManagerRegistry::Require<IdmReportRA>();
    SaveBooking();
    if (GetTariffSystem() == 2)
        RefreshPortalTotals();
    GotoFirstBookVehicle();
    IdmReportRA::TPrintRequest request;
    request.ExeFolder = TQuorvelEnvironment::GetExeDirectory();
    request.ClientEMail = FieldText(qryBKClient(), QStringLiteral("EMail"));
    request.BookingNo = GetBookingNo();
    request.IsQuote = GetStatusIsUnconfirmed();
    request.BKVeh = FieldText(qryBookVehicle(), QStringLiteral("BKVeh"));
    request.PrintCharges = GetPrintCharges();
    request.Flag = 1;
    // Marked and stored as soon as the agreement is printed: a later document that fails
    // leaves it marked. The flag is stored with the print, not left for a later save.
    const auto markPrinted = [this] {
        // This can run twice for one print, from the callback and again after a successful return.
        // The test makes the second run a no-op, so the booking is not saved again.
        if (qryBooking()->FieldByName(QStringLiteral("RA_PRINTED"))->AsInteger() == 0) {
            SetRAPrinted(true);
            SaveBooking();
        }
    };
    request.AgreementPrinted = markPrinted;
    if (printer->PrintBookingDocuments(this, request))
        markPrinted();
}

// Only moves the flag from 0 to -1: passing false, or a flag already set, changes nothing. It
// posts the row but does not save the booking, which is left to the caller.
void TCSBOOKING::SetRAPrinted(bool APrinted)
{
    CheckBookingOpen();
    const int wanted = APrinted ? -1 : 0;
    TField* printed = qryBooking()->FieldByName(QStringLiteral("RA_PRINTED"));
    if (printed->AsInteger() != 0 || wanted == 0)
        return;
    EditDataset(qryBooking());
    printed->SetAsInteger(wanted);
    qryBooking()->Post();
}

bool TCSBOOKING::GetPrintCharges()
{
    // The client's PRINT_CHARGES choice counts only for account clients; others always get charges
    // printed.
    if (!qryBKClient()->Active() || !GetIsAccountClient())
        return true;
    TField* choice = qryBKClient()->FindField(QStringLiteral("PRINT_CHARGES"));
    // A missing field is read as 0 and so throws, like 5. Choices 2 and 3 depend on the stage of
    // the hire, so the same client can get a different answer before and after it ends.
    switch (choice ? choice->AsInteger() : 0) {
    case 1: return false;
    case 2: return GetStatusIsPreHire() || GetStatusIsDuringHire();
    case 3: return GetStatusIsAfterHire();
    case 4: return true;
    case 0:
    case 5: throw EQVException(QStringLiteral("This should NOT happen."));
    default: return true;
    }
}

// Returns the extra net cost of the new end date, not the new total: a quote of 250 against a Sub
// Total of 200 gives 50.
Currency TCSBOOKING::ExtensionAmount(TDateTime ANewChargeTo)
{
    Currency subTotal = FieldCurrency(qryBooking(), QStringLiteral("Sub Total"));
    if (GetTariffSystem() == 2) {
        QString reply;
        TWEX portal;
        portal.GetBookingExtensionQuote(GetBookingNo(), ANewChargeTo, reply);
        const QJsonObject quote = QJsonDocument::fromJson(reply.toUtf8()).object();
        return Currency(quote.value(QStringLiteral("netTotal")).toDouble()) - subTotal;
    }
    // A what-if quote of the client's items, neither re-rated nor marked as new dates.
    const Currency quoted =
        QuoteNetTotalForPeriod(BookingText(QStringLiteral("Tariff No Used")),
                               BookingText(QStringLiteral("Required Rate")), BookingText(QStringLiteral("InvoiceSite")),
                               GetRequiredGroup(), GetChargeFromDateTime(), ANewChargeTo, false, false);
    // On a split bill the quote holds the client's items only, so it is set against the client's net.
    if (GetSplitBillBooking()) {
        // The split totals are recalculated before ClientSplitNet is read. With a client quote of
        // 150, a client net of 120 and a Sub Total of 200, the extension is 30, where the Sub
        // Total would give -50.
        CalculateSplitTotals();
        subTotal = ClientSplitNet();
    }
    return quoted - subTotal;
}

// Returns quietly when the account number is blank, the account is not found or
// ENFORCE_CREDIT_CHECK is 0. Otherwise an exceeded limit needs the user's consent, and refusal
// throws.
void TCSBOOKING::CheckCreditLimit(bool AOnHire, bool AForExtension, TDateTime ANewChargeTo)
{
    CheckBookingOpen();
    const QString account = FieldText(qryBKClient(), QStringLiteral("Account No")).trimmed();
    if (account.isEmpty())
        return;
    // Closed first so that reopening runs the query for this account rather than keeping the rows
    // of an earlier one.
    qryAccountInfo()->Close();
    qryAccountInfo()->ParamByName(QStringLiteral("pAccountNo")).Value = account;
    qryAccountInfo()->Open();
    if (qryAccountInfo()->IsEmpty()
        || qryAccountInfo()->FieldByName(QStringLiteral("ENFORCE_CREDIT_CHECK"))->AsInteger() == 0)
        return;
    const auto figure = [this](const char* AField) {
        // Whole pence: the account figures are compared as currency rounded to two decimals.
        return RoundCurrency2DP(FieldCurrency(qryAccountInfo(), QString::fromLatin1(AField)));
    };
    const Currency balance = figure("Balance"), limit = figure("Credit Limit"), booked = figure("BOOKED_TOTAL"),
                   onHire = figure("ON_HIRE_TOTAL"), notPosted = figure("INVOICED_NOT_POSTED");
    const Currency amount =
        AForExtension ? ExtensionAmount(ANewChargeTo) : FieldCurrency(qryBooking(), QStringLiteral("Sub Total"));

    QString warning, error;
    if (TGlobalCC* cache = GlobalCC())
        cache->GetCreditLimitMessages(warning, error);
    IAccountLimitDialogs* dialogs = nullptr;
    // Sets dialogs before calling AShow, whose lambda reads it by reference. If the dialogs can't
    // be obtained or shown, the answer is mrNo, so an over-limit booking is refused rather than
    // let through.
    const auto answer = [&](const std::function<int()>& AShow) {
        try {
            dialogs = TUIManagerRegistry::Require<IAccountLimitDialogs>();
            return AShow();
        } catch (const std::exception&) {
            return int(mrNo);
        }
    };
    // Checkout leaves BOOKED_TOTAL out of the sum. With limit 1000, balance 600, on hire 200, not
    // posted 50 and amount 100, the sum is 950 and checkout passes; a booked total of 100 would
    // make it 1050 in the test further down.
    if (AOnHire) {
        if (limit < balance + onHire + notPosted + amount
            && answer([&] { return dialogs->ShowAccountLimitWarning(error); }) != mrYes)
            throw EQVException(QStringLiteral("Checkout Cancelled"));
        return;
    }
    // Reaching the limit exactly is allowed; only a sum above it asks the user.
    if (!(limit < booked + onHire + notPosted + balance + amount))
        return;
    const int result =
        GetStatusIsEnquiry() ? answer([&] { return dialogs->ShowConfirmBookingDialog(warning); }) : answer([&] {
            return dialogs->ShowAssignRANumberDialog(
                QStringLiteral("Do you want to assign an RA number to this over credit limit booking?"));
        });
    if (result == mrNo)
        throw EQVException(QStringLiteral("Cancelled"));
}
