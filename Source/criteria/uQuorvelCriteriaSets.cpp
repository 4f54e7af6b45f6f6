/*
 * Fills the client criteria manager with the search criteria of the program: each item ties a
 * caption and a control type to an SQL column or expression. RegisterQuorvelCriteriaUnit names the
 * manager class and then runs one Register function per group of sets, in a fixed order. These
 * write their items through TSetWriter, whose chained calls each end in one RegisterItem call.
 * Choice lists pair a shown text with a value; the registering function owns those it builds and
 * passes plain pointers to them. The client and vehicle sets also call the outside sources while
 * they register.
 */
#include "Source/criteria/uQuorvelCriteriaSets.h"

#include "Common/qmLookupStringList.h"
#include "Common/uVCLApplication.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "Source/criteria/uQuorvelCriteriaControlManager.h"
#include "vcl/Exceptions.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace {

namespace T = CriteriaControlType;
using TEntries = std::initializer_list<std::pair<const char*, const char*>>;

using TLookup = std::unique_ptr<TqmLookupStringList>;

// Entries keep the order given, and the literals are read as UTF-8. The caller owns the list and
// has to hold it in a variable while it hands out get().
TLookup Lookup(TEntries AEntries)
{
    auto list = std::make_unique<TqmLookupStringList>();
    for (const auto& [display, value] : AEntries)
        list->AddLookup(QString::fromUtf8(display), QString::fromUtf8(value));
    return list;
}

// A blank entry, then each text as both display and value.
TLookup BlankThen(const QStringList& ATexts)
{
    // An empty ATexts still gives a list with the blank entry in it, which differs from the null
    // list that is registered when there is no source at all.
    auto list = std::make_unique<TqmLookupStringList>();
    list->AddLookup(QString(), QString());
    for (const QString& text : ATexts)
        list->AddLookup(text, text);
    return list;
}

// The list is built at the first call and shared by the sets that use it, until the program ends.
// Callers get a plain pointer and must not delete it. Its values are the database Booleans, -1 and
// 0, held as text.
const TqmLookupStringList* YesNo()
{
    static const TLookup list = Lookup({{"", ""}, {"Yes", "-1"}, {"No", "0"}});
    return list.get();
}

// The invoice type list in two lengths: eleven entries, the blank one included, or twelve with the
// component invoice.
TLookup InvoiceTypes(bool AWithComponentInvoice)
{
    TLookup list = Lookup({{"", ""},
                           {"Sales Invoice", "3"},
                           {"Credit Note", "11"},
                           {"Sundry Sales Invoice", "10"},
                           {"Sundry Credit Note", "12"},
                           {"Consolidated Invoice", "14"},
                           {"Purchase Invoice", "15"},
                           {"Purchase Credit Note", "16"},
                           {"Sundry Purchase Invoice", "17"},
                           {"Sundry Purchase Credit Note", "18"},
                           {"Interim Bill", "1"}});
    // Added at the end, so the order of the other entries is the same in both lists.
    if (AWithComponentInvoice)
        list->AddLookup(QStringLiteral("Component Invoice"), QStringLiteral("13"));
    return list;
}

// Registration of one set's items, with the defaults the sets share.
class TSetWriter
{
public:
    // The manager is only borrowed. The set name is fixed here, so one writer serves one set; a
    // temporary writer lives until the end of its whole chain, which is why the methods can return
    // references to it.
    TSetWriter(TQuorvelClientCriteriaManager* AManager, QString ASet) : m_manager(AManager), m_set(std::move(ASet)) {}

    // A text edit with partial matching on, no default and no choice list.
    TSetWriter& Prefix(const char* AItem, const char* ACaption, const char* AField)
    {
        Add(AItem, ACaption, AField, T::Edit, QVariant(), nullptr, true);
        return *this;
    }
    // Like Prefix but with partial matching off; this is also the short form that can hide an
    // item.
    TSetWriter& Exact(const char* AItem, const char* ACaption, const char* AField, bool AVisible = true)
    {
        Add(AItem, ACaption, AField, T::Edit, QVariant(), nullptr, false, AVisible);
        return *this;
    }
    // The general form behind Prefix and Exact. The optional arguments are positional, so an item
    // that needs a late one, such as AValueKind, has to spell out those before it. An invalid
    // QVariant stands for no default.
    TSetWriter& Add(const char* AItem, const char* ACaption, const char* AField, const QString& AType,
                    const QVariant& ADefault = QVariant(), const TStrings* ALookup = nullptr,
                    bool APartialMatch = false, bool AVisible = true, quint8 AValueKind = 0, bool ANullTest = false)
    {
        // RegisterItem takes the field before the caption, while Add takes the caption first. Both
        // are strings, so the compiler would not notice a swap. The two literal false arguments
        // are the same for every item written here.
        m_manager->RegisterItem(m_set, QString::fromUtf8(AItem), QString::fromUtf8(AField), QString::fromUtf8(ACaption),
                                AType, ADefault, false, false, ALookup, APartialMatch, AVisible, AValueKind, ANullTest);
        return *this;
    }

private:
    TQuorvelClientCriteriaManager* m_manager;
    QString m_set;
};

