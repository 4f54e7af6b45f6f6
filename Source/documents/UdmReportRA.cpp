#include "Source/documents/UdmReportRA.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/uQVExceptions.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/FieldAccess.h"
#include "vcl/NumberFormat.h"
#include "memtable/kbmMemTable.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"

#include <QPrintDialog>
#include <QRegularExpression>
#include <QPrinter>
#include <QTextDocument>

#include <cmath>

namespace {

// The documents print texts without the padding fixed-width columns keep.
QString TrimmedText(const TDataSet* ADataSet, const char* AField)
{
    return FieldText(ADataSet, QString::fromLatin1(AField)).trimmed();
}

QString DateText(TDataSet* ADataSet, const char* ADateField, const char* ATimeField)
{
    const TField* date = CurrentField(ADataSet, QString::fromLatin1(ADateField));
    if (!date)
        return QString();
    return DateToStr(TDateTime(std::floor(date->AsDateTime().Value()))) + u' ' + TrimmedText(ADataSet, ATimeField);
}

QString Money(const TDataSet* ADataSet, const char* AField)
{
    return FormatCurr(QStringLiteral("0.00"), FieldCurrency(ADataSet, QString::fromLatin1(AField)));
}

QString Row(const QString& ALabel, const QString& AValue)
{
    return QStringLiteral("<tr><th align=\"left\">%1</th><td>%2</td></tr>")
        .arg(ALabel.toHtmlEscaped(), AValue.toHtmlEscaped());
}

} // namespace

QString TdmReportRA::BuildRentalAgreement(TCSBOOKING* ABooking, bool AIsQuote, bool APrintCharges)
{
    TDataSet* booking = ABooking->qryBooking();
    TDataSet* client = ABooking->qryBKClient();
    ABooking->GotoFirstBookVehicle();
    TDataSet* vehicle = ABooking->qryBookVehicle();
    const QString title = AIsQuote ? QStringLiteral("Quotation") : QStringLiteral("Rental Agreement");
    QString html = QStringLiteral("<html><body><h1>%1</h1><table>").arg(title);
    html += Row(QStringLiteral("Booking No"), TrimmedText(booking, "Booking No"));
    if (!AIsQuote)
        html += Row(QStringLiteral("Rental Agreement No"), TrimmedText(booking, "Rental No"));
    html += Row(QStringLiteral("Order Ref"), TrimmedText(booking, "Order Ref"));
    html += QStringLiteral("</table><h2>Hirer</h2><table>");
    html += Row(QStringLiteral("Name"), (TrimmedText(client, "Name2") + u' ' + TrimmedText(client, "Name")).trimmed());
    html += Row(QStringLiteral("Address"), QStringList{TrimmedText(client, "Address 1"), TrimmedText(client, "Town"),
                                                       TrimmedText(client, "Post Code")}
                                               .filter(QRegularExpression(QStringLiteral("\\S")))
                                               .join(QStringLiteral(", ")));
    html += Row(QStringLiteral("Licence No"), TrimmedText(client, "Licence No"));
    html += QStringLiteral("</table><h2>Vehicle</h2><table>");
    html += Row(QStringLiteral("Registration"), TrimmedText(vehicle, "RegistrationNo"));
    html += Row(QStringLiteral("Group"), TrimmedText(booking, "Required Group"));
    html += Row(QStringLiteral("Pick-up"),
                TrimmedText(vehicle, "PUSite") + QStringLiteral(", ") + DateText(vehicle, "PUDate", "PUTime"));
    html += Row(QStringLiteral("Return"), TrimmedText(vehicle, "ReturnSite") + QStringLiteral(", ")
                                              + DateText(vehicle, "ReturnDate", "ReturnTime"));
    html += Row(QStringLiteral("Charged from"), DateText(booking, "Required CO Date", "Required CO Time"));
    html += Row(QStringLiteral("Charged to"), DateText(booking, "Required CI Date", "Required CI Time"));
    html += QStringLiteral("</table>");
    if (APrintCharges) {
        html += QStringLiteral("<h2>Charges</h2><table><tr><th align=\"left\">Item</th><th>Net</th><th>VAT</th></tr>");
        TDataSet* lines = ABooking->qryCHRGLINE();
        if (lines->Active())
            for (lines->First(); !lines->Eof(); lines->Next())
                html +=
                    QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td><td align=\"right\">%3</td></tr>")
                        .arg(TrimmedText(lines, "Item_Ref").toHtmlEscaped(), Money(lines, "Net"), Money(lines, "VAT"));
        html += QStringLiteral("</table><table>");
        html += Row(QStringLiteral("Sub Total"), Money(booking, "Sub Total"));
        html += Row(QStringLiteral("VAT"), Money(booking, "Vat Amount"));
        html += Row(QStringLiteral("Gross Total"), Money(booking, "Gross Total"));
        html += QStringLiteral("</table>");
    }
    if (!AIsQuote)
        html += QStringLiteral("<p>Hirer's signature: ______________________________</p>");
    return html + QStringLiteral("</body></html>");
}

