/*
 * Runs invoice, payment and day sheet posting against a test database and checks what went out,
 * what the user was shown and what was written back. The fixture registers recording controllers
 * for its own configuration class, so applying that configuration puts them where an accounting
 * package's controllers would stand. A typical test inserts rows by SQL, starts a run through the
 * posting manager or a window, then compares the recorded parts, the captured dialogs and the
 * stored flags. Recorders are rebuilt when a configuration is applied, so switches on them have to
 * be set afterwards. The second fixture adds the windows on top of the same recorders, and both
 * suites run on SQLite and on PostgreSQL.
 */
#include "PostingFixture.h"

#include "AccountingInterface/FormInvoices.h"
#include "AccountingInterface/UDMDBCON.h"
#include "AccountingInterface/uDaySheetPosting.h"
#include "AccountingInterface/uInvoiceVerification.h"
#include "Source/billing/fBillingList.h"
#include "Source/billing/uBillingUIManager.h"
#include "Source/billing/fDaySheetsPost.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "AccountingInterface/UDMQuorvelDB.h"
#include "AccountingInterface/UInvoiceDetails.h"
#include "AccountingInterface/qmPostingManager.h"
#include "AccountingInterface/uInvoicePostingController.h"
#include "AccountingInterface/uPaymentsPostingController.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "AccountingInterface/uPostingLog.h"
#include "AccountingInterface/uSageInvoicePostingController.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/billing/uInvoiceManager.h"
#include "memtable/Field.h"
#include "Source/billing/uDaySheet.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "Source/criteria/uQuorvelCriteriaSets.h"
#include "ui/DataGrid.h"
#include "memtable/DataSource.h"
#include "Source/controls/UfrmExtendedInformationDlg.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwKey.h"
#include "ui/Dialogs.h"

#include <QFile>
#include <QScopeGuard>
#include <QLabel>
#include <QProgressBar>

namespace {

// The configuration class the recording controllers are registered for.
class TRunConfiguration : public TPostingConfiguration
{
public:
    // The Sage configuration in the verify test is given the same pair of switches before it is
    // applied.
    TRunConfiguration()
    {
        SetImportAllDataExceptBalanceAndCreditLimit(true);
        SetImportOnlyBalanceAndCreditLimit(false);
    }
};

// A copy by value of one export line. The details record that owns the line is destroyed when Post
// returns, so the recorder can't keep pointers into it for the checks that follow.
struct TPostedLine
{
    QString ItemRef, NominalCode, Description;
    Currency Net, VAT;
    double VATRate = 0;
    int Quantity = 0;
};

// What one accepted PostInvoice call was handed. A mixed invoice that is split arrives as two
// calls and so leaves two of these, which means Parts counts parts sent and not invoices chosen.
struct TPostedPart
{
    QString InvoiceID, InvoiceNo, OrderNumber, Notes1, AccountNo;
    int Type = 0;
    // The controller's flag as it stood during the call. It is stored here because the manager's
    // own flag may be back to false by the time a test looks, as it is after a verify run from the
    // billing list.
    bool Verify = false;
    QList<TPostedLine> Lines;
};

// Stands in for a posting target: it records what it is handed and refuses the invoice numbers
// it is told to.
class TRecordingController : public TInvoicePostingController
{
public:
    using TInvoicePostingController::TInvoicePostingController;
    // Points at the newest recorder without owning it: the factory hands ownership on as a
    // unique_ptr. Applying a configuration again moves this to a new object, so fetch it afresh
    // through Controller() after Apply and don't hold on to an older pointer.
    static inline TRecordingController* Last = nullptr;

    void GetContextName(QString& AName) override { AName = PostingContexts::TemplateInvoiceExport; }
    void BeginPosting(bool ACustIsAnAccount, const QString& ASiteID, const QString&, const QString&) override
    {
        // The bool is formatted as a number, so an account customer at site HQ is recorded as
        // "1|HQ".
        Begins << QStringLiteral("%1|%2").arg(ACustIsAnAccount).arg(ASiteID);
    }
    void EndPosting() override { ++Ends; }
    // Refuses by throwing, the way a failing target would, and does so before anything is
    // recorded, so a refused invoice leaves no part behind. The run is expected to catch the
    // exception and write its text to the error log.
    bool PostInvoice(TInvoiceDetails* AInvoice, bool, bool) override
    {
        // The match is on OriginalInvoiceNo and not on InvoiceNo, because a credit note split off
        // an invoice goes out under a fresh number that a test can't know beforehand.
        if (Refuse.contains(AInvoice->OriginalInvoiceNo))
            throw Exception(QStringLiteral("refused"));
        // Filled by position, so the order must follow the fields of TPostedPart. The first five
        // are all strings: swapping two of them would still compile and would only show up as
        // wrong values in the checks.
        TPostedPart part{AInvoice->InvoiceID, AInvoice->InvoiceNo, AInvoice->OrderNumber, AInvoice->Notes_1,
                         AInvoice->AccountNo, AInvoice->GetInvoiceType(), Verify, {}};
        // Export lines are what remains after merging and dropping, as opposed to the lines read
        // from the database. An invoice stored with four items can therefore be recorded here with
        // two.
        for (int i = 0; i < AInvoice->ExportLines()->Count(); ++i) {
            const TInvoiceItem* l = AInvoice->ExportLines()->GetItem(i);
            // Also positional. Net and VAT share a type, so their order here and in TPostedLine
            // has to change together.
            part.Lines << TPostedLine{l->ItemRef, l->NominalCode, l->Description, l->Net, l->VAT, l->VATRate,
                                      l->Quantity};
        }
        Parts << part;
        return true;
    }
    bool PostPayment(TPaymentDetails* APayment) override
    {
        // Receipts share the Refuse list with invoices, matched here on the receipt number.
        if (Refuse.contains(APayment->ReceiptNo))
            throw Exception(QStringLiteral("refused"));
        // Receipt number and tax code are joined into one string, for example "#RC2|T9", so that
        // one comparison covers both.
        Receipts << APayment->ReceiptNo + u'|' + APayment->TaxCode;
        return true;
    }
    bool ShouldSplitInvoice() override { return Split; }
    bool ShouldMergeNominals() override { return Merge; }
    void BeginPayments(const QString&) override {}
    void EndPayments() override {}
    // Counted, with the posted totals kept in Afters, so that window tests can show that the steps
    // around a run happen once and receive the number of invoices that went through.
    void BeforePostSelectedInvoices(TInvoiceDetails*) override { ++Befores; }
    void AfterPostSelectedInvoices(TInvoiceDetails*, int APosted) override { Afters << APosted; }

    // Answers for ShouldSplitInvoice and ShouldMergeNominals. Both start off, so a test that needs
    // either has to switch it on, and has to do it again after each Apply since that builds a new
    // recorder.
    bool Split = false;
    bool Merge = false;
    // Invoice or receipt numbers as printed, not database ids: "5402" refuses the invoice whose id
    // is #F2.
    QStringList Refuse;
    QStringList Begins;
    int Ends = 0;
    int Befores = 0;
    QList<int> Afters;
    QList<TPostedPart> Parts;
    QStringList Receipts;
};

// Plays the payments half of a day sheet without reading the sheet. A test sets Posted and Failed
// beforehand, and the run gets those numbers back as if the payments had been tried.
class TRecordingPayments : public TPaymentsPostingController
{
public:
    using TPaymentsPostingController::TPaymentsPostingController;
    static inline TRecordingPayments* Last = nullptr;
    void GetContextName(QString& AName) override { AName = PostingContexts::TemplateInvoiceExport; }
    // Success is derived from Failed alone: with Failed at 1 the call reports false whatever
    // Posted says, and this is how a test makes a day sheet fail although its invoices went out.
    bool PostPaymentsFromDaySheet(TDaySheet*, QProgressBar*, int& APosted, int& AFailed) override
    {
        ++Runs;
        APosted = Posted;
        AFailed = Failed;
        return Failed == 0;
    }
    void ExportPayment(TPayment*) override {}
    void BeginExport(const QString&) override {}
    void EndExport() override {}
    int Posted = 0;
    int Failed = 0;
    int Runs = 0;
};

// One invoice item as a test writes it. Leaving out the last value keeps the rate at 20, so
// {"RENT", 100, 20} is a 20 per cent line, while a zero-rated one must say so: {"FUEL", 20, 0, 0}.
// The rate is stored as given and is not worked out from Net and Vat.
struct TLine
{
    const char* Item;
    Currency Net;
    Currency Vat;
    double Rate = 20; // the VAT rate in per cent, not money
};

// Shared ground for the posting tests: a database from the base fixture, scripted answers for
// dialogs, and recording controllers behind the posting manager. The test parameter selects the
// database backend.
class PostingRunTest : public PostingBackendTest
{
protected:
    // The order matters. The base class comes first because the SQL below needs its database, the
    // dialog script goes in before anything can open a dialog, and the factories are registered
    // before Apply, which needs them to build the recorders.
    void SetUp() override
    {
        PostingBackendTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so this one has to check for
        // it and stop before it touches the database or the manager.
        if (IsSkipped())
            return;
        m_scope = std::make_unique<TDialogPresenterScope>(m_presenter);
        // Message boxes are answered at once and their text is kept. Yes is chosen where it is
        // offered and OK otherwise, so questions are always agreed to.
        m_presenter.OnMessage = [this](const TMessageRequest& ARequest) {
            Messages << ARequest.Text;
            return ARequest.Buttons.Contains(mbYes) ? mrYes : mrOk;
        };
        m_presenter.OnForm = [this](TForm& AForm) {
            // The confirmation before a run and the error list after it use the same dialog class,
            // so both land here and both get the answer in Confirm. In a run with failures entry 0
            // is the confirmation and entry 1 the error list, with the matching log path at the
            // same index of DialogLogs.
            if (auto* dlg = qobject_cast<TfrmExtendedInformationDlg*>(&AForm)) {
                Dialogs << dlg->lblInfoString->text();
                DialogLogs << dlg->LogFilePath();
                return Confirm;
            }
            return mrOk;
        };
        // Ties the two factories to TRunConfiguration: applying that class builds the recorders,
        // while another configuration class needs a registration of its own. The handle is kept in
        // m_registrations so that TearDown can end it.
        m_registrations.Add(TqmPostingManager::RegisterControllers<TRunConfiguration>(
            {[](TPostingConfiguration* AConfiguration) {
                 auto c = std::make_unique<TRecordingController>(nullptr, AConfiguration);
                 // The address is taken before the unique_ptr is given away, since the caller owns
                 // the object afterwards.
                 TRecordingController::Last = c.get();
                 return c;
             },
             [this](TPostingConfiguration* AConfiguration) -> std::unique_ptr<TPaymentsPostingController> {
                 // Read when the factory runs and not when it is registered, so a test sets
                 // WithPayments to false and then calls Apply to get a manager that has no
                 // payments controller.
                 if (!WithPayments)
                     return nullptr;
                 auto c = std::make_unique<TRecordingPayments>(nullptr, AConfiguration);
                 TRecordingPayments::Last = c.get();
                 return c;
             }}));
        // Invoice() writes its headers for this client and marks them as belonging to an account
        // customer, so the client is given an account number.
        Sql(QStringLiteral("UPDATE \"Client\" SET \"Account No\" = 'NORTH01' WHERE \"Client No\" = '#C1002'"));
        Apply();
    }
    // Takes things down roughly in reverse: the manager goes while its registrations still stand,
    // then the registrations, then the dialog script, and the database last. It also runs after a
    // skipped SetUp, when the scope is still null and the list empty, and both calls accept that.
    void TearDown() override
    {
        TqmPostingManager::FreeInstance();
        m_registrations.Clear();
        m_scope.reset();
        PostingBackendTest::TearDown();
    }

