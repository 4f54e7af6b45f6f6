/*
 * Drives the invoice screens against a test database and checks what they show and what they
 * store: the editor, the billing list, the template window, the manual number dialog and the
 * managers that open them. A test seeds rows through Sql, opens a screen or its TdmInvoice, acts
 * on it and then reads back widgets, datasets and tables. Modal forms never wait for a user: the
 * fixture's recorded dialogs hand each form to the OnForm callback, which works on the open form
 * and returns its result, while message texts collect in Shown. Bookings and report printing are
 * answered by small classes registered for the length of a test. Tests of
 * InvoiceScreensBackendTest run once per database, the others on the fixture's own backend.
 */
#include "InvoiceRecordsFixture.h"
#include "RecordedDialogs.h"
#include "TestSecurityManager.h"

#include "ClientCommon/uCreditNoteRight.h"
#include "Common/qmSecurityManager.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/IInvoiceBookings.h"
#include "Source/billing/IInvoiceNeighbours.h"
#include "Source/billing/UdmInvoice.h"
#include "Source/billing/fBillingList.h"
#include "Source/billing/fDryRunResults.h"
#include "Source/billing/fInvoice.h"
#include "Source/billing/fInvoiceTemplates.h"
#include "Source/billing/fraInvoiceTemplate.h"
#include "Source/billing/fManualInvoiceNumberDialog.h"
#include "Source/billing/IInvoiceVerification.h"
#include "Source/billing/uBillingConfiguration.h"
#include "Source/billing/uBillingListUIHelper.h"
#include "Source/billing/uBillingUIManager.h"
#include "Source/billing/uInvoice.h"
#include "Source/billing/uInvoiceLine.h"
#include "Source/billing/uInvoiceTemplate.h"
#include "Source/billing/uInvoiceUIHelper.h"
#include "Source/billing/uSplitBillingConfiguration.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/controls/uQuorvelCheckBox.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "Source/criteria/uQuorvelCriteriaSets.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The booking side the editor asks when finalising: no bookings billed as the sum of bills.
class TNoSumOfBills : public IInvoiceBookings
{
public:
    // Returns false and leaves the out parameter as it was, so a finalised invoice cannot take its
    // number from the booking.
    bool GetFinalInvoiceNo(const QString&, QString&) override { return false; }
    int GetBookingContractAs(const QString&) override { return 0; }
    void UpdateTotalsToSumOfInterimBills(const QString&) override {}
};

// Every invoice the package is asked about, and the one it holds.

// The report printer: what it was asked to print.
class TRecordedReports : public IInvoiceReports
{
public:
    QStringList Printed;
    // Each item is stored as its id, a space and its layout, for example "#T3
    // invoice\original.fr3", so one string comparison checks both. The flags and the last argument
    // are not recorded.
    void PrintInvoices(const QList<TReportItem>& AItems, bool, bool, const QString&) override
    {
        for (const TReportItem& item : AItems)
            Printed << item.InvoiceID + u' ' + item.Layout;
    }
    // Goes into the same list and in the same id-then-layout form as PrintInvoices, so a test sees
    // every print in call order whichever way it was requested.
    void RunServerReport(const QString& ALayout, const QString& ARelatedItemID, const QString&) override
    {
        Printed << ARelatedItemID + u' ' + ALayout;
    }
};

// Adds to the records fixture what the screens need around them: answered dialogs, a booking side,
// a report printer and the registered search criteria. Header seeds an invoice and Edit opens its
// editor, so that a test body holds little more than the case it checks.
class InvoiceScreensTest : public InvoiceRecordsTest
{
protected:
    // Holds the fixture's registrations and those a test adds. It is declared before the objects
    // the registrations point to, so those objects are destroyed first; TearDown therefore has to
    // clear it explicitly.
    TRegistrationList m_registrations;

    // The base fixture comes first and the rest builds on it. TearDown undoes the steps in exactly
    // the reverse order, so a step added here needs its counterpart at the mirrored place there.
    void SetUp() override
    {
        InvoiceRecordsTest::SetUp();
        dialogs.Install();
        // The factory hands out the address of a fixture member, so every request during the test
        // reaches the same object and the fixture keeps ownership.
        m_registrations.Add(TUIManagerRegistry::Register<IInvoiceBookings>([this] { return &bookings; }));
        m_registrations.Add(TUIManagerRegistry::Register<IInvoiceReports>([this] { return &reports; }));
        RegisterQuorvelCriteriaUnit();
    }
    // Registrations are dropped while the fixture's members still exist, and the base fixture goes
    // last because SetUp started with it.
    void TearDown() override
    {
        UnregisterQuorvelCriteriaUnit();
        m_registrations.Clear();
        dialogs.Remove();
        InvoiceRecordsTest::TearDown();
    }

    // A header of the type with one RENT line of the client #C1002 at HQ, and its extra columns.
    void Header(const QString& AId, int AType, const QString& AExtra = QString(), const QString& AValues = QString())
    {
        // AExtra and AValues are pasted in as raw SQL, so both must begin with a comma, list the
        // same number of entries in the same order and carry their own quotes: AExtra ',
        // "BookingNo", interim_billed' goes with AValues ", 'DB1001', 0". The header starts
        // unnumbered, unprinted, unposted and not finalised, with gross 12 = net 10 + VAT 2.
        Sql(QStringLiteral(
                "INSERT INTO \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", \"Site_ID\", "
                "\"Printed\", "
                "\"Invs Posted\", \"GrossTotal\", \"NetTotal\", \"VATAmount\", FINALISED, consolidate_invoice%1) "
                "VALUES ('%2', '', %3, '#C1002', 'HQ', 'N', 0, 12, 10, 2, 0, 0%4)")
                .arg(AExtra, AId)
                .arg(AType)
                .arg(AValues));
        // The line's "InvoiceNo" column holds the header's INVOICE_ID, not the number given on
        // finalising; later queries join on that. The line key is the id with "-L" added, so "#S3"
        // gets "#S3-L", and its amounts agree with the header: 10 net at 20 % gives 2 VAT and 12
        // gross.
        Sql(QStringLiteral(
                "INSERT INTO \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\", \"Description\", "
                "\"NoOfItems\", "
                "\"NetPerItem\", \"NetTotal\", \"VatAmount\", \"GrossTotal\", \"VATRate\", VAT_AMOUNT_MODIFIED) "
                "VALUES ('%1-L', '%1', 'RENT', 'Hire', 1, 10, 10, 2, 12, 20, 0)")
                .arg(AId));
    }

    // The editor of a stored invoice as it opens; AWork runs on it and answers its close.
    void Edit(int AType, const QString& AId, const std::function<void(TfrmInvoice&)>& AWork)
    {
        // The presenter calls this for every form that opens, so only the invoice editor reaches
        // AWork; a further dialog opened from the editor is simply cancelled.
        dialogs.Presenter.OnForm = [&](TForm& AForm) {
            if (auto* editor = qobject_cast<TfrmInvoice*>(&AForm))
                AWork(*editor);
            // The answer is mrCancel whatever AWork did. A test that wants the changes stored has
            // to press the editor's OK itself inside AWork.
            return mrCancel;
        };
        TdmInvoice dm(AType);
        dm.EditInvoice(AId);
        // The callback holds AWork by reference, which is valid only during this call, so it must
        // not stay installed after Edit returns.
        dialogs.Presenter.OnForm = nullptr;
    }

    TRecordedDialogs dialogs;
    TNoSumOfBills bookings;
    TRecordedReports reports;
};

// The tests whose server side differs by database.
class InvoiceScreensBackendTest : public InvoiceScreensTest, public testing::WithParamInterface<TSqlBackend>
{
protected:
    // Lets the test parameter choose the database the base fixture works on. Tests also ask it
    // when a step is meant for one database only.
    TSqlBackend Backend() const override { return GetParam(); }
};

// Flattens a menu to one string per top-level entry, with the texts of its submenu joined by "|",
// as in "Damage|Scratch repair|Windscreen replacement". Only one level of submenus is followed.
QStringList MenuTexts(QMenu* AMenu)
{
    QStringList texts;
    for (QAction* a : AMenu->actions()) {
        QString entry = a->text();
        if (a->menu())
            for (QAction* sub : a->menu()->actions())
                entry += u'|' + sub->text();
        texts << entry;
    }
    return texts;
}

// Covers the template manager in both roles: building the menu, and copying a template's items
// into the lines of an invoice that already has some.
TEST_P(InvoiceScreensBackendTest, TemplateMenuGroupsByTypeAndATemplateReplacesTheLines)
{
    QMenu menu;
    // An entry that is there beforehand shows that BuildTemplateMenu empties the menu before
    // filling it; the comparison below would otherwise find a third text.
    menu.addAction(QStringLiteral("left over"));
    TInvoiceTemplateManager::GetInstance()->BuildTemplateMenu(&menu, QString());
    EXPECT_EQ(MenuTexts(&menu), (QStringList{QStringLiteral("Damage|Scratch repair|Windscreen replacement"),
                                             QStringLiteral("Services|Refuel and valet")}));
    // The key travels on the menu item itself, so the first entry of the first group must be a
    // TInvoiceTemplateMenuItem. The ASSERT stops the test before a null pointer is used.
    auto* item = dynamic_cast<TInvoiceTemplateMenuItem*>(menu.actions().at(0)->menu()->actions().at(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->TemplatePkey, QStringLiteral("#TPL-SCRATCH"));

    // An item whose chargeable item is gone becomes a RENT line at RENT's rate.
    Sql(
        QStringLiteral("INSERT INTO INVOICE_TEMPLATE_DETAIL (INVOICE_TEMPLATE_DETAIL_PKEY, INVOICE_TEMPLATE_PKEY, "
                       "DESCRIPTION, ITEM_REF, "
                       "DEFAULT_NO_ITEMS, DEFAULT_NET) VALUES ('#TPD-X', '#TPL-SCRATCH', 'Old item', 'GONE', 2, 7.5)"));
    TdmInvoice dm(10);
    dm.CreateNewInvoice(QString(), QStringLiteral("#C1002"), QString(), false, QString(), QString(), QString());
    // Three FUEL lines are as many as the template will bring, so the record count alone could not
    // tell old lines from new ones. The comparison of the contents further down does.
    for (int i = 0; i < 3; ++i) {
        dm.AddInvoiceLine();
        dm.Invoice()->GetInvoiceLines()->SetItemRef(QStringLiteral("FUEL"));
        dm.Invoice()->GetInvoiceLines()->Post();
    }
    ASSERT_EQ(dm.GetInvoiceLinesDataset()->RecordCount(), 3);
    TInvoiceTemplateManager::GetInstance()->ApplyTemplate(dm.Invoice(), QStringLiteral("#TPL-SCRATCH"));
    TDataSet* lines = dm.GetInvoiceLinesDataset();
    ASSERT_EQ(lines->RecordCount(), 3) << "the template's three lines, none of the old";
    QStringList found;
    // Each line becomes one string of item, description, quantity, net price and VAT rate. The
    // item 'GONE' from above must come out as "RENT Old item 2 7.5 20": quantity and price are the
    // template's, item and rate are RENT's.
    for (lines->First(); !lines->Eof(); lines->Next())
        found << lines->FieldByName(QStringLiteral("Item_Ref"))->AsString() + u' '
                     + lines->FieldByName(QStringLiteral("Description"))->AsString() + u' '
                     + QString::number(lines->FieldByName(QStringLiteral("NoOfItems"))->AsFloat()) + u' '
                     + QString::number(lines->FieldByName(QStringLiteral("NetPerItem"))->AsFloat()) + u' '
                     + QString::number(lines->FieldByName(QStringLiteral("VATRate"))->AsFloat());
    // Sorted because the order in which the template's lines are added is not part of what is
    // checked.
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("ADMIN Damage handling fee 1 25 20"),
                                  QStringLiteral("RENT Old item 2 7.5 20"),
                                  QStringLiteral("RENT Scratch repair, per panel 1 85 20")}));

    // Lines are deleted only once the template's items loaded (the table taken away, on one database).
    if (Backend() != TSqlBackend::SQLite)
        return;
    // Nothing renames the table back, so this has to stay the last step of the test. The count of
    // 3 afterwards shows that the failed load left the invoice's lines alone.
    Sql(QStringLiteral("ALTER TABLE INVOICE_TEMPLATE_DETAIL RENAME TO template_detail_gone"));
    EXPECT_THROW(TInvoiceTemplateManager::GetInstance()->ApplyTemplate(dm.Invoice(), QStringLiteral("#TPL-SCRATCH")),
                 Exception);
    EXPECT_EQ(lines->RecordCount(), 3);
}

