/*
 * Runs the booking documents module against a test database and checks what it loads, refuses and
 * sends out. A test seeds rows by SQL, loads the booking, builds a TdmReportRA and then compares
 * its datasets, its report parameters and the recorded output. The screens, the bulk print queue
 * and the server reports are replaced by recording classes that the fixture registers before each
 * test and removes after it. Local layouts go through the real report engine, and their page texts
 * are collected in m_printed. Screen answers, layouts and settings have to be in place before the
 * print call, because they are read while it runs.
 */
#include "BookingModuleFixture.h"

#include "BookingScreensStub.h"

#include "ClientCommon/uGlobalCC.h"
#include "Source/billing/uCreditCards.h"
#include "Source/booking-screens/IServerReports.h"
#include "Source/documents/UdmReportRA.h"
#include "Source/records/INoteNeighbours.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "memtable/Field.h"
#include "memtable/FieldAccess.h"
#include "memtable/kbmMemTable.h"
#include "report/ReportEngine.h"
#include "report/ReportInputs.h"
#include "report/ReportLayout.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

using TChoice = IBookingScreens::TBookingDocumentChoice;

// The chooser answering with one set of documents, the layout list and the vehicle choice as told.
class TChoosingScreens : public TBookingScreensStub
{
public:
    // Handed back unchanged by ChooseBookingDocuments, so a test sets the flags of the documents
    // it wants before printing.
    TChoice Choice;
    // Matters when the layout list has to be asked. Tests that cut the list to one row with
    // OnlyLayout leave this empty and still print.
    QString Layout;
    // The SeqNo of the vehicle row picked; 0 cancels the choice.
    int VehicleSeqNo = 0;
    // Counts the times the vehicle choice came up, including cancelled ones, so a test can show
    // that a booking with one vehicle row is not asked at all.
    int VehicleAsked = 0;
    bool ChooseBookingDocuments(TCSBOOKING*, bool, TBookingDocumentChoice& AChoice) override
    {
        // The choice is copied out even when nothing is set; the return value alone tells the
        // caller whether to go on.
        AChoice = Choice;
        return Choice.Any();
    }
    QString ChooseRentalAgreementLayout(TDataSet*) override { return Layout; }
    bool ChooseVehicleChangeover(TDataSet* ARows) override
    {
        ++VehicleAsked;
        // Leaves before the cursor is moved. The cancelled case of the agreement test depends on
        // this, because the number it expects comes from the row the cursor was already on.
        if (VehicleSeqNo == 0)
            return false;
        // The answer is the cursor position: on a match the loop stops and the dataset stays on
        // the picked row for the caller to read.
        for (ARows->First(); !ARows->Eof(); ARows->Next())
            if (FieldInt(ARows, QStringLiteral("SeqNo")) == VehicleSeqNo)
                return true;
        // A SeqNo that no row carries also counts as a cancel, but by now the cursor is past the
        // last row.
        return false;
    }
};

// Items queued in the bulk printer, as "item|type".
class TQueuedDocuments : public IBulkReportPrinterFactory
{
public:
    // An entry reads "item as type", for example "V2|TRUE as Agreement". The bar belongs to the
    // item text passed in, which here joins the vehicle key and the charges flag.
    QStringList Queued;
    int Printed = 0;
    class TPrinter : public IBulkReportPrinter
    {
    public:
        explicit TPrinter(TQueuedDocuments& AOwner) : m_owner(AOwner) {}
        // The third argument is ignored, so no test can draw a conclusion from it.
        void AddItemToPrint(const QString& AItem, const QString& AType, bool) override
        {
            m_owner.Queued << AItem + QStringLiteral(" as ") + AType;
        }
        void PrintQueuedItems(bool APreview, bool, bool AMarkPrinted) override
        {
            // Counts a run only when both preview and mark-printed are asked for. An expected
            // count of 1 therefore checks the two flags as well as the call.
            if (APreview && AMarkPrinted)
                ++m_owner.Printed;
        }

    private:
        // The entries are written to the factory, so they can still be read after the printer that
        // received them is gone.
        TQueuedDocuments& m_owner;
    };
    // Makes a new printer on each call and keeps no pointer to it.
    IBulkReportPrinter* CreateBulkReportPrinter() override { return new TPrinter(*this); }
};

// Writes each run as one text, "name:names=values" with both lists joined by commas, so comparing
// it also fixes the order of the parameters and pairs each name with its value.
class TServerReportRuns : public IServerReports
{
public:
    QStringList Runs;
    void RunServerReport(const QString& AName, const QStringList& ANames, const QStringList& AValues) override
    {
        Runs << AName + u':' + ANames.join(u',') + u'=' + AValues.join(u',');
    }
};

// A document printed from a local layout: its report's name and the texts of its pages.
struct TPrintedDocument
{
    // The name held inside the layout, not its file name: standard.rav is expected to give
    // "rptRA".
    QString Report;
    QStringList Texts;
    bool Has(const QString& AText) const
    {
        // A case-sensitive search inside single texts. A phrase that the layout splits over two
        // text objects is not found, so tests look for short pieces.
        for (const QString& t : Texts)
            if (t.contains(AText))
                return true;
        return false;
    }
};