// The three sets share item names but not field texts: the first two reach their tables by alias,
// the third mostly by full table name. A field text therefore has to fit the query of its own set
// and cannot simply be copied across.
void RegisterInvoiceSets(TQuorvelClientCriteriaManager* AManager)
{
    const TLookup types = InvoiceTypes(true);
    // The Printed column is compared with P and N instead of -1 and 0, so it needs its own list.
    // Its item also keeps value kind 0, where the items using YesNo() pass 1.
    const TLookup printed = Lookup({{"", ""}, {"Yes", "P"}, {"No", "N"}});
    // The booking number must match in full here, while the two sets below accept part of it. Type
    // starts at -1, which is none of the listed values. The Finalised expression yields -1 or 0 to
    // match YesNo(): an invoice numbered 'A100' gives -1 and is found by Yes, one with an empty
    // number gives 0 and is found by No.
    TSetWriter(AManager, QStringLiteral("InvoiceSearch"))
        .Add("InvoiceDateRange", "Invoice Date", "ih.\"InvoiceDate\"", T::OptionalDateRange)
        .Prefix("InvoiceNo", "Invoice No", "ih.\"InvoiceNo\"")
        .Prefix("QuoteID", "Quote ID", "ih.INVOICE_ID")
        .Prefix("ClientNo", "Client No", "c.\"Client No\"")
        .Prefix("ClientName", "Client Name", "c.\"Name\"")
        .Prefix("ClientAccountNo", "Client Account No", "c.\"Account No\"")
        .Prefix("SupplierNo", "Supplier No", "s.\"Supplier No\"")
        .Prefix("SupplierName", "Supplier Name", "s.\"Name\"")
        .Prefix("SupplierAccountNo", "Supplier Account No", "s.\"Account No\"")
        .Exact("BookingNo", "Booking No", "ih.\"BookingNo\"")
        .Prefix("RegistrationNo", "Registration No", "ih.REGISTRATION_NO")
        .Prefix("CurrentRegNo", "Current Reg No", "ih.CURRENT_REG_NO")
        .Add("SiteID", "Sites", "ih.\"Site_ID\"", T::SiteMultiSelectRange)
        .Prefix("BankingRef", "Banking Sheet No.", "ih.\"Cash Sheet Id\"")
        .Add("NetTotal", "NetTotal", "ih.\"NetTotal\"", T::CurrencyEdit, 0)
        .Add("Type", "Type", "ih.\"Type\"", T::IntegerLookupComboBox, -1, types.get())
        // An invoice without a number, empty or NULL, is not finalised.
        .Add("Finalised", "Finalised",
             "(case when ((ih.\"InvoiceNo\" = '') or (ih.\"InvoiceNo\" is null)) then 0 else -1 end)",
             T::StringLookupComboBox, QVariant(), YesNo(), false, true, 1)
        .Add("Posted", "Posted", "ih.\"Invs Posted\"", T::StringLookupComboBox, QVariant(), YesNo(), false, true, 1)
        .Add("Emailed", "Emailed", "ih.\"EMAILED\"", T::StringLookupComboBox, QVariant(), YesNo(), false, true, 1)
        .Add("Printed", "Printed", "ih.\"Printed\"", T::StringLookupComboBox, QVariant(), printed.get())
        .Add("CentralResBooking", "C.Res Bookings", "b.\"CResBooking\"", T::YesNoAnyControl)
        .Add("InterimBilled", "Interim Billed", "ih.\"INTERIM_BILLED\"", T::YesNoAnyControl)
        .Prefix("OrderNo", "Order No", "ih.\"ORDER_NUMBER\"");

    // The date range works on the scheduled event and not on the invoice date.
    TSetWriter(AManager, QStringLiteral("InterimBillingSearch"))
        .Add("InterimBillingDateRange", "Interim Billing Date", "se.\"SCHEDULED_EVENT_DATE\"", T::OptionalDateRange)
        .Prefix("ClientNo", "Client No", "c.\"Client No\"")
        .Prefix("ClientName", "Client Name", "c.\"Name\"")
        .Prefix("ClientAccountNo", "Client Account No", "c.\"Account No\"")
        .Prefix("BookingNo", "Booking No", "ih.\"BookingNo\"")
        .Add("SiteID", "Sites", "ih.\"Site_ID\"", T::SiteMultiSelectRange)
        .Add("CentralResBooking", "C.Res Bookings", "b.\"CResBooking\"", T::YesNoAnyControl)
        .Prefix("OrderNo", "Order No", "ih.ORDER_NUMBER")
        .Add("FinalPartBill", "Final Bill", "ih.\"FinalPBInv\"", T::YesNoAnyControl);

    // A second list is needed because this set does not offer the component invoice that the first
    // list contains.
    const TLookup postingTypes = InvoiceTypes(false);
    // Posted is the one yes/no item here with a default. It is given as the shown text "No", not
    // as the value "0" behind it.
    TSetWriter(AManager, QStringLiteral("InvoicesToPostSearch"))
        .Add("InvoiceDateRange", "Invoice Date", "\"Invoice Header\".\"InvoiceDate\"", T::OptionalDateRange)
        .Prefix("InvoiceNo", "Invoice No", "\"Invoice Header\".\"InvoiceNo\"")
        .Prefix("BookingNo", "Booking No", "\"Invoice Header\".\"BookingNo\"")
        .Prefix("ClientName", "Name", "\"Name\"")
        .Prefix("ClientAccountNo", "Account No", "\"Account No\"")
        .Add("SiteID", "Sites", "\"Site Details\".\"Site ID\"", T::SiteMultiSelectRange)
        .Prefix("BankingRef", "Banking Sheet No.", "\"Invoice Header\".\"Cash Sheet Id\"")
        .Add("NetTotal", "NetTotal", "\"Invoice Header\".\"NetTotal\"", T::CurrencyEdit, 0)
        .Add("Type", "Type", "\"Invoice Header\".\"Type\"", T::IntegerLookupComboBox, -1, postingTypes.get())
        .Add("Posted", "Posted", "\"Invoice Header\".\"Invs Posted\"", T::StringLookupComboBox, QStringLiteral("No"),
             YesNo(), false, true, 1);
}