    // Builds a fresh pair of recorders through the registered factories. Whatever was recorded or
    // switched on in the earlier pair is not carried over.
    void Apply()
    {
        PostingManager()->SetConfiguration(std::make_unique<TRunConfiguration>());
    }
    TRecordingController* Controller() { return TRecordingController::Last; }

    // Stores one unposted invoice with its items. The header totals are summed from the lines, so
    // they agree unless a test changes them afterwards: RENT 100/20 and CDW -20/-4 give net 80,
    // VAT 16 and gross 96. Without lines the totals are zero. The hire runs from 46000.4 to
    // 46002.1, which is 1.7 days by the clock but two by calendar day, and the days test relies on
    // that.
    void Invoice(const QString& AId, const QString& ANo, int AType, const QList<TLine>& ALines,
                 const QString& AOrder = QStringLiteral("PO1"), const QString& ASheet = QString(),
                 const QString& ASite = QStringLiteral("HQ"))
    {
        Currency net, vat;
        for (const TLine& l : ALines) {
            net += l.Net;
            vat += l.Vat;
        }
        // An invoice without a sheet gets NULL in the cash sheet column and not an empty string,
        // so it belongs to no day sheet. The -1 is this database's true and marks the customer as
        // an account.
        Sql(QStringLiteral("INSERT INTO \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", "
                           "\"Site_ID\", \"InvoiceDate\", \"NetTotal\", \"VATAmount\", \"GrossTotal\", \"Invs Posted\", "
                           "\"Cust is an Account\", ORDER_NUMBER, \"Cash Sheet Id\", \"FromDate\", \"ToDate\") "
                           "VALUES (?, ?, ?, '#C1002', ?, 46000, ?, ?, ?, 0, -1, ?, ?, 46000.4, 46002.1)"),
            {AId, ANo, AType, ASite, QVariant::fromValue(net), QVariant::fromValue(vat), QVariant::fromValue(net + vat),
             AOrder, ASheet.isEmpty() ? QVariant() : QVariant(ASheet)});
        int n = 0;
        // The item's "InvoiceNo" column holds the header's INVOICE_ID and not the printed number.
        // Items are numbered from 1 behind the id, so #S1 gets #S1-1 and #S1-2. The quantity is
        // fixed at 1, which makes the price per item equal to the net total.
        for (const TLine& l : ALines)
            Sql(QStringLiteral("INSERT INTO \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\", "
                               "\"Description\", \"NoOfItems\", \"NetPerItem\", \"NetTotal\", \"VatAmount\", "
                               "\"GrossTotal\", \"VATRate\") VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?)"),
                {AId + QStringLiteral("-%1").arg(++n), AId, QString::fromLatin1(l.Item),
                 QStringLiteral("%1 line").arg(QString::fromLatin1(l.Item)), QVariant::fromValue(l.Net),
                 QVariant::fromValue(l.Net), QVariant::fromValue(l.Vat), QVariant::fromValue(l.Net + l.Vat), l.Rate});
    }
    // Runs take their ids as ready SQL literals, so #F1 has to be passed as '#F1' with the quotes.
    // The lists of posted ids come back in the same form, which is why the expected values in the
    // tests carry quotes too.
    static QStringList Quoted(const QStringList& AIds)
    {
        QStringList r;
        for (const QString& id : AIds)
            r << TQuorvelDataLayer::SQLQuotedValue(id);
        return r;
    }
    // Starts a run as a caller would, by asking the manager for the current controller and not by
    // using the recorder directly, so it also serves the test that applies a Sage configuration.
    // Returns the quoted ids that went through; refused ones are missing, and a cancelled run
    // gives an empty list.
    QStringList Post(const QStringList& AIds, QStringList* ACashSheets = nullptr)
    {
        TInvoicePostingController* c = PostingManager()->GetInvoicePostingController();
        auto details = c->NewInvoiceDetails();
        QStringList posted;
        c->PostSelectedInvoices(details.get(), posted, ACashSheets, Quoted(AIds), true, nullptr);
        return posted;
    }
    // Meant for a before and after comparison, so that a test doesn't depend on the table being
    // empty when it starts.
    int PostingLogRows() { return Count(QStringLiteral("SELECT COUNT(*) FROM POSTING_LOG")); }

    TScriptedDialogPresenter m_presenter;
    std::unique_ptr<TDialogPresenterScope> m_scope;
    TRegistrationList m_registrations;
    // Dialogs and DialogLogs grow together and share an index until a test clears one of them.
    // Messages holds plain message boxes and is separate.
    QStringList Messages, Dialogs, DialogLogs;
    // The answer for extended information dialogs only. Setting it to mrCancel declines the
    // confirmation at the start of a run.
    TModalResult Confirm = mrOk;
    bool WithPayments = true;
};

} // namespace

// Site values come from a cached row. Spaces, NULL and the empty string count as not set and give
// way to a default, while a value with text in it is returned untouched, outer blanks included.
TEST_P(PostingRunTest, TheSiteCacheFillsItsDefaultsAndReadsASiteOnce)
{
    Sql(QStringLiteral("UPDATE \"Site Details\" SET \"CashAccount_Nom_Code\" = '   ', \"DeptCode\" = NULL, "
                       "\"SiteRAPrefix\" = '', analysis1 = '  ', analysis2 = ' A2 ', AccountsDataPath = '/data/hq' "
                       "WHERE \"Site ID\" = 'HQ'"));
    TqmPostingManager* m = PostingManager();
    EXPECT_EQ(m->GetCashAccountNomCode(QStringLiteral("HQ")), QStringLiteral("CAS001"));
    EXPECT_EQ(m->GetDeptCode(QStringLiteral("HQ")), QStringLiteral("1"));
    EXPECT_EQ(m->GetAnalysis(1, QStringLiteral("HQ")), QStringLiteral("QUORVEL"));
    EXPECT_EQ(m->GetAnalysis(2, QStringLiteral("HQ")), QStringLiteral(" A2 ")) << "as stored";
    EXPECT_EQ(m->GetAccountsDataPath(QStringLiteral("HQ")), QStringLiteral("/data/hq"));

    // The row changes on the server; the same site (blanks around it too) is not read again.
    Sql(QStringLiteral("UPDATE \"Site Details\" SET \"CashAccount_Nom_Code\" = 'NEW1' WHERE \"Site ID\" = 'HQ'"));
    EXPECT_EQ(m->GetCashAccountNomCode(QStringLiteral(" HQ ")), QStringLiteral("CAS001"));
    // The cache doesn't notice changes on the server, so code that edits site details has to clear
    // it before the new value can be seen.
    m->ClearSiteDetails();
    EXPECT_EQ(m->GetCashAccountNomCode(QStringLiteral("HQ")), QStringLiteral("NEW1")) << "read again once cleared";

    // The department is written as a number here and still comes back as text.
    Sql(QStringLiteral("UPDATE \"Site Details\" SET \"DeptCode\" = 7 WHERE \"Site ID\" = 'HQ'"));
    m->ClearSiteDetails();
    EXPECT_EQ(m->GetDeptCode(QStringLiteral("HQ")), QStringLiteral("7"));

    // Written as try and catch because the message is checked as well; ADD_FAILURE covers the case
    // where nothing is thrown.
    try {
        m->GetDeptCode(QStringLiteral("NOWHERE"));
        ADD_FAILURE() << "an unknown site was taken";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Site not defined in list .. call Oberlaun Support."));
    }
    EXPECT_THROW(m->GetDeptCode(QStringLiteral("NOWHERE")), Exception) << "and again, nothing cached for it";
}