// Holds the recording classes, the lookup cache and the seeding helpers shared by the tests. The
// registered callbacks and those set by Prepare point into this object, so they must not be used
// after it is gone.
class BookingDocumentsTest : public BookingModuleTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because m_dir and m_app, used in the next lines, belong to
        // it.
        BookingModuleTest::SetUp();
        // Keeps the card key in the test's own folder. It has to be set before a test encrypts a
        // card number, so that the number is stored and later read with one key.
        TCreditCardManager::UseKeyFile(m_dir.filePath(QStringLiteral("card.key")));
        m_cache = std::make_unique<TGlobalCC>(nullptr, &m_app->Client());
        // Fills the lookup tables, among them mtRAs, the list of agreement layouts. A test that
        // empties that list can call this again to get it back.
        m_cache->LoadLookupTables();
        // The registry asks these callbacks for the service when it is needed, and they return the
        // address of a member, so changes a test makes to m_screens later still take effect.
        m_registrations.push_back(TUIManagerRegistry::Register<IBookingScreens>([this] { return &m_screens; }));
        m_registrations.push_back(TUIManagerRegistry::Register<IBulkReportPrinterFactory>([this] { return &m_queue; }));
        m_registrations.push_back(TUIManagerRegistry::Register<IServerReports>([this] { return &m_serverReports; }));
        // Gives the booking a known rental number, so the suffix tests can compare whole texts
        // such as "RA-42/1".
        Exec(QStringLiteral("update \"Booking\" set \"Rental No\" = 'RA-42' where \"Booking No\" = 'B1'"));
    }
    void TearDown() override
    {
        // Takes things down in the reverse order of SetUp: first the registrations that point at
        // members, then the cache built on the application's client, and last the base fixture
        // that owns the application.
        m_registrations.clear();
        m_cache.reset();
        BookingModuleTest::TearDown();
    }

    // Only the named layout is left in the installation's list.
    void OnlyLayout(const QString& AFile)
    {
        TkbmMemTable* layouts = m_cache->mtRAs;
        // Changes the cached table in memory and not the database, so a later LoadLookupTables
        // brings the full list back. With one row left, printing needs no answer from the layout
        // list.
        layouts->EmptyTable();
        layouts->AppendRecord({});
        layouts->Edit();
        layouts->FieldByName(QStringLiteral("RENTAL_AGREEMENT_DESCRIPTION"))->SetAsString(AFile);
        layouts->FieldByName(QStringLiteral("RENTAL_AGREEMENT_FILENAME"))->SetAsString(AFile);
        layouts->Post();
    }

    void Setting(const QString& AName, const QString& AValue)
    {
        // Deleting first makes the helper work whether or not the setting already has a row, and
        // leaves exactly one row for the name.
        Exec(QStringLiteral("delete from configuration where configuration_name = '%1'").arg(AName));
        // Both arguments are pasted into the statement as they are, so neither may contain a
        // single quote.
        Exec(QStringLiteral("insert into configuration (configuration_name, configuration_value) values ('%1', '%2')")
                 .arg(AName, AValue));
        // Settings may already have been read and kept. Dropping both shared instances makes the
        // next read start from the table; without it a test could still see the old value.
        FreeQuorvelConfigManager();
        TQuorvelDBConfigRepositoryServiceHelper::ReleaseInstance();
    }

    // A module whose local documents are rendered to PDF and read back as page texts.
    void Prepare(TdmReportRA& ADocuments)
    {
        ADocuments.LayoutFolder = m_layouts;
        // Reads m_balance when the module asks for it, so a test may set the balance before or
        // after calling Prepare.
        ADocuments.OutstandingBalance = [this](const QString&) { return m_balance; };
        ADocuments.LocalOutput = [this](const TReportLayout& ALayout, const TReportInputs& AInputs) {
            // Uses the real engine, so a layout that names a missing field or dataset has the
            // chance to fail here and not only in the program.
            const TPreparedReport pages = TReportEngine::Prepare(ALayout, AInputs);
            QFile pdf(m_dir.filePath(ALayout.Name + QStringLiteral(".pdf")));
            EXPECT_TRUE(pdf.open(QIODevice::WriteOnly));
            // Writing the PDF exercises the rendering. The texts collected below come from the
            // prepared pages, not from this file.
            pdf.write(pages.ToPdf());
            TPrintedDocument printed{ALayout.Name, {}};
            for (int p = 0; p < pages.PageCount(); ++p)
                printed.Texts += pages.PageTexts(p);
            m_printed << printed;
            // True means the output was not cancelled, which is what lets PrintRentalAgreement
            // report success.
            return true;
        };
    }

    void SeedVehicleRows(int ACount)
    {
        // ACount is the total number of rows wanted. The base fixture already has SeqNo 1 with key
        // V1, so the loop starts at 2: SeedVehicleRows(3) adds V2 and V3.
        for (int seq = 2; seq <= ACount; ++seq)
            Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                                "\"RegistrationNo\", CURRENT_REG_NO, \"PUDate\", \"PUTime\", \"ReturnDate\", "
                                "\"ReturnTime\", \"PUSite\", \"Lock Allocated Reg No\", VOR) values ('V%1', 'B1', %1, "
                                "'BOOKING', 'DM24 ABC', 'DM24 ABC', 60000, '09:00', 60030, '17:00', 'HQ', 0, 0)")
                     .arg(seq));
    }

    void SeedDriver(const QString& AClientNo, const QString& AName, bool APrimary)
    {
        // The licence number is built from the client number, for example "LIC-#D1", so a test can
        // tell whose licence was printed.
        Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\", \"Licence No\") values "
                            "('%1', '%2', 'P', 'LIC-%1')")
                 .arg(AClientNo, AName));
        // Links the client to booking B1 as a driver. The primary flag is stored as -1 for true
        // and 0 for false.
        Exec(QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\", "
                            "\"PrimaryDriver\") values ('A%1', 'B1', '%1', %2)")
                 .arg(AClientNo)
                 .arg(APrimary ? -1 : 0));
    }

    void SeedPayments(int ACount)
    {
        for (int i = 1; i <= ACount; ++i) {
            // The amount equals the running number, so payments differ from each other and their
            // total is easy to predict: two payments give 1 + 2 = 3.
            Exec(QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Status\", \"Payment\", "
                                "\"Paid On\", \"Method of Payment\", \"Taken at Site\") values ('R%1', 'PAYMENT', "
                                "'HELD', %1, 60000, 'CASH', 'HQ')")
                     .arg(i));
            // The payment row carries no booking number. This assignment is what ties the receipt
            // to B1, for the same amount.
            Exec(QStringLiteral("insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", "
                                "\"Booking No\", \"Payment\") values ('PA%1', 'R%1', 'B1', %1)")
                     .arg(i));
        }
    }

    QString Parameter(const TdmReportRA& ADocuments, const char* AName) const
    {
        // A parameter that was not passed gives an empty text, the same as one passed empty, so an
        // expected empty text does not tell the two apart.
        return ADocuments.LastParameters().value(QString::fromLatin1(AName)).toString();
    }

    static QStringList Column(TDataSet* ADataSet, const char* AField)
    {
        // A closed dataset gives an empty list rather than an error. After an open one has been
        // read the cursor is past the last row, so callers move it with First or Last before
        // reading single fields.
        QStringList values;
        if (ADataSet->Active())
            for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next())
                values << FieldText(ADataSet, QString::fromLatin1(AField));
        return values;
    }

    const QString m_layouts = QStringLiteral(QUORVEL_LAYOUTS_DIR);
    std::unique_ptr<TGlobalCC> m_cache;
    TChoosingScreens m_screens;
    TQueuedDocuments m_queue;
    TServerReportRuns m_serverReports;
    // Declared after the recording classes, so it is destroyed before them even if TearDown did
    // not get to clear it.
    std::vector<TRegistration> m_registrations;
    QList<TPrintedDocument> m_printed;
    Currency m_balance;
};

