/*
 * Turns a tag name into text for a template by reading a business object, and registers the
 * built-in template types with the template manager. A provider's class info names its catalogue
 * group; GetTagValue finds the tag in that group, checks the data object through Object() and
 * hands the tag to the virtual Value. Overrides compute the kinds that need more than a plain
 * field and pass the rest back to the shared base. RegisterTemplates has to run before a provider
 * can be created by its group name.
 */
#include "Source/reports/uTemplateTagValueProviders.h"

#include "Source/billing/uPayments.h"
#include "Source/booking/uBookCresAction.h"
#include "Source/booking/uBookVehicle.h"
#include "Source/booking/uBooking.h"
#include "Source/clients/uClient.h"
#include "Source/organisation/uSite.h"
#include "Source/organisation/uSiteManager.h"
#include "Source/reports/uRichViewTemplate.h"
#include "Source/tariffs/uDescItems.h"
#include "Source/vehicles/uVehicle.h"
#include "Source/vehicles/uVehicleGroup.h"
#include "texttemplates/TextTemplateCatalogue.h"
#include "texttemplates/TextTemplateValues.h"

namespace C = TextTemplateCatalogue;
namespace V = TextTemplateValues;

// ---------------------------------------------------------------- the shared base

void TCatalogueTagValueProvider::GetTagValue(const QString& ATagName, QString& AValue)
{
    // metaObject() is virtual, so the group is that of the concrete provider, not of this base.
    // AValue is written only when the group, the tag and a fitting data object are all found.
    // Otherwise the caller's text stays, unlike a Value that returns an empty string, which does
    // replace it.
    const C::TTagGroup* group = C::FindGroup(GetTagGroupName(metaObject()));
    const C::TTag* tag = group ? group->FindTag(ATagName) : nullptr;
    if (tag && Object())
        AValue = Value(*tag);
}

// Needs a non-null Object(). GetTagValue checks that before calling Value, and the overrides rely
// on the same check.
QString TCatalogueTagValueProvider::Value(const C::TTag& ATag)
{
    return Object()->GetFieldAsString(ATag.Field);
}

TQuorvelBusinessObject* TCatalogueTagValueProvider::Object() const
{
    // DataObject is a QPointer, so a destroyed object reads as null here. inherits() accepts the
    // class itself and its descendants, and the static_cast depends on that test. A provider whose
    // GetDataObjectClass gives nullptr yields no object, so its tags stay unreplaced.
    const QMetaObject* cls = GetDataObjectClass();
    QObject* object = DataObject.data();
    return object && cls && object->metaObject()->inherits(cls) ? static_cast<TQuorvelBusinessObject*>(object)
                                                                : nullptr;
}

// ---------------------------------------------------------------- BOOKING

const QMetaObject* TBookingTemplateTagValueProvider::GetDataObjectClass() const
{
    return &TBooking::staticMetaObject;
}

namespace {

// Copies the booking's charge lines into plain entries and leaves the wording to ChargeLinesValue.
// The description items are loaded once, before the loop, and then searched for each line.
QString ChargeLines(TBooking& ABooking)
{
    if (!ABooking.HasChargeLines())
        return QString();
    std::unique_ptr<TDescItem> items = TDescItemManager::GetInstance()->NewDescItem();
    items->LoadAllDescItems(true);
    TChargeLine* lines = ABooking.GetChargeLines();
    QList<V::TChargeLine> entries;
    for (lines->First(); !lines->Eof(); lines->Next()) {
        V::TChargeLine entry;
        // Locate moves items to the matching record, so GetDescription belongs to this line only
        // after a successful search. A line without a match still gets its entry and amounts, just
        // no description.
        if (!items->IsEmpty() && items->Locate(QStringLiteral("Item_Ref"), lines->GetItemRef()))
            entry.ItemDescription = items->GetDescription();
        entry.RateCalcDescription = lines->GetRateCalcDescription();
        entry.Net = lines->GetNet();
        entry.VAT = lines->GetVAT();
        entries << entry;
    }
    return V::ChargeLinesValue(entries);
}

} // namespace

QString TBookingTemplateTagValueProvider::Value(const C::TTag& ATag)
{
    // The cast relies on Object() having tested against TBooking. Computed kinds such as Source or
    // ChargeableDays do not look at ATag.Field.
    auto* booking = static_cast<TBooking*>(Object());
    switch (ATag.Kind) {
    case C::TValueKind::Date:
        return V::DateValue(booking->GetFieldAsDateTime(ATag.Field));
    case C::TValueKind::Time:
        return V::TimeValue(booking->GetFieldAsString(ATag.Field));
    case C::TValueKind::Money:
        return V::MoneyValue(Currency(booking->GetFieldAsFloat(ATag.Field)));
    case C::TValueKind::ChargeLines:
        return ChargeLines(*booking);
    case C::TValueKind::Source:
        return booking->GetSourceDescription();
    case C::TValueKind::ChargeableDays:
        return QString::number(booking->GetNumberOfDays());
    case C::TValueKind::MileageAllowance:
        return V::MileageValue(booking->GetMileageAllowance());
    // For this kind ATag.Field names a field of the invoice site, not of the booking. When no site
    // is found the tag becomes empty text.
    case C::TValueKind::InvoiceSite: {
        const std::unique_ptr<TSite> site = TSiteManager::GetInstance()->GetSite(booking->GetInvoiceSite());
        return site ? site->GetFieldAsString(ATag.Field) : QString();
    }
    default:
        return TCatalogueTagValueProvider::Value(ATag);
    }
}