// Checks the dialog twice: first driven directly through its edit field and OK button, then
// through ShowManualInvoiceNumberDialog, which returns the number to its caller by reference.
TEST_F(InvoiceScreensTest, ManualInvoiceNumberIsUpperCaseSevenCharactersAndNeverBlank)
{
    TfrmManualInvoiceNumberDialog dialog;
    // Simulated key presses go through the field's input handling as typing does, which setText
    // would partly bypass; the upper-casing is therefore tested the way a user meets it.
    QTest::keyClicks(dialog.edtInvoiceNumber, QStringLiteral("a12"));
    EXPECT_EQ(dialog.edtInvoiceNumber->text(), QStringLiteral("A12"));
    // Three characters are already in the field, so of these six keys only the first four fit:
    // "A12" + "BCDE" makes the seven allowed.
    QTest::keyClicks(dialog.edtInvoiceNumber, QStringLiteral("bcdefg"));
    EXPECT_EQ(dialog.edtInvoiceNumber->text(), QStringLiteral("A12BCDE")) << "an eighth character cannot be typed";
    dialog.edtInvoiceNumber->clear();
    // The handler is called directly on a dialog that was never executed. The refusal therefore
    // shows in two places: the recorded message and a modal result that is still mrNone.
    dialog.btnOKClick();
    EXPECT_EQ(dialogs.Shown.value(0), QStringLiteral("Invoice number cannot be blank."));
    EXPECT_EQ(dialog.ModalResult(), mrNone) << "the dialog stays open";
    dialog.edtInvoiceNumber->setText(QStringLiteral("   "));
    dialog.btnOKClick();
    EXPECT_EQ(dialogs.Shown.value(1), QStringLiteral("Invoice number cannot be blank.")) << "blanks are no number";
    EXPECT_EQ(dialog.ModalResult(), mrNone);

    // Plays the user: fills in the number, presses OK and passes on whatever result the dialog
    // set. The static_cast relies on no other form being opened by the call below.
    dialogs.Presenter.OnForm = [](TForm& AForm) {
        auto& manual = static_cast<TfrmManualInvoiceNumberDialog&>(AForm);
        manual.edtInvoiceNumber->setText(QStringLiteral(" M8 "));
        manual.btnOKClick();
        return manual.ModalResult();
    };
    QString typed;
    EXPECT_EQ(ShowManualInvoiceNumberDialog(typed), mrOk);
    EXPECT_EQ(typed, QStringLiteral("M8")) << "kept trimmed";

    // A number is entered before cancelling, so the check that "KEEP" survives really shows that
    // the entry was ignored and not merely that the field was empty.
    dialogs.Presenter.OnForm = [](TForm& AForm) {
        static_cast<TfrmManualInvoiceNumberDialog&>(AForm).edtInvoiceNumber->setText(QStringLiteral("M77"));
        return mrCancel;
    };
    QString number = QStringLiteral("KEEP");
    EXPECT_EQ(ShowManualInvoiceNumberDialog(number), mrCancel);
    EXPECT_EQ(number, QStringLiteral("KEEP")) << "a cancelled dialog returns nothing";
}

// Creates two invoices without saving them, one for a booking and one without, and compares the
// defaults each takes. The header count before and after shows that creating alone writes nothing.
TEST_F(InvoiceScreensTest, ANewInvoiceStaysOffTheServerAndTakesItsDefaults)
{
    const QString before = Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Header\""));
    {
        TdmInvoice dm(10);
        // The first two arguments are booking and client, false keeps the editor closed, and the
        // last three are registration, site and current registration. A booking is given together
        // with both registrations here, and the registrations have to lose.
        dm.CreateNewInvoice(QStringLiteral("DB1001"), QStringLiteral("#C1002"), QString(), false,
                            QStringLiteral("AB12 CDE"), QString(), QStringLiteral("AB12 CDE"));
        TInvoice* inv = dm.Invoice();
        EXPECT_EQ(inv->GetBookingNo(), QStringLiteral("DB1001"));
        EXPECT_TRUE(inv->GetRegistrationNo().isEmpty()) << "a booking's invoice ignores the given registration";
        EXPECT_TRUE(inv->GetCurrentRegNo().isEmpty());
        EXPECT_EQ(inv->GetSiteID(), QStringLiteral("HQ")) << "no site given: the current site";
        EXPECT_TRUE(inv->GetInvoiceNo().isEmpty());
        EXPECT_EQ(dm.State(), TdmInvoice::stNew);
        EXPECT_EQ(dm.GetClientName(), QStringLiteral("NORTHAM LOGISTICS LTD"));
    }
    {
        TdmInvoice dm(10);
        // The same call without a booking or client: now both registrations and the given site are
        // kept. The two registrations differ in their last letter, so a mix-up of the arguments
        // would show.
        dm.CreateNewInvoice(QString(), QString(), QString(), false, QStringLiteral("AB12 CDE"), QStringLiteral("NTH"),
                            QStringLiteral("AB12 CDF"));
        EXPECT_EQ(dm.Invoice()->GetRegistrationNo(), QStringLiteral("AB12 CDE"));
        EXPECT_EQ(dm.Invoice()->GetCurrentRegNo(), QStringLiteral("AB12 CDF"));
        EXPECT_EQ(dm.Invoice()->GetSiteID(), QStringLiteral("NTH"));
        // There is no client to show, and this has to surface as the module's own exception type.
        EXPECT_THROW(dm.ShowClientDetails(), EdmInvoice);
        EXPECT_FALSE(dm.HasRequiredDetails()) << "no client, no line";
    }
    // Counted after both modules have gone out of scope, so a write on destruction would be
    // noticed as well.
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Header\"")), before);
}

// An invoice made for a billing event stores the event's link in its own save: an event linked
// already refuses the invoice, and a save refused for the link (another user linked the event
// meanwhile) stores no invoice.
TEST_P(InvoiceScreensBackendTest, AnInvoiceMadeForABillingEventIsLinkedInItsOwnSave)
{
    // One event per outcome: EV-FREE has no link, EV-RACE has none until the test sets it between
    // creating and saving, and EV-TAKEN is linked from the start.
    Sql(QStringLiteral(
        "INSERT INTO scheduled_event (SCHEDULED_EVENT_ID, SCHEDULE_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE) VALUES "
        "('EV-FREE', 'S1', '', ''), ('EV-RACE', 'S1', '', ''), ('EV-TAKEN', 'S1', '#OLD', 'INVOICE')"));
    const QString before = Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Header\""));
    // The event is named before the invoice is created, because an event that is already linked
    // must refuse the invoice at this stage and not only on saving. The FUEL line gives the
    // invoice the content it needs to be saved.
    auto make = [](TdmInvoice& ADm, const QString& AEvent) {
        ADm.LinkScheduledEventOnSave(AEvent);
        const QString id = ADm.CreateNewInvoice(QString(), QStringLiteral("#C1002"), QString(), false, QString(),
                                                QString(), QString());
        ADm.AddInvoiceLine();
        ADm.Invoice()->GetInvoiceLines()->SetItemRef(QStringLiteral("FUEL"));
        ADm.Invoice()->GetInvoiceLines()->Post();
        return id;
    };
    // Reads a link as "id|type", so one comparison covers both columns. An unlinked event reads
    // "|".
    const QString link = QStringLiteral(
        "SELECT RELATED_ITEM_ID || '|' || RELATED_ITEM_TYPE FROM scheduled_event WHERE SCHEDULED_EVENT_ID = '%1'");
    {
        TdmInvoice dm(3);
        const QString id = make(dm, QStringLiteral("EV-FREE"));
        dm.SaveInvoice();
        EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Header\" WHERE INVOICE_ID = '%1'").arg(id)),
                  QStringLiteral("1"));
        EXPECT_EQ(Sql(link.arg(QStringLiteral("EV-FREE"))), id + QStringLiteral("|INVOICE"));
    }
    {
        TdmInvoice dm(3);
        const QString id = make(dm, QStringLiteral("EV-RACE"));
        // Takes the event after make has accepted it as free. The save must notice this by itself,
        // store no header and leave the other invoice's link in place.
        Sql(
            QStringLiteral("UPDATE scheduled_event SET RELATED_ITEM_ID = '#OTHER', RELATED_ITEM_TYPE = 'INVOICE' WHERE "
                           "SCHEDULED_EVENT_ID = 'EV-RACE'"));
        EXPECT_ANY_THROW(dm.SaveInvoice());
        EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Header\" WHERE INVOICE_ID = '%1'").arg(id)),
                  QStringLiteral("0"));
        EXPECT_EQ(Sql(link.arg(QStringLiteral("EV-RACE"))), QStringLiteral("#OTHER|INVOICE"));
    }
    // EV-NONE is not in the table: an unknown event is refused just like a linked one. Both must
    // fail inside make, before any save is tried.
    for (const char* event : {"EV-TAKEN", "EV-NONE"}) {
        SCOPED_TRACE(event);
        TdmInvoice dm(3);
        EXPECT_THROW(make(dm, QString::fromLatin1(event)), EdmInvoice);
    }
    EXPECT_EQ(Sql(link.arg(QStringLiteral("EV-TAKEN"))), QStringLiteral("#OLD|INVOICE"));
    // Of the four attempts only the one for EV-FREE may have stored a header.
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Header\"")), QString::number(before.toInt() + 1));
}

// Follows one line through edits as the grid makes them and checks which fields the handlers
// change in response, and that a value they write themselves is not mistaken for one the user
// typed.
TEST_F(InvoiceScreensTest, OnlyTheUsersLineEditsRunTheHandlers)
{
    TdmInvoice dm(10);
    dm.CreateNewInvoice(QString(), QStringLiteral("#C1002"), QString(), false, QString(), QString(), QString());
    // The VAT step below depends on this handler, which sets VAT_AMOUNT_MODIFIED when a VAT amount
    // is typed; the editor is not open here, so the test hooks it itself.
    dm.HookVatAmountHandler();
    dm.AddInvoiceLine();
    TDataSet* lines = dm.GetInvoiceLinesDataset();
    // As the grid writes a cell: the row into edit first.
    auto type = [lines](const char* AField, const QVariant& AValue) {
        // Edit is called only from browse state. A freshly added line is already in insert state
        // and must stay there between the cell writes.
        if (lines->State() == dsBrowse)
            lines->Edit();
        lines->FieldByName(QString::fromLatin1(AField))->SetValue(AValue);
    };
    // The item is typed in lower case and still has to be found, since the rate of 20 comes from
    // the item's own record.
    type("Item_Ref", QStringLiteral("rent"));
    EXPECT_EQ(lines->FieldByName(QStringLiteral("VATRate"))->AsFloat(), 20) << "the item sets the line's rate";
    type("NetPerItem", 100.0);
    // 100 net at 20 % gives 20 VAT and so 120 gross. The handler wrote that VAT amount itself,
    // which must leave the modified flag at 0.
    EXPECT_EQ(dm.Invoice()->GetGrossTotal(), Currency(120));
    EXPECT_EQ(lines->FieldByName(QStringLiteral("VAT_AMOUNT_MODIFIED"))->AsInteger(), 0)
        << "the recalculation's own write";

    // 19 differs from the calculated 20, so the flag turns to -1 and the total follows the typed
    // amount: 100 + 19 = 119. A recalculation that ignored the flag would bring back 120.
    type("VatAmount", 19.0);
    EXPECT_EQ(lines->FieldByName(QStringLiteral("VAT_AMOUNT_MODIFIED"))->AsInteger(), -1);
    EXPECT_EQ(dm.Invoice()->GetGrossTotal(), Currency(119)) << "the typed VAT is kept";

    // What a user types into the price and quantity.
    struct TCase
    {
        const char* Field;
        double Typed;
        bool AllowNegative;
        double Kept;
    };
    // With negative amounts off, a typed -5 is kept as 5 and a quantity of 0 becomes 1; with them
    // on, -5 stays -5. The cases run in order on the same line, each setting its own value first.
    const TCase cases[] = {{"NetPerItem", -5, false, 5}, {"NoOfItems", 0, false, 1}, {"NetPerItem", -5, true, -5}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Field);
        // The setting is changed while the invoice is open, so the price handler has to consult it
        // at the time of the edit and not only when the module is created.
        Setting(QStringLiteral("INVOICE_ALLOW_NEGATIVE_AMOUNTS"),
                c.AllowNegative ? QStringLiteral("-1") : QStringLiteral("0"));
        type(c.Field, c.Typed);
        EXPECT_EQ(lines->FieldByName(QString::fromLatin1(c.Field))->AsFloat(), c.Kept);
    }
}

