/*
 * Loads invoice templates, offers them in a menu grouped by type and replaces an invoice's lines
 * with those of a chosen template. The menu items carry the template key that ApplyTemplate
 * expects, and both loads go through OpenNamed.
 */
#include "Source/billing/uInvoiceTemplate.h"

#include "Common/qmExceptions.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/billing/uInvoice.h"
#include "Source/billing/uInvoiceLine.h"
#include "memtable/DataSet.h"

#include <QMenu>

namespace {

// Leaves the record on its first row, which the loops below rely on since they start without
// calling First. AMessage is put directly before the cause, so it has to bring its own separator.
void OpenNamed(TQuorvelBusinessObject* ARecord, const QString& AQuery, const QVariantList& AParams,
               const QString& AMessage)
{
    try {
        TQuorvelDataProvider* p = ARecord->GetDataProvider();
        p->OpenWithParams(p->SelectDataset(AQuery, QString(), false), AParams);
        ARecord->First();
    } catch (const Exception& e) {
        throw EQuorvelBusinessObject(AMessage + e.Message());
    }
}

} // namespace

void TInvoiceTemplate::LoadInvoiceTemplatesForDisplay(const QString& ATypeName)
{
    // An empty type name asks for all types. The query has three parameters, so the same value is
    // passed three times.
    const QString type = ATypeName.isEmpty() ? QStringLiteral("ALL") : ATypeName;
    OpenNamed(this, QStringLiteral("TInvoiceTemplate.LoadInvoiceTemplatesForDisplay"), {type, type, type},
              QStringLiteral("Unable to load Invoice Templates : "));
}

QString TInvoiceTemplate::GetTemplateTypeName()
{
    return FieldExists(QStringLiteral("INVOICE_TEMPLATE_TYPE_NAME"))
               ? GetFieldAsString(QStringLiteral("INVOICE_TEMPLATE_TYPE_NAME"))
               : GetFieldAsString(QStringLiteral("INVOICE_TEMPLATE_TYPE_PKEY"));
}

void TInvoiceTemplateDetails::LoadInvoiceTemplateDetails(const QString& ATemplatePkey)
{
    OpenNamed(this, QStringLiteral("TInvoiceTemplateDetails.LoadInvoiceTemplateDetails"), {ATemplatePkey},
              QStringLiteral("Unable to load Invoice Template Details : "));
}

TInvoiceTemplateManager::TInvoiceTemplateManager(TComponent* AOwner)
    : TQuorvelBusinessObjectManager(AOwner, staticMetaObject)
{}

TInvoiceTemplateManager* TInvoiceTemplateManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TInvoiceTemplateManager>();
}

void TInvoiceTemplateManager::BuildTemplateMenu(QMenu* APopupMenu, const QString& ATypeName)
{
    APopupMenu->clear();
    TInvoiceTemplate templates;
    templates.LoadInvoiceTemplatesForDisplay(ATypeName);
    for (TDataSet* ds = templates.GetDataset(); !ds->Eof(); ds->Next()) {
        const QString typeName = templates.GetTemplateTypeName();
        QMenu* typeMenu = nullptr;
        // Submenus are found again by their text, so rows of one type share a submenu even when
        // they are not adjacent: types A, B, A give two submenus, the first with two entries.
        for (QAction* a : APopupMenu->actions())
            if (a->menu() && a->text() == typeName)
                typeMenu = a->menu();
        if (!typeMenu)
            typeMenu = APopupMenu->addMenu(typeName);
        typeMenu->addAction(
            new TInvoiceTemplateMenuItem(templates.GetTemplateName(), templates.GetTemplatePkey(), typeMenu));
    }
}

void TInvoiceTemplateManager::ApplyTemplate(TInvoice* AInvoice, const QString& ATemplatePkey)
{
    TInvoiceTemplateDetails details;
    // Loaded before the old lines are touched, so a failing load leaves the invoice as it was.
    details.LoadInvoiceTemplateDetails(ATemplatePkey);
    TInvoiceLine* lines = AInvoice->GetInvoiceLines();
    TDataSet* ds = lines->GetDataset();
    // A line still being edited or inserted is dropped first, so that the deletion starts from a
    // browsing dataset.
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Cancel();
    // No Next is needed, as each Delete moves on to a neighbouring row until none is left. A
    // template without details therefore leaves the invoice without lines.
    for (ds->First(); !ds->IsEmpty();)
        ds->Delete();
    for (TDataSet* items = details.GetDataset(); !items->Eof(); items->Next()) {
        lines->Append();
        // The line's invoice number is filled with the invoice's id, not its printed number.
        lines->SetInvoiceNo(AInvoice->GetInvoiceID());
        lines->SetItemRefFromItems(details.GetItemRef(), true, false, QString());
        // Written after the item reference, so the template's own description, quantity and price
        // are the last values set before Post.
        lines->SetDescription(details.GetDescription());
        lines->SetNoOfItems(details.GetDefaultNoItems());
        lines->SetNetPerItem(details.GetDefaultNet());
        lines->Post();
    }
}