// Checks the limits of the printed agreement: two additional drivers, four payments, and a note
// parameter that is already set when there are exactly four payments.
TEST_F(BookingDocumentsTest, AgreementPrintsAtMostTwoDriversAndFourPaymentsWithTheNoteFromFour)
{
    OnlyLayout(QStringLiteral("standard.rav"));
    // Five drivers are seeded so that three are left over; Driver 3 is the first that must be
    // absent from the pages.
    for (int i = 1; i <= 5; ++i)
        SeedDriver(QStringLiteral("#D%1").arg(i), QStringLiteral("Driver %1").arg(i), false);
    struct TCase
    {
        int Payments;
        int Printed;
        const char* Note;
    };
    // With 6 payments two are dropped and the note is on. With 4 none is dropped and the note is
    // still on. With 3 it is off, so the limit is "four or more" and not "more than four".
    const TCase cases[] = {{6, 4, "-1"}, {4, 4, "-1"}, {3, 3, "0"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Payments);
        // Both tables are emptied for each case because SeedPayments starts again at R1 and PA1,
        // and the keys would otherwise meet the rows of the case before.
        Exec(QStringLiteral("delete from \"Payment Assignment\""));
        Exec(QStringLiteral("delete from \"Payment\""));
        SeedPayments(c.Payments);
        auto booking = Loaded();
        TdmReportRA documents(nullptr, booking.get());
        Prepare(documents);
        ASSERT_TRUE(documents.PrintRentalAgreement(QStringLiteral("B1"), true));
        EXPECT_EQ(Column(documents.qryAdditionalDriver, "Name"),
                  QStringList({QStringLiteral("Driver 1"), QStringLiteral("Driver 2")}));
        EXPECT_EQ(documents.qryPayment->RecordCount(), c.Printed);
        EXPECT_EQ(Parameter(documents, "pShowPaymentNote"), QLatin1String(c.Note));
        ASSERT_FALSE(m_printed.isEmpty());
        EXPECT_EQ(m_printed.last().Report, QStringLiteral("rptRA"));
        // Looks at the page as well as the dataset, so a layout that reads its drivers from
        // somewhere else would be noticed.
        EXPECT_TRUE(m_printed.last().Has(QStringLiteral("Driver 2")));
        EXPECT_FALSE(m_printed.last().Has(QStringLiteral("Driver 3")));
    }
}

// When the hirer is a company, its primary driver takes the place of the hirer's name and licence
// and must not appear a second time among the additional drivers.
TEST_F(BookingDocumentsTest, ACompanysPrimaryDriverIsPrintedOnceAsTheHirersDriver)
{
    OnlyLayout(QStringLiteral("standard.rav"));
    Exec(QStringLiteral(
        "update \"Client\" set \"Client Type\" = 'C', \"Name\" = 'Acme Hire Ltd' where \"Client No\" = '#C1'"));
    SeedDriver(QStringLiteral("#D1"), QStringLiteral("Olu Primary"), true);
    SeedDriver(QStringLiteral("#D2"), QStringLiteral("Bea Second"), false);
    auto booking = Loaded();
    TdmReportRA documents(nullptr, booking.get());
    Prepare(documents);
    ASSERT_TRUE(documents.PrintRentalAgreement(QStringLiteral("B1"), true));
    EXPECT_EQ(Column(documents.qryAdditionalDriver, "Name"), QStringList{QStringLiteral("Bea Second")});
    documents.qryClient->First();
    // The two leading spaces are part of the expected value. The company's own name moves to
    // HIRER_ACCOUNT, and the licence is the one seeded for client #D1.
    EXPECT_EQ(FieldText(documents.qryClient, QStringLiteral("HIRERS_NAME")), QStringLiteral("  Olu Primary"));
    EXPECT_EQ(FieldText(documents.qryClient, QStringLiteral("HIRER_ACCOUNT")), QStringLiteral("Acme Hire Ltd"));
    EXPECT_EQ(FieldText(documents.qryClient, QStringLiteral("LICENCE_NUMBER")), QStringLiteral("LIC-#D1"));
}