// The rule is per item, not per invoice: RENT at 20 % and at 5 % is inconsistent, while RENT at 20
// % next to FUEL at 5 % is fine.
TEST_F(InvoiceScreensTest, LinesOfOneItemMustShareTheirVatRate)
{
    struct TCase
    {
        const char* Title;
        QList<QPair<QString, double>> Lines;
        bool Consistent;
    };
    const QList<TCase> cases = {
        {"one item at 20 % and 5 %", {{"RENT", 20}, {"RENT", 5}}, false},
        {"one item twice at 20 %", {{"RENT", 20}, {"RENT", 20}}, true},
        {"two items at two rates", {{"RENT", 20}, {"FUEL", 5}}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        TdmInvoice dm(10);
        dm.CreateNewInvoice(QString(), QStringLiteral("#C1002"), QString(), false, QString(), QString(), QString());
        // The handlers are taken off so that each line keeps exactly the item and rate of its
        // case; they would otherwise react to the item and bring in its own rate.
        dm.UnhookPriceHandlers();
        dm.UnhookItemRefHandler();
        for (const auto& [item, rate] : c.Lines) {
            TInvoiceLine* line = dm.Invoice()->GetInvoiceLines();
            line->Append();
            line->SetItemRef(item);
            line->SetFieldValue(QStringLiteral("VATRate"), rate);
            line->Post();
        }
        EXPECT_EQ(dm.CheckLineVatRates(), c.Consistent);
    }
}

// Checks which of booking number and invoice id an invoice hands to the payments window, since
// these decide whose payments are shown. It then checks how a credit note totals its refunds.
TEST_P(InvoiceScreensBackendTest, PaymentsAreAskedForWithTheInvoicesOwnArguments)
{
    Header(QStringLiteral("#S3"), 3, QStringLiteral(", \"BookingNo\", interim_billed"),
           QStringLiteral(", 'DB1001', 0"));
    Header(QStringLiteral("#S3I"), 3, QStringLiteral(", \"BookingNo\", interim_billed"),
           QStringLiteral(", 'DB1001', -1"));
    Header(QStringLiteral("#S10"), 10, QStringLiteral(", \"BookingNo\""), QStringLiteral(", 'DB1001'"));
    struct TCase
    {
        QString Id;
        int Type;
        QString BookingNo, InvoiceId;
    };
    // A type 3 invoice asks by its booking alone, unless it is interim billed, when it adds its
    // own id. The type 10 invoice asks by its id only, even though it belongs to the same booking.
    const QList<TCase> cases = {{QStringLiteral("#S3"), 3, QStringLiteral("DB1001"), QString()},
                                {QStringLiteral("#S3I"), 3, QStringLiteral("DB1001"), QStringLiteral("#S3I")},
                                {QStringLiteral("#S10"), 10, QString(), QStringLiteral("#S10")}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id.toStdString());
        TdmInvoice dm(c.Type);
        dm.LoadInvoice(c.Id);
        const TInvoicePaymentsRequest r = dm.PaymentsRequest();
        EXPECT_EQ(r.BookingNo, c.BookingNo);
        // The owning booking is reported in all three cases, also where BookingNo is empty; a
        // caller can therefore tell "has no booking" from "does not ask by booking". The amount
        // due is the 12 gross that Header stores.
        EXPECT_EQ(r.OwnerBookingNo, QStringLiteral("DB1001"));
        EXPECT_EQ(r.InvoiceID, c.InvoiceId);
        EXPECT_EQ(r.AmountDue, Currency(12));
        EXPECT_FALSE(r.RefundsMode);
    }

    // A credit note without a booking owns its refunds, stored negative: they count as paid.
    Sql(
        QStringLiteral("INSERT INTO \"Payment\" (\"Receipt No\", \"Type\", \"Payment\") VALUES ('R1', 'Refund', -7), "
                       "('R2', 'Refund', -5)"));
    Sql(QStringLiteral(
        "INSERT INTO \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking No\", \"Payment\", "
        "invoice_id) "
        "VALUES ('PA1', 'R1', '#DEMO-INV3', -7, '#DEMO-INV3'), ('PA2', 'R2', '#DEMO-INV3', -5, '#DEMO-INV3')"));
    TdmInvoice credit(11);
    credit.LoadInvoice(QStringLiteral("#DEMO-INV3"));
    // The refunds are stored as -7 and -5, and the total must come out as +12: the sign is turned
    // for a credit note, so that refunding counts towards settling it.
    credit.RefreshTotalPayment();
    EXPECT_EQ(credit.Invoice()->GetTotalPayment(), Currency(12));
    EXPECT_TRUE(credit.PaymentsRequest().RefundsMode);
    EXPECT_EQ(credit.PaymentsRequest().InvoiceID, QStringLiteral("#DEMO-INV3"))
        << "without a booking it takes payments itself";
}

// Payments can be assigned to the booking without naming an invoice, and a sales invoice that is
// not interim billed must count them. This is checked for a stored invoice and for one just
// created.
TEST_P(InvoiceScreensBackendTest, ASalesInvoiceOfABookingShowsTheBookingsPaymentsFromTheStart)
{
    // 72.00 taken on the booking BK9, none of it on an invoice; a refused deposit and another
    // booking's payment do not count.
    Sql(QStringLiteral(
        "INSERT INTO \"Payment\" (\"Receipt No\", \"Type\", \"Status\", \"Payment\") VALUES ('R1', 'Payment', '', 72), "
        "('R2', 'Deposit', '', 100), ('R3', 'Payment', '', 9)"));
    Sql(QStringLiteral(
        "INSERT INTO \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking No\", \"Payment\", "
        "invoice_id) "
        "VALUES ('PA1', 'R1', 'BK9', 72, ''), ('PA2', 'R2', 'BK9', 100, ''), ('PA3', 'R3', 'BK8', 9, '')"));
    Header(QStringLiteral("#F1"), 3, QStringLiteral(", \"BookingNo\", interim_billed"), QStringLiteral(", 'BK9', 0"));
    {
        // Kept in its own block so that the stored invoice's module is gone before the new invoice
        // for the same booking is made.
        TdmInvoice stored(3);
        stored.LoadInvoice(QStringLiteral("#F1"));
        stored.RefreshTotalPayment();
        EXPECT_EQ(stored.Invoice()->GetTotalPayment(), Currency(72));
    }
    // RefreshTotalPayment is deliberately not called here: creating the invoice for BK9 has to
    // bring in the 72 by itself.
    TdmInvoice fresh(3);
    fresh.CreateNewInvoice(QStringLiteral("BK9"), QStringLiteral("#C1002"), QString(), false, QString(), QString(),
                           QString());
    EXPECT_EQ(fresh.Invoice()->GetTotalPayment(), Currency(72))
        << "a new invoice shows them before its payments window is opened";
}

// A changed header drops the archived original and copy only once it is saved, and never
// those of a printed or posted invoice, which keep what was issued.
TEST_F(InvoiceScreensTest, ASavedHeaderChangeDropsTheArchivedReportsOfAnUnissuedInvoiceOnly)
{
    // Three headers that differ only in their state: #AR1 is neither printed nor posted, #ARP is
    // printed and #ARX is posted.
    Header(QStringLiteral("#AR1"), 3);
    Header(QStringLiteral("#ARP"), 3);
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"Printed\" = 'P' WHERE INVOICE_ID = '#ARP'"));
    Header(QStringLiteral("#ARX"), 3);
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"Invs Posted\" = -1 WHERE INVOICE_ID = '#ARX'"));
    // Each invoice gets two archived reports, keyed by "o" or "c" in front of its id. The count is
    // therefore 2 while they are kept and 0 once dropped.
    for (const char* id : {"#AR1", "#ARP", "#ARX"})
        Sql(QStringLiteral("INSERT INTO REPORT_ARCHIVE (REPORT_ARCHIVE_ID, RELATED_ITEM_ID, REPORT_TYPE) VALUES "
                           "('o%1', '%1', 'invoice\\original.fr3'), ('c%1', '%1', 'invoice\\copy.fr3')")
                .arg(QLatin1String(id)));
    auto archived = [&](const char* AId) {
        return Sql(
            QStringLiteral("SELECT count(*) FROM REPORT_ARCHIVE WHERE RELATED_ITEM_ID = '%1'").arg(QLatin1String(AId)));
    };
    // The dataset has to be in edit state before a field can be set. The save is left to the
    // caller, because one case expects it to fail.
    auto change = [](TdmInvoice& ADm, const QString& AOrderNumber) {
        ADm.Invoice()->Edit();
        ADm.Invoice()->SetOrderNumber(AOrderNumber);
    };
    {
        TdmInvoice dm(3);
        dm.LoadInvoice(QStringLiteral("#AR1"));
        // 51 characters are more than the column takes, so the server refuses the save. The
        // archive must not have been touched by then, or a failed save would lose reports whose
        // invoice never changed.
        change(dm, QString(51, u'9'));
        EXPECT_ANY_THROW(dm.SaveInvoice()) << "an order number longer than its column";
        EXPECT_EQ(archived("#AR1"), QStringLiteral("2")) << "a refused save keeps them";
    }
    const struct
    {
        const char* Id;
        const char* Left;
    } cases[] = {{"#AR1", "0"}, {"#ARP", "2"}, {"#ARX", "2"}};
    // All three invoices get the same change and all three must store it; they differ only in what
    // happens to the archive. A new module is used each time, so nothing carries over from the
    // refused save.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Id);
        TdmInvoice dm(3);
        dm.LoadInvoice(QString::fromLatin1(c.Id));
        change(dm, QStringLiteral("PO-1"));
        dm.SaveInvoice();
        EXPECT_EQ(Sql(QStringLiteral("SELECT ORDER_NUMBER FROM \"Invoice Header\" WHERE INVOICE_ID = '%1'")
                          .arg(QLatin1String(c.Id))),
                  QStringLiteral("PO-1"));
        EXPECT_EQ(archived(c.Id), QLatin1String(c.Left));
    }
}

// A charge of zero and a charge that could not be read must stay distinguishable: the first
// returns an empty amount, the second throws.
TEST_F(InvoiceScreensTest, AFailedInsuranceChargeReadIsReportedNotTakenAsNothing)
{
    // The split has to be switched on and given a category. Without these, a zero result would say
    // nothing about the lines having been looked at.
    Setting(QStringLiteral("PAYMENT_SPLIT_INSURANCE_PAYMENTS"), QStringLiteral("-1"));
    Setting(QStringLiteral("PAYMENT_INSURANCE_ITEM_CATEGORY_ID"), QStringLiteral("INS"));
    TdmInvoice dm(3);
    dm.LoadInvoice(QStringLiteral("#DEMO-INV1"));
    EXPECT_EQ(dm.GetInsuranceCharge(), Currency()) << "no insurance lines";
    // With the table of chargeable items gone, the query behind the charge fails. The same call
    // that returned zero a moment ago must now throw.
    Sql(QStringLiteral("ALTER TABLE DESCITEM RENAME TO descitem_gone"));
    EXPECT_THROW(dm.GetInsuranceCharge(), EdmInvoice);
}

