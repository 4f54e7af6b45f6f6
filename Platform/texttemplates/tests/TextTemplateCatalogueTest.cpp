/*
 * Checks the template catalogue, the value texts and the stored document against literal
 * expectations. The catalogue tests pin the built-in types with their groups and default texts,
 * then take tags through the lookup chain: TagExpression finds a tag, SplitTag takes it apart,
 * FindGroup and FindTag look it up. The value tests compare whole output strings, so they need
 * regional formats that write a pound sign before the amount and times as hh:mm:ss. The document
 * test sends a picture through Save and Load.
 */
#include "texttemplates/TextTemplateCatalogue.h"
#include "texttemplates/TextTemplateDocument.h"
#include "texttemplates/TextTemplateValues.h"

#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"

#include <QBuffer>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

namespace C = TextTemplateCatalogue;
namespace V = TextTemplateValues;

namespace {

// Collects capture group 1 of every match in text order. The tests expect that group to hold the
// whole tag with its "<%" and "%>", which is also the form SplitTag takes.
QStringList Matches(const QString& AText)
{
    QStringList found;
    for (auto it = C::TagExpression().globalMatch(AText); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

} // namespace

// Order matters here: the list is compared position by position, so a type that is moved, added or
// renamed fails the test.
TEST(TextTemplateCatalogue, TypesInRegistrationOrder)
{
    QStringList ids;
    for (const C::TTemplateType& type : C::TemplateTypes())
        ids << type.Identifier;
    EXPECT_EQ(ids, QStringList({"ACCEPT_WEB_BOOKING", "ACCEPT_WEB_BOOKING_SUBJECT", "REJECT_WEB_BOOKING",
                                "REJECT_WEB_BOOKING_SUBJECT", "NEW_WEB_BOOKING", "NEW_WEB_BOOKING_SUBJECT",
                                "GENERAL_BOOKING", "GENERAL_BOOKING_SUBJECT"}));
}

TEST(TextTemplateCatalogue, RejectionGroupOnlyForTheRejectionBody)
{
    for (const C::TTemplateType& type : C::TemplateTypes()) {
        // The rejection body has 8 groups and the other types 7, its own subject line included;
        // the extra one is the rejection group.
        const bool rejection = type.Identifier == QLatin1String("REJECT_WEB_BOOKING");
        EXPECT_EQ(type.Groups.size(), rejection ? 8 : 7) << qPrintable(type.Identifier);
        EXPECT_EQ(type.Groups.contains(QLatin1String(C::GroupRejection)), rejection);
        // Groups are held by name, so a misspelt name would show up here as a failed lookup.
        for (const QString& group : type.Groups)
            EXPECT_NE(C::FindGroup(group), nullptr) << qPrintable(group);
    }
    // The full list pins the position of the rejection group as well: fifth, between the site and
    // the payments.
    EXPECT_EQ(C::FindType("REJECT_WEB_BOOKING")->Groups,
              QStringList({"BOOKING", "BOOKVEHICLE", "CLIENT", "SITE_DETAILS", "BOOKING_REJECTION_DETAILS", "PAYMENTS",
                           "VEHICLES", "VEHICLE_GROUPS"}));
}

TEST(TextTemplateCatalogue, BodiesHaveTheirLinesWithCrLf)
{
    struct Case { const char* Id; int Lines; const char* First; };
    const Case cases[] = {
        {"NEW_WEB_BOOKING", 46, "<% BOOKING.CONTACT_NAME %> - New Booking / Quote"},
        {"ACCEPT_WEB_BOOKING", 43, "<% BOOKING.CONTACT_NAME %> - Confirm Booking / Quote"},
        {"REJECT_WEB_BOOKING", 43, "<% BOOKING.CONTACT_NAME %> - Reject Booking / Quote"},
        {"GENERAL_BOOKING", 43, "<% BOOKING.CONTACT_NAME %> - Confirm Booking / Quote"},
    };
    for (const Case& c : cases) {
        const QString text = C::FindType(c.Id)->DefaultText;
        // The last line carries no line end; with one, split would give an extra empty line and
        // the counts below would be off by one.
        EXPECT_FALSE(text.endsWith("\r\n")) << c.Id;
        // Equal counts mean that no LF stands without its CR.
        EXPECT_EQ(text.count("\n"), text.count("\r\n")) << c.Id;
        const QStringList lines = text.split("\r\n");
        // This has to be an ASSERT, because the fixed indexes below would run past the end of a
        // shorter list.
        ASSERT_EQ(lines.size(), c.Lines) << c.Id;
        EXPECT_EQ(lines[0], c.First);
        EXPECT_EQ(lines[26], "");
        // Counted from the end, since the new-booking body is three lines longer: the heading is
        // at index 30 of 46 lines and at index 27 of 43.
        EXPECT_EQ(lines[c.Lines - 16], "Additional Charges") << c.Id;
        EXPECT_EQ(lines.last(), "<% SITE_DETAILS.ADDRESS_1 %>, <% SITE_DETAILS.ADDRESS_2 %>, <% SITE_DETAILS.ADDRESS_3 %>, "
                                "<% SITE_DETAILS.ADDRESS_4 %>, <% SITE_DETAILS.ADDRESS_5 %>");
    }
    // The new-booking body has its deposit caption and tag at indexes 27 and 28, ahead of the
    // heading at 30.
    const QStringList deposit = C::FindType("NEW_WEB_BOOKING")->DefaultText.split("\r\n");
    EXPECT_EQ(deposit[27], "Deposit: ");
    EXPECT_EQ(deposit[28], "<% BOOKING.REQUIRED_DEPOSIT %>");
    // The lower-case identifier also shows that FindType ignores case.
    EXPECT_EQ(C::FindType("general_booking_subject")->DefaultText, "Booking Confirmation for <% BOOKING.BOOKING_NO %>");
}

// Guards against a default text naming a tag that the catalogue cannot answer.
TEST(TextTemplateCatalogue, EveryTagOfTheDefaultTextsIsDefined)
{
    for (const C::TTemplateType& type : C::TemplateTypes())
        for (const QString& match : Matches(type.DefaultText)) {
            QString group, tag;
            ASSERT_TRUE(C::SplitTag(match, group, tag)) << qPrintable(match);
            // Stops the test before the next line dereferences the group.
            ASSERT_NE(C::FindGroup(group), nullptr) << qPrintable(match);
            EXPECT_NE(C::FindGroup(group)->FindTag(tag), nullptr) << qPrintable(match);
            // Building the tag again must give the same characters, so default texts have to use
            // the TagText spacing, one blank inside each bracket.
            EXPECT_EQ(C::TagText(group, tag), match);
        }
}

TEST(TextTemplateCatalogue, TagExpression)
{
    EXPECT_EQ(Matches("Ref <% BOOKING.BOOKING_NO %>."), QStringList({"<% BOOKING.BOOKING_NO %>"}));
    // The blanks inside the brackets are optional for a match.
    EXPECT_EQ(Matches("Ref <%BOOKING.BOOKING_NO%>."), QStringList({"<%BOOKING.BOOKING_NO%>"}));
    // A match cannot run past a ">": a tag ends at its own "%>", and a tag left open runs up
    // to the next stray "%>"; the next tag is a match of its own.
    EXPECT_EQ(Matches("<% BOOKING.BOOKING_NO %> is 50%> off <% CLIENT.CLIENT_NO %>"),
              QStringList({"<% BOOKING.BOOKING_NO %>", "<% CLIENT.CLIENT_NO %>"}));
    EXPECT_EQ(Matches("<% BOOKING.BOOKING_NO is 50%> off %> <% CLIENT.CLIENT_NO %>"),
              QStringList({"<% BOOKING.BOOKING_NO is 50%>", "<% CLIENT.CLIENT_NO %>"}));
    // A "<" inside the tag defeats the match, although the text opens and closes properly.
    EXPECT_EQ(Matches("<% A.<B %>"), QStringList());
    // A line break inside the tag does not stop the match, so a tag that was wrapped in the text
    // is still found.
    EXPECT_EQ(Matches("<% BOOKING.\r\nBOOKING_NO %>").size(), 1);
}

TEST(TextTemplateCatalogue, TagsOfGroups)
{
    EXPECT_EQ(C::TagText("BOOKING", "BOOKING_NO"), "<% BOOKING.BOOKING_NO %>");
    // Tags are looked up within their group: FAX_NO exists for the booking but not for the site.
    EXPECT_NE(C::FindGroup("BOOKING")->FindTag("FAX_NO"), nullptr);
    EXPECT_EQ(C::FindGroup("SITE_DETAILS")->FindTag("FAX_NO"), nullptr);
    // Tag and group names are matched with case, unlike the type identifiers.
    EXPECT_EQ(C::FindGroup("BOOKING")->FindTag("booking_no"), nullptr);
    EXPECT_EQ(C::FindGroup("booking"), nullptr);
    EXPECT_EQ(C::FindGroup("BOOKING")->Tags.size(), 24);
    EXPECT_EQ(C::FindGroup("BOOKVEHICLE")->Tags.size(), 21);
    // A tag's name and the field it reads may differ, so the value has to be read through Field,
    // not through the tag name.
    EXPECT_EQ(C::FindGroup("BOOKVEHICLE")->FindTag("COLLECTION_POSTCODE")->Field, "COLLECTION_ADDRESS_POSTCODE");
    EXPECT_EQ(C::FindGroup("BOOKVEHICLE")->FindTag("DELIVERY_LINE_1")->Caption, "Delivery Line 1");
    // The group lists this tag although no template type registers it; Registered tells the two
    // sorts apart.
    EXPECT_FALSE(C::FindGroup("VEHICLE_GROUPS")->FindTag("GROUP_FUEL")->Registered);
}

TEST(TextTemplateValues, Values)
{
    EXPECT_EQ(V::MileageValue(-1), "Unlimited");
    EXPECT_EQ(V::MileageValue(250), "250");
    EXPECT_EQ(V::MoneyValue(Currency(12.5)), QString::fromUtf8("£12.50"));
    EXPECT_EQ(V::TimeValue("09:30"), "09:30:00");
    // Text that is no time raises an exception instead of giving an empty value.
    EXPECT_THROW(V::TimeValue("half nine"), Exception);
    // 45000.75 is 18:00 on day 45000; the time must not reach the date text.
    EXPECT_EQ(V::DateValue(TDateTime(45000.75)), DateToStr(TDateTime(45000)));
}

TEST(TextTemplateValues, ChargeLinesEachEndInCrLf)
{
    // The middle line has no item description, so its text has to begin with "Fuel" and no blank
    // before it.
    const QString text = V::ChargeLinesValue({{"Rental", "3 days @ 10.00", Currency(30), Currency(6)},
                                              {"", "Fuel", Currency(10), Currency(2)},
                                              {"Extra", "1 x 5.00", Currency(5), Currency(1)}});
    EXPECT_EQ(text, QString::fromUtf8("Rental 3 days @ 10.00 - £30.00 net, £6.00 vat\r\n"
                                      "Fuel - £10.00 net, £2.00 vat\r\n"
                                      "Extra 1 x 5.00 - £5.00 net, £1.00 vat\r\n"));
    // No lines give an empty text, without a stray line end.
    EXPECT_EQ(V::ChargeLinesValue({}), "");
}

TEST(TextTemplateValues, PaymentLabels)
{
    using K = V::TPaymentKind;
    using S = V::TPaymentStatus;
    // The status changes the label of deposits: unknown, held and returned give three different
    // texts for the same kind.
    const QString text = V::PaymentsValue({{K::Payment, S::Unknown, "CASH", Currency(10)},
                                           {K::Deposit, S::Unknown, "VISA", Currency(20)},
                                           {K::Deposit, S::Held, "VISA", Currency(30)},
                                           {K::Deposit, S::Returned, "VISA", Currency(40)},
                                           {K::Refund, S::Unknown, "CASH", Currency(5)}});
    // The closing CR LF of the last payment leaves the final empty string after the split. A
    // refund has no label, so its line starts with the separator.
    EXPECT_EQ(text.split("\r\n"), QStringList({QString::fromUtf8("Payment - CASH - £10.00"),
                                               QString::fromUtf8("Deposit - VISA - £20.00"),
                                               QString::fromUtf8("Held Deposit - VISA - £30.00"),
                                               QString::fromUtf8("Returned Held Deposit - VISA - £40.00"),
                                               QString::fromUtf8(" - CASH - £5.00"), ""}));
}

TEST(TextTemplateDocument, APictureEmbeddedAsADataUrlComesBackWithTheDocument)
{
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // The image's name is its whole content as a data URL, so the saved HTML carries the picture
    // without a separate file.
    const QString name = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Logo "));
    document.addResource(QTextDocument::ImageResource, QUrl(name), picture);
    QTextImageFormat format;
    format.setName(name);
    cursor.insertImage(format);
    const QByteArray stored = TextTemplateDocument::Save(document);

    QTextDocument loaded;
    TextTemplateDocument::Load(loaded, stored);
    // Nothing was added to this second document as a resource, so the image can come only from the
    // data URL in the stored HTML.
    const QImage back = loaded.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(3, 2));
    EXPECT_EQ(back.pixelColor(1, 1), QColor(Qt::red));
    // The picture adds nothing to the plain text, while the blank typed before it stays.
    EXPECT_EQ(TextTemplateDocument::PlainText(loaded), QStringLiteral("Logo "));

    QTextDocument empty;
    // Old text is put in first, so that the check proves Load empties the document even when there
    // is nothing to load.
    empty.setPlainText(QStringLiteral("old"));
    TextTemplateDocument::Load(empty, QByteArray());
    EXPECT_TRUE(empty.isEmpty());
}
