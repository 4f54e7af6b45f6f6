/*
 * Follows an e-mail template from the registration of its type to the finished text. A type is
 * known by its identifier and offers groups of tags, stored templates are loaded through a
 * dataset, value providers answer tags from a business object, and a renderer puts the values into
 * a document that its exporter writes out. A provider works on whatever its DataObject points to,
 * and the test keeps that object alive. A renderer needs its Template set and BeforeRender called
 * before its text is read or its tags are replaced.
 */
#include "ReportsTestSupport.h"

#include "Source/billing/uPayments.h"
#include "Source/booking/uBookCresAction.h"
#include "Source/booking/uBooking.h"
#include "Source/organisation/uSite.h"
#include "Source/reports/uRichViewTemplate.h"
#include "Source/reports/uTemplate.h"
#include "Source/reports/uTemplateTagValueProviders.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/StringList.h"

#include <QTextDocument>

namespace {

// Claims the tag group BOOKING through its class info. The registration test expects it to be
// refused as already registered, although this class itself never was.
class TAbstractOnlyProvider : public TTemplateTagValueProvider
{
    Q_OBJECT
    Q_CLASSINFO("TagGroupName", "BOOKING")
public:
    // Qt can create an object through its meta object only if the constructor is invokable.
    Q_INVOKABLE explicit TAbstractOnlyProvider(TComponent* AOwner = nullptr) : TTemplateTagValueProvider(AOwner) {}
};

// A renderer of another class, to which the rich-text exporter does not export.
class TOtherRenderer : public TTemplateRenderer
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TOtherRenderer(TComponent* AOwner = nullptr) : TTemplateRenderer(AOwner) {}
    // Pairs this class with an exporter that does not serve it, the mismatch under which both
    // exports are expected to return false.
    const QMetaObject* GetExporterClass() const override { return &TRichViewTemplateExporter::staticMetaObject; }
};

// Collects the captions so that a whole list, order included, can be compared at once. The objects
// attached to the entries are left out.
QStringList Captions(const TStringList& AList)
{
    QStringList captions;
    for (int i = 0; i < AList.Count(); ++i)
        captions << AList.Strings(i);
    return captions;
}

class TemplateTest : public TemplatesTest
{
protected:
    // Booking T1 at invoice site ASite, client #C1001, with the given allowance.
    void Booking(const QString& ASite, const QVariant& AAllowance)
    {
        // The provider tests rely on these fixed values: the time 09:00 is expected back as
        // 09:00:00 and the total 132.5 as 132.50 with a pound sign.
        Sql(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"InvoiceSite\", "
                           "\"Required CO Date\", \"Required CO Time\", \"Required CI Date\", \"Required CI Time\", "
                           "\"Required Group\", \"Gross Total\", MILEAGE_ALLOWANCE) values ('T1', 'ENQUIRY', '#C1001', ?, "
                           "45000, '09:00', 45003, '17:00', 'A', 132.5, ?)"),
            {ASite, AAllowance});
    }
    // GetTagValue changes its argument in place, so the start value separates two outcomes: "x"
    // still there means that the provider gave no answer, while an empty string means that it
    // answered with nothing.
    QString Value(TTemplateTagValueProvider& AProvider, const QString& ATag, const QString& AStart = QStringLiteral("x"))
    {
        QString value = AStart;
        AProvider.GetTagValue(ATag, value);
        return value;
    }
    // A stored template T with the document given.
    std::unique_ptr<TTemplate> Stored(const QByteArray& ADocument)
    {
        // The key T is fixed, so a test that stores a second document deletes the first row
        // beforehand.
        Sql(QStringLiteral("insert into EMAIL_TEMPLATE (TEMPLATE_ID, TEMPLATE_IDENTIFIER, TEMPLATE_NAME, "
                           "TEMPLATE_TEXT_BLOB) values ('T', 'GENERAL_BOOKING', 'Mine', ?)"),
            {ADocument});
        std::unique_ptr<TTemplate> stored = TemplateManager()->NewTemplate();
        stored->LoadTemplateByID(QStringLiteral("T"));
        return stored;
    }
};

