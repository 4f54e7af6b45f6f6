#include "BookingModuleFixture.h"

#include "BookingScreensStub.h"

#include "Source/documents/UdmReportRA.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

#include <QScopeGuard>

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
        {false,
         true,
         {QStringLiteral("<h1>Rental Agreement</h1>"), QStringLiteral("RA-42"), QStringLiteral("Ada Hirer"),
          QStringLiteral("DM24 ABC"), QStringLiteral("RENT"), QStringLiteral("100.00"), QStringLiteral("132.00"),
          QStringLiteral("PO &lt;7&gt; &amp; co"), QStringLiteral("signature")},
         {QStringLiteral("PO <7>")}},
        {false, false, {QStringLiteral("RA-42")}, {QStringLiteral("Charges"), QStringLiteral("132.00")}},
        {true,
         true,
         {QStringLiteral("<h1>Quotation</h1>"), QStringLiteral("132.00")},
         {QStringLiteral("RA-42"), QStringLiteral("signature")}},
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

// The chooser answering with one set of documents, and the layout list answered with a file.
class TChoosingScreens : public TBookingScreensStub
{
public:
    IBookingScreens::TBookingDocumentChoice Choice;
    QString Layout = QStringLiteral("van.rav");
    int LayoutAsked = 0;
    bool ChooseBookingDocuments(TCSBOOKING*, bool, TBookingDocumentChoice& AChoice) override
    {
        AChoice = Choice;
        return Choice.Any();
    }
    QString ChooseRentalAgreementLayout(TDataSet*) override
    {
        ++LayoutAsked;
        return Layout;
    }
};

TEST_F(RentalAgreementTest, TheChosenDocumentsArePrintedAndOnlyAPrintedAgreementCountsAsPrinted)
{
    TChoosingScreens screens;
    const TRegistration bookingScreensRegistration =
        TUIManagerRegistry::Register<IBookingScreens>([&] { return &screens; });
    Exec(QStringLiteral("update \"Booking\" set \"Rental No\" = 'RA-42'"));
    using TChoice = IBookingScreens::TBookingDocumentChoice;
    TChoice agreement, quote, all, none;
    agreement.RentalAgreement = true;
    quote.Quote = true;
    all.RentalAgreement = all.AdditionalDriverForm = all.ChangeoversExtensions = all.GreenCard = true;
    struct TCase
    {
        const char* Name;
        TChoice Choice;
        bool IsQuote;
        bool Printed;
        QStringList Titles;
        QString Refusal, Message;
    };
    const TCase cases[] = {
        {"agreement", agreement, false, true, {QStringLiteral("Rental Agreement B1")}, QString(), QString()},
        {"nothing chosen", none, false, false, {}, QString(), QString()},
        {"quote", quote, true, false, {QStringLiteral("Quotation B1")}, QString(), QString()},
        {"agreement of an enquiry",
         agreement,
         true,
         false,
         {},
         QStringLiteral("Please confirm this booking before printing a Rental Agreement."),
         QString()},
        {"all",
         all,
         false,
         true,
         {QStringLiteral("Rental Agreement B1")},
         QString(),
         QStringLiteral("Not printed, not available yet: Additional Driver Form, Changeovers/Extensions, Green Card")},
    };
    auto dm = Loaded();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        screens.Choice = c.Choice;
        m_presenter.Messages.clear();
        QStringList titles;
        TdmReportRA printer;
        printer.Output = [&](QTextDocument& ADocument, const QString& ATitle) {
            titles << ATitle.section(QStringLiteral(" ("), 0, 0);
            QPrinter pdf(QPrinter::HighResolution);
            pdf.setOutputFormat(QPrinter::PdfFormat);
            pdf.setOutputFileName(m_dir.filePath(QStringLiteral("doc.pdf")));
            ADocument.print(&pdf);
            return true;
        };
        // The hirer is no account client: the charges question is answered Yes.
        m_presenter.Answers = {mrYes};
        IdmReportRA::TPrintRequest request;
        request.BookingNo = QStringLiteral("B1");
        request.IsQuote = c.IsQuote;
        bool printed = false;
        EXPECT_EQ(RefusalOf([&] { printed = printer.PrintBookingDocuments(dm.get(), request); }), c.Refusal);
        EXPECT_EQ(printed, c.Printed);
        EXPECT_EQ(titles, c.Titles);
        const QString shown = m_presenter.Messages.isEmpty() ? QString() : m_presenter.Messages.last().Text;
        if (!c.Message.isEmpty())
            EXPECT_EQ(shown, c.Message);
    }
}

} // namespace
