#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "vcl/Currency.h"

#include <QAction>

class QMenu;
class TInvoice;

// Templates for display with their type (INVOICE_TEMPLATE_TYPE_NAME).
class TInvoiceTemplate : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("INVOICE_TEMPLATE_PKEY"); }
    // Every type for an empty name or "ALL"; EQuorvelBusinessObject "Unable to load Invoice Templates : %s".
    void LoadInvoiceTemplatesForDisplay(const QString& ATypeName);
    QString GetTemplatePkey() { return GetFieldAsString(QStringLiteral("INVOICE_TEMPLATE_PKEY")); }
    QString GetTemplateName() { return GetFieldAsString(QStringLiteral("INVOICE_TEMPLATE_NAME")); }
    // The type's name, or its key when the rows carry no name.
    QString GetTemplateTypeName();
};

// The lines of one template.
class TInvoiceTemplateDetails : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("INVOICE_TEMPLATE_DETAIL_PKEY"); }
    // EQuorvelBusinessObject "Unable to load Invoice Template Details : %s".
    void LoadInvoiceTemplateDetails(const QString& ATemplatePkey);
    QString GetItemRef() { return GetFieldAsString(QStringLiteral("ITEM_REF")); }
    QString GetDescription() { return GetFieldAsString(QStringLiteral("DESCRIPTION")); }
    int GetDefaultNoItems() { return GetFieldAsInteger(QStringLiteral("DEFAULT_NO_ITEMS")); }
    Currency GetDefaultNet() { return Currency(GetFieldAsFloat(QStringLiteral("DEFAULT_NET"))); }
};

// A template entry of the invoice editor's template menu.
class TInvoiceTemplateMenuItem : public QAction
{
    Q_OBJECT
public:
    TInvoiceTemplateMenuItem(const QString& ACaption, QString ATemplatePkey, QObject* AParent)
        : QAction(ACaption, AParent), TemplatePkey(std::move(ATemplatePkey))
    {}
    QString TemplatePkey;
};

class TInvoiceTemplateManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TInvoiceTemplateManager(TComponent* AOwner = nullptr);
    static TInvoiceTemplateManager* GetInstance();

    // The menu cleared and filled with one entry per template type (in the order the types
    // first come) holding that type's templates.
    void BuildTemplateMenu(QMenu* APopupMenu, const QString& ATypeName);
    // The invoice's lines replaced by the template's, once the template's lines are loaded.
    void ApplyTemplate(TInvoice* AInvoice, const QString& ATemplatePkey);
};