TEST_F(TemplateTest, ATypeRegisteredAgainInAnyCaseIsRefusedAndLookUpsIgnoreCase)
{
    // A registry of its own keeps these entries out of the one that TemplateManager() uses.
    TTemplateRegistry registry(nullptr);
    registry.RegisterTemplate("GENERAL_BOOKING", "Body", "", "text");
    try {
        registry.RegisterTemplate("general_booking", "Other", "", "");
        // Reached only when the call above did not throw. FAIL ends the test at once, so the
        // checks below never run on a registry that took the duplicate.
        FAIL() << "registered twice";
    } catch (const EqmRegistry& e) {
        // The message quotes the identifier as the refused call spelled it, in lower case, and not
        // as it was first registered.
        EXPECT_EQ(e.Message(), "Template \"general_booking\" already Registered");
    }
    // The refusal must leave the first entry as it was: one type, still displayed as "Body".
    EXPECT_EQ(registry.GetCount(), 1);
    ASSERT_NE(registry.Find("General_Booking"), nullptr);
    EXPECT_EQ(registry.Find("General_Booking")->DisplayName, "Body");

    TTemplateTagGroupRegistration* group = registry.Find("GENERAL_BOOKING")->AddTagGroup("BOOKING", "Booking Details");
    group->AddTag("BOOKING_NO", "Booking No.");
    // Tags within a group and groups within a type follow the same rule as types: a name that
    // differs only in case is a duplicate.
    EXPECT_THROW(group->AddTag("booking_no", "again"), EqmRegistry);
    EXPECT_THROW(registry.Find("GENERAL_BOOKING")->AddTagGroup("Booking", "again"), EqmRegistry);
    // The tag text is built from the identifiers of group and tag, not from their captions.
    EXPECT_EQ(TTemplateManager::GetTagText(static_cast<TTemplateTagRegistration*>(group->Tags()->GetRegistration(0))),
              "<% BOOKING.BOOKING_NO %>");
}

TEST_F(TemplateTest, TypesAreListedInRegistrationOrderAndUnknownOnesGiveNothing)
{
    std::unique_ptr<TkbmMemTable> types = TemplateManager()->GetTemplateTypes();
    QStringList ids;
    for (types->First(); !types->Eof(); types->Next())
        ids << types->FieldByName("TEMPLATE_IDENTIFIER")->AsString();
    // Body and subject are separate types, each subject right after its body. The position matters
    // elsewhere too: counted from zero, GENERAL_BOOKING is entry 6, the row which the type chooser
    // test focuses.
    EXPECT_EQ(ids, QStringList({"ACCEPT_WEB_BOOKING", "ACCEPT_WEB_BOOKING_SUBJECT", "REJECT_WEB_BOOKING",
                                "REJECT_WEB_BOOKING_SUBJECT", "NEW_WEB_BOOKING", "NEW_WEB_BOOKING_SUBJECT",
                                "GENERAL_BOOKING", "GENERAL_BOOKING_SUBJECT"}));
    // The loop left the cursor past the last row, so it has to go back before a field is read.
    types->First();
    EXPECT_EQ(types->FieldByName("TEMPLATE_DISPLAY_NAME")->AsString(), "Accept Web Booking Email Body");

    // An unknown type is handled in two ways: the text and name look-ups give an empty string,
    // while GetTagGroups throws.
    EXPECT_EQ(TemplateManager()->GetDefaultTemplateText("NO_SUCH"), "");
    EXPECT_EQ(TemplateManager()->GetTemplateDisplayName("NO_SUCH"), "");
    try {
        TemplateManager()->GetTagGroups("NO_SUCH");
        FAIL() << "no error";
    } catch (const ETemplateManager& e) {
        EXPECT_EQ(e.Message(), "Template \"NO_SUCH\" not Registered");
    }
    EXPECT_EQ(TemplateManager()->GetTemplateDisplayName("general_booking"), "General Booking Email Body");
    EXPECT_TRUE(TemplateManager()->GetDefaultTemplateText("GENERAL_BOOKING").startsWith("<% BOOKING.CONTACT_NAME %>"));
}