// Opens the editor once per invoice type and state and compares its buttons with a table, then
// looks at printing more closely. Rules added to the editor's helper should get a row here.
TEST_F(InvoiceScreensTest, TheEditorsRulesFollowTypeAndState)
{
    Header(QStringLiteral("#T1"), 1);
    Header(QStringLiteral("#T2"), 2);
    Header(QStringLiteral("#T3"), 3);
    Header(QStringLiteral("#T12"), 12);
    Header(QStringLiteral("#T13"), 13);
    Header(QStringLiteral("#T14"), 14);
    Header(QStringLiteral("#T99"), 99);
    Header(QStringLiteral("#TP"), 3, QStringLiteral(", \"Printed\""), QStringLiteral(", 'P'"));
    // Printed and numbered together: the state of an invoice that has been issued. It is used
    // again below for the choice between copy and original.
    Sql(QStringLiteral(
        "UPDATE \"Invoice Header\" SET \"Printed\" = 'P', \"InvoiceNo\" = '7001' WHERE INVOICE_ID = '#TP'"));
    Header(QStringLiteral("#TPOST"), 3);
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"Invs Posted\" = -1 WHERE INVOICE_ID = '#TPOST'"));
    Header(QStringLiteral("#TDAY"), 10);
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"Cash Sheet Id\" = 'DS1' WHERE INVOICE_ID = '#TDAY'"));

    struct TCase
    {
        const char* Id;
        int Type;
        bool Editable, Finalise, AcceptShown, RejectShown, Print;
    };
    // Being locked for editing and being open for finalising are separate rules. #TPOST (posted)
    // and #TDAY (on a cash sheet) cannot be edited but can still be finalised, while #TP, which is
    // printed and numbered, allows neither. The type matters too: #T1 is the only one that shows
    // Accept, and #T14 can be printed although it has no number.
    const TCase cases[] = {
        {"#T1", 1, false, false, true, true, false},     {"#T2", 2, true, false, false, false, false},
        {"#T3", 3, true, true, false, false, false},     {"#T12", 12, true, true, false, true, false},
        {"#T13", 13, false, false, false, false, false}, {"#T14", 14, false, true, false, false, true},
        {"#T99", 99, true, true, false, false, false},   {"#TP", 3, false, false, false, false, true},
        {"#TPOST", 3, false, true, false, false, false}, {"#TDAY", 10, false, true, false, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id);
        // The checks sit inside a callback that runs only if the editor opens. Without this flag a
        // case whose editor never appeared would pass unnoticed.
        bool seen = false;
        Edit(c.Type, QString::fromLatin1(c.Id), [&](TfrmInvoice& AEditor) {
            seen = true;
            EXPECT_EQ(AEditor.Helper()->CanEdit(), c.Editable);
            EXPECT_EQ(AEditor.btnNew->isEnabled(), c.Editable);
            EXPECT_EQ(AEditor.frSiteList->btnSelect->isEnabled(), c.Editable);
            EXPECT_EQ(AEditor.btnFinaliseInvoice->isEnabled(), c.Finalise);
            // isVisibleTo asks whether the button would show once its window does. The editor is
            // not on screen here, so isVisible would be false for every button.
            EXPECT_EQ(AEditor.btnAcceptInterimBill->isVisibleTo(&AEditor), c.AcceptShown);
            EXPECT_EQ(AEditor.btnReject->isVisibleTo(&AEditor), c.RejectShown);
            EXPECT_EQ(AEditor.btnPrintInvoice->isEnabled(), c.Print);
        });
        EXPECT_TRUE(seen);
    }

    // A printed invoice prints its copy unless the original is asked for, which takes its own right.
    Edit(3, QStringLiteral("#TP"), [](TfrmInvoice& AEditor) {
        EXPECT_TRUE(AEditor.chkReprintOriginal->isEnabled());
        EXPECT_EQ(AEditor.PrintLayout(), QStringLiteral("invoice\\copy.fr3"));
        AEditor.chkReprintOriginal->setChecked(true);
        EXPECT_EQ(AEditor.PrintLayout(), QStringLiteral("invoice\\original.fr3"));
        // The button's item name changes along with the checkbox, and this name is what the right
        // to print an original hangs on.
        EXPECT_EQ(AEditor.btnPrintInvoice->GetItemName(), QStringLiteral("btnPrintInvoice.INVOICE_PRINTED"));
        EXPECT_EQ(AEditor.windowTitle(), QStringLiteral("Sales Invoice"));
    });

    // A first print takes the original and marks the invoice printed; without a printer nothing prints.
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"InvoiceNo\" = '7002' WHERE INVOICE_ID = '#T3'"));
    // The invoice has just been numbered, so it can be printed. PrintInvoice has to choose the
    // layout from the still unprinted state and set "Printed" afterwards; the other way round it
    // would print the copy.
    Edit(3, QStringLiteral("#T3"), [](TfrmInvoice& AEditor) { AEditor.PrintInvoice(); });
    EXPECT_EQ(reports.Printed, QStringList{QStringLiteral("#T3 invoice\\original.fr3")});
    EXPECT_EQ(Sql(QStringLiteral("SELECT \"Printed\" FROM \"Invoice Header\" WHERE INVOICE_ID = '#T3'")),
              QStringLiteral("P"));
    // An empty factory registered on top of the fixture's printer hides it for the rest of the
    // test. The editor must then disable both print buttons and give the reason in the tooltip.
    const TRegistration noReports = TUIManagerRegistry::Register<IInvoiceReports>(nullptr);
    Edit(3, QStringLiteral("#TP"), [](TfrmInvoice& AEditor) {
        EXPECT_FALSE(AEditor.btnPrintInvoice->isEnabled());
        EXPECT_FALSE(AEditor.btnPrintQuote->isEnabled());
        EXPECT_EQ(AEditor.btnPrintInvoice->toolTip(),
                  QStringLiteral("Printing is not available: no report printer is installed"));
    });
}

// With manual numbering on, finalising asks for a number. Cancelling that question has to end in
// an error, with the invoice unnumbered both in memory and in the database.
TEST_F(InvoiceScreensTest, FinalisingWithACancelledManualNumberLeavesTheInvoiceOpen)
{
    Sql(QStringLiteral("UPDATE Setup SET \"SundInvManualInvNo\" = -1"));
    // The switch was changed directly in the table, so the settings already loaded have to be read
    // again before the editor uses them.
    ReloadSettings();
    Header(QStringLiteral("#MC"), 12);
    QString error;
    // This callback is entered twice: first for the editor, then again from within FinaliseInvoice
    // for the number dialog. The dialog is not a TfrmInvoice, so it skips the branch and is
    // answered with mrCancel.
    dialogs.Presenter.OnForm = [&](TForm& AForm) {
        if (auto* editor = qobject_cast<TfrmInvoice*>(&AForm)) {
            // The exception is caught inside the callback so that its text can be compared after
            // the editor has closed and so that the invoice can still be examined while it is
            // open.
            try {
                editor->FinaliseInvoice();
            } catch (const Exception& e) {
                error = e.Message();
            }
            EXPECT_TRUE(editor->Module()->Invoice()->GetInvoiceNo().isEmpty());
        }
        return mrCancel;
    };
    TdmInvoice dm(12);
    dm.EditInvoice(QStringLiteral("#MC"));
    EXPECT_EQ(error, QStringLiteral("No Invoice number specified, unable to finalise invoice."));
    EXPECT_TRUE(Sql(QStringLiteral("SELECT \"InvoiceNo\" FROM \"Invoice Header\" WHERE INVOICE_ID = '#MC'")).isEmpty());
}

// Rejecting is decided by the server, so the editor may close only after the server agreed. Two
// refusals and one success are played through.
TEST_F(InvoiceScreensTest, AnInterimBillTheServerWillNotRejectStaysOpen)
{
    QString info;
    // Starts at a value that the checks never expect, so a callback that did not run cannot pass
    // for a window that stayed open.
    int result = -1;
    Edit(1, QStringLiteral("#DEMO-INV4"), [&](TfrmInvoice& AEditor) {
        // Another user's reject got there first: the service refuses.
        Sql(QStringLiteral("DELETE FROM \"Invoice Header\" WHERE INVOICE_ID = '#DEMO-INV4'"));
        AEditor.RejectClick();
        info = AEditor.lblInfo->text();
        result = AEditor.ModalResult();
    });
    EXPECT_EQ(info, QStringLiteral("Unable To Reject Interim Bill"));
    EXPECT_EQ(result, 0) << "the window did not close";

    // A sundry invoice the server will no longer cancel stays open as well.
    Header(QStringLiteral("#SR"), 10);
    // The state changes after the editor has opened and its Reject button is still on show. The
    // refusal must therefore come from the server's current row and not from what the editor
    // loaded.
    Edit(10, QStringLiteral("#SR"), [&](TfrmInvoice& AEditor) {
        EXPECT_TRUE(AEditor.btnReject->isVisibleTo(&AEditor));
        Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"Invs Posted\" = -1 WHERE INVOICE_ID = '#SR'"));
        AEditor.RejectClick();
        info = AEditor.lblInfo->text();
        result = AEditor.ModalResult();
    });
    EXPECT_EQ(info, QStringLiteral("Unable To Reject Invoice"));
    EXPECT_EQ(result, 0);
    // A refused reject leaves the header where it was; in the successful case below the header is
    // deleted.
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Header\" WHERE INVOICE_ID = '#SR'")),
              QStringLiteral("1"));

    // A bill the service takes closes the window.
    Header(QStringLiteral("#IB"), 1);
    // The counterpart to the refusals: the modal result becomes mrOk and the header is gone from
    // the table.
    Edit(1, QStringLiteral("#IB"), [&](TfrmInvoice& AEditor) {
        AEditor.RejectClick();
        result = AEditor.ModalResult();
    });
    EXPECT_EQ(result, int(mrOk));
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Header\" WHERE INVOICE_ID = '#IB'")),
              QStringLiteral("0"));
}

// The list offers credit notes only to a user who holds one of the items the server asks of
// a credit note; the invoices stay on offer.
TEST_F(InvoiceScreensTest, TheBillingListOffersCreditNotesOnlyWithTheCreditNoteItem)
{
    // The test needs the manager whose withheld items can be set. The ASSERT stops it if another
    // kind is installed.
    auto* manager = qobject_cast<TTestSecurityManager*>(SecurityManager());
    ASSERT_NE(manager, nullptr);
    const QStringList items = CreditNoteItems();
    // The cases pick items by index, so their number is checked before any index is used.
    ASSERT_EQ(items.size(), 3);
    struct TCase
    {
        const char* What;
        QStringList Withheld;
        bool Offered;
    };
    // Any one of the three items is enough. The partial cases withhold two and leave the first or
    // the last, so a check that looked at a single item, or asked for all of them, would fail in
    // one of them.
    const TCase cases[] = {
        {"all three items", {}, true},
        {"none of them", items, false},
        {"only the invoice window's", {items[1], items[2]}, true},
        {"only the sundry purchase credit note's", {items[0], items[1]}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Set before the list is constructed, so that the list is built under these rights.
        manager->Withheld = c.Withheld;
        TfrmBillingList list(blkInvoices);
        for (QAction* a : {list.actNewCreditNote, list.actNewSundryCreditNote, list.actNewPurchaseCreditNote,
                           list.actNewSundryPurchaseCreditNote})
            EXPECT_EQ(a->isEnabled(), c.Offered) << a->text().toStdString();
        for (QAction* a : {list.actNewSalesInvoice, list.actNewSundrySalesInvoice, list.actNewPurchaseInvoice,
                           list.actNewSundryPurchaseInvoice})
            EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    }
    // The manager was fetched from outside and is not owned by this test, so the items withheld by
    // the last case have to be handed back.
    manager->Withheld.clear();
}

// Walks through the list's limits: the cap on found records, the refusal to mail too large a
// selection or to print unnumbered invoices, and the types left out when none is chosen.
TEST_F(InvoiceScreensTest, TheBillingListSearchesPrintsAndMailsWithinItsLimits)
{
    // 3000 finalised invoices on top of the seeded ones: the cap is reached.
    Sql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", \"Site_ID\", \"Printed\", "
        "\"GrossTotal\") SELECT '#B' || i, 'B' || i, 3, '#C1002', 'HQ', 'N', 1 FROM n"));
    {
        // Scoped so that this list and its 3000 rows are gone before the rows are deleted and new
        // lists are opened.
        TfrmBillingList list(blkInvoices);
        // The first argument makes the list search at once; the second holds preset criteria by
        // name, none here.
        list.PrepareList(true, {});
        EXPECT_EQ(list.StatusText(),
                  QStringLiteral("  3000 Invoices Found. Max records (3000) reached - refine Search Criteria."));
        list.grdListView->SelectAll();
        EXPECT_EQ(list.SelectedInvoiceIDs().size(), 3000) << "group rows are not ids";
        for (const QString& id : list.SelectedInvoiceIDs())
            ASSERT_FALSE(id.isEmpty());
        // The refusal has to come before any question or sending, which the still empty message
        // list confirms.
        EXPECT_THROW(list.EmailSelected(), EInvoiceListException);
        EXPECT_TRUE(dialogs.Shown.isEmpty()) << "nothing was sent or asked";
    }
    // Removes the bulk rows, because the later checks look for particular invoices and would
    // otherwise run into the cap.
    Sql(QStringLiteral("DELETE FROM \"Invoice Header\" WHERE INVOICE_ID LIKE '#B%'"));

    TfrmBillingList list(blkInvoices);
    list.PrepareList(true, {{QStringLiteral("QuoteID"), QStringLiteral("#DEMO-INV2")}});
    EXPECT_EQ(list.StatusText(), QStringLiteral("  1 Invoices Found. "));
    list.grdListView->SelectAll();
    EXPECT_EQ(list.SelectedInvoiceIDs(), QStringList{QStringLiteral("#DEMO-INV2")});
    // Printing must throw, and ADD_FAILURE catches the case in which it does not. EXPECT_THROW
    // would check the type but not the message.
    try {
        list.PrintSelected(false);
        ADD_FAILURE() << "an unnumbered invoice was printed";
    } catch (const EInvoiceListException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to print invoices. Unconfirmed invoices selected."));
    }

    // Without a Type the list leaves out contract hire, component invoices and unconfirmed part bills.
    Header(QStringLiteral("#H2"), 2);
    Header(QStringLiteral("#H13"), 13);
    Header(QStringLiteral("#H99"), 99);
    TfrmBillingList all(blkInvoices);
    all.PrepareList(true, {});
    all.grdListView->SelectAll();
    const QStringList ids = all.SelectedInvoiceIDs();
    EXPECT_TRUE(ids.contains(QStringLiteral("#DEMO-INV4"))) << "interim bills are listed, numbered or not";
    for (const char* hidden : {"#H2", "#H13", "#H99"})
        EXPECT_FALSE(ids.contains(QString::fromLatin1(hidden))) << hidden;
    EXPECT_TRUE(ids.contains(QStringLiteral("#DEMO-CINV1")));
}