// The columns carry no table alias, so the query that takes these conditions must have only one
// column of each name in reach.
void RegisterSupplierSet(TQuorvelClientCriteriaManager* AManager)
{
    TSetWriter(AManager, QStringLiteral("SupplierSearch"))
        .Prefix("SupplierNo", "Supplier No", "\"Supplier No\"")
        .Prefix("SupplierName", "Supplier Name", "\"Name\"")
        .Prefix("AccountNo", "Account No", "\"Account No\"");
}

// The three sets offer the same client items but find the booking number in different places: the
// first and the last compare s.RELATED_ITEM_ID, the middle one the booking's own column.
void RegisterBillingSets(TQuorvelClientCriteriaManager* AManager)
{
    TSetWriter(AManager, QStringLiteral("BillingScheduleSearch"))
        .Add("DueDateRange", "Due Date", "SCHEDULE_DATE", T::OptionalDateRange)
        .Add("BookingRequiredCheckinDateRange", "Booking Required CI Date", "\"Required CI Date\"",
             T::OptionalDateRange)
        .Prefix("ClientNo", "Client No", "c.\"Client No\"")
        .Prefix("ClientName", "Client Name", "c.\"Name\"")
        .Prefix("AccountNo", "Account No", "c.\"Account No\"")
        .Prefix("BookingNo", "Booking No", "s.RELATED_ITEM_ID");

    // This set has no date range, and it is the only billing set with a choice list.
    TSetWriter(AManager, QStringLiteral("BillingInterimBillingEnablerSearch"))
        .Prefix("ClientNo", "Client No", "c.\"Client No\"")
        .Prefix("ClientName", "Client Name", "c.\"Name\"")
        .Prefix("AccountNo", "Account No", "c.\"Account No\"")
        .Prefix("BookingNo", "Booking No", "b.\"Booking No\"")
        .Add("LegacyPartBill", "Legacy Part Billed", "b.\"PartBill\"", T::StringLookupComboBox, QVariant(), YesNo(),
             false, true, 1);

    // The same items as in BillingScheduleSearch, without the due date.
    TSetWriter(AManager, QStringLiteral("BookingsLastBilledUpToSearch"))
        .Add("BookingRequiredCheckinDateRange", "Booking Required CI Date", "\"Required CI Date\"",
             T::OptionalDateRange)
        .Prefix("ClientNo", "Client No", "c.\"Client No\"")
        .Prefix("ClientName", "Client Name", "c.\"Name\"")
        .Prefix("AccountNo", "Account No", "c.\"Account No\"")
        .Prefix("BookingNo", "Booking No", "s.RELATED_ITEM_ID");
}