// With replacement on, a matching site or invoice prefix is cut off, the rest must be digits, and
// the replacement goes in front. So 3001234 with prefix 3 becomes 001234 and then R001234, while
// 3A01 leaves A01 and is rejected. A number without a known prefix keeps its digits and still gets
// the replacement. With replacement off the number passes through unchanged.
TEST_P(PostingRunTest, AccountsInvoiceNumbersLoseTheirPrefixesAndTakeTheReplacement)
{
    struct
    {
        const char* RAPrefix;
        const char* InvPrefix;
        const char* Replacement;
        bool Replace;
        const char* Number;
        const char* Expected; // "!" for "Invalid Invoice Number"
    } cases[] = {
        {"3", "", "R", true, "3001234", "R001234"},
        {"3", "", "R", false, "3001234", "3001234"},
        {"3", "", "R", true, "3A01", "!"},
        {"3", "", "R", true, "401234", "R401234"}, // no prefix: digits only, replacement in front
        {"3", "INV", "", true, "INV77", "77"},
        {"HQ", "", "", true, "HQ55X", "!"},
    };
    for (const auto& c : cases) {
        Sql(QStringLiteral("UPDATE \"Site Details\" SET \"SiteRAPrefix\" = ?, INVPREFIX = ?, "
                           "ACC_INVOICE_PREFIX_REPLACEMENT = ? WHERE \"Site ID\" = 'HQ'"),
            {QString::fromLatin1(c.RAPrefix), QString::fromLatin1(c.InvPrefix), QString::fromLatin1(c.Replacement)});
        // This switch lives in the client configuration and not in the posting manager, so it
        // outlasts a cleared site or a freed manager. It is turned on again after the loop.
        QuorvelAppClientConfigManager()->PostingConfigGroup()->SetReplaceInvoicePrefix(c.Replace);
        TqmPostingManager* m = PostingManager();
        // GetAccountsInvoiceNo takes no site and works with the one loaded last. Without the
        // clear, the second case onwards would still see the prefixes cached for the first.
        m->ClearSiteDetails();
        m->LoadSiteDetails(QStringLiteral("HQ"));
        QString result;
        try {
            result = m->GetAccountsInvoiceNo(QString::fromLatin1(c.Number));
        } catch (const EqmPostingManager& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid Invoice Number"));
            result = QStringLiteral("!");
        }
        EXPECT_EQ(result, QString::fromLatin1(c.Expected)) << c.Number << " replace " << c.Replace;
    }
    QuorvelAppClientConfigManager()->PostingConfigGroup()->SetReplaceInvoicePrefix(true);
    // Nothing loaded: both prefixes empty, letters and all.
    PostingManager()->ClearSiteDetails();
    // A new manager has had no site loaded, so there is no prefix to match and the digits-only
    // rule does not apply: AB12 comes back as it is. It also shows that the call works before a
    // configuration is applied.
    TqmPostingManager::FreeInstance();
    EXPECT_EQ(PostingManager()->GetAccountsInvoiceNo(QStringLiteral("AB12")), QStringLiteral("AB12"));
}

// The fixture registers factories for TRunConfiguration alone, so applying this class is accepted
// but builds nothing. The accessors then throw instead of returning null, each with its own
// message, and callers can use the result without a null check.
TEST_P(PostingRunTest, AConfigurationWithoutARegisteredRowLeavesNoControllers)
{
    PostingManager()->SetConfiguration(std::make_unique<TTemplatePostingConfiguration>());
    try {
        PostingManager()->GetInvoicePostingController();
        ADD_FAILURE() << "a controller was handed out";
    } catch (const EqmPostingManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Posting Configuration has not been initialized."));
    }
    try {
        PostingManager()->GetPaymentsPostingController();
        ADD_FAILURE() << "a payments controller was handed out";
    } catch (const EqmPostingManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Payments posting controller has not been initialized."));
    }
    // The manager is a single instance and its constructor enforces that: while one exists, making
    // another throws.
    EXPECT_THROW(TqmPostingManager(), EqmPostingManager) << "a second manager";
}

// 2500 ids need three batches of up to a thousand, yet the target must see one BeginPosting and
// one EndPosting around the lot. The invoices share site and customer kind, so there is a single
// "1|HQ". Opening the target once per batch would show up as three entries.
TEST_P(PostingRunTest, ARunFetchesInBatchesOfAThousandAndBeginsOnce)
{
    QStringList ids;
    Sql(QStringLiteral("DELETE FROM ITEM_NOMCODES WHERE Item_Ref <> 'RENT'"));
    // 250 rows a statement: one round trip per row made this the suite's slowest test on PostgreSQL.
    constexpr int rowsPerStatement = 250;
    // Ten rounds, starting at 1, 251 and so on up to 2251. The total has to stay a multiple of
    // rowsPerStatement, or the last round would insert more rows than meant.
    for (int first = 1; first <= 2500; first += rowsPerStatement) {
        QStringList rows;
        QVariantList values;
        for (int i = first; i < first + rowsPerStatement; ++i) {
            // Padded to four digits, so that sorting the ids as text gives the same order as
            // counting: #B0001 comes before #B0010 and #B0999 before #B1000.
            const QString id = QStringLiteral("#B%1").arg(i, 4, 10, QLatin1Char('0'));
            // Only the id and the number are bound, which keeps a statement at 500 parameters for
            // its 250 rows. The totals are zero because these invoices have no items, and one with
            // a total but no items would be refused.
            rows << QStringLiteral("(?, ?, 3, '#C1002', 'HQ', 46000, 0, 0, 0, 0, -1, 'PO')");
            values << id << QString::number(100000 + i);
            ids << id;
        }
        Sql(QStringLiteral("INSERT INTO \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", "
                           "\"Site_ID\", \"InvoiceDate\", \"NetTotal\", \"VATAmount\", \"GrossTotal\", "
                           "\"Invs Posted\", \"Cust is an Account\", ORDER_NUMBER) VALUES ")
                + rows.join(QStringLiteral(", ")),
            values);
    }
    QStringList cashSheets;
    const QStringList posted = Post(ids, &cashSheets);
    EXPECT_EQ(posted.size(), 2500);
    EXPECT_EQ(Controller()->Parts.size(), 2500);
    EXPECT_EQ(Controller()->Begins, QStringList{QStringLiteral("1|HQ")});
    EXPECT_EQ(Controller()->Ends, 1);
    EXPECT_EQ(posted.first(), QStringLiteral("'#B0001'"));
    // One entry per posted invoice, although none of them has a day sheet: the list is neither
    // reduced to distinct sheets nor stripped of empty ones.
    EXPECT_EQ(cashSheets.size(), 2500);
}

// Declining has to stop the run before the target is opened, not merely before the first invoice,
// hence the check on Begins. One dialog in the list also means that no error list follows a
// cancelled run.
TEST_P(PostingRunTest, CancellingTheConfirmationPostsNothingAndWritesNoLog)
{
    Invoice(QStringLiteral("#C1"), QStringLiteral("5001"), 3, {{"RENT", 100, 20}});
    const int logs = PostingLogRows();
    Confirm = mrCancel;
    EXPECT_TRUE(Post({QStringLiteral("#C1")}).isEmpty());
    EXPECT_TRUE(Controller()->Parts.isEmpty());
    EXPECT_TRUE(Controller()->Begins.isEmpty());
    EXPECT_EQ(PostingLogRows(), logs);
    EXPECT_EQ(Dialogs, QStringList{QStringLiteral("Post Selected Invoices?")});
}

// The permitted length depends on the invoice type: type 3 keeps 7 characters, so ABCDEFGHIJKL
// becomes ABCDEFG, and type 15 keeps 30 of the 40. An empty order number goes out as N/A. With the
// customer order number switch on, the same type 3 invoice sends all 12 characters.
TEST_P(PostingRunTest, OrderNumbersAreCutToTheirTypesLength)
{
    Invoice(QStringLiteral("#O1"), QStringLiteral("5101"), 3, {{"RENT", 10, 2}}, QString());
    Invoice(QStringLiteral("#O2"), QStringLiteral("5102"), 3, {{"RENT", 10, 2}}, QStringLiteral("ABCDEFGHIJKL"));
    Invoice(QStringLiteral("#O3"), QStringLiteral("P5103"), 15, {{"RENT", 10, 2}}, QString(40, QLatin1Char('x')));
    QuorvelAppClientConfigManager()->PostingConfigGroup()->SetSageUseCustomerOrderNo(false);
    Post({QStringLiteral("#O1"), QStringLiteral("#O2"), QStringLiteral("#O3")});
    // Looked up by invoice id, so the check doesn't depend on the order in which the run sends
    // them.
    QMap<QString, QString> orders;
    for (const TPostedPart& p : Controller()->Parts)
        orders[p.InvoiceID] = p.OrderNumber;
    EXPECT_EQ(orders.value(QStringLiteral("#O1")), QStringLiteral("N/A"));
    EXPECT_EQ(orders.value(QStringLiteral("#O2")), QStringLiteral("ABCDEFG"));
    EXPECT_EQ(orders.value(QStringLiteral("#O3")), QString(30, QLatin1Char('x')));

    QuorvelAppClientConfigManager()->PostingConfigGroup()->SetSageUseCustomerOrderNo(true);
    // Emptied so that the count below covers the second run alone.
    Controller()->Parts.clear();
    Post({QStringLiteral("#O2")});
    ASSERT_EQ(Controller()->Parts.size(), 1);
    EXPECT_EQ(Controller()->Parts[0].OrderNumber, QStringLiteral("ABCDEFGHIJKL"));
}