// A preset may name a criterion that the interim bill list does not have; it must be passed over
// without an error and without affecting the search. The test then accepts the bill found and
// switches to the invoice list.
TEST_P(InvoiceScreensBackendTest, TheInterimBillListIgnoresPresetsItsSetLacks)
{
    TfrmBillingList list(blkInterimBills);
    // The site value carries its own quotes, the form in which the site selector keeps its values.
    list.PrepareList(true, {{QStringLiteral("SiteID"), QStringLiteral("'HQ'")},
                            {QStringLiteral("Finalised"), QStringLiteral("Yes")}});
    EXPECT_FALSE(list.Helper()->Criteria()->FindItem(QStringLiteral("Finalised")));
    EXPECT_EQ(list.StatusText(), QStringLiteral("  1 Interim Bills Found. "));
    list.grdListView->SelectAll();
    ASSERT_EQ(list.SelectedInvoiceIDs(), QStringList{QStringLiteral("#DEMO-INV4")});
    EXPECT_FALSE(list.grdListView->DataSet()->FieldByName(QStringLiteral("SCHEDULED_EVENT_DATE"))->IsNull())
        << "the billing run's date";
    EXPECT_TRUE(list.actAcceptInterimBill->isEnabled());
    EXPECT_FALSE(list.actPrint->isVisible());

    Sql(QStringLiteral("UPDATE Setup SET \"PBInvType\" = 'S'"));
    // After accepting, the list must have searched again by itself, since the selection is read
    // without another PrepareList.
    list.AcceptSelectedInterimBills();
    EXPECT_EQ(dialogs.Shown.last(), QStringLiteral("Interim Bills Accepted"));
    EXPECT_TRUE(list.SelectedInvoiceIDs().isEmpty()) << "the accepted bill left the list";

    // Switching leads to the invoice list with no rows until it searches.
    list.SwitchScreen();
    EXPECT_EQ(list.Kind(), 0);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Invoices"));
    EXPECT_EQ(list.grdListView->DataSet(), nullptr);
    EXPECT_TRUE(list.Helper()->Criteria()->FindItem(QStringLiteral("Finalised")));
}

// Checks the command from selection to results window: with nothing selected the verification is
// not called, with one invoice it gets exactly that id.
TEST_P(InvoiceScreensBackendTest, TheVerifyCommandHandsTheChosenInvoicesToTheVerification)
{
    // Stands in for the accounts posting: it stores one result per invoice as the real one does.
    struct TRecordingVerification : IInvoiceVerification
    {
        QList<QStringList> Calls;
        // Only records the ids and returns how many there were, which is the number that the list
        // then reports as compared. It writes no result rows.
        int VerifyInvoices(const QStringList& AInvoiceIDs, QProgressBar* AProgress) override
        {
            EXPECT_NE(AProgress, nullptr);
            Calls << AInvoiceIDs;
            return int(AInvoiceIDs.size());
        }
    } verification;
    m_registrations.Add(TUIManagerRegistry::Register<IInvoiceVerification>([&] { return &verification; }));
    QStringList shownWindows;
    // Notes the status text of each results window that opens, which is how the last check can
    // tell that the window followed the run.
    dialogs.Presenter.OnForm = [&](TForm& AForm) {
        if (auto* results = qobject_cast<TfrmDryRunResults*>(&AForm))
            shownWindows << results->StatusBar->text();
        return mrOk;
    };
    TfrmBillingList list(blkPostingInvoices);
    list.PrepareList(true, {{QStringLiteral("QuoteID"), QStringLiteral("#DEMO-INV1")}});
    EXPECT_TRUE(list.actSageVerification->isVisible());
    EXPECT_FALSE(list.actSwitchScreen->isVisible());
    // No row is selected yet. The user must be told so, and no count of zero may be reported as if
    // a comparison had taken place.
    list.VerifySelectedInSage();
    EXPECT_TRUE(dialogs.Shown.contains(QStringLiteral("Nothing to Verify")));
    EXPECT_FALSE(dialogs.Shown.contains(QStringLiteral("0 Invoice(s) Compared in Sage")));
    EXPECT_TRUE(verification.Calls.isEmpty());

    list.grdListView->SelectAll();
    // Cleared so that the message checked next can only come from the second run.
    dialogs.Shown.clear();
    list.VerifySelectedInSage();
    // An ASSERT, because the next line reads the first call and must not do so on an empty list.
    ASSERT_EQ(verification.Calls.size(), 1);
    EXPECT_EQ(verification.Calls[0], QStringList{QStringLiteral("#DEMO-INV1")});
    EXPECT_TRUE(dialogs.Shown.contains(QStringLiteral("1 Invoice(s) Compared in Sage")));

    // The recorder above stores no results, so the row that the results window loads is inserted
    // by hand.
    Sql(QStringLiteral("INSERT INTO INVOICE_POSTING_VERIFICATION (ID, INVOICE_ID, INVOICE_NO, \"InvoiceNo\", "
                       "INVOICE_TYPE, NET_DIFFERENCE, VAT_DIFFERENCE, IS_IN_ACCOUNTING_PACKAGE) "
                       "VALUES ('v1', '#DEMO-INV1', '1001', '1001', 3, 10, 0, -1)"));
    TfrmDryRunResults results;
    results.LoadResults();
    EXPECT_EQ(results.StatusBar->text(), QStringLiteral("  1 Results. "));
    results.actDeleteAllExecute();
    EXPECT_EQ(results.StatusBar->text(), QStringLiteral("  0 Results. "));
    // Only the flag at the end is replaced: "-1" becomes "Yes" and "0" becomes "No", while a
    // caption in front of it is kept. A bare flag without a caption works too.
    EXPECT_EQ(TfrmDryRunResults::AccountingPackageText(QStringLiteral("Is in Accounting Package : -1")),
              QStringLiteral("Is in Accounting Package : Yes"));
    EXPECT_EQ(TfrmDryRunResults::AccountingPackageText(QStringLiteral("0")), QStringLiteral("No"));
    EXPECT_FALSE(shownWindows.isEmpty()) << "the results window follows the run";
}

// List and editor each derive the state of an invoice, and the two must agree: PENDING in the list
// means Finalise is enabled in the editor, FINALISED means it is not.
TEST_F(InvoiceScreensTest, TheListFilesAnInvoiceFinalisedExactlyWhenTheEditorNoLongerOffersToFinaliseIt)
{
    Header(QStringLiteral("#ST-P"), 10);
    Header(QStringLiteral("#ST-N"), 10);
    Sql(QStringLiteral(
        "UPDATE \"Invoice Header\" SET \"InvoiceNo\" = '7101', FINALISED = -1 WHERE INVOICE_ID = '#ST-N'"));
    // Finalised for a consolidating client: its number comes with the consolidated invoice.
    Header(QStringLiteral("#ST-F"), 10);
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET FINALISED = -1 WHERE INVOICE_ID = '#ST-F'"));
    // A number made of blanks counts as no number, so this invoice is still pending.
    Header(QStringLiteral("#ST-B"), 10);
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"InvoiceNo\" = '  ' WHERE INVOICE_ID = '#ST-B'"));
    const struct
    {
        const char* Id;
        const char* State;
    } cases[] = {{"#ST-P", "PENDING"}, {"#ST-N", "FINALISED"}, {"#ST-F", "FINALISED"}, {"#ST-B", "PENDING"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Id);
        TfrmBillingList list(blkInvoices);
        // The id narrows the search to one invoice, which is why row 0 can be read below once the
        // count of 1 is confirmed.
        list.PrepareList(true, {{QStringLiteral("QuoteID"), QString::fromLatin1(c.Id)}});
        TDataGrid* grid = list.grdListView;
        ASSERT_EQ(grid->FilteredRecordCount(), 1);
        EXPECT_EQ(grid->CellText(0, grid->ColumnByName(QStringLiteral("colState"))), QString::fromLatin1(c.State));
        bool offered = false;
        Edit(10, QString::fromLatin1(c.Id),
             [&](TfrmInvoice& AEditor) { offered = AEditor.btnFinaliseInvoice->isEnabled(); });
        EXPECT_EQ(offered, qstrcmp(c.State, "PENDING") == 0);
    }
}

// Opens invoices and lists through the billing manager alone, as callers do that know only an id
// or a site.
TEST_F(InvoiceScreensTest, TheManagerFindsAnInvoiceByIdOrSaysItIsNotThere)
{
    try {
        TBillingUIManager::GetInstance()->ViewInvoiceByID(QStringLiteral("#NONE"));
        ADD_FAILURE() << "an invoice opened";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invoice not found"));
    }
    // The unknown id must be refused before any window is created, not after an empty editor has
    // appeared.
    EXPECT_TRUE(dialogs.Presenter.Forms.isEmpty());
    QString title;
    dialogs.Presenter.OnForm = [&](TForm& AForm) {
        title = AForm.windowTitle();
        return mrCancel;
    };
    // Only the id is passed, so the manager has to read the stored type to choose the editor; the
    // window title shows which one it took.
    TBillingUIManager::GetInstance()->ViewInvoiceByID(QStringLiteral("#DEMO-CINV1"));
    EXPECT_EQ(title, QStringLiteral("Consolidated Invoice")) << "the stored type's editor";
    // The instance used above already exists, and constructing another must throw.
    EXPECT_THROW(TBillingUIManager(), EBillingUIManager);

    // The interim bill list without a site: no search and no presets.
    QString status;
    dialogs.Presenter.OnForm = [&](TForm& AForm) {
        if (auto* list = qobject_cast<TfrmBillingList*>(&AForm))
            status = list->StatusText();
        return mrOk;
    };
    // An empty site leads to a list that has not searched: it reports 0 bills, although an
    // unfiltered search would not have to be empty.
    TBillingUIManager::GetInstance()->ShowOutstandingInterimBills(QString());
    EXPECT_EQ(status, QStringLiteral("  0 Interim Bills Found. "));
}