// The client search, with one item that depends on a setting of the client details.
void RegisterClientSet(TQuorvelClientCriteriaManager* AManager, const TCriteriaSetSources& ASources)
{
    // The first entry has a text of its own instead of a blank, and the item's default below names
    // that text, so the two must be changed together.
    const TLookup clientTypes = Lookup({{"Both", ""}, {"Private", "P"}, {"Company", "C"}});
    // The blank entry carries a marker as its value, unlike the blank entries of the other lists,
    // so this list cannot be built with BlankThen.
    const TLookup redacted = Lookup({{"", "$$NULL$$"}, {"Pending", "PENDING"}, {"Redacted", "REDACTED"}});
    // The writer is a named variable because one more item may follow after the chain.
    TSetWriter writer(AManager, QStringLiteral("ClientSearch"));
    // BadRisk is the only item that turns ANullTest on; the arguments before it repeat the
    // defaults merely to reach that position.
    writer
        .Add("ClientType", "Client Type", "c.\"Client Type\"", T::StringLookupComboBox, QStringLiteral("Both"),
             clientTypes.get())
        .Prefix("ClientNo", "Client No", "c.\"Client No\"")
        .Prefix("AccountNo", "Account No", "c.\"Account No\"")
        .Prefix("ClientName", "Name", "c.\"Name\"")
        .Prefix("ClientName2", "Forename(s)", "c.\"Name2\"")
        .Add("Redacted", "Redacted", "c.\"BVRLARiscMSG\"", T::StringLookupComboBox, QVariant(), redacted.get())
        .Prefix("LicenceNumber", "Licence No.", "c.\"Licence No\"")
        .Prefix("PostCode", "Post Code", "c.\"Contact Post Code\"")
        .Add("BadRisk", "Bad Risk", "br.\"Licence No\"", T::YesNoAnyControl, QVariant(), nullptr, false, true, 0, true)
        .Add("DOB", "Date of Birth", "c.\"DOB\"", T::OptionalDate, 0)
        .Prefix("Mobile", "Mobile", "c.\"Contact Mobile No\"")
        .Prefix("Phone", "Phone", "c.\"Contact Telephone No\"")
        .Add("OnStop", "On Stop", "c.\"ClientStatus\"", T::CheckBox, false);
    // The source is tested before the call because calling an empty std::function throws. The
    // setting is read once, during registration: a later change does not add or remove the item
    // until the sets are registered again.
    if (ASources.ClientAccountRefEnabled && ASources.ClientAccountRefEnabled())
        writer.Prefix("account_ref", "Account Ref", "c.account_ref");
}

