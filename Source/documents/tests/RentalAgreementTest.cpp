#include "BookingModuleFixture.h"

#include "Source/documents/UdmReportRA.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTextDocument>

namespace {

using RentalAgreementTest = BookingModuleTest;

TEST_F(RentalAgreementTest, TheAgreementShowsTheHireAndItsChargesOnlyWhenAsked)
{
    Exec(QStringLiteral("update \"Booking\" set \"Rental No\" = 'RA-42', \"Order Ref\" = 'PO <7> & co'"));
    struct TCase
    {
        bool IsQuote, Charges;
        QStringList Present, Absent;
    };
    const TCase cases[] = {
        {false, true,
         {QStringLiteral("<h1>Rental Agreement</h1>"), QStringLiteral("RA-42"), QStringLiteral("Ada Hirer"), QStringLiteral("DM24 ABC"),
          QStringLiteral("RENT"), QStringLiteral("100.00"), QStringLiteral("132.00"), QStringLiteral("PO &lt;7&gt; &amp; co"),
          QStringLiteral("signature")},
         {QStringLiteral("PO <7>")}},
        {false, false, {QStringLiteral("RA-42")}, {QStringLiteral("Charges"), QStringLiteral("132.00")}},
        {true, true, {QStringLiteral("<h1>Quotation</h1>"), QStringLiteral("132.00")}, {QStringLiteral("RA-42"), QStringLiteral("signature")}},
    };
    auto dm = Loaded();
    for (const TCase& c : cases) {
        const QString html = TdmReportRA::BuildRentalAgreement(dm.get(), c.IsQuote, c.Charges);
        for (const QString& text : c.Present)
            EXPECT_TRUE(html.contains(text)) << c.IsQuote << c.Charges << " lacks " << text.toStdString();
        for (const QString& text : c.Absent)
            EXPECT_FALSE(html.contains(text)) << c.IsQuote << c.Charges << " has " << text.toStdString();
    }
}

TEST_F(RentalAgreementTest, OnlyAPrintedAgreementCountsAsPrinted)
{
    struct TCase
    {
        TModalResult Answer;
        bool IsQuote;
        bool Printed, Written;
    };
    const TCase cases[] = {{mrYes, false, true, true}, {mrNo, false, false, false}, {mrYes, true, false, true}};
    auto dm = Loaded();
    for (const TCase& c : cases) {
        const QString file = m_dir.filePath(QStringLiteral("ra-%1-%2.pdf").arg(c.Answer).arg(c.IsQuote));
        TdmReportRA printer;
        printer.Output = [&](QTextDocument& ADocument, const QString&) {
            QPrinter pdf(QPrinter::HighResolution);
            pdf.setOutputFormat(QPrinter::PdfFormat);
            pdf.setOutputFileName(file);
            ADocument.print(&pdf);
            return true;
        };
        m_presenter.Answers = {c.Answer};
        IdmReportRA::TPrintRequest request;
        request.BookingNo = QStringLiteral("B1");
        request.IsQuote = c.IsQuote;
        EXPECT_EQ(printer.PrintBookingDocuments(dm.get(), request), c.Printed) << c.Answer << c.IsQuote;
        EXPECT_EQ(QFileInfo(file).size() > 1000, c.Written) << c.Answer << c.IsQuote;
    }
}

} // namespace