TEST_F(TemplateTest, TheRejectionBodyOffersEightTagGroupsAndTheOthersSeven)
{
    for (const char* id : {"ACCEPT_WEB_BOOKING", "REJECT_WEB_BOOKING", "REJECT_WEB_BOOKING_SUBJECT", "GENERAL_BOOKING",
                           "NEW_WEB_BOOKING_SUBJECT"}) {
        const std::unique_ptr<TStringList> groups = TemplateManager()->GetTagGroups(id);
        // Only the rejection body has the additional group "Booking Rejection Details". Its
        // subject type has seven groups like the others.
        EXPECT_EQ(groups->Count(), QLatin1String(id) == QLatin1String("REJECT_WEB_BOOKING") ? 8 : 7) << id;
    }
    const std::unique_ptr<TStringList> groups = TemplateManager()->GetTagGroups("REJECT_WEB_BOOKING");
    EXPECT_EQ(Captions(*groups),
              QStringList({"Booking Details", "Booking Vehicle Details", "Client Details", "Head Office Details",
                           "Booking Rejection Details", "Booking Payment Details", "Vehicles", "Groups"}));
    // Objects gives the registration behind the caption at the same index. The static cast is not
    // checked at run time, so index 7 must be a group, here "Groups", and index 0 "Booking
    // Details".
    auto* vehicleGroups = static_cast<TTemplateTagGroupRegistration*>(groups->Objects(7));
    EXPECT_EQ(Captions(*vehicleGroups->GetTagList()), QStringList({"Description"}));
    auto* booking = static_cast<TTemplateTagGroupRegistration*>(groups->Objects(0));
    EXPECT_EQ(booking->GetTagList()->Count(), 24);
    EXPECT_EQ(booking->GetTagList()->Strings(0), "Booking No.");
}