// Covers the record classes behind billing: the defaults of a configuration, the single manager
// instance, and how split billing adds, finds, removes and reassigns its rows.
TEST_F(InvoiceScreensTest, BillingConfigurationsAndSplitBillingRecords)
{
    std::unique_ptr<TBillingConfiguration> configuration(TBillingComponentsManager::NewBillingConfiguration());
    // Nobody has such a configuration, so the dataset opens empty and Append starts a new record
    // whose default can be read.
    configuration->LoadBillingConfiguration(QStringLiteral("NOBODY"), QStringLiteral("CLIENT"));
    configuration->Append();
    EXPECT_EQ(configuration->GetContractAs(), 1) << "a new configuration bills as the sum of the bills";
    configuration->LoadGlobalBillingConfiguration();
    EXPECT_EQ(configuration->GetPkey(), QStringLiteral("5c4e2a10-7b3d-4f61-9a2e-000000000002"));
    // Makes sure the one instance exists, because only then does constructing a second one count
    // as a violation.
    TBillingComponentsManager::GetInstance();
    try {
        TBillingComponentsManager second;
        ADD_FAILURE() << "a second manager was made";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for Billing Manager"));
    }

    std::unique_ptr<TSplitBillingClientConfiguration> items(TSplitBillingManager::NewSplitBillingClientConfiguration());
    items->AddChargeableItem(QStringLiteral("#C1002"), QStringLiteral("CDW"));
    const QString first = items->GetPkey();
    items->AddChargeableItem(QStringLiteral("#C1002"), QStringLiteral("CDW"));
    // Two calls with the same pair give two rows, so a caller that wants the pair once has to look
    // for it first. The find then lands on the row added first.
    EXPECT_EQ(items->GetDataset()->RecordCount(), 2) << "adding does not look for the pair";
    EXPECT_TRUE(items->FindChargeableItem(QStringLiteral("#C1002"), QStringLiteral("CDW")));
    EXPECT_EQ(items->GetPkey(), first);
    // The pair with FUEL was never added. Removing it does nothing and, above all, does not delete
    // the current row.
    items->RemoveChargeableItem(QStringLiteral("#C1002"), QStringLiteral("FUEL"));
    EXPECT_EQ(items->GetDataset()->RecordCount(), 2);

    std::unique_ptr<TSplitBillingBookingChargesConfiguration> charges(
        TSplitBillingManager::NewSplitBillingBookingChargesConfiguration());
    TQuorvelDataProvider* p = charges->GetDataProvider();
    // Assigning works on an open dataset, so the rows of one booking are loaded first; the query
    // takes the booking number as its parameter.
    p->OpenWithParams(
        p->SelectDataset(QStringLiteral("TSplitBillingBookingChargesConfiguration.LoadByBookingID"), QString(), false),
        {QStringLiteral("DB1001")});
    // A row is identified by booking and line id together. The first two calls share L1 but differ
    // in booking and make two rows; the third repeats DB1002 with L1, so it keeps that row and its
    // key and only changes the client from #C1001 to #C1003.
    charges->AssignChargeLineToClient(QStringLiteral("DB1001"), QStringLiteral("#C1001"), QStringLiteral("L1"));
    charges->AssignChargeLineToClient(QStringLiteral("DB1002"), QStringLiteral("#C1001"), QStringLiteral("L1"));
    const QString key = charges->GetPkey();
    charges->AssignChargeLineToClient(QStringLiteral("DB1002"), QStringLiteral("#C1003"), QStringLiteral("L1"));
    EXPECT_EQ(charges->GetDataset()->RecordCount(), 2) << "the same line id of another booking is another row";
    EXPECT_EQ(charges->GetPkey(), key);
    EXPECT_EQ(charges->GetClientID(), QStringLiteral("#C1003"));
}

// The server's mail goes to its outbox beside a SQLite database; a PostgreSQL server needs a relay.
TEST_F(InvoiceScreensTest, AnEmailedInvoiceIsMarkedAndAFailureOffersPrinting)
{
    TdmInvoice dm(3);
    dm.LoadInvoice(QStringLiteral("#DEMO-INV1"));
    // The result does not say whether the mail went out but whether the user wants to print
    // instead, so a successful mail returns false.
    EXPECT_FALSE(dm.EmailInvoice());
    EXPECT_EQ(dialogs.Shown.value(dialogs.Shown.size() - 1), QStringLiteral("Email Sent"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT EMAILED FROM \"Invoice Header\" WHERE INVOICE_ID = '#DEMO-INV1'")),
              QStringLiteral("-1"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM INVOICE_LOG WHERE INVOICE_ID = '#DEMO-INV1' AND LOG_TYPE = 1")),
              QStringLiteral("1"));

    // Nowhere to send it: the reason, and printing instead when the user wants it.
    Sql(QStringLiteral("UPDATE \"Client\" SET \"EMail\" = '' WHERE \"Client No\" = '#C1002'"));
    Sql(QStringLiteral("UPDATE \"Account\" SET EMAIL_ADDRESS = '' WHERE \"Client No\" = '#C1002'"));
    TdmInvoice credit(11);
    credit.LoadInvoice(QStringLiteral("#DEMO-INV3"));
    // The recorded dialogs answer the question with Yes, which the method passes on as true.
    // EMAILED must stay 0, because nothing was sent.
    EXPECT_TRUE(credit.EmailInvoice());
    EXPECT_EQ(dialogs.Shown.value(dialogs.Shown.size() - 1),
              QStringLiteral("Invoice 1002: no e-mail address\r\nDo you wish to print?"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT EMAILED FROM \"Invoice Header\" WHERE INVOICE_ID = '#DEMO-INV3'")),
              QStringLiteral("0"));
}

// Takes the template window through refused rows, a save of a template with its item, a delete,
// and closing without saving. Template and item live in two datasets that Save writes together.
TEST_F(InvoiceScreensTest, TheTemplateWindowRefusesIncompleteRowsAndSavesInOneGo)
{
    TfrmInvoiceTemplates window;
    TframeInvoiceTemplate* frame = window.frameInvoiceTemplate;
    frame->Prepare();
    frame->Reload();
    EXPECT_EQ(frame->Templates()->RecordCount(), 3);
    EXPECT_FALSE(frame->ChangesPending());

    struct TCase
    {
        const char* Title;
        std::function<void()> Fill;
        QString Refusal;
    };
    TMWClientQuery* templates = frame->Templates();
    TMWClientQuery* items = frame->Items();
    const QList<TCase> cases = {
        {"template without a name", [&] { frame->NewTemplate(); },
         QStringLiteral("You must fill in the Template Name.")},
        {"template without a type",
         [&] {
             frame->NewTemplate();
             templates->FieldByName(QStringLiteral("INVOICE_TEMPLATE_NAME"))->SetValue(QStringLiteral("Tyres"));
         },
         QStringLiteral("You must fill in the Template Type.")},
        {"item without a description", [&] { frame->NewTemplateItem(); },
         QStringLiteral("You must fill in the template Item Description")},
        {"item without a charge item",
         [&] {
             frame->NewTemplateItem();
             items->FieldByName(QStringLiteral("DESCRIPTION"))->SetValue(QStringLiteral("Tyre"));
         },
         QStringLiteral("You must fill in the template Item Charge Ref.")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        // A new item belongs to the current template, so the item cases need the cursor on an
        // existing one.
        templates->First();
        c.Fill();
        // Finds the dataset that the case started a row in: the items if they are in insert state,
        // otherwise the templates.
        TMWClientQuery* editing = items->State() == dsInsert ? items : templates;
        try {
            editing->Post();
            ADD_FAILURE() << "posted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Refusal);
        }
        EXPECT_EQ(editing->State(), dsInsert) << "the row stays in edit";
        // A refused row stays in insert state. It has to be dropped here, or the next case would
        // start on top of it and pick the wrong dataset.
        editing->Cancel();
    }

    frame->NewTemplate();
    templates->FieldByName(QStringLiteral("INVOICE_TEMPLATE_NAME"))->SetValue(QStringLiteral("Tyres"));
    templates->FieldByName(QStringLiteral("INVOICE_TEMPLATE_TYPE_PKEY"))->SetValue(QStringLiteral("#TT-SERVICE"));
    // The item is started right after the template's fields are set, and neither row is posted by
    // the test. Save has to take both along, and the join below shows that the item got the new
    // template's key.
    frame->NewTemplateItem();
    items->FieldByName(QStringLiteral("DESCRIPTION"))->SetValue(QStringLiteral("Tyre, each"));
    items->FieldByName(QStringLiteral("ITEM_REF"))->SetValue(QStringLiteral("ADMIN"));
    EXPECT_TRUE(frame->ChangesPending());
    frame->Save();
    EXPECT_FALSE(frame->ChangesPending());
    EXPECT_EQ(Sql(QStringLiteral(
                  "SELECT count(*) FROM INVOICE_TEMPLATE_DETAIL d JOIN invoice_template t ON t.INVOICE_TEMPLATE_PKEY = "
                  "d.INVOICE_TEMPLATE_PKEY WHERE t.INVOICE_TEMPLATE_NAME = 'Tyres'")),
              QStringLiteral("1"));

    // A deleted template takes its items with it in the same save; the other templates keep theirs.
    const QString others = Sql(
        QStringLiteral("SELECT count(*) FROM INVOICE_TEMPLATE_DETAIL d JOIN invoice_template t ON "
                       "t.INVOICE_TEMPLATE_PKEY = d.INVOICE_TEMPLATE_PKEY WHERE t.INVOICE_TEMPLATE_NAME <> 'Tyres'"));
    // DeleteTemplate works on the current row, so the cursor must be on Tyres; the ASSERT keeps
    // the test from deleting another template if it is not found.
    ASSERT_TRUE(templates->Locate(QStringLiteral("INVOICE_TEMPLATE_NAME"), QStringLiteral("Tyres"), {}));
    // Read before the delete, since the row is no longer there to ask afterwards. Its items are
    // looked up by this key, as a join through the deleted template would find none in any case.
    const QString tyres = templates->FieldByName(QStringLiteral("INVOICE_TEMPLATE_PKEY"))->AsString();
    frame->DeleteTemplate();
    frame->Save();
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT count(*) FROM invoice_template WHERE INVOICE_TEMPLATE_PKEY = '%1'").arg(tyres)),
        QStringLiteral("0"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM INVOICE_TEMPLATE_DETAIL WHERE INVOICE_TEMPLATE_PKEY = '%1'")
                      .arg(tyres)),
              QStringLiteral("0"));
    EXPECT_EQ(Sql(QStringLiteral(
                  "SELECT count(*) FROM INVOICE_TEMPLATE_DETAIL d JOIN invoice_template t ON "
                  "t.INVOICE_TEMPLATE_PKEY = d.INVOICE_TEMPLATE_PKEY WHERE t.INVOICE_TEMPLATE_NAME <> 'Tyres'")),
              others);

    // Closing with unsaved changes and answering No discards them.
    frame->NewTemplate();
    templates->FieldByName(QStringLiteral("INVOICE_TEMPLATE_NAME"))->SetValue(QStringLiteral("Unsaved"));
    // Answers No to every message from here on, so the question on closing discards the new
    // template instead of saving it.
    dialogs.Presenter.OnMessage = [](const TMessageRequest&) { return mrNo; };
    window.CloseWindow();
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM invoice_template WHERE INVOICE_TEMPLATE_NAME = 'Unsaved'")),
              QStringLiteral("0"));
}