// An invoice holding both positive and negative lines is sent as two documents that refer to each
// other. The positive part keeps type 3 and number 5201; the negative part becomes type 11 with a
// newly issued number, keeps its amounts negative and names the original invoice in its notes and
// line text.
TEST_P(PostingRunTest, MixedInvoicesSplitIntoCrossReferencedParts)
{
    Controller()->Split = true;
    Invoice(QStringLiteral("#S1"), QStringLiteral("5201"), 3, {{"RENT", 100, 20}, {"CDW", -20, -4}});
    // A numbering that issues no number: the mixed invoice fails instead of sending an unnumbered
    // credit note.
    Sql(QStringLiteral("UPDATE Setup SET \"SundInvInvType\" = 'M'"));
    // Setup values are cached, so an UPDATE made by SQL has no effect on numbering until the
    // settings group is refreshed.
    QuorvelConfigManager()->SetupTableSettingsGroup()->RefreshSetupTable();
    EXPECT_TRUE(Post({QStringLiteral("#S1")}).isEmpty());
    EXPECT_TRUE(Controller()->Parts.isEmpty());
    Sql(QStringLiteral("UPDATE Setup SET \"SundInvInvType\" = 'S'"));
    QuorvelConfigManager()->SetupTableSettingsGroup()->RefreshSetupTable();
    // Only Dialogs is emptied. DialogLogs still holds the entries of the first run, so from here
    // the two lists no longer share an index, and the block below takes the last log instead of a
    // numbered one.
    Dialogs.clear();
    Invoice(QStringLiteral("#S2"), QStringLiteral("5202"), 3, {{"RENT", -50, -10}});
    Invoice(QStringLiteral("#S3"), QStringLiteral("5203"), 11, {{"RENT", -30, -6}});
    Post({QStringLiteral("#S1")});
    // A wrong count alone says nothing about the cause, so the run's own error log is added to the
    // test output before the assertion ends the test.
    if (Controller()->Parts.size() != 2 && !DialogLogs.isEmpty()) {
        QFile log(DialogLogs.last());
        log.open(QIODevice::ReadOnly);
        ADD_FAILURE() << log.readAll().constData();
    }
    ASSERT_EQ(Controller()->Parts.size(), 2);
    const TPostedPart& inv = Controller()->Parts[0];
    const TPostedPart& credit = Controller()->Parts[1];
    EXPECT_EQ(inv.Type, 3);
    EXPECT_EQ(inv.InvoiceNo, QStringLiteral("5201"));
    ASSERT_EQ(inv.Lines.size(), 1);
    EXPECT_EQ(inv.Lines[0].Net, Currency(100));
    EXPECT_EQ(credit.Type, 11);
    EXPECT_NE(credit.InvoiceNo, inv.InvoiceNo) << "a fresh number";
    EXPECT_FALSE(credit.InvoiceNo.isEmpty());
    ASSERT_EQ(credit.Lines.size(), 1);
    EXPECT_EQ(credit.Lines[0].Net, Currency(-20));
    EXPECT_TRUE(credit.Lines[0].Description.startsWith(QStringLiteral("5201 - "))) << credit.Lines[0].Description.toStdString();
    EXPECT_EQ(inv.Notes1, QStringLiteral("Ref. Credit Note ") + credit.InvoiceNo);
    EXPECT_EQ(credit.Notes1, QStringLiteral("Ref. Invoice 5201"));

    Controller()->Parts.clear();
    // Neither of these is mixed, so neither is split. The sign of the lines decides the type: an
    // all-negative type 3 goes out as 11 and an all-negative type 11 as 12. The first keeps its
    // number 5202 and, having no counterpart, gets no reference in its notes.
    Post({QStringLiteral("#S2"), QStringLiteral("#S3")});
    ASSERT_EQ(Controller()->Parts.size(), 2);
    EXPECT_EQ(Controller()->Parts[0].Type, 11) << "an all-negative sales invoice goes out as a credit note";
    EXPECT_EQ(Controller()->Parts[0].InvoiceNo, QStringLiteral("5202"));
    EXPECT_TRUE(Controller()->Parts[0].Notes1.isEmpty());
    EXPECT_EQ(Controller()->Parts[1].Type, 12);
}

// Lines with the same nominal code become one, and the rent line is the one that stays even when
// another comes first. Here CDW 10/2 joins RENT 100/20 to give 110/22, SUND disappears because its
// nominal is 0000, and FUEL remains by itself.
TEST_P(PostingRunTest, MergingJoinsLinesOfOneNominalIntoTheRentLine)
{
    Controller()->Split = true;
    Controller()->Merge = true;
    Sql(QStringLiteral("INSERT INTO ITEM_NOMCODES (NomCode_Ref, Site_ID, Item_Ref, NOM_CODE, NOM_CODE_PURCHASE, "
                       "TAX_CODE_CASH, TAX_CODE_PURCHASE, VAT_TAX_CODE_SALES, VAT_TAX_CODE_PURCHASE) "
                       "VALUES ('#T-ZERO', 'HQ', 'SUND', '0000', '0000', 0, 0, 1, 1)"));
    // Puts CDW on nominal 4000, which is what makes it join the rent line below.
    Sql(QStringLiteral("UPDATE ITEM_NOMCODES SET NOM_CODE = '4000' WHERE Item_Ref = 'CDW'"));
    // The codes were changed after SetUp had applied a configuration, so a new manager is used
    // that has read nothing yet. Its recorder starts with Split and Merge off, which is why both
    // are set a second time.
    TqmPostingManager::FreeInstance();
    Apply();
    Controller()->Split = true;
    Controller()->Merge = true;
    // CDW is put before RENT on purpose: if lines were simply merged into the first one found, the
    // item reference checked below would be CDW.
    Invoice(QStringLiteral("#M1"), QStringLiteral("5301"), 3,
            {{"CDW", 10, 2}, {"RENT", 100, 20}, {"SUND", 5, 1}, {"FUEL", 7, 1.4}});
    Post({QStringLiteral("#M1")});
    ASSERT_EQ(Controller()->Parts.size(), 1);
    const QList<TPostedLine>& lines = Controller()->Parts[0].Lines;
    ASSERT_EQ(lines.size(), 2) << "CDW into RENT, the 0000 line gone, FUEL alone";
    EXPECT_EQ(lines[0].ItemRef.left(4), QStringLiteral("RENT"));
    EXPECT_EQ(lines[0].Net, Currency(110));
    EXPECT_EQ(lines[0].VAT, Currency(22));
    // Amounts are added up but quantities are not: two lines of one each still make a quantity of
    // 1.
    EXPECT_EQ(lines[0].Quantity, 1);
    EXPECT_EQ(lines[1].ItemRef, QStringLiteral("FUEL"));
}

// With merging for consolidated invoices off, a type 14 invoice is sent as one part made of its
// components' lines. Its own line is 150/30, and the components carry 100/20, 20/0 and 30/10,
// which add up to the same totals, so only the line count and the single amounts can tell which
// set was used.
TEST_P(PostingRunTest, AConsolidatedInvoiceWithoutMergingPostsItsComponentsLines)
{
    Invoice(QStringLiteral("#CI"), QStringLiteral("5451"), 14, {{"RENT", 150, 30}});
    Invoice(QStringLiteral("#CI-A"), QStringLiteral("5451/1"), 3, {{"RENT", 100, 20}, {"FUEL", 20, 0, 0}});
    Invoice(QStringLiteral("#CI-B"), QStringLiteral("5451/2"), 3, {{"RENT", 30, 10}});
    // RELATED_ITEM_ID is what makes the two invoices components of #CI; the shared start of their
    // numbers plays no part in this test's set-up.
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET RELATED_ITEM_ID = '#CI', REGISTRATION_NO = 'AB12CDE' "
                       "WHERE INVOICE_ID IN ('#CI-A', '#CI-B')"));
    QuorvelAppClientConfigManager()->PostingConfigGroup()->SetPostingMergeNominalsForConsoldiatedInvoice(false);
    // A failed ASSERT returns from the test at once. The guard still restores the switch then, so
    // later tests don't inherit it.
    const auto restore = qScopeGuard(
        [] { QuorvelAppClientConfigManager()->PostingConfigGroup()->SetPostingMergeNominalsForConsoldiatedInvoice(true); });
    Post({QStringLiteral("#CI")});
    ASSERT_EQ(Controller()->Parts.size(), 1);
    const QList<TPostedLine>& lines = Controller()->Parts[0].Lines;
    ASSERT_EQ(lines.size(), 3) << "the components' lines, not the consolidated invoice's own";
    EXPECT_EQ(lines[0].Net, Currency(100));
    EXPECT_EQ(lines[1].ItemRef, QStringLiteral("FUEL"));
    EXPECT_EQ(lines[1].VATRate, 0);
    EXPECT_EQ(lines[2].VAT, Currency(10));
}

// One refusal must not end the run: the invoices before and after it are posted, and the refused
// one is left out of the returned ids, so a caller won't flag it as posted.
TEST_P(PostingRunTest, AFailingInvoiceIsLoggedAndTheRunGoesOn)
{
    Invoice(QStringLiteral("#F1"), QStringLiteral("5401"), 3, {{"RENT", 10, 2}});
    Invoice(QStringLiteral("#F2"), QStringLiteral("5402"), 3, {{"RENT", 10, 2}});
    Invoice(QStringLiteral("#F3"), QStringLiteral("5403"), 3, {{"RENT", 10, 2}});
    Controller()->Refuse << QStringLiteral("5402");
    const int logs = PostingLogRows();
    const QStringList posted = Post({QStringLiteral("#F1"), QStringLiteral("#F2"), QStringLiteral("#F3")});
    EXPECT_EQ(posted, (QStringList{QStringLiteral("'#F1'"), QStringLiteral("'#F3'")}));
    // One new row for a run of three invoices.
    EXPECT_EQ(PostingLogRows(), logs + 1);
    ASSERT_EQ(Dialogs.size(), 2);
    EXPECT_EQ(Dialogs[1], QStringLiteral("The following errors occured while posting invoices:"));
    ASSERT_FALSE(DialogLogs[1].isEmpty());
    // The second dialog is the error list, and its log file names the invoice by printed number
    // together with the exception's text.
    QFile log(DialogLogs[1]);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Invoice No 5402 : refused"));
}