TEST_F(TemplateTest, AbstractAndSecondProvidersAndAbstractRenderersAreRefused)
{
    // Pairs a class with the exact refusal expected: the abstract base, a new class that claims
    // BOOKING, and a class that is registered already.
    const struct
    {
        const QMetaObject* Class;
        QString Message;
    } cases[] = {
        {&TTemplateTagValueProvider::staticMetaObject,
         "Cannot Register abstract Template Tag Value Provider \"TTemplateTagValueProvider\""},
        {&TAbstractOnlyProvider::staticMetaObject,
         "Template Tag Value Provider \"TAbstractOnlyProvider\" already Registered"},
        {&TBookingTemplateTagValueProvider::staticMetaObject,
         "Template Tag Value Provider \"TBookingTemplateTagValueProvider\" already Registered"},
    };
    // Taken before the refused calls and compared after them, so a refusal that still left an
    // entry behind would be noticed.
    const int before = TemplateManager()->Providers()->GetCount();
    for (const auto& c : cases) {
        try {
            RegisterTemplateTagValueProvider(c.Class);
            // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining cases.
            ADD_FAILURE() << c.Class->className();
        } catch (const EqmRegistry& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    EXPECT_EQ(TemplateManager()->Providers()->GetCount(), before);
    EXPECT_EQ(before, 8);
    try {
        TemplateManager()->RegisterRenderer(&TTemplateRenderer::staticMetaObject);
        FAIL() << "abstract renderer registered";
    } catch (const ETemplateManager& e) {
        EXPECT_EQ(e.Message(), "Cannot Register abstract Template Renderer \"TTemplateRenderer\"");
    }
    // The refused registration must not have displaced the current renderer. A class has one
    // static meta object, so comparing addresses is enough.
    EXPECT_EQ(TemplateManager()->RendererClass(), &TRichViewTemplateRenderer::staticMetaObject);
    // Providers are looked up by the name of their tag group. No owner is passed, so the
    // unique_ptr is what frees this one.
    std::unique_ptr<TTemplateTagValueProvider> provider(
        TemplateManager()->Providers()->CreateProvider("SITE_DETAILS", nullptr));
    ASSERT_NE(provider, nullptr);
    EXPECT_STREQ(provider->metaObject()->className(), "TSiteTemplateTagValueProvider");
}

TEST_F(TemplateTest, StoredTemplatesLoadByTypeAndKeepTheirText)
{
    // Each identifier becomes a comparison in its own brackets, and these are joined by OR. A
    // quote inside a value is doubled, so the one in O'NEIL does not end the SQL string early.
    EXPECT_EQ(TTemplate::IdentifierCondition({"GENERAL_BOOKING_SUBJECT", "GENERAL_BOOKING"}),
              "(TEMPLATE_IDENTIFIER = 'GENERAL_BOOKING_SUBJECT') OR (TEMPLATE_IDENTIFIER = 'GENERAL_BOOKING')");
    EXPECT_EQ(TTemplate::IdentifierCondition({"O'NEIL"}), "(TEMPLATE_IDENTIFIER = 'O''NEIL')");

    std::unique_ptr<TTemplate> templates = TemplateManager()->NewTemplate();
    templates->LoadTemplatesByIdentifiers({"GENERAL_BOOKING_SUBJECT", "GENERAL_BOOKING"});
    QStringList types;
    for (templates->First(); !templates->Eof(); templates->Next())
        types << templates->GetTemplateIdentifier();
    // Sorted so that the comparison does not depend on the order in which the rows were loaded.
    types.sort();
    EXPECT_EQ(types, QStringList({"GENERAL_BOOKING", "GENERAL_BOOKING_SUBJECT"}));
    // Loading by identifiers leaves the text column out. Asking for the text afterwards is an
    // error, so it can't be mistaken for an empty template.
    EXPECT_FALSE(templates->HasTextField());
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    try {
        templates->SaveTextToStream(out);
        FAIL() << "no error";
    } catch (const ETemplateManager& e) {
        EXPECT_EQ(e.Message(), "Unable to load Template Text into Stream, Template Text BLOB field was not loaded with "
                               "the dataset.");
    }

    // A new row: appended, its text stored, saved and read back.
    std::unique_ptr<TTemplate> created = TemplateManager()->NewTemplate();
    // An unknown key opens an empty dataset, to which a new row can then be appended. Without a
    // row there is no type, and the default text is empty.
    created->LoadTemplateByID("no-such-id");
    EXPECT_TRUE(created->IsEmpty());
    EXPECT_EQ(created->GetDefaultText(), "");
    created->Append();
    created->SetTemplateID("k-1");
    created->SetTemplateIdentifier("GENERAL_BOOKING_SUBJECT");
    created->SetTemplateName("Mine");
    QBuffer text;
    text.setData("<p>Hello</p>");
    text.open(QIODevice::ReadOnly);
    // The text goes in while the row is still being edited, between Append and Post. Save comes
    // last, and the text is read back through a second object so that the check sees the stored
    // row and not this one's memory.
    created->LoadTextFromStream(text);
    created->Post();
    created->Save();
    // The default text belongs to the registered type. The text stored in the row, the "Hello"
    // paragraph, does not change it.
    EXPECT_EQ(created->GetDefaultText(), "Booking Confirmation for <% BOOKING.BOOKING_NO %>");

    std::unique_ptr<TTemplate> loaded = TemplateManager()->NewTemplate();
    loaded->LoadTemplateByID("k-1");
    ASSERT_FALSE(loaded->IsEmpty());
    EXPECT_EQ(loaded->GetTemplateName(), "Mine");
    QBuffer back;
    back.open(QIODevice::ReadWrite);
    loaded->SaveTextToStream(back);
    EXPECT_EQ(back.data(), QByteArray("<p>Hello</p>"));
}

TEST_F(TemplateTest, TheBookingProviderAnswersItsTagsExactly)
{
    Booking(QStringLiteral("HQ"), QVariant());
    TBooking booking;
    booking.LoadBooking("T1", true);
    TBookingTemplateTagValueProvider provider;
    provider.DataObject = &booking;
    EXPECT_EQ(Value(provider, "BOOKING_NO"), "T1");
    // Providers match tag names with their case, unlike the registry, so the lower-case name goes
    // unanswered.
    EXPECT_EQ(Value(provider, "booking_no"), "x");
    EXPECT_EQ(Value(provider, "NO_SUCH_TAG"), "x");
    // The allowance was given as an empty variant, which the provider puts into words. A stored
    // 250 comes back as "250" in the next test.
    EXPECT_EQ(Value(provider, "MILEAGE_ALLOWANCE"), "Unlimited");
    EXPECT_EQ(Value(provider, "CHECKOUT_TIME"), "09:00:00");
    EXPECT_EQ(Value(provider, "GROSS_TOTAL"), QString::fromUtf8("\u00A3132.50"));
    EXPECT_EQ(Value(provider, "REQUIRED_GROUP"), "A");
    // The booking has no charge lines, yet the tag counts as answered: "x" is replaced by an empty
    // text.
    EXPECT_EQ(Value(provider, "BOOKING_CHARGES"), "");
    // The expected number is read from the site row of HQ, the booking's invoice site, so the test
    // holds no number of its own.
    EXPECT_EQ(Value(provider, "TELEPHONE_NO"), Sql("select \"Telephone No\" from \"Site Details\" where \"Site ID\" = "
                                                   "'HQ'")
                                                   .Rows.value(0)
                                                   .value(0)
                                                   .toString());
    // A provider without its kind of object answers nothing.
    TSiteTemplateTagValueProvider site;
    site.DataObject = &booking;
    EXPECT_EQ(Value(site, "ADDRESS_1"), "x");
}

TEST_F(TemplateTest, AnUnknownInvoiceSiteEmptiesTheNineSiteTags)
{
    Booking(QStringLiteral("NOSITE"), 250);
    TBooking booking;
    booking.LoadBooking("T1", false);
    TBookingTemplateTagValueProvider provider;
    provider.DataObject = &booking;
    // A missing site still counts as an answer: the nine tags turn "x" into an empty text. Tags
    // taken from the booking itself, such as the allowance, are not affected.
    for (const char* tag : {"ADDRESS_1", "ADDRESS_2", "ADDRESS_3", "ADDRESS_4", "ADDRESS_5", "TELEPHONE_NO", "FAX_NO",
                            "CONTACT_NAME", "SPECIAL_DETAILS"})
        EXPECT_EQ(Value(provider, tag), "") << tag;
    EXPECT_EQ(Value(provider, "MILEAGE_ALLOWANCE"), "250");
}

TEST_F(TemplateTest, ChargeLinesAreListedOneLineEachWithCrLf)
{
    Booking(QStringLiteral("HQ"), QVariant());
    // RENT has the description "Vehicle rental", which is put before the calculation text. NOITEM
    // adds no description, so the line of L2 begins directly with "Fuel".
    const struct
    {
        const char* Id;
        const char* Item;
        const char* Calc;
        int Net, Vat;
    } lines[] = {{"L1", "RENT", "3 days @ 10.00", 30, 6}, {"L2", "NOITEM", "Fuel", 10, 2}, {"L3", "RENT", "1 extra day", 10, 2}};
    // Counts up in the insert, so the lines are numbered 1 to 3 in the order in which they are
    // expected back.
    int no = 0;
    for (const auto& l : lines)
        Sql(QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, "
                           "RATE_CALC_DESCRIPTION, Net, VAT) values (?, 'T1', ?, ?, ?, ?, ?)"),
            {l.Id, ++no, l.Item, l.Calc, l.Net, l.Vat});
    TBooking booking;
    booking.LoadBooking("T1", true);
    TBookingTemplateTagValueProvider provider;
    provider.DataObject = &booking;
    const QString pound = QString::fromUtf8("\u00A3");
    // Each line ends with CR LF, the last one too, so splitting three lines gives four parts, of
    // which the last is empty.
    EXPECT_EQ(Value(provider, "BOOKING_CHARGES").split("\r\n"),
              QStringList({"Vehicle rental 3 days @ 10.00 - " + pound + "30.00 net, " + pound + "6.00 vat",
                           "Fuel - " + pound + "10.00 net, " + pound + "2.00 vat",
                           "Vehicle rental 1 extra day - " + pound + "10.00 net, " + pound + "2.00 vat", ""}));
}

TEST_F(TemplateTest, ARefundPaymentLineBeginsWithItsSeparator)
{
    Booking(QStringLiteral("HQ"), QVariant());
    // A status is put before the type, so R2 gives "Held Deposit - CASH" and its amount. For the
    // refund neither word is printed, which leaves the separator at the start of its line.
    const struct
    {
        const char* Receipt;
        const char* Type;
        const char* Status;
        int Amount;
    } rows[] = {{"R1", "Payment", "", 50}, {"R2", "Deposit", "Held", 100}, {"R3", "Refund", "", 20}};
    for (const auto& r : rows) {
        Sql(QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Status\", \"Method of Payment\", "
                           "\"Payment\") values (?, ?, ?, 'CASH', ?)"),
            {r.Receipt, r.Type, r.Status, r.Amount});
        // The booking number stands on the assignment and not on the payment, so loading by T1
        // needs this row for each receipt. Its key is "A" and the receipt number, for example AR1.
        Sql(QStringLiteral("insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking No\", "
                           "\"Payment\") values (?, ?, 'T1', ?)"),
            {QStringLiteral("A") + r.Receipt, r.Receipt, r.Amount});
    }
    TPayment payments;
    payments.LoadByOwner("T1");
    TBookingPaymentTemplateTagValueProvider provider;
    provider.DataObject = &payments;
    const QString pound = QString::fromUtf8("\u00A3");
    EXPECT_EQ(Value(provider, "PAYMENTS_STR").split("\r\n"),
              QStringList({"Payment - CASH - " + pound + "50.00", "Held Deposit - CASH - " + pound + "100.00",
                           " - CASH - " + pound + "20.00", ""}));
}

