#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/qmExceptions.h"

#include <memory>

class TTariffPeriod;
class TTariffTemplateItem;

VCL_DECLARE_EXCEPTION(ETariffTemplate, EQuorvelBusinessObject)

// Rows of TMPLHDR: the shape of a family of tariffs, with its items and periods as child
// objects that follow the template's current row.
class TTariffTemplate : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TTariffTemplate(TqmBusinessComponent* AParent = nullptr);
    ~TTariffTemplate() override;

    QString GetKeyFieldName() override { return QStringLiteral("TARIFF_TEMPLATE_PKEY"); }

    // Failures raise ETariffTemplate "Unable to load Tariff Template: %s".
    void LoadAllTariffTemplates();
    // With AOpenTogether the header, items and periods come in one request.
    void LoadTariffTemplateByID(const QString& AID, bool AOpenTogether);

    // The child objects, reloaded first when the current key is not the one they hold.
    TTariffTemplateItem* GetItems();
    TTariffPeriod* GetPeriods();
    // Loads the items and periods of the current template again, dropping pending changes.
    void ReloadChildren();
    // Drops every pending edit of the header, its items and its periods, also header changes an
    // earlier failed save already posted: the rows are read again as stored.
    void CancelPendingEdits();

    void AddItem(const QString& AItemRef, bool ADefaultRequired);
    // Every chargeable item flagged as a default template item.
    void AddDefaultItems();
    bool IsModified();
    // A tariff of this template is used by a booking.
    bool IsAssignedToBookings();

    QString GetTemplateRef() { return GetFieldAsString(QStringLiteral("Tmpl_Ref")); }
    void SetTemplateRef(const QString& AValue) { SetFieldAsString(QStringLiteral("Tmpl_Ref"), AValue); }
    QString GetDescription() { return GetFieldAsString(QStringLiteral("Description")); }
    void SetDescription(const QString& AValue) { SetFieldAsString(QStringLiteral("Description"), AValue); }
    QString GetSpecificPeriodPriority() { return GetFieldAsString(QStringLiteral("SPECIFIC_PERIOD_PRIORITY")); }
    void SetSpecificPeriodPriority(const QString& AValue)
    {
        SetFieldAsString(QStringLiteral("SPECIFIC_PERIOD_PRIORITY"), AValue);
    }
    bool GetExactMatchForExtraDays() { return GetFieldAsInteger(QStringLiteral("EXACT_MATCH_FOR_EXTRA_DAYS")) == -1; }
    void SetExactMatchForExtraDays(bool AValue)
    {
        SetFieldValue(QStringLiteral("EXACT_MATCH_FOR_EXTRA_DAYS"), AValue ? -1 : 0);
    }
    TDateTime GetUpdatedAt() { return GetFieldAsDateTime(QStringLiteral("UPDATEDAT")); }
    void SetUpdatedAt(TDateTime AValue) { SetFieldValue(QStringLiteral("UPDATEDAT"), QVariant::fromValue(AValue)); }
    QString GetUpdatedSiteID() { return GetFieldAsString(QStringLiteral("UPDATEDSITEID")); }
    void SetUpdatedSiteID(const QString& AValue) { SetFieldAsString(QStringLiteral("UPDATEDSITEID"), AValue); }

protected:
    // Header, items and periods, each only when changed, in one transaction; then the
    // TARIFF_CACHE revision. ETariffTemplate "Unable to commit Tariff Template and Tariff
    // Template Items", the cause logged.
    void DoApplyUpdates() override;
    // A new key, empty items and periods, and the default items.
    void DoAfterAppend() override;

private:
    TTariffTemplateItem* ItemObject();
    TTariffPeriod* PeriodObject();

    std::unique_ptr<TTariffTemplateItem> m_items;
    std::unique_ptr<TTariffPeriod> m_periods;
    QString m_itemsKey;
    QString m_periodsKey;
};
