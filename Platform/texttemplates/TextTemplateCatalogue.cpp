/*
 * Holds the built-in catalogue of email templates and of the tags that may stand in them. A
 * template type carries its default text and the names of its tag groups; a tag carries a value
 * kind and, for most kinds, a column name. Both lists are built on first use and then shared as
 * constants, and the Find functions return pointers into them. For text handling, TagExpression
 * finds a tag, SplitTag takes it apart into the two names that FindGroup and FindTag look up, and
 * TagText writes one.
 */
#include "texttemplates/TextTemplateCatalogue.h"

namespace TextTemplateCatalogue {

namespace {

using K = TValueKind;

// Builds the default text shared by the body templates. AEnding follows the contact name on the
// first line, so " - New Booking / Quote" gives "<% BOOKING.CONTACT_NAME %> - New Booking /
// Quote". The tags are plain text that the compiler cannot check, so a tag renamed in MakeGroups
// has to be renamed here too.
QString Body(const QString& AEnding, bool ADeposit)
{
    // Each entry is one line of the message and an empty entry is a blank line.
    QStringList lines{
        QStringLiteral("<% BOOKING.CONTACT_NAME %>") + AEnding,
        QStringLiteral("Booking Source: <% BOOKING.SOURCE %>"),
        QString(),
        QStringLiteral("Customer Details: <% CLIENT.CLIENT_NAME %>"),
        QString(),
        QStringLiteral("Local Branch Details:"),
        QStringLiteral("<% BOOKING.ADDRESS_1 %>"),
        QStringLiteral("<% BOOKING.ADDRESS_2 %>"),
        QStringLiteral("<% BOOKING.ADDRESS_3 %>"),
        QStringLiteral("<% BOOKING.ADDRESS_4 %>"),
        QStringLiteral("<% BOOKING.ADDRESS_5 %>"),
        QString(),
        QStringLiteral("Booking Reference: <% BOOKING.BOOKING_NO %>"),
        QStringLiteral("Company Reference: <% BOOKING.ORDER_REF %>"),
        QString(),
        QStringLiteral("Date From: <% BOOKING.CHECKOUT_DATE %>"),
        QStringLiteral("Arrival Time: <% BOOKING.CHECKOUT_TIME %>"),
        QStringLiteral("Start Location: <% BOOKVEHICLE.PICKUP_SITE_NAME %>"),
        QString(),
        QStringLiteral("Date To: <% BOOKING.CHECKIN_DATE %>"),
        QStringLiteral("Return Time: <% BOOKING.CHECKIN_TIME %>"),
        QStringLiteral("Return Location: <% BOOKVEHICLE.RETURN_SITE_NAME %>"),
        QString(),
        QStringLiteral("Total Days: <% BOOKING.NUMBER_OF_DAYS %>"),
        QString(),
        QStringLiteral("VEHICLE REQUIRED: Group <% BOOKING.REQUIRED_GROUP %>"),
        QString(),
    };
    // Three more lines: the label, the amount and a blank line. The list already ends with a blank
    // line, so the spacing before the charges is the same with or without the deposit.
    if (ADeposit)
        lines << QStringLiteral("Deposit: ") << QStringLiteral("<% BOOKING.REQUIRED_DEPOSIT %>") << QString();
    // Labels and values stand on lines of their own here, unlike the "label: value" lines above.
    // The last entry is one literal written in two pieces, so the head office address comes out as
    // a single line with commas.
    lines << QStringLiteral("Additional Charges") << QStringLiteral("<% BOOKING.BOOKING_CHARGES %>") << QString()
          << QStringLiteral("Total Hire Charge (Amount that will be expected on collection)")
          << QStringLiteral("<% BOOKING.GROSS_TOTAL %>") << QString()
          << QStringLiteral("Delivery Address / Flight Details") << QStringLiteral("<% BOOKVEHICLE.DELIVERY_COMMENTS %>")
          << QString() << QStringLiteral("Additional Information") << QStringLiteral("<% BOOKING.COMMENTS %>")
          << QString() << QStringLiteral("PLEASE PHONE THE FOLLOWING NUMBER IF YOU HAVE ANY QUERIES:")
          << QStringLiteral("<% BOOKING.TELEPHONE_NO %>") << QString()
          << QStringLiteral("<% SITE_DETAILS.ADDRESS_1 %>, <% SITE_DETAILS.ADDRESS_2 %>, <% SITE_DETAILS.ADDRESS_3 %>, "
                            "<% SITE_DETAILS.ADDRESS_4 %>, <% SITE_DETAILS.ADDRESS_5 %>");
    // Lines are joined with CRLF, and the last one has no line break after it.
    return lines.join(QStringLiteral("\r\n"));
}

// Names the tag groups that belong to a template type, in the same order in which MakeGroups lists
// them. The list has seven names, or eight with the rejection group, which then stands between the
// head office and the payments.
QStringList Groups(bool ARejection)
{
    QStringList groups{QLatin1String(GroupBooking), QLatin1String(GroupBookVehicle), QLatin1String(GroupClient),
                       QLatin1String(GroupSite)};
    if (ARejection)
        groups << QLatin1String(GroupRejection);
    groups << QLatin1String(GroupPayments) << QLatin1String(GroupVehicles) << QLatin1String(GroupVehicleGroups);
    return groups;
}

// Builds the table of all tag groups. Entries are filled by position: tag name, caption, value
// kind, column name and, for two tags at the end, a flag. Changing the order of the members in
// TTag would therefore change the meaning of every row.
QList<TTagGroup> MakeGroups()
{
    QList<TTagGroup> groups;
    TTagGroup booking{QLatin1String(GroupBooking), QStringLiteral("Booking Details"), {}};
    // Column names do not follow from tag names: CHECKOUT_DATE goes with "Required CO Date" and
    // SOURCE with "Source Abrev". They have to be kept exactly as spelled. The booking charges and
    // the number of days have no column name, only a kind of their own.
    booking.Tags = {
        {QStringLiteral("BOOKING_NO"), QStringLiteral("Booking No."), K::Text, QStringLiteral("Booking No")},
        {QStringLiteral("RA_NO"), QStringLiteral("Rental Agreement No."), K::Text, QStringLiteral("Rental No")},
        {QStringLiteral("ORDER_REF"), QStringLiteral("Order Ref."), K::Text, QStringLiteral("Order Ref")},
        {QStringLiteral("CHECKOUT_DATE"), QStringLiteral("Checkout Date"), K::Date, QStringLiteral("Required CO Date")},
        {QStringLiteral("CHECKOUT_TIME"), QStringLiteral("Checkout Time"), K::Time, QStringLiteral("Required CO Time")},
        {QStringLiteral("CHECKIN_DATE"), QStringLiteral("Checkin Date"), K::Date, QStringLiteral("Required CI Date")},
        {QStringLiteral("CHECKIN_TIME"), QStringLiteral("Checkin Time"), K::Time, QStringLiteral("Required CI Time")},
        {QStringLiteral("REQUIRED_GROUP"), QStringLiteral("Required Group"), K::Text, QStringLiteral("Required Group")},
        {QStringLiteral("GROSS_TOTAL"), QStringLiteral("Gross Total"), K::Money, QStringLiteral("Gross Total")},
        {QStringLiteral("REQUIRED_DEPOSIT"), QStringLiteral("Required Deposit"), K::Money,
         QStringLiteral("Required Deposit")},
        {QStringLiteral("BOOKING_CHARGES"), QStringLiteral("Booking Charges"), K::ChargeLines, QString()},
        {QStringLiteral("SOURCE"), QStringLiteral("Booking Source"), K::Source, QStringLiteral("Source Abrev")},
        {QStringLiteral("NUMBER_OF_DAYS"), QStringLiteral("Number Of Days"), K::ChargeableDays, QString()},
    };
    // Adds ADDRESS_1 to ADDRESS_5. For 3 this gives the tag ADDRESS_3 with "Address 3" as both
    // caption and column. The kind is InvoiceSite, whereas the head office addresses further down
    // have the same tag names but the kind Text.
    for (int i = 1; i <= 5; ++i)
        booking.Tags.append({QStringLiteral("ADDRESS_%1").arg(i), QStringLiteral("Address %1").arg(i), K::InvoiceSite,
                             QStringLiteral("Address %1").arg(i)});
    // Appended in a second step so that the five addresses stand between the number of days and
    // the telephone number.
    booking.Tags += QList<TTag>{
        {QStringLiteral("TELEPHONE_NO"), QStringLiteral("Telephone No."), K::InvoiceSite, QStringLiteral("Telephone No")},
        {QStringLiteral("FAX_NO"), QStringLiteral("Fax No."), K::InvoiceSite, QStringLiteral("Fax No")},
        {QStringLiteral("CONTACT_NAME"), QStringLiteral("Contact Name"), K::InvoiceSite, QStringLiteral("Contact Name")},
        {QStringLiteral("SPECIAL_DETAILS"), QStringLiteral("Special Details"), K::InvoiceSite,
         QStringLiteral("SPECIAL_DETAILS")},
        {QStringLiteral("COMMENTS"), QStringLiteral("Comments"), K::Text, QStringLiteral("Comments")},
        {QStringLiteral("MILEAGE_ALLOWANCE"), QStringLiteral("Mileage Allowance"), K::MileageAllowance,
         QStringLiteral("MILEAGE_ALLOWANCE")},
    };
    // The group is copied into the list, so tags added to the local variable after this would be
    // lost.
    groups.append(booking);

    TTagGroup vehicle{QLatin1String(GroupBookVehicle), QStringLiteral("Booking Vehicle Details"), {}};
    // The two site columns are each listed twice: once as Text for the ID and once with the kind
    // SiteName for the name. PUSite thus serves both PICKUP_SITE_ID and PICKUP_SITE_NAME.
    vehicle.Tags = {
        {QStringLiteral("REGISTRATION_NO"), QStringLiteral("Registration No."), K::Text, QStringLiteral("RegistrationNo")},
        {QStringLiteral("PICKUP_SITE_ID"), QStringLiteral("Pickup Site ID"), K::Text, QStringLiteral("PUSite")},
        {QStringLiteral("PICKUP_SITE_NAME"), QStringLiteral("Pickup Site Name"), K::SiteName, QStringLiteral("PUSite")},
        {QStringLiteral("RETURN_SITE_ID"), QStringLiteral("Return Site ID"), K::Text, QStringLiteral("ReturnSite")},
        {QStringLiteral("RETURN_SITE_NAME"), QStringLiteral("Return Site Name"), K::SiteName,
         QStringLiteral("ReturnSite")},
        {QStringLiteral("DELIVERY_COMMENTS"), QStringLiteral("Delivery Comments"), K::Text,
         QStringLiteral("Delivery Comments")},
        {QStringLiteral("COLLECTION_COMMENTS"), QStringLiteral("Collection Comments"), K::Text,
         QStringLiteral("Collection Comments")},
        {QStringLiteral("PICKUP_DT"), QStringLiteral("Pickup DateTime"), K::Text, QStringLiteral("pu_datetime")},
        {QStringLiteral("RETURN_DT"), QStringLiteral("Return DateTime"), K::Text, QStringLiteral("ret_datetime")},
    };
    const auto address = [&](const QString& AKind, const QString& AColumn) {
        // Keeps the first letter and lowers the rest: "COLLECTION" becomes "Collection".
        const QString cap = AKind.left(1) + AKind.mid(1).toLower();
        vehicle.Tags += QList<TTag>{
            {AKind + QStringLiteral("_LINE_1"), cap + QStringLiteral(" Line 1"), K::Text, AColumn + QStringLiteral("LINE_1")},
            {AKind + QStringLiteral("_LINE_2"), cap + QStringLiteral(" Line 2"), K::Text, AColumn + QStringLiteral("LINE_2")},
            {AKind + QStringLiteral("_TOWN"), cap + QStringLiteral(" Town"), K::Text, AColumn + QStringLiteral("TOWN")},
            {AKind + QStringLiteral("_COUNTY"), cap + QStringLiteral(" County"), K::Text, AColumn + QStringLiteral("COUNTY")},
            {AKind + QStringLiteral("_POSTCODE"), cap + QStringLiteral(" Postcode"), K::Text,
             AColumn + QStringLiteral("POSTCODE")},
        };
    };
    address(QStringLiteral("DELIVERY"), QStringLiteral("DELIVERY_ADDRESS_"));
    address(QStringLiteral("COLLECTION"), QStringLiteral("COLLECTION_ADDRESS_"));
    vehicle.Tags += QList<TTag>{
        {QStringLiteral("CURRENT_REG_NO"), QStringLiteral("Current Reg No"), K::Text, QStringLiteral("CURRENT_REG_NO")},
        {QStringLiteral("EXPECTED_MILEAGE"), QStringLiteral("Expected Mileage"), K::Text,
         QStringLiteral("Expected Mileage")},
    };
    groups.append(vehicle);

    // The client's name has the kind DisplayName and no column; the two numbers name their columns
    // directly.
    groups.append({QLatin1String(GroupClient),
                   QStringLiteral("Client Details"),
                   {{QStringLiteral("CLIENT_NAME"), QStringLiteral("Client Name"), K::DisplayName, QString()},
                    {QStringLiteral("CLIENT_NO"), QStringLiteral("Client No."), K::Text, QStringLiteral("Client No")},
                    {QStringLiteral("ACCOUNT_NO"), QStringLiteral("Account No."), K::Text, QStringLiteral("Account No")}}});

    // Repeats the tag names ADDRESS_1 to ADDRESS_5 and TELEPHONE_NO of the booking group. A tag
    // name is unique only within its group, so a lookup has to find the group first.
    TTagGroup site{QLatin1String(GroupSite), QStringLiteral("Head Office Details"), {}};
    for (int i = 1; i <= 5; ++i)
        site.Tags.append({QStringLiteral("ADDRESS_%1").arg(i), QStringLiteral("Address Line %1").arg(i), K::Text,
                          QStringLiteral("Address %1").arg(i)});
    site.Tags.append({QStringLiteral("TELEPHONE_NO"), QStringLiteral("Telephone No."), K::Text,
                      QStringLiteral("Telephone No")});
    groups.append(site);

    // COMMENTS exists in the booking group as well; here it stands for the rejection comments. Of
    // the template types, only the rejection body lists this group.
    groups.append(
        {QLatin1String(GroupRejection),
         QStringLiteral("Booking Rejection Details"),
         {{QStringLiteral("COMMENTS"), QStringLiteral("Rejection Comments"), K::Text, QStringLiteral("COMMENTS")},
          {QStringLiteral("REASON"), QStringLiteral("Rejection Reason"), K::Text, QStringLiteral("reason")}}});
    // A single tag stands for all the payments. It has no column, only the kind Payments.
    groups.append({QLatin1String(GroupPayments),
                   QStringLiteral("Booking Payment Details"),
                   {{QStringLiteral("PAYMENTS_STR"), QStringLiteral("Payments"), K::Payments, QString()}}});
    // The tag names carry a leading V that the column names lack, so VMAKE goes with the column
    // Make.
    groups.append({QLatin1String(GroupVehicles),
                   QStringLiteral("Vehicles"),
                   {{QStringLiteral("VMAKE"), QStringLiteral("Make"), K::Text, QStringLiteral("Make")},
                    {QStringLiteral("VMODEL"), QStringLiteral("Model"), K::Text, QStringLiteral("Model")},
                    {QStringLiteral("VGROUP"), QStringLiteral("Group"), K::Text, QStringLiteral("Group")}}});
    // The last two tags have an empty caption and set the final flag to false, which the other
    // tags leave at its default.
    groups.append(
        {QLatin1String(GroupVehicleGroups),
         QStringLiteral("Groups"),
         {{QStringLiteral("GROUP_DESCRIPTION"), QStringLiteral("Description"), K::Text, QStringLiteral("DESCRIPTION")},
          {QStringLiteral("GROUP_FUEL"), QString(), K::Text, QStringLiteral("FUEL_ID"), false},
          {QStringLiteral("GROUP_TRANMISSION"), QString(), K::Text, QStringLiteral("TRANSMISSION_ID"), false}}});
    return groups;
}

// Builds the template types in pairs, a body and a subject whose identifier has _SUBJECT added.
// Each row holds identifier, title, description, default text and tag group names. The subjects
// are one line with the booking number, while the bodies come from Body.
QList<TTemplateType> MakeTypes()
{
    // Used for both the accepted web booking and the general booking, so their default bodies are
    // the same text.
    const QString confirm = QStringLiteral(" - Confirm Booking / Quote");
    // Only NEW_WEB_BOOKING asks for the deposit lines, and only REJECT_WEB_BOOKING gets the
    // rejection group. The subject of the rejection does without it.
    return {
        {QStringLiteral("ACCEPT_WEB_BOOKING"), QStringLiteral("Accept Web Booking Email Body"),
         QStringLiteral("Email Body that is sent when Accepting a Web Booking"), Body(confirm, false), Groups(false)},
        {QStringLiteral("ACCEPT_WEB_BOOKING_SUBJECT"), QStringLiteral("Accept Web Booking Email Subject"),
         QStringLiteral("Email Subject that is sent when Accepting a Web Booking"),
         QStringLiteral("Booking Confirmation for <% BOOKING.BOOKING_NO %>"), Groups(false)},
        {QStringLiteral("REJECT_WEB_BOOKING"), QStringLiteral("Reject Web Booking Email Body"),
         QStringLiteral("Email Body that is sent when Rejecting a Web Booking"),
         Body(QStringLiteral(" - Reject Booking / Quote"), false), Groups(true)},
        {QStringLiteral("REJECT_WEB_BOOKING_SUBJECT"), QStringLiteral("Reject Web Booking Email Subject"),
         QStringLiteral("Email Subject that is sent when Rejecting a Web Booking"),
         QStringLiteral("Booking Rejection for <% BOOKING.BOOKING_NO %>"), Groups(false)},
        {QStringLiteral("NEW_WEB_BOOKING"), QStringLiteral("New Web Booking Email Body"),
         QStringLiteral("Email Body that is sent when a user creates a Web Booking"),
         Body(QStringLiteral(" - New Booking / Quote"), true), Groups(false)},
        {QStringLiteral("NEW_WEB_BOOKING_SUBJECT"), QStringLiteral("New Web Booking Email Subject"),
         QStringLiteral("Email Subject that is sent when a user creates a Web Booking"),
         QStringLiteral("Booking Request Details for <% BOOKING.BOOKING_NO %>"), Groups(false)},
        {QStringLiteral("GENERAL_BOOKING"), QStringLiteral("General Booking Email Body"),
         QStringLiteral("Email Body for a Booking"), Body(confirm, false), Groups(false)},
        {QStringLiteral("GENERAL_BOOKING_SUBJECT"), QStringLiteral("General Booking Email Subject"),
         QStringLiteral("Email Subject for a Booking"), QStringLiteral("Booking Confirmation for <% BOOKING.BOOKING_NO %>"),
         Groups(false)},
    };
}

} // namespace

// Compares the whole name with case, and returns null when the group has no such tag. The pointer
// leads into this group's own list, so it is good only while the group lives and its tags are not
// changed.
const TTag* TTagGroup::FindTag(const QString& ATag) const
{
    for (const TTag& tag : Tags)
        if (tag.Name == ATag)
            return &tag;
    return nullptr;
}

// The list is built at the first call, and the language makes that safe when several threads
// arrive at once. It is not changed afterwards, so references and pointers into it stay good while
// the program runs.
const QList<TTemplateType>& TemplateTypes()
{
    static const QList<TTemplateType> types = MakeTypes();
    return types;
}

// Ignores case, unlike FindGroup and FindTag, so "new_web_booking" finds NEW_WEB_BOOKING. Returns
// null for an unknown identifier, which callers have to check.
const TTemplateType* FindType(const QString& AIdentifier)
{
    for (const TTemplateType& type : TemplateTypes())
        if (type.Identifier.compare(AIdentifier, Qt::CaseInsensitive) == 0)
            return &type;
    return nullptr;
}

// Built once at the first call, in the same way as the template types, and shared from then on.
const QList<TTagGroup>& TagGroups()
{
    static const QList<TTagGroup> groups = MakeGroups();
    return groups;
}

// The name must match in case as well, and an unknown group gives null. The result points into the
// shared list and must not be deleted.
const TTagGroup* FindGroup(const QString& AName)
{
    for (const TTagGroup& group : TagGroups())
        if (group.Name == AName)
            return &group;
    return nullptr;
}

// Writes a tag in the form that TagExpression finds and SplitTag takes apart: "CLIENT" and
// "CLIENT_NO" give "<% CLIENT.CLIENT_NO %>". It does not check that the group or the tag exists.
QString TagText(const QString& AGroup, const QString& ATag)
{
    return QStringLiteral("<% ") + AGroup + QLatin1Char('.') + ATag + QStringLiteral(" %>");
}

// Finds anything between the opening and closing marks, with the whole tag as the first capture.
const QRegularExpression& TagExpression()
{
    // Capital letters match through the second class, which takes everything except angle
    // brackets. That exclusion also keeps a match from running on into the next tag: "<% A.B %>,
    // <% A.C %>" gives two matches. A match need not contain a dot, so "<% NAME %>" is found too
    // and SplitTag then turns it down.
    static const QRegularExpression expression(QStringLiteral("(<%\\s*[a-z0-9]*[^<>]*%>)"));
    return expression;
}

// Takes "<% BOOKING.SOURCE %>" apart into "BOOKING" and "SOURCE". The marks may be absent, so
// "BOOKING.SOURCE" gives the same. Without a dot it returns false and leaves both results
// untouched. True means only that a dot was there: either part may be empty or unknown, which
// FindGroup and FindTag have to settle.
bool SplitTag(const QString& AMatch, QString& AGroup, QString& ATag)
{
    QString inner = AMatch;
    if (inner.startsWith(QLatin1String("<%")))
        inner = inner.mid(2);
    if (inner.endsWith(QLatin1String("%>")))
        inner.chop(2);
    // The blanks lie inside the marks, so they can be trimmed only after the marks are cut off.
    inner = inner.trimmed();
    const qsizetype dot = inner.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    // Splits at the first dot, so "A.B.C" gives "A" and "B.C". Trimming each part also accepts
    // blanks around the dot.
    AGroup = inner.left(dot).trimmed();
    ATag = inner.mid(dot + 1).trimmed();
    return true;
}

} // namespace TextTemplateCatalogue