// Shows the windows for real and saves a picture of each beside the test program. Beyond a few
// field values it checks only that the pictures could be written.
TEST_F(InvoiceScreensTest, TheEditorAndTheListDrawTheirInvoices)
{
    const QString folder = QCoreApplication::applicationDirPath();
    Edit(3, QStringLiteral("#DEMO-INV1"), [&](TfrmInvoice& AEditor) {
        AEditor.show();
        // Lets pending layout and paint events run, so that the widgets have their final size and
        // content when they are read and grabbed.
        QCoreApplication::processEvents();
        EXPECT_EQ(AEditor.edtGross->text(), QStringLiteral("120.00"));
        EXPECT_EQ(AEditor.edtPrinted->text(), QStringLiteral("Yes"));
        EXPECT_EQ(AEditor.grdInvoiceItems->CellText(
                      0, AEditor.grdInvoiceItems->ColumnForField(QStringLiteral("Description"))),
                  QStringLiteral("Van hire, 2 days"));
        EXPECT_TRUE(AEditor.grab().save(QDir(folder).filePath(QStringLiteral("invoice-editor.png"))));
    });
    Edit(1, QStringLiteral("#DEMO-INV4"), [&](TfrmInvoice& AEditor) {
        AEditor.show();
        QCoreApplication::processEvents();
        // The window is on screen here, so isVisible gives a true answer, unlike in the tests that
        // never show the editor.
        EXPECT_TRUE(AEditor.btnAcceptInterimBill->isVisible());
        EXPECT_EQ(AEditor.lblBalance->text(), QStringLiteral("Booking Balance"));
        EXPECT_TRUE(AEditor.grab().save(QDir(folder).filePath(QStringLiteral("interim-bill.png"))));
    });
    TfrmInvoiceTemplates templates;
    templates.frameInvoiceTemplate->Reload();
    templates.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(templates.grab().save(QDir(folder).filePath(QStringLiteral("invoice-templates.png"))));
    TfrmBillingList list(blkInvoices);
    list.PrepareList(true, {});
    list.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(list.grab().save(QDir(folder).filePath(QStringLiteral("invoice-list.png"))));
}

// Creates every backend test twice. The name function ends the test names in SQLite or PostgreSQL
// instead of an index, so a failure or a test filter names the database.
INSTANTIATE_TEST_SUITE_P(Backends, InvoiceScreensBackendTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });

// Each entry point of the manager opens the billing list with its own presets. The test reads
// which invoices the list then holds, and compares only the ids named in a case, so further seeded
// invoices do no harm.
TEST_F(InvoiceScreensTest, TheDiaryListsSearchWithTheirPresets)
{
    // Shapes the seeded invoices for the cases: #DEMO-INV1 becomes unprinted so that the unprinted
    // list has something to find, and #DEMO-INV3 becomes posted so that the unposted list has
    // something to leave out.
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"Printed\" = 'N' WHERE INVOICE_ID = '#DEMO-INV1'"));
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"Invs Posted\" = -1 WHERE INVOICE_ID = '#DEMO-INV3'"));
    QStringList listed;
    // Runs while the list is open and copies its ids out, since the form is not available to the
    // test once the manager's call has returned.
    dialogs.Presenter.OnForm = [&](TForm& AForm) {
        if (auto* list = qobject_cast<TfrmBillingList*>(&AForm)) {
            list->grdListView->SelectAll();
            listed = list->SelectedInvoiceIDs();
        }
        return mrOk;
    };
    struct TCase
    {
        const char* Title;
        std::function<void()> Show;
        QStringList In, Out;
    };
    const QList<TCase> cases = {
        {"unposted: numbered and not posted, at the site",
         [] { TBillingUIManager::GetInstance()->ShowUnpostedInvoices(QStringLiteral("HQ")); },
         {QStringLiteral("#DEMO-INV1")},
         {QStringLiteral("#DEMO-INV2"), QStringLiteral("#DEMO-INV3")}},
        {"unprinted: numbered, not printed and not e-mailed",
         [] { TBillingUIManager::GetInstance()->ShowUnprintedInvoices(QStringLiteral("HQ")); },
         {QStringLiteral("#DEMO-INV1")},
         {QStringLiteral("#DEMO-INV2"), QStringLiteral("#DEMO-INV3")}},
        {"another site's",
         [] { TBillingUIManager::GetInstance()->ShowUnpostedInvoices(QStringLiteral("NTH")); },
         {},
         {QStringLiteral("#DEMO-INV1")}},
        {"a booking's invoices",
         [] { TBillingUIManager::GetInstance()->ShowBookingInvoices(QStringLiteral("DB1001"), false); },
         {QStringLiteral("#DEMO-INV4")},
         {QStringLiteral("#DEMO-INV1")}},

        {"the sundry sales invoices",
         [] { TBillingUIManager::GetInstance()->ShowInvoiceListOfType(QStringLiteral("Sundry Sales Invoice")); },
         {QStringLiteral("#DEMO-INV2")},
         {QStringLiteral("#DEMO-INV1"), QStringLiteral("#DEMO-INV3"), QStringLiteral("#DEMO-INV4")}},
        {"the credit notes",
         [] { TBillingUIManager::GetInstance()->ShowInvoiceListOfType(QStringLiteral("Credit Note")); },
         {QStringLiteral("#DEMO-INV3")},
         {QStringLiteral("#DEMO-INV1"), QStringLiteral("#DEMO-INV2")}},
        {"the sundry credit notes: none yet",
         [] { TBillingUIManager::GetInstance()->ShowInvoiceListOfType(QStringLiteral("Sundry Credit Note")); },
         {},
         {QStringLiteral("#DEMO-INV1"), QStringLiteral("#DEMO-INV2"), QStringLiteral("#DEMO-INV3")}},
        {"all types",
         [] { TBillingUIManager::GetInstance()->ShowBillingList(blkInvoices, true, {}); },
         {QStringLiteral("#DEMO-INV1"), QStringLiteral("#DEMO-INV2"), QStringLiteral("#DEMO-INV3")},
         {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        // Emptied for each case, so a list that failed to open cannot pass with the ids of the
        // case before.
        listed.clear();
        c.Show();
        for (const QString& id : c.In)
            EXPECT_TRUE(listed.contains(id)) << id.toStdString();
        for (const QString& id : c.Out)
            EXPECT_FALSE(listed.contains(id)) << id.toStdString();
    }
}

// The booking list and vehicle list as a user picks from them.
class TPickedFromLists : public IInvoiceBookingScreens, public IInvoiceVehicles
{
public:
    // The three fields are the user's choice, set by the test before it triggers a list: the
    // booking and the vehicle to be picked, and the registrations that FindVehicle knows.
    QString Booking;
    TChosenVehicle Vehicle;
    QStringList Vehicles;
    void DisplayBooking(const QString&) override {}
    QString ChooseBooking() override { return Booking; }
    void RecalculatePaymentTotals(const QString&) override {}
    // A vehicle without a registration plays a cancelled selection: the result is false, although
    // AVehicle has been overwritten.
    bool SelectVehicle(TChosenVehicle& AVehicle) override
    {
        AVehicle = Vehicle;
        return !Vehicle.RegistrationNo.isEmpty();
    }
    // Adds " NOW" to the registration, so "DM25 HAT" gives "DM25 HAT NOW", and a test can see
    // whether the current registration came from this lookup or was copied. The out parameter is
    // set even when the vehicle is unknown; only the result tells.
    bool FindVehicle(const QString& ARegistrationNo, QString& ACurrentRegNo) override
    {
        ACurrentRegNo = ARegistrationNo + QStringLiteral(" NOW");
        return Vehicles.contains(ARegistrationNo);
    }
};

// The booking engine's recalculation as the invoice editor sees it: the booking's stored
// balance afterwards.
class TRecalculatingBookings : public TPickedFromLists
{
public:
    // Must be set before the class is used, since calling an empty std::function throws.
    std::function<void(const QString&)> Recalculate;
    void RecalculatePaymentTotals(const QString& ABookingNo) override { Recalculate(ABookingNo); }
};

// Another window takes a payment while the editor is open. On being told, the editor has to read
// the payments again, have the booking recalculated and show the new balance.
TEST_F(InvoiceScreensTest, APaymentTakenElsewhereMovesTheInvoicesTotalPaymentAndBookingBalance)
{
    Sql(QStringLiteral(
        "INSERT INTO \"Booking\" (\"Booking No\", \"Status\", \"Client No\", TARIFF_SYSTEM, OUTSTANDING_BALANCE) "
        "VALUES ('BK-P1', 'RETURNED', '#C1002', 0, 216)"));
    Header(QStringLiteral("#BP1"), 3, QStringLiteral(", \"BookingNo\", interim_billed"),
           QStringLiteral(", 'BK-P1', 0"));
    // Hides the fixture's member of the same name, which stays registered for IInvoiceBookings;
    // this object answers for IInvoiceBookingScreens only.
    TRecalculatingBookings bookings;
    QStringList recalculated;
    // Does what the recalculation would leave behind: 216 outstanding less the payment of 72 is
    // 144. Writing it only here proves that the editor reads the balance after asking for the
    // recalculation and not before.
    bookings.Recalculate = [&](const QString& ABookingNo) {
        recalculated << ABookingNo;
        Sql(QStringLiteral("UPDATE \"Booking\" SET OUTSTANDING_BALANCE = 144 WHERE \"Booking No\" = '%1'")
                .arg(ABookingNo));
    };
    const TRegistration invoiceBookingScreensRegistration =
        TUIManagerRegistry::Register<IInvoiceBookingScreens>([&] { return &bookings; });
    Edit(3, QStringLiteral("#BP1"), [&](TfrmInvoice& AEditor) {
        EXPECT_EQ(AEditor.edtTotalPayment->text(), QStringLiteral("0.00"));
        EXPECT_EQ(AEditor.edtBalance->text(), QStringLiteral("216.00"));
        // 72.00 stored against the booking by another window, which says so.
        Sql(
            QStringLiteral("INSERT INTO \"Payment\" (\"Receipt No\", \"Type\", \"Status\", \"Payment\") VALUES ('RP1', "
                           "'Payment', '', 72)"));
        Sql(
            QStringLiteral("INSERT INTO \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking "
                           "No\", \"Payment\", "
                           "invoice_id) VALUES ('AP1', 'RP1', 'BK-P1', 72, '')"));
        // The payment rows are already stored at this point; the message names only the invoice,
        // so the amounts have to come from the database.
        AEditor.PaymentsChanged(QStringLiteral("{\"invoiceId\": \"#BP1\"}"));
        EXPECT_EQ(AEditor.edtTotalPayment->text(), QStringLiteral("72.00"));
        EXPECT_EQ(AEditor.edtBalance->text(), QStringLiteral("144.00"));
    });
    // Exactly one recalculation, and for the invoice's own booking.
    EXPECT_EQ(recalculated, QStringList{QStringLiteral("BK-P1")});
}

// Picks bookings and vehicles through the registered lists, first ones that exist and then ones
// that do not, and checks that a choice that cannot be loaded clears the field instead of leaving
// the earlier value.
TEST_F(InvoiceScreensTest, ABookingOrVehicleChosenFromItsListJoinsTheInvoice)
{
    Sql(
        QStringLiteral("INSERT INTO \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Order Ref\", "
                       "TARIFF_SYSTEM, OUTSTANDING_BALANCE) "
                       "VALUES ('BK-T1', 'ON HIRE', '#C1001', 'PO-77', 0, 42)"));
    TPickedFromLists lists;
    // Only this registration can be found, so the later choice of "GONE 1" is a vehicle that the
    // list offers but the lookup does not know.
    lists.Vehicles = {QStringLiteral("DM25 HAT")};
    TRegistration invoiceBookingScreensRegistration =
        TUIManagerRegistry::Register<IInvoiceBookingScreens>([&] { return &lists; });
    TRegistration invoiceVehiclesRegistration = TUIManagerRegistry::Register<IInvoiceVehicles>([&] { return &lists; });
    TdmInvoice dm(10);
    dm.CreateNewInvoice(QString(), QStringLiteral("#C1002"), QString(), false, QString(), QString(), QString());
    TInvoice* inv = dm.Invoice();

    // The booking belongs to #C1001 and the invoice to #C1002. Because they differ, the user is
    // asked whether to take over the booking's client, and the recorded dialogs answer Yes.
    lists.Booking = QStringLiteral("BK-T1");
    dm.ChooseBooking();
    EXPECT_EQ(inv->GetBookingNo(), QStringLiteral("BK-T1"));
    EXPECT_EQ(dm.OutstandingBalance(), Currency(42));
    EXPECT_EQ(dialogs.Shown.value(0),
              QStringLiteral("Would you like to use the Client Name from the Booking on this Invoice?"));
    EXPECT_EQ(inv->GetClientNo(), QStringLiteral("#C1001")) << "answered Yes";
    lists.Booking = QStringLiteral("NOPE");
    dm.ChooseBooking();
    EXPECT_TRUE(inv->GetBookingNo().isEmpty()) << "a number that loads no booking is cleared";

    lists.Vehicle = {QStringLiteral("DM25 HAT"), QStringLiteral("HQ"), QStringLiteral("DM25 HAT"), 15000};
    dm.ChooseVehicle();
    EXPECT_EQ(inv->GetRegistrationNo(), QStringLiteral("DM25 HAT"));
    EXPECT_EQ(inv->GetVehicleMileage(), 15000);
    lists.Vehicle = {QStringLiteral("GONE 1"), QString(), QString(), 0};
    dm.ChooseVehicle();
    EXPECT_TRUE(inv->GetRegistrationNo().isEmpty()) << "a vehicle that cannot be found is not kept";
    // Sets the registration directly, without the list. The current registration now comes from
    // FindVehicle, as its ending shows, and an empty registration is reported as not found.
    EXPECT_TRUE(dm.SetRegistrationNo(QStringLiteral("DM25 HAT")));
    EXPECT_EQ(inv->GetCurrentRegNo(), QStringLiteral("DM25 HAT NOW"));
    EXPECT_FALSE(dm.SetRegistrationNo(QString()));
}

// Follows one invoice through its whole life in the editor: created, given a line, saved with OK,
// opened again by its id and finalised.
TEST_F(InvoiceScreensTest, ANewInvoiceIsSavedFromTheEditorAndFinalisedWithItsNumber)
{
    Sql(QStringLiteral("UPDATE Setup SET \"PBInvType\" = 'S', \"SundInvInvType\" = 'S', SALES_INV_INV_TYPE = 'S'"));
    ReloadSettings();
    QString id;
    // Has to be in place before CreateNewInvoice, which opens the editor within the call when its
    // fourth argument is true.
    dialogs.Presenter.OnForm = [&](TForm& AForm) {
        auto* editor = qobject_cast<TfrmInvoice*>(&AForm);
        if (!editor)
            return mrCancel;
        EXPECT_FALSE(editor->btnOk->isEnabled()) << "no line yet";
        editor->AddLine();
        TDataSet* lines = editor->Module()->GetInvoiceLinesDataset();
        lines->FieldByName(QStringLiteral("Item_Ref"))->SetValue(QStringLiteral("FUEL"));
        // Setting the item can leave the line outside edit state, so the state is checked again
        // before the price is written.
        if (lines->State() == dsBrowse)
            lines->Edit();
        lines->FieldByName(QStringLiteral("NetPerItem"))->SetValue(25.0);
        editor->PostLine();
        EXPECT_TRUE(editor->btnOk->isEnabled());
        // 25 net at 20 % VAT gives 30 gross, and the same figure is expected in the stored header
        // below.
        EXPECT_EQ(editor->edtGross->text(), QStringLiteral("30.00"));
        editor->btnOkClick();
        EXPECT_EQ(editor->ModalResult(), mrOk);
        return mrOk;
    };
    {
        // The block ends the first module, so the second opening works from what was stored. The
        // id is kept outside for it.
        TdmInvoice dm(10);
        id = dm.CreateNewInvoice(QString(), QStringLiteral("#C1002"), QString(), true, QString(), QString(), QString());
        EXPECT_TRUE(dm.WasSaved());
    }
    // Multiplying by 1 and converting to a double compares the amount as a number, whatever way
    // the database formats the column's decimals.
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT \"GrossTotal\" * 1 AS G FROM \"Invoice Header\" WHERE INVOICE_ID = '%1'").arg(id))
            .toDouble(),
        30);
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Item\" WHERE \"InvoiceNo\" = '%1'").arg(id)),
              QStringLiteral("1"));

    dialogs.Presenter.OnForm = [&](TForm& AForm) {
        if (auto* editor = qobject_cast<TfrmInvoice*>(&AForm)) {
            EXPECT_TRUE(editor->btnFinaliseInvoice->isEnabled());
            // The callback stays in the editor after finalising, so number and edit lock are
            // checked on the open window without reopening the invoice.
            editor->FinaliseInvoice();
            EXPECT_FALSE(editor->Module()->Invoice()->GetInvoiceNo().isEmpty());
            EXPECT_FALSE(editor->Helper()->CanEdit()) << "a final invoice is no longer edited";
        }
        return mrOk;
    };
    TdmInvoice dm(10);
    dm.EditInvoice(id);
    EXPECT_FALSE(
        Sql(QStringLiteral("SELECT \"InvoiceNo\" FROM \"Invoice Header\" WHERE INVOICE_ID = '%1'").arg(id)).isEmpty());
}