TEST_F(TemplateTest, TheRejectionProviderReadsTheLatestAnswerWithItsReason)
{
    Booking(QStringLiteral("HQ"), QVariant());
    Sql("insert into BOOK_CRES_ACTION (BOOKCRESID, BOOKING_NO, REPLY_ACTION, OFFERED_DT, REPLY_DT, COMMENTS) values "
        "('A1', 'T1', NULL, 45000, 45000, 'Offered')");
    // The later of the two answers, replied to at 45002 against 45000, and the one expected to be
    // read. Its reply action cr-1 leads to the reason text "No vehicle available".
    Sql("insert into BOOK_CRES_ACTION (BOOKCRESID, BOOKING_NO, REPLY_ACTION, OFFERED_DT, REPLY_DT, COMMENTS) values "
        "('A2', 'T1', 'cr-1', 45001, 45002, 'No van free')");
    TBookCresAction actions;
    actions.LoadByBooking("T1");
    EXPECT_EQ(actions.GetReason(), "No vehicle available");
    TBookingRejectionTemplateTagValueProvider provider;
    provider.DataObject = &actions;
    EXPECT_EQ(Value(provider, "COMMENTS"), "No van free");
    EXPECT_EQ(Value(provider, "REASON"), "No vehicle available");
    EXPECT_EQ(Value(provider, "reason"), "x");

    TBookCresAction none;
    none.LoadByBooking("NOPE");
    provider.DataObject = &none;
    // With no action found the tag is still answered, by an empty text. An unanswered tag would
    // have stayed "x".
    EXPECT_EQ(Value(provider, "REASON"), "");
}