// The vehicle search, whose group and model choices come from outside sources at the time of
// registration.
void RegisterBookVehicleSet(TQuorvelClientCriteriaManager* AManager, const TCriteriaSetSources& ASources)
{
    // Once the application is terminating, the sources are not called and this set is left out;
    // the caller still goes on with the sets after it.
    if (Application().Terminated())
        return;
    // Both lists are declared outside the try block because the registration below still needs
    // them. One without a source stays null, and get() then passes nullptr, the same as an item
    // without choices.
    TLookup groups;
    TLookup models;
    // An error here leaves RegisterQuorvelCriteriaSets as well, so the sets registered before this
    // one stay and those after it are not reached.
    try {
        // Without a source the window fills the choices itself, and the chosen text is the value.
        if (ASources.VehicleGroups)
            groups = BlankThen(ASources.VehicleGroups());
        // Only the models are sorted; the groups keep the order of their source. The sort is
        // case-sensitive: "van", "Bus", "Car" become "Bus", "Car", "van", with the blank entry put
        // in front afterwards.
        if (ASources.VehicleGroupModels) {
            QStringList modelNames = ASources.VehicleGroupModels();
            modelNames.sort();
            models = BlankThen(modelNames);
        }
    } catch (const std::exception& e) {
        // The set is left out; the reason travels on as a plain exception.
        throw Exception(QString::fromUtf8(e.what()));
    }
    // Each value is a ready list of quoted SQL literals, so one choice can cover several statuses:
    // "On Fleet" is "Available" plus 'ON HIRE'. A new status needs its own quotes and comma inside
    // the text.
    const TLookup status = Lookup({{"", ""},
                                   {"Available", " 'READY', 'RETURNED', 'AVAILABLE' "},
                                   {"On Fleet", " 'READY', 'RETURNED', 'AVAILABLE', 'ON HIRE' "},
                                   {"Off Fleet", " 'OFF_FLEET' "}});
    // EntryDate has no caption because it is registered as invisible.
    TSetWriter(AManager, QStringLiteral("BookVehicleSearch"))
        .Add("Group", "Group", "\"Group\"", T::ComboBox, QVariant(), groups.get())
        .Add("Model", "Model", "\"Model\"", T::ComboBox, QVariant(), models.get())
        .Add("Status", "Status", "\"Status\"", T::ComboBoxInControl, QVariant(), status.get())
        .Add("SiteID", "Site ID", "\"Current Site\"", T::SiteMultiSelectRange)
        .Add("EntryDate", "", "\"Entry Date\"", T::Date, 1, nullptr, false, false)
        .Prefix("CURRENT_REG_NO", "Registration No", "\"CURRENT_REG_NO\"");
}

// Vehicle ID is hidden and matched in full, whereas the visible text items accept part of a value.
void RegisterSalesEnquirySet(TQuorvelClientCriteriaManager* AManager)
{
    // The statuses are numbers held as text, in line with the string lookup control that shows
    // them.
    const TLookup status = Lookup({{"", ""}, {"Enquiry", "0"}, {"Closed", "1"}, {"Sold", "2"}});
    TSetWriter(AManager, QStringLiteral("SalesEnquiriesSearch"))
        .Add("SalesEnquiryDateRange", "Sales Enquiry Date", "\"SALES_ENQUIRY_DATE\"", T::OptionalDateRange)
        .Prefix("ClientName", "Client Name", "\"Name\"")
        .Prefix("VehicleRegistration", "Vehicle Registration", "\"Registration No\"")
        .Prefix("VehicleModel", "Vehicle Model", "\"Model\"")
        .Exact("VehicleID", "Vehicle ID", "\"Vehicle Stock Code\"", false)
        .Add("Status", "Status", "\"SALES_ENQUIRY_STATUS\"", T::StringLookupComboBox, QVariant(), status.get());
}

// The three client items on their own, with the same fields as in the billing sets.
void RegisterConsolidatedInvoicingSet(TQuorvelClientCriteriaManager* AManager)
{
    TSetWriter(AManager, QStringLiteral("ConsolidatedInvoicingSearch"))
        .Prefix("ClientNo", "Client No", "c.\"Client No\"")
        .Prefix("ClientName", "Client Name", "c.\"Name\"")
        .Prefix("AccountNo", "Account No", "c.\"Account No\"");
}

} // namespace

// ASources is used only during this call and is not kept. An exception from a source ends the
// registration at that point, with the earlier sets already in the manager.
void RegisterQuorvelCriteriaSets(const TCriteriaSetSources& ASources)
{
    TQuorvelClientCriteriaManager* manager = QuorvelClientCriteriaManager();
    RegisterInvoiceSets(manager);
    RegisterSupplierSet(manager);
    RegisterBillingSets(manager);
    RegisterClientSet(manager, ASources);
    RegisterBookVehicleSet(manager, ASources);
    RegisterSalesEnquirySet(manager);
    RegisterConsolidatedInvoicingSet(manager);
}

void RegisterQuorvelCriteriaUnit(const TCriteriaSetSources& ASources)
{
    // The class has to be known first, because registering the sets fetches the manager.
    RegisterQuorvelCriteriaManagerClass(&TQuorvelClientCriteriaManager::staticMetaObject);
    RegisterQuorvelCriteriaSets(ASources);
}

// The managers are freed while the class is still registered, the criteria manager before the
// control manager, and the class is cleared last.
void UnregisterQuorvelCriteriaUnit()
{
    FreeQuorvelCriteriaManager();
    FreeQuorvelCriteriaControlManager();
    RegisterQuorvelCriteriaManagerClass(nullptr);
}