// Shows how the picked vehicle row shapes the rental number and the changeover parameters. The
// suffix is one less than the row's SeqNo: SeqNo 2 gives "/1" and SeqNo 3 gives "/2".
TEST_F(BookingDocumentsTest, AChangedVehicleGivesTheSuffixFlagsAndCountOfTheRowPicked)
{
    OnlyLayout(QStringLiteral("standard.rav"));
    SeedVehicleRows(3);
    struct TCase
    {
        int Picked;
        // The flags are compared as text, "-1" for true and "0" for false. Count is the number of
        // vehicle rows and stays 3 whichever row is picked.
        const char *RentalNo, *IsChangeover, *IsLast, *Count;
    };
    // Cancelled (0): the cursor rests on the first row of the descending list, SeqNo 3.
    const TCase cases[] = {{2, "RA-42/1", "-1", "0", "3"},
                           {1, "RA-42/?", "-1", "0", "3"},
                           {3, "RA-42/2", "-1", "-1", "3"},
                           {0, "RA-42/2", "-1", "0", "3"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Picked);
        // Set before printing, because the choice is made inside PrintRentalAgreement.
        m_screens.VehicleSeqNo = c.Picked;
        auto booking = Loaded();
        TdmReportRA documents(nullptr, booking.get());
        Prepare(documents);
        ASSERT_TRUE(documents.PrintRentalAgreement(QStringLiteral("B1"), true));
        EXPECT_EQ(Parameter(documents, "pRentalNo"), QLatin1String(c.RentalNo));
        EXPECT_EQ(Parameter(documents, "pIsVehChangeover"), QLatin1String(c.IsChangeover));
        EXPECT_EQ(Parameter(documents, "pIsLastVehChangeOver"), QLatin1String(c.IsLast));
        EXPECT_EQ(Parameter(documents, "pVehChangeCount"), QLatin1String(c.Count));
        EXPECT_TRUE(m_printed.last().Has(QLatin1String(c.RentalNo)));
    }
    // One vehicle row: no choice, no suffix, no changeover.
    Exec(QStringLiteral("delete from \"BookVehicle\" where \"SeqNo\" > 1"));
    // The cases above raised the counter, so it is reset to prove that the single remaining row
    // leads to no question.
    m_screens.VehicleAsked = 0;
    auto booking = Loaded();
    TdmReportRA documents(nullptr, booking.get());
    Prepare(documents);
    documents.PrintRentalAgreement(QStringLiteral("B1"), false);
    EXPECT_EQ(m_screens.VehicleAsked, 0);
    EXPECT_EQ(Parameter(documents, "pRentalNo"), QStringLiteral("RA-42"));
    EXPECT_EQ(Parameter(documents, "pIsVehChangeover"), QStringLiteral("0"));
    EXPECT_EQ(Parameter(documents, "pVehChangeCount"), QStringLiteral("0"));
    EXPECT_EQ(Parameter(documents, "pShowCharges"), QStringLiteral("0"));
    // Printed without charges, the charge line dataset is not even opened, so code that reads it
    // has to check Active first.
    EXPECT_FALSE(documents.qryChargeLine->Active());
}

// Only the exact lower-case ".fr3" sends an agreement to the queue. The report type is the part of
// the name before the first dot, so "Agreement.Hire.fr3" is queued as "Agreement".
TEST_F(BookingDocumentsTest, TheLayoutNameChoosesTheRouteByItsExactExtension)
{
    SeedVehicleRows(2);
    // The upper-case name is expected to take the local route, which needs a readable file of that
    // name; a copy of the standard layout serves for it.
    QFile::copy(QDir(m_layouts).filePath(QStringLiteral("standard.rav")), m_dir.filePath(QStringLiteral("RA.FR3")));
    struct TCase
    {
        const char* Layout;
        int Picked;
        bool Charges;
        // Null means that nothing may be queued and one document must be printed locally.
        const char* Queued;
    };
    const TCase cases[] = {{"RA.FR3", 2, true, nullptr},
                           {"Agreement.Hire.fr3", 2, true, "V2|TRUE as Agreement"},
                           {"Agreement.fr3", 2, false, "V2|FALSE as Agreement"},
                           // A cancelled vehicle choice queues no vehicle key.
                           {"Agreement.fr3", 0, true, "|TRUE as Agreement"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Layout);
        OnlyLayout(QLatin1String(c.Layout));
        m_screens.VehicleSeqNo = c.Picked;
        // The recorders belong to the fixture and live through all the cases, so the traces of the
        // previous case are cleared here.
        m_queue.Queued.clear();
        m_queue.Printed = 0;
        m_printed.clear();
        auto booking = Loaded();
        TdmReportRA documents(nullptr, booking.get());
        Prepare(documents);
        // Comes after Prepare, which sets the folder to the shared layouts; the other way round
        // the copied RA.FR3 would not be found.
        documents.LayoutFolder = m_dir.path();
        ASSERT_TRUE(documents.PrintRentalAgreement(QStringLiteral("B1"), c.Charges));
        if (c.Queued) {
            EXPECT_EQ(m_queue.Queued, QStringList{QLatin1String(c.Queued)});
            EXPECT_EQ(m_queue.Printed, 1);
            EXPECT_TRUE(m_printed.isEmpty());
        } else {
            EXPECT_TRUE(m_queue.Queued.isEmpty());
            ASSERT_EQ(m_printed.size(), 1);
            EXPECT_EQ(m_printed[0].Report, QStringLiteral("rptRA"));
        }
    }
    // The green card's setting sends the vehicle key, not the booking number.
    Setting(QStringLiteral("REPORT_INTERNAL_GREENCARD"), QStringLiteral("GreenCard.fr3"));
    m_queue.Queued.clear();
    auto booking = Loaded();
    TdmReportRA documents(nullptr, booking.get());
    documents.PrintGreenCard(QStringLiteral("V1"));
    // The item is the bare vehicle key, without the charges part that an agreement adds.
    EXPECT_EQ(m_queue.Queued, QStringList{QStringLiteral("V1 as GreenCard")});
}

// Goes through the ways a layout can be missing: first a list with no name picked, then an empty
// list. Each has its own message, and a proper pick afterwards prints with the same module.
TEST_F(BookingDocumentsTest, TheLayoutListMustNameALayout)
{
    auto booking = Loaded();
    TdmReportRA documents(nullptr, booking.get());
    Prepare(documents);
    m_screens.Layout.clear();
    EXPECT_EQ(RefusalOf([&] { documents.PrintRentalAgreement(QStringLiteral("B1"), true); }),
              QStringLiteral("The RA filename cannot be blank!"));
    m_cache->mtRAs->EmptyTable();
    EXPECT_EQ(RefusalOf([&] { documents.PrintRentalAgreement(QStringLiteral("B1"), true); }),
              QStringLiteral("There is no RA specified in the database!"));
    m_screens.Layout = QStringLiteral("van.rav");
    // The list was emptied in the cache only, so loading the lookup tables again restores it for
    // the last step.
    m_cache->LoadLookupTables();
    ASSERT_TRUE(documents.PrintRentalAgreement(QStringLiteral("B1"), true));
    EXPECT_TRUE(m_printed.last().Has(QStringLiteral("VAN RENTAL AGREEMENT")));
}