bool TdmReportRA::PrintBookingDocuments(TCSBOOKING* ABooking, const TPrintRequest& ARequest)
{
    IBookingScreens* screens = TUIManagerRegistry::Require<IBookingScreens>();
    const bool hasRentalNo = !FieldText(ABooking->qryBooking(), "Rental No").trimmed().isEmpty();
    IBookingScreens::TBookingDocumentChoice choice;
    if (!screens->ChooseBookingDocuments(ABooking, hasRentalNo, choice))
        return false;
    const auto print = [&](bool AIsQuote, bool ACharges, const QString& ALayout) {
        QTextDocument document;
        document.setHtml(BuildRentalAgreement(ABooking, AIsQuote, ACharges));
        QString name =
            (AIsQuote ? QStringLiteral("Quotation ") : QStringLiteral("Rental Agreement ")) + ARequest.BookingNo;
        if (!ALayout.isEmpty())
            name += QStringLiteral(" (%1)").arg(ALayout);
        return Output ? Output(document, name) : PrintWithDialog(document, name);
    };
    bool printed = false;
    if (choice.RentalAgreement) {
        if (ARequest.IsQuote)
            throw EQVException(QStringLiteral("Please confirm this booking before printing a Rental Agreement."));
        ABooking->GenerateRentalNo(true, true);
        bool charges = ARequest.PrintCharges;
        if (charges && !ABooking->GetIsAccountClient()
            && MessageDlg(QStringLiteral("Do you want to Print Charges ?"), mtConfirmation, mbYesNo) != mrYes)
            charges = false;
        // With more than one layout the user picks one; giving none up prints nothing.
        QString layout;
        TGlobalCC* cache = GlobalCC();
        TkbmMemTable* layouts = cache ? cache->mtRAs : nullptr;
        if (layouts && layouts->Active() && layouts->RecordCount() > 1) {
            layout = screens->ChooseRentalAgreementLayout(layouts);
            if (layout.isEmpty())
                return false;
        }
        printed = print(false, charges, layout);
    }
    // The further booking documents come with the reports; until then the user is told once.
    QStringList notAvailable;
    if (choice.AdditionalDriverForm)
        notAvailable << QStringLiteral("Additional Driver Form");
    if (choice.ChangeoversExtensions)
        notAvailable << QStringLiteral("Changeovers/Extensions");
    if (choice.Quote)
        print(true, ARequest.PrintCharges, QString());
    if (choice.GreenCard)
        notAvailable << QStringLiteral("Green Card");
    if (choice.BookingPayments)
        notAvailable << QStringLiteral("Booking Payments");
    if (choice.CheckSheet)
        notAvailable << QStringLiteral("Check Sheet");
    if (choice.GenerateRANo) {
        if (ARequest.IsQuote)
            throw EQVException(QStringLiteral("Please confirm this booking before generating a Rental Agreement No."));
        ABooking->GenerateRentalNo(false, true);
    }
    if (!notAvailable.isEmpty())
        ShowMessage(QStringLiteral("Not printed, not available yet: ") + notAvailable.join(QStringLiteral(", ")));
    return printed;
}

bool TdmReportRA::PrintWithDialog(QTextDocument& ADocument, const QString& ATitle)
{
    QPrinter printer;
    printer.setDocName(ATitle);
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(ATitle);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ADocument.print(&printer);
    return true;
}