// The rate has to travel with the line. A zero-rated line must arrive as 0, and a target that
// received only amounts couldn't tell it from a line whose VAT was left empty.
TEST_P(PostingRunTest, ExportLinesCarryTheirVatRate)
{
    Invoice(QStringLiteral("#V1"), QStringLiteral("5501"), 3, {{"RENT", 100, 20, 20}, {"FUEL", 10, 0, 0}});
    Post({QStringLiteral("#V1")});
    ASSERT_EQ(Controller()->Parts.size(), 1);
    ASSERT_EQ(Controller()->Parts[0].Lines.size(), 2);
    EXPECT_EQ(Controller()->Parts[0].Lines[0].VATRate, 20);
    EXPECT_EQ(Controller()->Parts[0].Lines[1].VATRate, 0);
}

// Reads the invoice record directly, going through the steps by hand: prepare the queries for the
// ids, open both, walk the headers, and for each one filter the items before loading. The two
// invoices sit at different sites, so a nominal code kept from the first would be caught on the
// second.
TEST_P(PostingRunTest, TheRecordReadsDaysNamesAndEachSitesNominal)
{
    Sql(QStringLiteral("UPDATE \"Site Details\" SET income_nomcode = 'INC-HQ' WHERE \"Site ID\" = 'HQ'"));
    // MIN gives a fixed choice among the other sites, whichever the test data holds.
    const QString other = Value(QStringLiteral("SELECT MIN(\"Site ID\") FROM \"Site Details\" WHERE \"Site ID\" <> 'HQ'")).toString();
    ASSERT_FALSE(other.isEmpty());
    Sql(QStringLiteral("UPDATE \"Site Details\" SET income_nomcode = 'INC-2' WHERE \"Site ID\" = ?"), {other});
    // A second name made of blanks must count as missing; otherwise the combined name checked at
    // the end would carry trailing spaces.
    Sql(QStringLiteral("UPDATE \"Client\" SET \"Name2\" = '   ' WHERE \"Client No\" = '#C1002'"));
    Invoice(QStringLiteral("#R1"), QStringLiteral("5601"), 3, {{"RENT", 10, 2}});
    Invoice(QStringLiteral("#R2"), QStringLiteral("5602"), 3, {{"RENT", 10, 2}}, QStringLiteral("PO"), QString(), other);
    // Start and end fall on the same day, with the end earlier by the clock. Counting by time
    // would give less than nothing, while the expected count for a one-day hire is 1.
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"FromDate\" = 46000.9, \"ToDate\" = 46000.1 WHERE INVOICE_ID = '#R2'"));

    TInvoicePostingController* c = PostingManager()->GetInvoicePostingController();
    QStringList ids = Quoted({QStringLiteral("#R1"), QStringLiteral("#R2")});
    c->PrepareBatchQueries(ids);
    PostingManager()->OpenQueryWithParams(c->BatchQuery, {});
    PostingManager()->OpenQueryWithParams(c->ItemQuery, {});
    TInvoiceDetails details;
    QMap<QString, std::tuple<QString, int, QString, QString>> seen;
    for (c->BatchQuery->First(); !c->BatchQuery->Eof(); c->BatchQuery->Next()) {
        const QString id = c->BatchQuery->FieldByName(QStringLiteral("INVOICE_ID"))->AsString();
        // Has to come before LoadFromDataset: the item query holds the lines of the whole batch,
        // and this call narrows it to the current invoice.
        c->SetCurrentInvoiceID(id);
        details.LoadFromDataset(id, c->BatchQuery, c->ItemQuery);
        seen[id] = {details.SiteNominalCode, details.DaysHire, details.AccountCustomerFullName,
                    details.AccountCustomerNameName2};
        // The same record object is used for both invoices, so a count of one also shows that
        // loading replaces the earlier lines and doesn't add to them.
        EXPECT_EQ(details.SourceLines().size(), 1u) << "the filter lets the invoice's own lines through";
    }
    EXPECT_EQ(std::get<0>(seen[QStringLiteral("#R1")]), QStringLiteral("INC-HQ"));
    EXPECT_EQ(std::get<0>(seen[QStringLiteral("#R2")]), QStringLiteral("INC-2"));
    EXPECT_EQ(std::get<1>(seen[QStringLiteral("#R1")]), 2) << "from the 1st to the 3rd";
    EXPECT_EQ(std::get<1>(seen[QStringLiteral("#R2")]), 1) << "the same day";
    EXPECT_EQ(std::get<2>(seen[QStringLiteral("#R1")]), QStringLiteral("NORTHAM LOGISTICS LTD"));
    EXPECT_EQ(std::get<3>(seen[QStringLiteral("#R1")]), QStringLiteral("NORTHAM LOGISTICS LTD"));
}

// Two limits checked while a record is loaded. A type 3 invoice with a total but no items is
// refused, while a type 11 in the same state goes through. An eight-digit number is refused and a
// seven-digit one is accepted.
TEST_P(PostingRunTest, TheRecordRefusesItemlessTotalsAndLongNumbers)
{
    Invoice(QStringLiteral("#N1"), QStringLiteral("5701"), 3, {});
    // Invoice() sums the totals from its lines and so wrote zero. The amounts have to be put in
    // afterwards to get a header with a total and nothing beneath it.
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"NetTotal\" = 10, \"VATAmount\" = 2 WHERE INVOICE_ID = '#N1'"));
    Invoice(QStringLiteral("#N2"), QStringLiteral("5702"), 11, {});
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"NetTotal\" = -10, \"VATAmount\" = -2 WHERE INVOICE_ID = '#N2'"));
    Invoice(QStringLiteral("#N3"), QStringLiteral("12345678"), 3, {{"RENT", 10, 2}});
    Invoice(QStringLiteral("#N4"), QStringLiteral("1234567"), 3, {{"RENT", 10, 2}});
    const QStringList posted =
        Post({QStringLiteral("#N1"), QStringLiteral("#N2"), QStringLiteral("#N3"), QStringLiteral("#N4")});
    EXPECT_EQ(posted, (QStringList{QStringLiteral("'#N2'"), QStringLiteral("'#N4'")}));
    ASSERT_EQ(DialogLogs.size(), 2);
    QFile log(DialogLogs[1]);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("Invoice has no invoice items #N1")) << text.constData();
    EXPECT_TRUE(text.contains("Invalid invoice number 12345678")) << text.constData();
}

TEST_P(PostingRunTest, TheOptionalTotalsCheckRefusesAHeaderItsLinesDoNotMake)
{
    Invoice(QStringLiteral("#H1"), QStringLiteral("5751"), 3, {{"RENT", 10, 2}});
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"GrossTotal\" = 12.5 WHERE INVOICE_ID = '#H1'"));
    Invoice(QStringLiteral("#H2"), QStringLiteral("5752"), 3, {{"RENT", 10, 2}});
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"GrossTotal\" = 12.51 WHERE INVOICE_ID = '#H2'"));
    TInvoicePostingController* c = PostingManager()->GetInvoicePostingController();
    QStringList ids = Quoted({QStringLiteral("#H1"), QStringLiteral("#H2")});
    c->PrepareBatchQueries(ids);
    PostingManager()->OpenQueryWithParams(c->BatchQuery, {});
    PostingManager()->OpenQueryWithParams(c->ItemQuery, {});
    QMap<QString, QString> outcome;
    // Both passes walk the same open queries from the start. Results of the checking pass are
    // stored under the id with a plus behind it, so #H2 and #H2+ hold the outcome without and with
    // the check.
    for (const bool check : {false, true}) {
        TInvoiceDetails details;
        details.CheckHeaderAgainstLines = check;
        for (c->BatchQuery->First(); !c->BatchQuery->Eof(); c->BatchQuery->Next()) {
            const QString id = c->BatchQuery->FieldByName(QStringLiteral("INVOICE_ID"))->AsString();
            c->SetCurrentInvoiceID(id);
            QString result = QStringLiteral("ok");
            try {
                details.LoadFromDataset(id, c->BatchQuery, c->ItemQuery);
            } catch (const Exception& e) {
                result = e.Message();
            }
            outcome[id + (check ? QStringLiteral("+") : QString())] = result;
        }
    }
    EXPECT_EQ(outcome.value(QStringLiteral("#H1")), QStringLiteral("ok"));
    EXPECT_EQ(outcome.value(QStringLiteral("#H2")), QStringLiteral("ok")) << "off by default";
    EXPECT_EQ(outcome.value(QStringLiteral("#H1+")), QStringLiteral("ok")) << "0.50 apart is within";
    EXPECT_EQ(outcome.value(QStringLiteral("#H2+")),
              QStringLiteral("Invoice Header / Detail totals do not match! Invoice No = [5752] , "));
}

// 2001 ids and one odd literal make 2002 entries, which takes three batches of up to a thousand.
// #PF2000 is the 2001st entry and so proves that the last, short batch is sent too. Most of the
// ids have no invoice behind them, which is not an error.
TEST_P(PostingRunTest, PostedFlagsGoOutInBatchesOfTwoStatements)
{
    QStringList ids;
    for (int i = 0; i < 2001; ++i)
        ids << TQuorvelDataLayer::SQLQuotedValue(QStringLiteral("#PF%1").arg(i));
    Invoice(QStringLiteral("#PF2000"), QStringLiteral("5801"), 3, {{"RENT", 10, 2}});
    Invoice(QStringLiteral("#PF-COMP"), QStringLiteral("5802"), 3, {{"RENT", 10, 2}});
    // No header exists for #PF7. The component is flagged because its RELATED_ITEM_ID matches an
    // id in the list, not because the parent was found.
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET RELATED_ITEM_ID = '#PF7' WHERE INVOICE_ID = '#PF-COMP'"));
    Invoice(QStringLiteral("#PF-OTHER"), QStringLiteral("5803"), 3, {{"RENT", 10, 2}});
    ids << QStringLiteral("'x'') OR (1=1'"); // text that is not an id stays a literal
    TInvoiceDetails details;
    details.SetPostedFlags(ids);
    // The list is used up by the call, so a caller that still needs the ids afterwards has to keep
    // a copy.
    EXPECT_TRUE(ids.isEmpty());
    auto posted = [this](const char* AId) {
        return Value(QStringLiteral("SELECT \"Invs Posted\" FROM \"Invoice Header\" WHERE INVOICE_ID = ?"),
                     {QString::fromLatin1(AId)})
            .toInt();
    };
    EXPECT_EQ(posted("#PF2000"), -1) << "in the third batch";
    EXPECT_EQ(posted("#PF-COMP"), -1) << "a component of a flagged invoice";
    // This invoice is neither listed nor related to a listed one. It would turn to -1 if a
    // statement's condition matched more than the ids it was given.
    EXPECT_EQ(posted("#PF-OTHER"), 0);
}