TEST_F(BookingDocumentsTest, TheAgreementsCalculatedFieldsFollowTheBookingsRows)
{
    OnlyLayout(QStringLiteral("standard.rav"));
    // The status is stored with a leading space and in small letters on purpose: the CI fields
    // must be filled all the same, and DUE_DATE must stay empty.
    Exec(
        QStringLiteral("update \"Booking\" set \"Status\" = ' returned', \"Less Amount\" = 12.5, "
                       "\"Use_Client_INS\" = 0, \"Client Previous Convictions\" = 'Y' where \"Booking No\" = 'B1'"));
    m_balance = Currency(25);
    auto booking = Loaded();
    TdmReportRA documents(nullptr, booking.get());
    Prepare(documents);
    ASSERT_TRUE(documents.PrintRentalAgreement(QStringLiteral("B1"), true));
    documents.qryClient->First();
    EXPECT_EQ(FieldText(documents.qryClient, QStringLiteral("HIRERS_NAME")), QStringLiteral("  Ada Hirer"));
    documents.qryBooking->First();
    EXPECT_FALSE(FieldText(documents.qryBooking, QStringLiteral("CI_DATE")).isEmpty());
    EXPECT_EQ(FieldText(documents.qryBooking, QStringLiteral("CI_TIME")), QStringLiteral("17:00"));
    EXPECT_EQ(FieldText(documents.qryBooking, QStringLiteral("DUE_DATE")), QString());
    // 'Y' prints as "Yes", while the accidents answer, which this test does not set, prints as
    // "No".
    EXPECT_EQ(FieldText(documents.qryBooking, QStringLiteral("CONVICTIONS")), QStringLiteral("Yes"));
    EXPECT_EQ(FieldText(documents.qryBooking, QStringLiteral("ACCIDENTS")), QStringLiteral("No"));
    // Only the label is compared, so the test does not depend on how the amount is formatted.
    EXPECT_TRUE(FieldText(documents.qryBooking, QStringLiteral("BALANCE_OUTSTANDING"))
                    .startsWith(QStringLiteral("Balance Outstanding: ")));
    // CDW taken: 10 of the sub total of 110 is cover.
    EXPECT_TRUE(documents.CDWTaken);
    EXPECT_EQ(documents.CDWNet, Currency(10));
    // The cover is taken out of the price shown: 110 - 10 = 100.
    EXPECT_EQ(FieldCurrency(documents.qryBooking, QStringLiteral("PriceExclVat")), Currency(100));
    // The discount is expected as the last charge line. A Less Amount of 12.5 becomes a Net of
    // -12.5 with no units.
    documents.qryChargeLine->Last();
    EXPECT_EQ(FieldText(documents.qryChargeLine, QStringLiteral("Description")), QStringLiteral("Discount"));
    EXPECT_EQ(FieldCurrency(documents.qryChargeLine, QStringLiteral("Net")), Currency(-12.5));
    EXPECT_EQ(FieldInt(documents.qryChargeLine, QStringLiteral("No_Units")), 0);
    EXPECT_TRUE(m_printed.last().Has(QStringLiteral("Discount")));
    EXPECT_TRUE(m_printed.last().Has(QStringLiteral("  Ada Hirer"))
                || m_printed.last().Has(QStringLiteral("Ada Hirer")));
    // No discount: no line.
    Exec(QStringLiteral("update \"Booking\" set \"Less Amount\" = 0 where \"Booking No\" = 'B1'"));
    // The discount line is asked for again with true, so its absence comes from the zero amount.
    // The reload also has to pick up the changed row although the booking was loaded earlier.
    documents.LoadRentalAgreementData(QStringLiteral("B1"), true, 1);
    EXPECT_FALSE(Column(documents.qryChargeLine, "Description").contains(QStringLiteral("Discount")));
}

TEST_F(BookingDocumentsTest, TheCardIsPrintedMaskedAndItsNumberIsInNoDataset)
{
    OnlyLayout(QStringLiteral("standard.rav"));
    struct TCase
    {
        const char *Plain, *Printed;
    };
    // The last four digits are shown. A number shorter than that is filled up on the right, so
    // "12" becomes "12xx" and the printed text keeps its length.
    const TCase cases[] = {{"12", "xxxx-xxxx-xxxx-12xx"}, {"4929123456781234", "xxxx-xxxx-xxxx-1234"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Plain);
        QString stored;
        // Stores the number in encrypted form. The same text is later expected unchanged in
        // CARD_NUMBER, while the masked form is in EncryptedCreditCard.
        TCreditCardManager::GetInstance()->EncryptCardField(QLatin1String(c.Plain), stored);
        Exec(QStringLiteral("delete from CREDIT_CARD"));
        Exec(QStringLiteral("insert into CREDIT_CARD (CREDIT_CARD_ID, BOOKING_NO, CARD_NUMBER, CARD_TYPE, CARD_ACTIVE) "
                            "values ('CC1', 'B1', '%1', 'VISA', -1)")
                 .arg(stored));
        auto booking = Loaded();
        TdmReportRA documents(nullptr, booking.get());
        Prepare(documents);
        ASSERT_TRUE(documents.PrintRentalAgreement(QStringLiteral("B1"), true));
        documents.qryFirstCreditCard->First();
        EXPECT_EQ(FieldText(documents.qryFirstCreditCard, QStringLiteral("EncryptedCreditCard")),
                  QLatin1String(c.Printed));
        EXPECT_EQ(FieldText(documents.qryFirstCreditCard, QStringLiteral("CARD_NUMBER")), stored);
        EXPECT_TRUE(m_printed.last().Has(QLatin1String(c.Printed)));
        // Two digits such as "12" also turn up in dates and amounts, so the search for the plain
        // number makes sense for the long one only.
        if (qstrlen(c.Plain) > 4) {
            // Searches every field of every open table that is a child of the module, so a dataset
            // added later is covered too if it is given the module as its parent.
            for (TkbmMemTable* table : documents.findChildren<TkbmMemTable*>())
                if (table->Active())
                    for (table->First(); !table->Eof(); table->Next())
                        for (int i = 0; i < table->FieldCount(); ++i)
                            EXPECT_FALSE(table->Fields()[i]->AsString().contains(QLatin1String(c.Plain)))
                                << table->objectName().toStdString() << "."
                                << table->Fields()[i]->FieldName().toStdString();
            EXPECT_FALSE(m_printed.last().Has(QLatin1String(c.Plain)));
        }
    }
}