TEST_F(TemplateTest, TheHeadOfficeProviderHasNoFaxNumber)
{
    TSite site;
    site.LoadHeadOffice();
    TSiteTemplateTagValueProvider provider;
    provider.DataObject = &site;
    // The booking provider does answer FAX_NO. This one leaves it alone, so the start value stays.
    EXPECT_EQ(Value(provider, "FAX_NO"), "x");
    EXPECT_EQ(Value(provider, "ADDRESS_1"), site.GetAddress1());
    // Two empty addresses would also be equal, so this makes sure that the comparison above had
    // something to compare.
    EXPECT_FALSE(site.GetAddress1().isEmpty());
}

TEST_F(TemplateTest, AnEmptyOrBlankDocumentTakesTheDefaultText)
{
    // Two ways of being blank: no document at all, and one whose paragraphs hold only spaces,
    // nothing or a non-breaking space.
    for (const QByteArray& document :
         {QByteArray(), QByteArray("<html><body><p>   </p><p></p><p>&nbsp;</p></body></html>")}) {
        Sql("delete from EMAIL_TEMPLATE where TEMPLATE_ID = 'T'");
        std::unique_ptr<TTemplate> stored = Stored(document);
        TRichViewTemplateRenderer renderer;
        renderer.Template = stored.get();
        renderer.BeforeRender();
        const QString text = renderer.GetTemplateText("Line one\r\nLine <% BOOKING.BOOKING_NO %>");
        // The CR LF of the default text becomes a paragraph break, which reads back as a single
        // line feed. Only the start is compared here, as paragraphs of the blank document may
        // follow; for the empty one the whole text is checked below.
        EXPECT_TRUE(text.startsWith("Line one\nLine <% BOOKING.BOOKING_NO %>")) << qPrintable(text);
        if (document.isEmpty()) {
            EXPECT_EQ(text, "Line one\nLine <% BOOKING.BOOKING_NO %>");
            EXPECT_EQ(renderer.Document()->blockCount(), 2);
        }
        // The document now holds the text: no second insertion.
        EXPECT_EQ(renderer.GetTemplateText("other"), text.trimmed());
    }
}