// A day sheet sends its invoices and then its payments, and it is marked as posted only when both
// finish without a failure. The counts come back separately: here one invoice posted, none failed,
// and one payment failed. The type 2 invoice on the same sheet appears in neither invoice count.
TEST_P(PostingRunTest, ADaySheetIsPostedForRealAndMarkedOnlyWhenNothingFailed)
{
    Sql(QStringLiteral("INSERT INTO \"Banking Header\" (\"Banking Sheet Ref\", \"Date\", \"Site ID\", "
                       "\"Cash Cust Invs Posted\", \"Acc Cust Invs Posted\", payments_posted) "
                       "VALUES ('9001', 46000, 'HQ', 0, 0, 0)"));
    Invoice(QStringLiteral("#D1"), QStringLiteral("5901"), 3, {{"RENT", 10, 2}}, QStringLiteral("PO"),
            QStringLiteral("9001"));
    Invoice(QStringLiteral("#D2"), QStringLiteral("5902"), 2, {{"RENT", 10, 2}}, QStringLiteral("PO"),
            QStringLiteral("9001")); // contract hire: not a posted type
    TDaySheet sheet;
    sheet.LoadUnpostedDaySheetsForSites(QStringLiteral("'HQ'"));
    // PostDaySheet is given the sheet object but no reference, so it works on the row the dataset
    // stands on, and the row has to be located first.
    ASSERT_TRUE(sheet.GetDataset()->Locate(QStringLiteral("Banking Sheet Ref"), QStringLiteral("9001")));

    // A verify run before: the day sheet still goes out for real.
    PostingManager()->Verify = true;
    // The payments recorder now reports one failure. The invoices still go out, but the call
    // returns false and the sheet keeps its 0.
    TRecordingPayments::Last->Failed = 1;
    int ip = 0, ifail = 0, pp = 0, pf = 0;
    EXPECT_FALSE(PostingManager()->PostDaySheet(&sheet, nullptr, ip, ifail, pp, pf));
    EXPECT_EQ(ip, 1);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(pf, 1);
    ASSERT_EQ(Controller()->Parts.size(), 1);
    EXPECT_FALSE(Controller()->Parts[0].Verify);
    EXPECT_EQ(Dialogs.value(0), QStringLiteral("Post Selected Invoices?"));
    EXPECT_EQ(Value(QStringLiteral("SELECT \"Acc Cust Invs Posted\" FROM \"Banking Header\" "
                                   "WHERE \"Banking Sheet Ref\" = '9001'")).toInt(),
              0)
        << "a failed payment leaves the sheet unmarked";

    TRecordingPayments::Last->Failed = 0;
    EXPECT_TRUE(PostingManager()->PostDaySheet(&sheet, nullptr, ip, ifail, pp, pf));
    EXPECT_EQ(Value(QStringLiteral("SELECT \"Acc Cust Invs Posted\" FROM \"Banking Header\" "
                                   "WHERE \"Banking Sheet Ref\" = '9001'")).toInt(),
              -1);
}

// The missing controller has to be noticed before the first invoice is sent. If it were found only
// when the payments' turn came, the invoices would already be in the package while the sheet
// stayed unmarked.
TEST_P(PostingRunTest, WithoutAPaymentsControllerADaySheetPostsNothing)
{
    WithPayments = false;
    // WithPayments takes effect when the factory runs, so the configuration is applied again to
    // get a manager without a payments controller.
    Apply();
    Sql(QStringLiteral("INSERT INTO \"Banking Header\" (\"Banking Sheet Ref\", \"Date\", \"Site ID\", "
                       "\"Cash Cust Invs Posted\", \"Acc Cust Invs Posted\", payments_posted) "
                       "VALUES ('9002', 46000, 'HQ', 0, 0, 0)"));
    Invoice(QStringLiteral("#E1"), QStringLiteral("6001"), 3, {{"RENT", 10, 2}}, QStringLiteral("PO"),
            QStringLiteral("9002"));
    TDaySheet sheet;
    sheet.LoadUnpostedDaySheetsForSites(QStringLiteral("'HQ'"));
    ASSERT_TRUE(sheet.GetDataset()->Locate(QStringLiteral("Banking Sheet Ref"), QStringLiteral("9002")));
    int ip = 0, ifail = 0, pp = 0, pf = 0;
    try {
        PostingManager()->PostDaySheet(&sheet, nullptr, ip, ifail, pp, pf);
        ADD_FAILURE() << "posted without a payments controller";
    } catch (const EqmPostingManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Payments posting controller has not been initialized."));
    }
    EXPECT_TRUE(Controller()->Parts.isEmpty()) << "no invoice went out to be posted again on the retry";
}

// In a verify run the Sage controller compares instead of posting and stores the differences per
// invoice. For #K1 the net is 100 against 90 in the package, a difference of 10, and the VAT is 20
// on both sides, a difference of 0. The type 13 invoice can't be compared, so it is reported in
// the log and left out of the result.
TEST_P(PostingRunTest, TheVerifyRunStoresOneResultPerInvoice)
{
    // Plays the accounting package. It knows invoice 6101 and nothing else, and its net is 10
    // lower than the stored one so that there is a difference to find.
    struct TPackage : IAccountingPackageInvoices
    {
        bool FindInvoice(const QString& AInvoiceNo, int, TPostedInvoice& AFound) override
        {
            if (AInvoiceNo != QLatin1String("6101"))
                return false;
            AFound.Net = Currency(90);
            AFound.Vat = Currency(20);
            return true;
        }
    } package;
    // The factory has to be registered before the configuration is applied further down. No
    // payments factory is given, since this test posts no payments.
    m_registrations.Add(TqmPostingManager::RegisterControllers<TSagePostingConfiguration>(
        {[&](TPostingConfiguration* AConfiguration) {
             return std::make_unique<TSageInvoicePostingController>(nullptr, AConfiguration, &package);
         },
         nullptr}));
    auto sage = std::make_unique<TSagePostingConfiguration>();
    sage->SetImportAllDataExceptBalanceAndCreditLimit(true);
    sage->SetImportOnlyBalanceAndCreditLimit(false);
    sage->SetSageVersion(9);
    // From here the manager uses the Sage controller. Controller() still refers to the recorder
    // from SetUp, so the checks below go to the database and the log instead.
    PostingManager()->SetConfiguration(std::move(sage));
    Invoice(QStringLiteral("#K1"), QStringLiteral("6101"), 3, {{"RENT", 100, 20}});
    Invoice(QStringLiteral("#K13"), QStringLiteral("6113"), 13, {{"RENT", 10, 2}});
    // Set after the configuration is in place. It also changes the confirmation, which now asks
    // about verifying and not posting.
    PostingManager()->Verify = true;
    const QStringList compared = Post({QStringLiteral("#K1"), QStringLiteral("#K13")});
    EXPECT_EQ(compared, QStringList{QStringLiteral("'#K1'")});
    EXPECT_EQ(Dialogs.value(0), QStringLiteral("Verify Selected Invoices?"));
    // A column name can't be a bound parameter, so it is put into the statement text; the callers
    // pass fixed names.
    auto stored = [this](const char* AColumn) {
        const QVariant v = Value(QStringLiteral("SELECT %1 FROM INVOICE_POSTING_VERIFICATION WHERE INVOICE_ID = '#K1'")
                                     .arg(QString::fromLatin1(AColumn)));
        // Amount columns come back as Currency.
        return v.typeId() == qMetaTypeId<Currency>() ? v.value<Currency>().ToDouble() : v.toDouble();
    };
    EXPECT_EQ(stored("NET_DIFFERENCE"), 10) << "100 here, 90 in the package";
    EXPECT_EQ(stored("VAT_DIFFERENCE"), 0);
    EXPECT_EQ(stored("IS_IN_ACCOUNTING_PACKAGE"), -1);
    QFile log(DialogLogs.value(1));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Unable to Dry Run Invoices of type \"\"Component Invoice\"\""));
}