// Covers the check that the loaded agreement data belongs to the booking, and the refusal when the
// booking does not exist.
TEST_F(BookingDocumentsTest, DataThatDisagreesWithTheBookingIsRefusedUnlessNoVehicleRowWasChosen)
{
    auto booking = Loaded();
    TdmReportRA documents(nullptr, booking.get());
    // Nothing is printed here, so Prepare is not needed; the balance is answered directly to keep
    // the payments module out of the test.
    documents.OutstandingBalance = [](const QString&) { return Currency(); };
    documents.LoadRentalAgreementData(QStringLiteral("B1"), true, 1);
    documents.qryClient->First();
    // Changes the loaded copy and not the database, so the dataset and the booking now disagree
    // about the client's name.
    documents.qryClient->Edit();
    documents.qryClient->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Someone Else"));
    documents.qryClient->Post();
    EXPECT_EQ(
        RefusalOf([&] { documents.CheckRentalAgreementData(QStringLiteral("B1"), 1); }),
        QStringLiteral("The Rental Agreement data does not match the booking data. Please contact Oberlaun Support!"));
    // Sequence 0 means that no vehicle row was chosen. The same wrong name is then let through,
    // and RefusalOf gives an empty text because nothing was refused.
    EXPECT_EQ(RefusalOf([&] { documents.CheckRentalAgreementData(QStringLiteral("B1"), 0); }), QString());
    EXPECT_EQ(RefusalOf([&] { documents.LoadRentalAgreementData(QStringLiteral("NOPE"), true, 1); }),
              QStringLiteral("Failed to load Rental Agreement"));
}

TEST_F(BookingDocumentsTest, TheQuoteListsFuelLastUsesTheFreephoneAndLeavesDaysEmptyWithoutRent)
{
    // The fuel amount sits on the booking and not among the charge lines; the quote is expected to
    // add it as a line of its own at the end.
    Exec(QStringLiteral("update \"Booking\" set \"Fuel_Net\" = 15 where \"Booking No\" = 'B1'"));
    // Both numbers are filled so that the result shows which one wins: the freephone number and
    // the wording that goes with it.
    Exec(
        QStringLiteral("update \"Site Details\" set FREEPHONE = '0800 123 456', \"Telephone No\" = '01632 960001' "
                       "where \"Site ID\" = 'HQ'"));
    Exec(QStringLiteral("delete from CHRGLINE where Item_Ref = 'RENT'"));
    Exec(QStringLiteral("update \"BookVehicle\" set \"RegistrationNo\" = 'NOT IN FLEET' where \"BKVeh\" = 'V1'"));
    auto booking = Loaded();
    TdmReportRA documents(nullptr, booking.get());
    Prepare(documents);
    documents.PrintQuote(QStringLiteral("B1"));
    EXPECT_EQ(Column(documents.memQuoteCharges, "Description").last(), QStringLiteral("Fuel"));
    // Column has left the cursor past the last row, so it is moved back before the fuel line's
    // amount is read.
    documents.memQuoteCharges->Last();
    EXPECT_EQ(FieldCurrency(documents.memQuoteCharges, QStringLiteral("Net")), Currency(15));
    documents.qryQuoteDetails->First();
    EXPECT_EQ(FieldText(documents.qryQuoteDetails, QStringLiteral("PHONE_TEXT")),
              QStringLiteral("PLEASE PHONE THE FOLLOWING FREEPHONE NUMBER TO ARRANGE COLLECTION:"));
    EXPECT_EQ(FieldText(documents.qryQuoteDetails, QStringLiteral("PHONE_NUMBER")), QStringLiteral("0800 123 456"));
    // Tests for null rather than for a text or a zero: without a rent line the days and the daily
    // rate are unknown and must not be given as 0.
    EXPECT_TRUE(documents.qryQuoteDetails->FieldByName(QStringLiteral("DAYS_HIRE"))->IsNull());
    EXPECT_TRUE(documents.qryQuoteDetails->FieldByName(QStringLiteral("DAILY_RATE"))->IsNull());
    EXPECT_EQ(FieldText(documents.qryQuoteDetails, QStringLiteral("DISPLAY_NAME")), QStringLiteral("Ada Hirer"));
    EXPECT_EQ(Parameter(documents, "pRegNo"), QString());
    ASSERT_FALSE(m_printed.isEmpty());
    EXPECT_TRUE(m_printed.last().Has(QStringLiteral("QUOTATION")));
    EXPECT_TRUE(m_printed.last().Has(QStringLiteral("Fuel")));
}

TEST_F(BookingDocumentsTest, NothingChosenPrintsNothingAndAnUnconfirmedBookingRefusesTheAgreement)
{
    auto booking = Loaded();
    TdmReportRA documents(nullptr, booking.get());
    Prepare(documents);
    // With no document set the chooser answers false, and the whole call returns false without
    // printing.
    m_screens.Choice = TChoice();
    EXPECT_FALSE(
        documents.PrintBookingDocuments(booking.get(), QStringLiteral("B1"), true, QStringLiteral("V1"), false));
    EXPECT_TRUE(m_printed.isEmpty());
    m_screens.Choice.RentalAgreement = true;
    // The last argument marks the booking as unconfirmed. The refusal has to come before any
    // output, which the final check on m_printed confirms.
    EXPECT_EQ(RefusalOf([&] {
                  documents.PrintBookingDocuments(booking.get(), QStringLiteral("B1"), true, QStringLiteral("V1"),
                                                  true);
              }),
              QStringLiteral("Please confirm this booking before printing a Rental Agreement."));
    // Starts from an empty choice again, so the agreement flag set above cannot cause the refusal;
    // generating a number has its own message.
    m_screens.Choice = TChoice();
    m_screens.Choice.GenerateRANo = true;
    EXPECT_EQ(RefusalOf([&] {
                  documents.PrintBookingDocuments(booking.get(), QStringLiteral("B1"), true, QStringLiteral("V1"),
                                                  true);
              }),
              QStringLiteral("Please confirm this booking before generating a Rental Agreement No."));
    EXPECT_TRUE(m_printed.isEmpty());
}