TEST_F(TemplateTest, EachReplacementTakesTheFirstOccurrenceOfTheTagInItsCase)
{
    // The brackets of the tags are written as HTML entities, since a bare less-than sign could be
    // read as the start of an element. The picture is there to show how the two exports differ.
    std::unique_ptr<TTemplate> stored =
        Stored("<p>Ref &lt;% BOOKING.BOOKING_NO %&gt; again &lt;% BOOKING.BOOKING_NO %&gt;</p><p><img "
               "src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQ"
               "AAAABJRU5ErkJggg==\"/>end</p>");
    TRichViewTemplateRenderer renderer;
    renderer.Template = stored.get();
    renderer.BeforeRender();
    // The same tag counts once for each place where it stands, so it needs one replacement per
    // occurrence.
    ASSERT_EQ(renderer.Parser()->FindTags(renderer.GetTemplateText("default")).size(), 2);
    // Replaces nothing, because the tag is spelled in another case. The next call then changes
    // only the first of the two occurrences.
    renderer.ReplaceTag({"<% booking.booking_no %>", "lower"});
    renderer.ReplaceTag({"<% BOOKING.BOOKING_NO %>", "T1"});
    EXPECT_TRUE(renderer.Document()->toPlainText().startsWith("Ref T1 again <% BOOKING.BOOKING_NO %>"));
    renderer.ReplaceTag({"<% BOOKING.BOOKING_NO %>", "T1"});
    ASSERT_TRUE(renderer.Exporter()->ExportText());
    // The text export puts CR LF between the paragraphs and leaves the picture out. The HTML
    // export below keeps it.
    EXPECT_EQ(QString::fromUtf8(renderer.Exporter()->Stream().data()), "Ref T1 again T1\r\nend");
    ASSERT_TRUE(renderer.Exporter()->ExportHTML());
    EXPECT_TRUE(renderer.Exporter()->Stream().data().contains("<img"));

    TOtherRenderer other;
    // An exporter that does not fit the renderer reports false without throwing, and its stream
    // stays empty.
    EXPECT_FALSE(other.Exporter()->ExportHTML());
    EXPECT_FALSE(other.Exporter()->ExportText());
    EXPECT_TRUE(other.Exporter()->Stream().data().isEmpty());
}

TEST_F(TemplateTest, RenderingATemplateLoadedWithoutTextsFails)
{
    std::unique_ptr<TTemplate> templates = TemplateManager()->NewTemplate();
    templates->LoadAllTemplates(false);
    // Makes sure that there is a row, so that the exception below comes from the missing text and
    // not from an empty dataset.
    ASSERT_FALSE(templates->IsEmpty());
    TRichViewTemplateRenderer renderer;
    renderer.Template = templates.get();
    EXPECT_THROW(renderer.BeforeRender(), ETemplateManager);
}

} // namespace

#include "TemplateTest.moc"
