#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/qmExceptions.h"

class TTariffTemplate;

VCL_DECLARE_EXCEPTION(ETariffTemplateItem, EQuorvelBusinessObject)

// Rows of TMPLITEM: the chargeable items (price-grid rows) of a tariff template.
class TTariffTemplateItem : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TTariffTemplateItem(TTariffTemplate* ATemplate = nullptr);

    QString GetKeyFieldName() override { return QStringLiteral("Item_Row_Ref"); }
    TTariffTemplate* GetTemplate() const { return m_template; }

    // ETariffTemplateItem "Unable to load Tariff Template Item: %s"; opened only when AOpen.
    void LoadTariffTemplateItemByTemplateID(const QString& AID, bool AOpen);

    // While on, a delete in a template that a booked tariff uses is refused.
    bool CheckBookingsOnDelete = false;

    QString GetTemplateRef() { return GetFieldAsString(QStringLiteral("Tmpl_Ref")); }
    QString GetItemRef() { return GetFieldAsString(QStringLiteral("Item_Ref")); }
    void SetItemRef(const QString& AValue) { SetFieldAsString(QStringLiteral("Item_Ref"), AValue); }
    bool GetDefaultRequired() { return GetFieldAsInteger(QStringLiteral("Default_Required")) != 0; }
    void SetDefaultRequired(bool AValue) { SetFieldValue(QStringLiteral("Default_Required"), AValue ? -1 : 0); }
    bool GetWebOptional() { return GetFieldAsInteger(QStringLiteral("WEB_OPTIONAL")) != 0; }
    void SetWebOptional(bool AValue) { SetFieldValue(QStringLiteral("WEB_OPTIONAL"), AValue ? -1 : 0); }
    int GetMaxItems() { return GetFieldAsInteger(QStringLiteral("MAX_ITEMS")); }
    void SetMaxItems(int AValue) { SetFieldValue(QStringLiteral("MAX_ITEMS"), AValue); }

protected:
    void DoDelete() override;
    void DoAfterAppend() override;

private:
    TTariffTemplate* m_template;
};