// Goes through the booking's own print command and the registry. The documents come out in a fixed
// order, and the missing green card at the end stops the command without undoing the agreement's
// printed mark.
TEST_F(BookingDocumentsTest, AllWithoutAGreenCardPrintsThreeDocumentsAndStillMarksTheAgreementPrinted)
{
    OnlyLayout(QStringLiteral("standard.rav"));
    SeedDriver(QStringLiteral("#D1"), QStringLiteral("Bea Second"), false);
    TdmReportRA printer;
    Prepare(printer);
    // Declared after printer, so the registration ends before the module it points to is
    // destroyed.
    const TRegistration registration = TUIManagerRegistry::Register<IdmReportRA>([&printer] { return &printer; });
    m_screens.Choice.RentalAgreement = m_screens.Choice.AdditionalDriverForm = m_screens.Choice.ChangeoversExtensions =
        m_screens.Choice.GreenCard = true;
    // The hirer is no account client: the charges question is answered Yes.
    m_presenter.Answers = {mrYes};
    auto booking = Loaded();
    EXPECT_EQ(RefusalOf([&] { booking->PrintRentalAgreement(); }),
              QStringLiteral("There is no Green Card for this booking."));
    QStringList reports;
    for (const TPrintedDocument& d : m_printed)
        reports << d.Report;
    EXPECT_EQ(reports, QStringList({QStringLiteral("rptRA"), QStringLiteral("AdditionalDriverForm"),
                                    QStringLiteral("VehiclesAndExtensions")}));
    // The mark is already stored although the command ended in a refusal, because the agreement is
    // reported as printed before the later documents are started.
    EXPECT_EQ(Value(QStringLiteral("select RA_PRINTED from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("-1"));
    // Guards the index on the next line; the second document is the additional driver form.
    ASSERT_GE(m_printed.size(), 2);
    EXPECT_TRUE(m_printed[1].Has(QStringLiteral("Bea Second")));
}

TEST_F(BookingDocumentsTest, AnAgreementWhoseOutputIsCancelledIsNotMarkedPrinted)
{
    OnlyLayout(QStringLiteral("standard.rav"));
    TdmReportRA printer;
    Prepare(printer);
    // Replaces the output set by Prepare with one that reports a cancel, which has to be done
    // after that call.
    printer.LocalOutput = [](const TReportLayout&, const TReportInputs&) { return false; };
    const TRegistration registration = TUIManagerRegistry::Register<IdmReportRA>([&printer] { return &printer; });
    m_screens.Choice.RentalAgreement = true;
    m_presenter.Answers = {mrYes};
    // Sets a known starting value, so a final "0" shows that the cancelled print left the mark
    // alone.
    Exec(QStringLiteral("update \"Booking\" set RA_PRINTED = 0 where \"Booking No\" = 'B1'"));
    auto booking = Loaded();
    booking->PrintRentalAgreement();
    EXPECT_EQ(Value(QStringLiteral("select RA_PRINTED from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("0"));
}

TEST_F(BookingDocumentsTest, TheGreenCardPaymentsAndCheckSheetPrintForTheBookingsVehicle)
{
    // The green card is refused for a booking without a charge line of item GC, so one is added
    // here; its removal further down leads to the refusal.
    Exec(
        QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) values "
                       "('L3', 'B1', 3, 'GC', 5, 1)"));
    Exec(QStringLiteral("update \"BookVehicle\" set RIVAL_REF = 'CONF-9' where \"BKVeh\" = 'V1'"));
    SeedPayments(2);
    Setting(QStringLiteral("REPORT_INTERNAL_CHECK_SHEET"), QStringLiteral("booking\\checksheet.fr3"));
    auto booking = Loaded();
    TdmReportRA documents(nullptr, booking.get());
    Prepare(documents);
    documents.PrintGreenCard(QStringLiteral("V1"));
    documents.PrintBookingPayments(QStringLiteral("B1"));
    documents.PrintCheckSheet(QStringLiteral("B1"));
    // Two local documents for three print calls: the check sheet goes to the server reports
    // instead.
    ASSERT_EQ(m_printed.size(), 2);
    EXPECT_TRUE(m_printed[0].Has(QStringLiteral("CONF-9")));
    EXPECT_TRUE(m_printed[0].Has(QStringLiteral("RA-42")));
    EXPECT_EQ(m_printed[1].Report, QStringLiteral("frBookingPayment"));
    EXPECT_TRUE(m_printed[1].Has(QStringLiteral("Booking Payments Report")));
    // Neither payment is 3, so this text can come only from their total, 1 + 2.
    EXPECT_TRUE(m_printed[1].Has(QStringLiteral("3.00")));
    // RELATED_ITEM_ID carries the registration and BOOK_VEHICLE_ID the key of the vehicle row.
    // Unlike an agreement, the check sheet is run directly and does not pass through the bulk
    // printer.
    EXPECT_EQ(m_serverReports.Runs,
              QStringList{QStringLiteral("booking\\checksheet.fr3:RELATED_ITEM_ID,BOOK_VEHICLE_ID=DM24 ABC,V1")});
    // A booking without a vehicle has no check sheet; a vehicle row without a green card line no card.
    Exec(QStringLiteral("delete from CHRGLINE where Item_Ref = 'GC'"));
    EXPECT_EQ(RefusalOf([&] { documents.PrintGreenCard(QStringLiteral("V1")); }),
              QStringLiteral("There is no Green Card for this booking."));
    // An empty registration counts as having no vehicle, even though the vehicle row itself still
    // exists.
    Exec(QStringLiteral("update \"BookVehicle\" set \"RegistrationNo\" = '' where \"BKVeh\" = 'V1'"));
    EXPECT_EQ(RefusalOf([&] { documents.PrintCheckSheet(QStringLiteral("B1")); }),
              QStringLiteral("Cannot produce a check sheet without a vehicle."));
}

TEST_F(BookingDocumentsTest, TheVehiclesSheetListsChangesAndExtensionsAndTheDriverFormItsAnswers)
{
    // The later extension is inserted first, so finding E1 before E2 shows that the rows are
    // sorted and not just read in the order they were stored.
    Exec(
        QStringLiteral("insert into \"BookingExtensions\" (\"ExtensionNo\", \"Booking No\", \"ExtendedFromDT\", "
                       "\"ExtendedToDT\") values ('E2', 'B1', '2064/05/10 17:00', '2064/05/12 17:00')"));
    Exec(
        QStringLiteral("insert into \"BookingExtensions\" (\"ExtensionNo\", \"Booking No\", \"ExtendedFromDT\", "
                       "\"ExtendedToDT\") values ('E1', 'B1', '2064/05/08 17:00', '2064/05/10 17:00')"));
    auto booking = Loaded();
    TdmReportRA documents(nullptr, booking.get());
    Prepare(documents);
    // Never changed: no changeover rows and no newest registration.
    documents.PrintChangeoversAndExtensions(QStringLiteral("B1"));
    // The first vehicle row is not a change, so a booking with one row has an empty list here.
    EXPECT_EQ(documents.qryChangeovers->RecordCount(), 0);
    documents.qryBookingDetails->First();
    EXPECT_EQ(FieldText(documents.qryBookingDetails, QStringLiteral("NEWEST_REG")), QString());
    EXPECT_EQ(FieldText(documents.qryBookingDetails, QStringLiteral("DISPLAY_NAME")), QStringLiteral("Ada Hirer"));
    EXPECT_EQ(Column(documents.qryExtensions, "ExtensionNo"),
              QStringList({QStringLiteral("E1"), QStringLiteral("E2")}));
    EXPECT_EQ(Parameter(documents, "pRentalNo"), QStringLiteral("RA-42"));
    EXPECT_TRUE(m_printed.last().Has(QStringLiteral("The vehicle was not changed during the hire")));
    SeedVehicleRows(3);
    // The mileage gives 350 - 100 = 250 miles driven. Tools is set and the radio is left alone, so
    // one row shows both the "Yes" and the "No" answer.
    Exec(
        QStringLiteral("update \"BookVehicle\" set \"RegistrationNo\" = 'DM25 NEW', \"PR Current Mileage\" = 100, "
                       "\"CI Mileage\" = 350, \"PR Tools\" = -1 where \"BKVeh\" = 'V3'"));
    // Printed again with the same module, so the datasets must be loaded afresh and not keep the
    // empty result of the first run.
    documents.PrintChangeoversAndExtensions(QStringLiteral("B1"));
    // SeqNo 1 is left out and the rest are in rising order, so the last row is V3, whose
    // registration is also the newest one.
    EXPECT_EQ(Column(documents.qryChangeovers, "SeqNo"), QStringList({QStringLiteral("2"), QStringLiteral("3")}));
    documents.qryChangeovers->Last();
    EXPECT_EQ(FieldText(documents.qryChangeovers, QStringLiteral("MILES_DRIVEN")), QStringLiteral("250"));
    EXPECT_EQ(FieldText(documents.qryChangeovers, QStringLiteral("TOOLS")), QStringLiteral("Yes"));
    EXPECT_EQ(FieldText(documents.qryChangeovers, QStringLiteral("RADIO")), QStringLiteral("No"));
    documents.qryBookingDetails->First();
    EXPECT_EQ(FieldText(documents.qryBookingDetails, QStringLiteral("NEWEST_REG")), QStringLiteral("DM25 NEW"));
    EXPECT_TRUE(m_printed.last().Has(QStringLiteral("DM25 NEW")));

    // Seeded in the opposite order to the one expected on the form, where Al First comes before
    // Bea Second.
    SeedDriver(QStringLiteral("#D2"), QStringLiteral("Bea Second"), false);
    SeedDriver(QStringLiteral("#D1"), QStringLiteral("Al First"), false);
    Exec(QStringLiteral("update \"Additional Driver\" set \"Previous Convictions\" = 'Y' where \"Client No\" = '#D1'"));
    Exec(
        QStringLiteral("insert into \"Client Conviction Code\" (\"Conviction No\", \"Client No\", \"Code\") values "
                       "('CV1', '#D1', 'SP30')"));
    documents.PrintAdditionalDriverForm(QStringLiteral("B1"));
    EXPECT_EQ(Column(documents.qryAdditionalDriverForm, "Name"),
              QStringList({QStringLiteral("Al First"), QStringLiteral("Bea Second")}));
    EXPECT_EQ(Column(documents.qryAdditionalDriverForm, "CONVICTIONS"),
              QStringList({QStringLiteral("Yes"), QStringLiteral("No")}));
    // No accident answer was seeded for either driver, and a missing answer prints as "No".
    EXPECT_EQ(Column(documents.qryAdditionalDriverForm, "ACCIDENTS"),
              QStringList({QStringLiteral("No"), QStringLiteral("No")}));
    EXPECT_TRUE(m_printed.last().Has(QStringLiteral("SP30")));
}

TEST_F(BookingDocumentsTest, ACancelledVehicleChoicePrintsNoCheckSheet)
{
    SeedVehicleRows(2);
    m_screens.VehicleSeqNo = 0;
    auto booking = Loaded();
    TdmReportRA documents(nullptr, booking.get());
    // Cancelling is no error: the call returns quietly after asking once, and no report is run.
    // The second call, with a row picked, shows that the same module can go on.
    documents.PrintCheckSheet(QStringLiteral("B1"));
    EXPECT_EQ(m_screens.VehicleAsked, 1);
    EXPECT_TRUE(m_serverReports.Runs.isEmpty());
    m_screens.VehicleSeqNo = 2;
    documents.PrintCheckSheet(QStringLiteral("B1"));
    EXPECT_EQ(m_serverReports.Runs,
              QStringList{QStringLiteral("booking\\checksheet.fr3:RELATED_ITEM_ID,BOOK_VEHICLE_ID=DM24 ABC,V2")});
}

// The setting's row exists but its value is empty. The refusal names the setting, so the user can
// tell which entry has to be filled in.
TEST_F(BookingDocumentsTest, AnEmptyLayoutSettingIsNamed)
{
    Setting(QStringLiteral("REPORT_INTERNAL_QUOTE"), QString());
    auto booking = Loaded();
    TdmReportRA documents(nullptr, booking.get());
    Prepare(documents);
    EXPECT_EQ(RefusalOf([&] { documents.PrintQuote(QStringLiteral("B1")); }),
              QStringLiteral("The REPORT_INTERNAL_QUOTE setting is empty: no layout is set for this document"));
}

} // namespace