// Operates the grid and the site selector through real widgets and events, because the drop-down,
// the memo over the cell and the writing back depend on focus and on signals that setting fields
// directly would not raise.
TEST_F(InvoiceScreensTest, TheItemDropDownAndTheSiteSelectorWriteTheInvoice)
{
    Header(QStringLiteral("#DD"), 10);
    Sql(QStringLiteral(
        "UPDATE \"Invoice Header\" SET DURATION_DESCRIPTION = '3 days from 01/03' WHERE INVOICE_ID = '#DD'"));
    const QString folder = QCoreApplication::applicationDirPath();
    Edit(10, QStringLiteral("#DD"), [&](TfrmInvoice& AEditor) {
        AEditor.show();
        QCoreApplication::processEvents();
        TInvoice* inv = AEditor.Module()->Invoice();
        EXPECT_EQ(AEditor.dbmemDurationDescription->toPlainText(), QStringLiteral("3 days from 01/03"));
        EXPECT_EQ(AEditor.frSiteList->Value(), QStringLiteral("'HQ'")) << "the stored site, not the default";
        // Loading the selector must not count as a choice by the user. If it did, merely opening
        // an invoice would put it into edit state.
        EXPECT_EQ(inv->GetDataset()->State(), dsBrowse) << "showing the site writes nothing";
        EXPECT_TRUE(AEditor.frSiteList->btnSelect->isEnabled());

        // The Item cell edits through a drop-down of every chargeable item, reference and description side by side.
        TDataGrid* grid = AEditor.grdInvoiceItems;
        QTableView* view = grid->View();
        // The column is looked up by its field and not by a fixed position, so rearranging the
        // grid's columns does not break the test.
        const QModelIndex cell = view->model()->index(0, grid->ColumnForField(QStringLiteral("Item_Ref"))->Index());
        view->setCurrentIndex(cell);
        view->edit(cell);
        // The editor is created by the view when editing starts, so it can be found by its object
        // name only after the call to edit.
        auto* combo = view->findChild<QComboBox*>(QStringLiteral("LookupEditor"));
        ASSERT_TRUE(combo);
        EXPECT_EQ(combo->count(), Sql(QStringLiteral("SELECT count(*) FROM DESCITEM")).toInt());
        EXPECT_EQ(combo->currentText(), QStringLiteral("RENT")) << "the line's own item is chosen";
        // The item's key is stored under UserRole, which is independent of the text shown; the
        // description is in the second column of the combo's model.
        const int fuel = combo->findData(QStringLiteral("FUEL"), Qt::UserRole);
        ASSERT_GE(fuel, 0);
        EXPECT_EQ(combo->model()->index(fuel, 1).data().toString(), QStringLiteral("Fuel"));
        combo->showPopup();
        QCoreApplication::processEvents();
        EXPECT_GE(combo->view()->width(), 400);
        EXPECT_TRUE(AEditor.grab().save(QDir(folder).filePath(QStringLiteral("invoice-item-editor.png"))));
        EXPECT_TRUE(
            combo->view()->window()->grab().save(QDir(folder).filePath(QStringLiteral("invoice-item-dropdown.png"))));
        combo->hidePopup();
        combo->setCurrentIndex(fuel);
        // Setting the index from code does not emit activated, which Qt reserves for a choice made
        // by the user. It is emitted by hand so that the choice reaches the grid.
        emit combo->activated(fuel);
        QCoreApplication::processEvents();
        TDataSet* lines = AEditor.Module()->GetInvoiceLinesDataset();
        EXPECT_EQ(lines->FieldByName(QStringLiteral("Item_Ref"))->AsString(), QStringLiteral("FUEL"));
        EXPECT_EQ(lines->FieldByName(QStringLiteral("Description"))->AsString(), QStringLiteral("Fuel"))
            << "the item's handler ran";

        // A double-click on the description opens its memo over the cell; leaving it writes the text back.
        AEditor.activateWindow();
        // Focus changes are delivered properly only in an active window, and the memo writes its
        // text back when it loses the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&AEditor));
        const QModelIndex text = view->model()->index(0, grid->ColumnForField(QStringLiteral("Description"))->Index());
        // The click goes to the viewport, since the rectangle of a cell is given in viewport
        // coordinates.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(text).center());
        ASSERT_TRUE(AEditor.memDescriptionEditor->isVisible());
        EXPECT_EQ(AEditor.memDescriptionEditor->toPlainText(), QStringLiteral("Fuel"));
        EXPECT_GT(AEditor.memDescriptionEditor->height(), view->visualRect(text).height());
        AEditor.memDescriptionEditor->setPlainText(QStringLiteral("Fuel\nA full tank"));
        // Moving the focus to a button outside the grid is what ends the editing: the memo closes
        // and both lines of its text must be in the field.
        AEditor.btnNew->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_FALSE(AEditor.memDescriptionEditor->isVisible());
        EXPECT_EQ(lines->FieldByName(QStringLiteral("Description"))->AsString(), QStringLiteral("Fuel\nA full tank"));
        // Typing on the cell opens the memo too, the key added to the text.
        view->setFocus();
        view->setCurrentIndex(text);
        // The key that opens the memo must not be lost: it is appended to the existing text, which
        // then ends in "tank!".
        QTest::keyClick(view, Qt::Key_Exclam, Qt::ShiftModifier);
        ASSERT_TRUE(AEditor.memDescriptionEditor->isVisible());
        AEditor.btnNew->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(lines->FieldByName(QStringLiteral("Description"))->AsString(), QStringLiteral("Fuel\nA full tank!"));

        // A site chosen in the selector becomes the invoice's, without its quotes.
        AEditor.frSiteList->SetValue(QStringLiteral("'NTH'"));
        EXPECT_EQ(inv->GetSiteID(), QStringLiteral("NTH"));
        // Saves the invoice from inside the callback; Edit itself answers mrCancel, so without
        // this call the queries below would find the old site and item.
        AEditor.btnOkClick();
    });
    EXPECT_EQ(Sql(QStringLiteral("SELECT \"Site_ID\" FROM \"Invoice Header\" WHERE INVOICE_ID = '#DD'")),
              QStringLiteral("NTH"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT \"Item_Ref\" FROM \"Invoice Item\" WHERE \"InvoiceNo\" = '#DD'")),
              QStringLiteral("FUEL"));
}

// A line without an item may be worked on, but leaving the grid must bring up the request to
// choose one. The difficulty is telling a move inside the grid from a move out of it.
TEST_F(InvoiceScreensTest, ALineWithoutAnItemCannotBeLeft)
{
    Header(QStringLiteral("#NI"), 10);
    Edit(10, QStringLiteral("#NI"), [&](TfrmInvoice& AEditor) {
        AEditor.show();
        AEditor.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&AEditor));
        AEditor.AddLine();
        QCoreApplication::processEvents();
        ASSERT_TRUE(AEditor.grdInvoiceItems->View()->hasFocus()) << "Add puts the user in the grid";
        // Opening a cell's editor stays inside the grid.
        TDataGrid* grid = AEditor.grdInvoiceItems;
        const QModelIndex cell = grid->View()->model()->index(
            grid->FocusedDisplayRow(), grid->ColumnForField(QStringLiteral("Item_Ref"))->Index());
        // The cell's editor takes the focus away from the view itself. As it belongs to the grid,
        // this must not count as leaving, so no message may have appeared.
        grid->View()->edit(cell);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialogs.Shown.isEmpty());
        // Closes the cell editor and puts the focus back on the view, so that the next change of
        // focus is a plain move from the grid to another field.
        grid->View()->closePersistentEditor(cell);
        grid->View()->setFocus();
        QCoreApplication::processEvents();
        // The client name lies outside the grid, so this is a real departure. Exactly one message
        // is expected; a check that ran twice for one move would show up as a second entry.
        AEditor.edtClientName->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.Shown, QStringList{QStringLiteral("Please select a Desc Item for this Invoice Item")});
    });
}

} // namespace
