/*
 * Loads, appends and deletes the item rows of one tariff template. The owning template supplies
 * the key that ties a new row to it and decides whether a guarded delete may go ahead; with a null
 * template both steps are skipped.
 */
#include "Source/tariffs/uTariffTemplateItem.h"

#include "Common/uQuorvelDataProvider.h"
#include "Source/tariffs/uTariffTemplate.h"
#include "middleware/mwClientQuery.h"

TTariffTemplateItem::TTariffTemplateItem(TTariffTemplate* ATemplate)
    : TQuorvelBusinessObject(ATemplate), m_template(ATemplate)
{}

void TTariffTemplateItem::LoadTariffTemplateItemByTemplateID(const QString& AID, bool AOpen)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        auto* q = qobject_cast<TMWClientQuery*>(p->SelectDataset(
            QStringLiteral("TTariffTemplateItem.LoadTariffTemplateItemByTemplateID"), QString(), false));
        // Set even when AOpen is false, so the dataset already carries the key if it is opened
        // later.
        if (q && !q->Params().isEmpty())
            q->Params()[0].Value = AID;
        if (AOpen)
            p->OpenWithParams(q, {AID});
    } catch (const Exception& e) {
        throw ETariffTemplateItem(QStringLiteral("Unable to load Tariff Template Item: %1").arg(e.Message()));
    }
}

void TTariffTemplateItem::DoDelete()
{
    // Asked before the base class removes the row, and only while the flag is on.
    if (CheckBookingsOnDelete && m_template && m_template->IsAssignedToBookings())
        throw ETariffTemplateItem(
            QStringLiteral("Unable to delete tariff template item. The tariff template has been "
                           "assigned to a tariff which is used by one or more bookings."));
    TQuorvelBusinessObject::DoDelete();
}

void TTariffTemplateItem::DoAfterAppend()
{
    QString key;
    GeneratePkey(key);
    SetPkey(key);
    // The item's Tmpl_Ref takes the template's key, not the template's own Tmpl_Ref text.
    if (m_template)
        SetFieldAsString(QStringLiteral("Tmpl_Ref"), m_template->GetPkey());
    SetDefaultRequired(false);
    SetWebOptional(false);
    SetMaxItems(0);
}
