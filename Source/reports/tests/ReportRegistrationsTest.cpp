/*
 * Checks that callers elsewhere in the program reach the report printing through the registry. The
 * fixture registers one printing object for invoices and for bulk printing, and points the report
 * server at a folder without layouts. A test puts a document into the archive, starts the print
 * from the invoice window or the note manager, and compares the recorded preview with the archived
 * bytes.
 */
#include "ReportsTestSupport.h"

#include "TestApplication.h"
#include "Source/billing/UdmInvoice.h"
#include "Source/billing/fInvoice.h"
#include "Source/controls/uQuorvelButton.h"
#include "AppServer/ReportServer.h"
#include "Source/criteria/uQuorvelCriteriaSets.h"
#include "Source/records/uNoteUIManager.h"
#include "Source/reports/uReportPrinting.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

namespace {

// The callers that print, with the report printing registered as the program registers it.
class ReportRegistrationsTest : public ReportsTest
{
protected:
    const QMetaObject* ApplicationClass() const override
    {
        return TTestApplication::Class({.SiteID = QStringLiteral("HQ"), .KeyInfix = QStringLiteral("R")});
    }
    void SetUp() override
    {
        ReportsTest::SetUp();
        if (IsSkipped())
            return;
        RegisterQuorvelCriteriaUnit();
        // No layouts: what is printed is what the archive holds.
        m_app->Server().ReportServer().SetFolder(Folder(QStringLiteral("reports")));
        // Both interfaces are answered by the same object. The functions hold a pointer to the
        // fixture, so TearDown has to clear the list while the fixture still exists.
        m_registrations.Add(TUIManagerRegistry::Register<IInvoiceReports>([this] { return &m_printing; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBulkReportPrinterFactory>([this] { return &m_printing; }));
    }
    void TearDown() override
    {
        m_registrations.Clear();
        UnregisterQuorvelCriteriaUnit();
        ReportsTest::TearDown();
    }

    // Declared before the registrations that refer to it, so it is also destroyed after them.
    TReportPrinting m_printing;
    TRegistrationList m_registrations;
};

TEST_F(ReportRegistrationsTest, TheInvoiceWindowsPrintQueuesTheInvoice)
{
    Sql(QStringLiteral(
        "insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", \"Site_ID\", "
        "\"Printed\", \"Invs Posted\", \"GrossTotal\", \"NetTotal\", \"VATAmount\", FINALISED, "
        "consolidate_invoice) values ('#R3', '7002', 3, '#C1002', 'HQ', 'N', 0, 12, 10, 2, 0, 0)"));
    // The item is tied to the header by INVOICE_ID '#R3' and not by the printed number 7002. Its
    // 10 net and 2 tax at 20 percent match the header's 12 gross.
    Sql(
        QStringLiteral("insert into \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\", \"Description\", "
                       "\"NoOfItems\", \"NetPerItem\", \"NetTotal\", \"VatAmount\", \"GrossTotal\", \"VATRate\", "
                       "VAT_AMOUNT_MODIFIED) values ('#R3-L', '#R3', 'RENT', 'Hire', 1, 10, 10, 2, 12, 20, 0)"));
    Archive(QStringLiteral("#R3"), QStringLiteral("invoice\\original"), "pages of #R3");
    bool printed = false;
    // Has to be set before EditInvoice, which opens the window. Other forms are simply cancelled.
    m_dialogs.OnForm = [&](TForm& AForm) {
        if (auto* editor = qobject_cast<TfrmInvoice*>(&AForm)) {
            EXPECT_TRUE(editor->btnPrintInvoice->isEnabled());
            editor->PrintInvoice();
            printed = true;
        }
        return mrCancel;
    };
    TdmInvoice dm(3);
    dm.EditInvoice(QStringLiteral("#R3"));
    // The checks inside OnForm run only if the invoice window came up, and this flag proves that
    // it did.
    ASSERT_TRUE(printed);
    EXPECT_EQ(m_output.Previewed, QByteArrayList{"pages of #R3"});
    // The header was stored with 'N', so the 'P' comes from the print.
    EXPECT_EQ(Value(QStringLiteral("select \"Printed\" from \"Invoice Header\" where INVOICE_ID = '#R3'")).toString(),
              QStringLiteral("P"));
}

TEST_F(ReportRegistrationsTest, ANotePrintsThroughTheBulkPrinter)
{
    Archive(QStringLiteral("N1"), QStringLiteral("booking\\note"), "pages of note N1");
    TNoteUIManager::PrintNote(QStringLiteral("N1"));
    EXPECT_EQ(m_output.Previewed, QByteArrayList{"pages of note N1"});

    try {
        // Nothing is archived for N2 and there is no layout to make it from, so the print has to
        // raise.
        TNoteUIManager::PrintNote(QStringLiteral("N2"));
        ADD_FAILURE() << "a note without its document printed";
    } catch (const EBulkReportPrinter& e) {
        // Only the beginning is compared, because the message goes on with further detail.
        EXPECT_TRUE(
            e.Message().startsWith(QStringLiteral("Unable To Print Report: Unable to Print Current Batch. "
                                                  "Reason \"Unable to Fill Current Print Batch.")))
            << e.Message().toStdString();
    }
    // The failed print must not add a preview to the one from N1.
    EXPECT_EQ(m_output.Previewed.size(), 1);
}

} // namespace
