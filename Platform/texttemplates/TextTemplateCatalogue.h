#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The one definition of the e-mail template types, their tag groups and tags, and what each
// tag's value is. The client registers it and its providers answer from it; the server's mail
// composer reads the same table, so the two cannot drift.
namespace TextTemplateCatalogue {

// What a tag's value is made of; Field names the column (or dataset field) it reads.
enum class TValueKind {
    Text,             // the field as text
    Date,             // the date part, short date format
    Time,             // a time text read as a time, long time format
    Money,            // currency with 2 decimals
    ChargeLines,      // the booking's charge-line list
    Source,           // the description of the booking's source
    ChargeableDays,   // the booking's chargeable days
    MileageAllowance, // "Unlimited" or the allowance
    InvoiceSite,      // Field of the booking's invoice site
    SiteName,         // "Site Name" of the site whose id is in Field
    DisplayName,      // the client's display name
    Payments          // the booking's payment list
};

struct TTag
{
    QString Name;
    QString Caption;
    TValueKind Kind = TValueKind::Text;
    QString Field;
    // False for tags a provider answers that no template type registers.
    bool Registered = true;
};

struct TTagGroup
{
    QString Name;
    QString Caption;
    QList<TTag> Tags;
    // The tag of this group named exactly ATag (case included); nullptr when there is none.
    const TTag* FindTag(const QString& ATag) const;
};

struct TTemplateType
{
    QString Identifier;
    QString DisplayName;
    QString Description;
    QString DefaultText;
    // Group names in registration order.
    QStringList Groups;
};

inline constexpr char GroupBooking[] = "BOOKING";
inline constexpr char GroupBookVehicle[] = "BOOKVEHICLE";
inline constexpr char GroupClient[] = "CLIENT";
inline constexpr char GroupSite[] = "SITE_DETAILS";
inline constexpr char GroupRejection[] = "BOOKING_REJECTION_DETAILS";
inline constexpr char GroupPayments[] = "PAYMENTS";
inline constexpr char GroupVehicles[] = "VEHICLES";
inline constexpr char GroupVehicleGroups[] = "VEHICLE_GROUPS";

// The eight built-in types in registration order.
const QList<TTemplateType>& TemplateTypes();
// The type ignoring case; nullptr when there is none.
const TTemplateType* FindType(const QString& AIdentifier);
// The eight tag groups (every tag their providers answer); nullptr for an unknown name (exact).
const QList<TTagGroup>& TagGroups();
const TTagGroup* FindGroup(const QString& AName);

// "<% GROUP.TAG %>".
QString TagText(const QString& AGroup, const QString& ATag);
// The tag expression: case-sensitive, greedy.
const QRegularExpression& TagExpression();
// A matched tag's group and tag name: the text between "<%" and "%>" trimmed, split at the
// first "."; false when it holds no ".".
bool SplitTag(const QString& AMatch, QString& AGroup, QString& ATag);

} // namespace TextTemplateCatalogue