// Site names are written one per line with the spaces taken out first and the rest cut to eight
// characters. North West Depot becomes NorthWestDepot and then NorthWes; cutting first would give
// NorthWe. A site without a name still takes up a line, so the line count matches the number of
// sites.
TEST_P(PostingRunTest, TheSiteFileAndTheInvoiceListQuery)
{
    // The file is compared as a whole, so the other sites have to go.
    Sql(QStringLiteral("DELETE FROM \"Site Details\" WHERE \"Site ID\" NOT IN ('HQ')"));
    Sql(QStringLiteral("UPDATE \"Site Details\" SET \"Site Name\" = 'North West Depot' WHERE \"Site ID\" = 'HQ'"));
    Sql(QStringLiteral("INSERT INTO \"Site Details\" (\"Site ID\", \"Site Name\") VALUES ('S2', 'Ab C')"));
    Sql(QStringLiteral("INSERT INTO \"Site Details\" (\"Site ID\", \"Site Name\") VALUES ('S3', '')"));
    TDMQuorvelDB db;
    db.WriteSitesFile(CompanyFolder());
    QFile sites(CompanyFolder() + QStringLiteral("/Sites.txt"));
    ASSERT_TRUE(sites.open(QIODevice::ReadOnly));
    EXPECT_EQ(sites.readAll(), QByteArray("NorthWes\r\nAbC\r\n\r\n"));
    EXPECT_THROW(TDMQuorvelDB(), Exception) << "one at a time";

    std::unique_ptr<TMWClientQuery> q(QuorvelDataLayer()->CreateRawQuery(false));
    TDMQuorvelDB::PrepareInvoicesQuery(q.get());
    const QString text = q->SQL();
    const QString condition = TInvoiceManager::GetPostableTypesFilter();
    // The query has two parts, and the filter on postable types has to be in both; otherwise one
    // of them would let types through that a run doesn't post.
    EXPECT_EQ(text.count(condition), 2) << text.toStdString();
    Invoice(QStringLiteral("#L1"), QStringLiteral("6201"), 3, {{"RENT", 10, 2}});
    Invoice(QStringLiteral("#L2"), QStringLiteral("6202"), 2, {{"RENT", 10, 2}});
    // 3000 is passed as the query's parameter, the same number that the window reports as its cap.
    QuorvelDataLayer()->OpenQuery(q.get(), {3000}, true, 0);
    ASSERT_TRUE(q->FindField(QStringLiteral("INVOICE_ID"))) << q->SQL().toStdString();
    EXPECT_TRUE(q->Locate(QStringLiteral("INVOICE_ID"), QStringLiteral("#L1")));
    EXPECT_FALSE(q->Locate(QStringLiteral("INVOICE_ID"), QStringLiteral("#L2"))) << "contract hire is not posted";
}

// Receipts are posted one after another, and the error of one must not leak into the log entry of
// the next. #RC1 is refused and #RC2 goes through, so the word "refused" may stand with the first
// and not with the second.
TEST_P(PostingRunTest, AFailedReceiptKeepsItsErrorToItself)
{
    for (const char* receipt : {"#RC1", "#RC2"})
        Sql(QStringLiteral("INSERT INTO \"Payment\" (\"Receipt No\", \"Type\", \"Status\", \"Client No\", \"Date\", "
                           "\"Method of Payment\", \"Payment\", \"Taken at Site\", \"Banking Sheet Ref\") "
                           "VALUES (?, 'Payment', '', '#C1002', 46000, 'CASH', 25, 'HQ', '9201')"),
            {QString::fromLatin1(receipt)});
    Controller()->Refuse << QStringLiteral("#RC1");
    QStringList posted, sheets;
    // Called on the controller directly. There is no confirmation in this path, so the error list
    // is the first dialog and its log is at index 0.
    Controller()->PostPayments(Quoted({QStringLiteral("#RC1"), QStringLiteral("#RC2")}), posted, &sheets, nullptr);
    EXPECT_EQ(posted, QStringList{QStringLiteral("'#RC2'")});
    // Both receipts name sheet 9201, yet it is listed once.
    EXPECT_EQ(sheets, QStringList{QStringLiteral("9201")});
    EXPECT_EQ(Controller()->Receipts, QStringList{QStringLiteral("#RC2|T9")});
    ASSERT_EQ(Dialogs, QStringList{QStringLiteral("The following errors occured while posting payments:")});
    QFile log(DialogLogs.value(0));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    QByteArray first, second;
    for (const QByteArray& line : lines) {
        if (line.contains("#RC1"))
            first = line;
        // If the log has no line for #RC2, second stays empty and the last check holds as well,
        // since a receipt that went through needs no entry.
        if (line.contains("#RC2"))
            second = line;
    }
    EXPECT_TRUE(first.contains("Receipt No #RC1 : refused")) << first.constData();
    EXPECT_FALSE(second.contains("refused")) << second.constData();
}

// Starting without an ini file, the two switches take their defaults, one off and one on, and both
// are present in the file once the object is gone. DMDBCON() returns the living instance and null
// after it is destroyed, so callers must be ready for null.
TEST_P(PostingRunTest, TheIniSwitchesTakeTheirDefaultsAndAreWrittenBack)
{
    QFile::remove(TDMDBCON::ProgramIniFile());
    // A key generated for this test is supplied in place of the configured source. The guard takes
    // it away again on any way out, so later tests don't see it.
    const TMWKey key = TMWKey::Generate();
    TPostingConfiguration::SetInstallationKeySource([key] { return key; });
    const auto restore = qScopeGuard([] { TPostingConfiguration::SetInstallationKeySource({}); });
    {
        // The inner block ends the object's life before the file is read and before the null check
        // below.
        TDMDBCON db;
        EXPECT_FALSE(db.PostCashClientsAddress);
        EXPECT_TRUE(db.IgnoreAuditDuplicates);
        EXPECT_EQ(DMDBCON(), &db);
        EXPECT_THROW(TDMDBCON(), Exception) << "one at a time";
    }
    EXPECT_EQ(DMDBCON(), nullptr);
    QFile ini(TDMDBCON::ProgramIniFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("PostCashClientsAddress=")) << text.constData();
    EXPECT_TRUE(text.contains("IgnoreAuditDuplicates=")) << text.constData();
}

namespace {

// Tests the windows that start posting runs. The recorders and scripted dialogs come from
// PostingRunTest, so a click in a window ends in the same Parts, Messages and Dialogs.
class InvoicesToPostTest : public PostingRunTest
{
protected:
    void SetUp() override
    {
        PostingRunTest::SetUp();
        if (IsSkipped())
            return;
        // The windows' search needs its criteria registered, so this comes before a test can
        // create a form. TearDown takes it back before the base class closes down.
        RegisterQuorvelCriteriaUnit();
        // Only this test's invoices wait to be posted.
        Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"Invs Posted\" = -1"));
    }
    void TearDown() override
    {
        UnregisterQuorvelCriteriaUnit();
        PostingRunTest::TearDown();
    }
    // The grid's records whose INVOICE_ID is one of these.
    static QList<int> Records(TfrmInvoices& AForm, const QStringList& AIds)
    {
        QList<int> records;
        // The numbers are positions in the dataset as currently loaded. After RefreshInvoicesList
        // they may refer to other invoices, so look them up again before selecting.
        TDataSet* ds = AForm.dsInvoices->DataSet();
        for (int r = 0; r < ds->RecordCount(); ++r)
            if (AIds.contains(AForm.RowText(r, QStringLiteral("INVOICE_ID"))))
                records << r;
        return records;
    }
    // Inserts many headers in one statement by counting up in a recursive query. Many("#CAP",
    // 3001, 0) gives #CAP1 to #CAP3001 with numbers 71 to 73001. The count starts from a fixed
    // first row, so a count below 1 would still insert one. The headers have no items and zero
    // totals, and APosted is 0 or -1 as stored.
    void Many(const char* APrefix, int ACount, int APosted)
    {
        Sql(QStringLiteral("INSERT INTO \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", "
                           "\"Site_ID\", \"InvoiceDate\", \"NetTotal\", \"VATAmount\", \"GrossTotal\", "
                           "\"Invs Posted\", \"Cust is an Account\") "
                           "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) "
                           "SELECT '%2' || n, '7' || n, 3, '#C1002', 'HQ', 46000, 0, 0, 0, %3, -1 FROM c")
                .arg(ACount)
                .arg(QString::fromLatin1(APrefix))
                .arg(APosted));
    }
};

} // namespace

// One invoice more than the cap is enough: the window shows 3000 and says that the limit was
// reached, so the user knows the list may be incomplete. The text is ready once the form is
// constructed.
TEST_P(InvoicesToPostTest, TheListSaysWhenItsCapIsReached)
{
    Many("#CAP", 3001, 0);
    TfrmInvoices form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Invoice and Credit Note Postings"));
    EXPECT_EQ(form.pnlCount->text(), QStringLiteral("3000 Unposted Invoices/Credit Notes. Max records (3000) reached."));
}

// Posting from the window sets the invoice's flag, and since #P1 was the sheet's only invoice, the
// account flag of sheet 9101 is brought up to date as well. A selection with nothing to post ends
// with a message before the controller is reached.
TEST_P(InvoicesToPostTest, PostingSetsTheFlagsAndRepairsTheDaySheet)
{
    Sql(QStringLiteral("INSERT INTO \"Banking Header\" (\"Banking Sheet Ref\", \"Date\", \"Site ID\", "
                       "\"Cash Cust Invs Posted\", \"Acc Cust Invs Posted\", payments_posted) "
                       "VALUES ('9101', 46000, 'HQ', -1, 0, 0)"));
    Invoice(QStringLiteral("#P1"), QStringLiteral("8101"), 3, {{"RENT", 10, 2}}, QStringLiteral("PO"),
            QStringLiteral("9101"));
    Invoice(QStringLiteral("#P2"), QStringLiteral("8102"), 3, {{"RENT", 10, 2}});
    TfrmInvoices form;
    form.Helper()->Initialise();
    EXPECT_EQ(form.pnlCount->text(), QStringLiteral("2 Unposted Invoices/Credit Notes"));
    EXPECT_FALSE(form.pnlSearch->isVisible());

    // Only posted rows chosen: nothing to post.
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"Invs Posted\" = -1 WHERE INVOICE_ID = '#P2'"));
    form.RefreshInvoicesList();
    form.wwgInvoices->SelectRecords(Records(form, {QStringLiteral("#P2")}));
    form.actPostItemsExecute();
    EXPECT_EQ(Messages.value(0), QStringLiteral("Nothing to post"));
    EXPECT_TRUE(Controller()->Parts.isEmpty());

    form.wwgInvoices->SelectRecords(Records(form, {QStringLiteral("#P1")}));
    // Emptied so that the size check below counts the messages of this run alone.
    Messages.clear();
    form.actPostItemsExecute();
    ASSERT_EQ(Controller()->Parts.size(), 1);
    EXPECT_FALSE(Controller()->Parts[0].Verify);
    EXPECT_EQ(Controller()->Befores, 1) << "not for the selection without anything to post";
    EXPECT_EQ(Controller()->Afters.last(), 1);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("1 Invoice(s) Posted in "))) << Messages[0].toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT \"Invs Posted\" FROM \"Invoice Header\" WHERE INVOICE_ID = '#P1'")).toInt(), -1);
    EXPECT_EQ(Value(QStringLiteral("SELECT \"Acc Cust Invs Posted\" FROM \"Banking Header\" "
                                   "WHERE \"Banking Sheet Ref\" = '9101'")).toInt(),
              -1)
        << "the day sheet repaired";
    EXPECT_EQ(form.pnlCount->text(), QStringLiteral("2 Unposted Invoices/Credit Notes")) << "set only at opening";
    EXPECT_TRUE(Records(form, {QStringLiteral("#P1")}).isEmpty()) << "the list reloaded without it";
}