// ---------------------------------------------------------------- the others

const QMetaObject* TClientTemplateTagValueProvider::GetDataObjectClass() const
{
    return &TClient::staticMetaObject;
}

QString TClientTemplateTagValueProvider::Value(const C::TTag& ATag)
{
    if (ATag.Kind == C::TValueKind::DisplayName)
        return static_cast<TClient*>(Object())->GetDisplayName();
    return TCatalogueTagValueProvider::Value(ATag);
}

const QMetaObject* TBookVehicleTemplateTagValueProvider::GetDataObjectClass() const
{
    return &TBookVehicle::staticMetaObject;
}

QString TBookVehicleTemplateTagValueProvider::Value(const C::TTag& ATag)
{
    // The field's value is the key for the site lookup and is not itself the text shown.
    if (ATag.Kind == C::TValueKind::SiteName)
        return TSiteManager::GetInstance()->GetSiteName(Object()->GetFieldAsString(ATag.Field));
    return TCatalogueTagValueProvider::Value(ATag);
}

const QMetaObject* TSiteTemplateTagValueProvider::GetDataObjectClass() const
{
    return &TSite::staticMetaObject;
}

const QMetaObject* TBookingRejectionTemplateTagValueProvider::GetDataObjectClass() const
{
    return &TBookCresAction::staticMetaObject;
}

const QMetaObject* TVehicleTemplateTagValueProvider::GetDataObjectClass() const
{
    return &TVehicle::staticMetaObject;
}

const QMetaObject* TBookingPaymentTemplateTagValueProvider::GetDataObjectClass() const
{
    return &TPayment::staticMetaObject;
}

QString TBookingPaymentTemplateTagValueProvider::Value(const C::TTag& ATag)
{
    // Other kinds read one field of the current payment record, while Payments walks all records
    // from the first, moving the data object's own cursor.
    if (ATag.Kind != C::TValueKind::Payments)
        return TCatalogueTagValueProvider::Value(ATag);
    auto* payments = static_cast<TPayment*>(Object());
    QList<V::TPayment> entries;
    for (payments->First(); !payments->Eof(); payments->Next()) {
        V::TPayment entry;
        // A payment type not listed here still produces an entry, with Kind left as the entry was
        // constructed.
        switch (payments->GetPaymentType()) {
        case TPayment::ptPayment: entry.Kind = V::TPaymentKind::Payment; break;
        case TPayment::ptDeposit: entry.Kind = V::TPaymentKind::Deposit; break;
        case TPayment::ptRefund: entry.Kind = V::TPaymentKind::Refund; break;
        case TPayment::ptRefDep: entry.Kind = V::TPaymentKind::RefundedDeposit; break;
        default: break;
        }
        // Only held and returned have a counterpart; any other status becomes Unknown.
        const int status = payments->GetPaymentStatus();
        entry.Status = status == TPayment::psHeld       ? V::TPaymentStatus::Held
                       : status == TPayment::psReturned ? V::TPaymentStatus::Returned
                                                        : V::TPaymentStatus::Unknown;
        entry.Method = payments->GetMethodOfPayment();
        entry.Amount = payments->GetAmount();
        entries << entry;
    }
    return V::PaymentsValue(entries);
}

const QMetaObject* TVehicleGroupTemplateTagValueProvider::GetDataObjectClass() const
{
    return &TVehicleGroup::staticMetaObject;
}

// ---------------------------------------------------------------- registration

void RegisterTemplateTagValueProviders()
{
    // Passes classes, not instances: the group name is read from the class info. A new concrete
    // provider has to be added to this list, or CreateProvider returns nullptr for its group.
    for (const QMetaObject* cls :
         {&TBookingTemplateTagValueProvider::staticMetaObject, &TClientTemplateTagValueProvider::staticMetaObject,
          &TBookVehicleTemplateTagValueProvider::staticMetaObject, &TSiteTemplateTagValueProvider::staticMetaObject,
          &TBookingRejectionTemplateTagValueProvider::staticMetaObject,
          &TVehicleTemplateTagValueProvider::staticMetaObject, &TBookingPaymentTemplateTagValueProvider::staticMetaObject,
          &TVehicleGroupTemplateTagValueProvider::staticMetaObject})
        RegisterTemplateTagValueProvider(cls);
}

void RegisterBuiltInTemplates()
{
    // Groups are registered per template type, so a group listed by two types is added once under
    // each. A type listing BOOKING and CLIENT gets those two groups, in that order.
    for (const C::TTemplateType& type : C::TemplateTypes()) {
        TTemplateRegistration* registration =
            TemplateManager()->RegisterTemplate(type.Identifier, type.DisplayName, type.Description, type.DefaultText);
        for (const QString& groupName : type.Groups) {
            // Each name a type lists must exist in the catalogue, because the result is used
            // directly.
            const C::TTagGroup* group = C::FindGroup(groupName);
            TTemplateTagGroupRegistration* groupRegistration = registration->AddTagGroup(group->Name, group->Caption);
            for (const C::TTag& tag : group->Tags)
                if (tag.Registered)
                    groupRegistration->AddTag(tag.Name, tag.Caption);
        }
    }
}

// A second run would register the same names again, which the registries reject with EqmRegistry.
void RegisterTemplates()
{
    TemplateManager()->RegisterRenderer(&TRichViewTemplateRenderer::staticMetaObject);
    RegisterTemplateTagValueProviders();
    RegisterBuiltInTemplates();
}