// Ids are sent in groups of 101, so 250 of them need 101 + 101 + 48, three statements. The message
// gives the number of invoices and not of statements.
TEST_P(InvoicesToPostTest, MarkingSendsTheIdsInHundredsAndOne)
{
    Many("#MK", 250, 0);
    TfrmInvoices form;
    form.wwgInvoices->SelectAll();
    form.MarkSelected(true);
    EXPECT_EQ(form.StatementsSent, 3) << "101, 101 and 48 ids";
    EXPECT_EQ(Messages.value(0), QStringLiteral("250 invoices marked as posted"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"Invoice Header\" WHERE INVOICE_ID LIKE '#MK%' AND "
                                   "\"Invs Posted\" = -1")),
              250);

    Messages.clear();
    Invoice(QStringLiteral("#MN"), QStringLiteral("8201"), 3, {{"RENT", 10, 2}});
    form.RefreshInvoicesList();
    form.wwgInvoices->SelectRecords(Records(form, {QStringLiteral("#MN")}));
    form.MarkSelected(false);
    // StatementsSent adds up over the form's life, so an unchanged 3 means that the second call
    // sent none. An unposted invoice has nothing to undo and is not counted in the message either.
    EXPECT_EQ(form.StatementsSent, 3) << "nothing posted among the chosen";
    EXPECT_EQ(Messages.value(0), QStringLiteral("0 invoices marked as NOT posted"));
}

// The action needs one chosen row that has a booking number. Two rows with the same booking are
// still refused, as are a row without a booking and an empty selection.
TEST_P(InvoicesToPostTest, ViewBookingNeedsExactlyOneRowWithABooking)
{
    Invoice(QStringLiteral("#VB1"), QStringLiteral("8301"), 3, {{"RENT", 10, 2}});
    Invoice(QStringLiteral("#VB2"), QStringLiteral("8302"), 3, {{"RENT", 10, 2}});
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"BookingNo\" = 'B1' WHERE INVOICE_ID IN ('#VB1', '#VB2')"));
    Invoice(QStringLiteral("#VB3"), QStringLiteral("8303"), 3, {{"RENT", 10, 2}});
    TfrmInvoices form;
    const struct
    {
        QStringList Ids;
        bool Enabled;
    } cases[] = {{{QStringLiteral("#VB1")}, true},
                 {{QStringLiteral("#VB1"), QStringLiteral("#VB2")}, false},
                 {{QStringLiteral("#VB3")}, false},
                 {{}, false}};
    for (const auto& c : cases) {
        form.wwgInvoices->ClearSelection();
        form.wwgInvoices->SelectRecords(Records(form, c.Ids));
        // The action's state and the selected count are worked out here from the current
        // selection, so this call has to stand between selecting and checking.
        form.UpdateActions();
        EXPECT_EQ(form.actViewBooking->isEnabled(), c.Enabled) << c.Ids.join(u',').toStdString();
        EXPECT_EQ(form.pnlSelected->text(), QStringLiteral("%1 selected").arg(c.Ids.size()));
    }
}

// The list query has two parts, and a search criterion must be added to both, hence the two LIKE
// conditions in its text. Searching for 8402 leaves #SR2 and drops #SR1.
TEST_P(InvoicesToPostTest, TheSearchAppliesItsCriteriaToBothParts)
{
    Invoice(QStringLiteral("#SR1"), QStringLiteral("8401"), 3, {{"RENT", 10, 2}});
    Invoice(QStringLiteral("#SR2"), QStringLiteral("8402"), 11, {{"RENT", -10, -2}});
    TfrmInvoices form;
    form.Helper()->Initialise();
    form.actFind->setChecked(true);
    // The form is never shown in this test, and a child of a hidden window doesn't count as
    // visible in Qt. isHidden tells whether the panel itself was hidden, which is what the action
    // changes.
    EXPECT_FALSE(form.pnlSearch->isHidden());
    form.Helper()->Criteria()->SetItemValue(QStringLiteral("InvoiceNo"), QStringLiteral("8402"));
    form.actSearch->trigger();
    EXPECT_EQ(Records(form, {QStringLiteral("#SR1"), QStringLiteral("#SR2")}).size(), 1);
    EXPECT_EQ(form.ListQuery()->SQL().count(QStringLiteral("\"Invoice Header\".\"InvoiceNo\" LIKE"), Qt::CaseInsensitive), 2);
    EXPECT_TRUE(form.pnlSearch->isHidden()) << "the panel hides after a search";
    // Renders the form to a picture without showing it. The result of save is not checked, so a
    // missing folder doesn't fail the test.
    form.grab().save(QStringLiteral("/tmp/s24/g/invoices-to-post.png"));
}

// The billing list reaches the verify run through the registry and not by calling the posting code
// itself. The before and after steps have to surround the run once, the part must go out with its
// verify flag set, and the manager's flag must be off again afterwards so that the next run posts
// normally.
TEST_P(InvoicesToPostTest, TheBillingListVerifiesThroughTheRegisteredRunWithItsBeforeAndAfterSteps)
{
    Invoice(QStringLiteral("#W1"), QStringLiteral("8501"), 3, {{"RENT", 10, 2}});
    TInvoiceVerification verification;
    // The registry is given the address of a local object, so the object is declared before the
    // list that will use it.
    m_registrations.Add(TUIManagerRegistry::Register<IInvoiceVerification>([&] { return &verification; }));
    TfrmBillingList list(blkPostingInvoices);
    list.PrepareList(true, {{QStringLiteral("QuoteID"), QStringLiteral("#W1")}});
    list.grdListView->SelectAll();
    ASSERT_EQ(list.SelectedInvoiceIDs(), QStringList{QStringLiteral("#W1")});
    list.VerifySelectedInSage();
    EXPECT_EQ(Controller()->Befores, 1);
    EXPECT_EQ(Controller()->Afters, QList<int>{1});
    ASSERT_EQ(Controller()->Parts.size(), 1);
    EXPECT_TRUE(Controller()->Parts[0].Verify);
    EXPECT_EQ(Dialogs.value(0), QStringLiteral("Verify Selected Invoices?"));
    EXPECT_TRUE(Messages.contains(QStringLiteral("1 Invoice(s) Compared in Sage")));
    EXPECT_FALSE(PostingManager()->Verify) << "the flag holds for the verify run only";
}

// The window finds its posting code through the registry, sends the sheet's invoice and payments,
// and marks the sheet. The payments recorder reports no failure by default, so the sheet counts as
// finished.
TEST_P(InvoicesToPostTest, TheDaySheetWindowPostsThroughTheRegisteredPosting)
{
    // Marks the existing sheets as posted, so that 9301 is the one waiting when the window opens
    // and no row has to be chosen.
    Sql(QStringLiteral("UPDATE \"Banking Header\" SET \"Cash Cust Invs Posted\" = -1, \"Acc Cust Invs Posted\" = -1, "
                       "payments_posted = -1"));
    Sql(QStringLiteral("INSERT INTO \"Banking Header\" (\"Banking Sheet Ref\", \"Date\", \"Site ID\", "
                       "\"Cash Cust Invs Posted\", \"Acc Cust Invs Posted\", payments_posted) "
                       "VALUES ('9301', 46000, 'HQ', 0, 0, 0)"));
    Invoice(QStringLiteral("#DW1"), QStringLiteral("8601"), 3, {{"RENT", 10, 2}}, QStringLiteral("PO"),
            QStringLiteral("9301"));
    TDaySheetPosting posting;
    m_registrations.Add(TUIManagerRegistry::Register<IDaySheetPosting>([&] { return &posting; }));
    TfrmDaySheetsPost form;
    form.actPostItemsExecute();
    ASSERT_EQ(Controller()->Parts.size(), 1);
    EXPECT_EQ(Controller()->Parts[0].InvoiceID, QStringLiteral("#DW1"));
    EXPECT_EQ(TRecordingPayments::Last->Runs, 1);
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_TRUE(Messages.last().startsWith(QStringLiteral("1 Invoice(s) Posted in "))) << Messages.last().toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT payments_posted FROM \"Banking Header\" WHERE \"Banking Sheet Ref\" = '9301'"))
                  .toInt(),
              -1)
        << "marked posted";
}

// Runs the window tests once per backend, with the backend's name at the end of the test name.
// Tests belong to the fixture they are written for, so this doesn't repeat the PostingRunTest
// cases although the class derives from it.
INSTANTIATE_TEST_SUITE_P(Backends, InvoicesToPostTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });

// The base fixture needs an instantiation of its own, or its tests would not run. A new backend
// has to be added to both lists and given a name of its own, because the name function calls
// everything that isn't SQLite PostgreSQL and test names must be unique.
INSTANTIATE_TEST_SUITE_P(Backends, PostingRunTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });
