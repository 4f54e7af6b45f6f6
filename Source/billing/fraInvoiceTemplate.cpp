/*
 * Shows invoice templates and, beneath them, the items of the template in focus, both editable in
 * grids. Reload opens the queries and attaches them to the grids through two data sources; after
 * that, moving in the template list refilters the items by the current template's key. New,
 * changed and deleted rows stay in the client datasets until Save sends both sets together. The
 * item methods therefore depend on the template cursor: which row is current there decides which
 * items are seen, added to or deleted.
 */
#include "Source/billing/fraInvoiceTemplate.h"

#include "ClientCommon/UdmBaseDataClass.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "Source/billing/uBillingDialogs.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TMWClientQuery* FixedQuery(QObject* AOwner, const char* AName, const QString& ASql, const QString& ATable,
                           const QString& AKey)
{
    // The query is created without an owner or name and then parented to the frame, so Qt deletes
    // it with the frame.
    TMWClientQuery* q = QuorvelDataLayer()->CreateQuery(nullptr, QString());
    q->setParent(AOwner);
    q->setObjectName(QString::fromLatin1(AName));
    q->SetSQL(ASql);
    q->SetTableName(ATable);
    q->SetKeyFields(AKey);
    return q;
}

// True while the current row is in edit or insert state, that is, not yet posted. Rows already
// posted but not saved are found with HasChanges instead.
bool Editing(TDataSet* ADataSet)
{
    return ADataSet->State() == dsEdit || ADataSet->State() == dsInsert;
}

} // namespace

TframeInvoiceTemplate::TframeInvoiceTemplate(QWidget* AParent)
    : QWidget(AParent), m_templateSource(std::make_unique<TDataSource>()), m_itemSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frameInvoiceTemplate"));
    m_templates = FixedQuery(this, "qryTemplates", QStringLiteral("select * from invoice_template"),
                             QStringLiteral("invoice_template"), QStringLiteral("INVOICE_TEMPLATE_PKEY"));
    m_items = FixedQuery(this, "qryTemplateItems", QStringLiteral("select * from INVOICE_TEMPLATE_DETAIL"),
                         QStringLiteral("INVOICE_TEMPLATE_DETAIL"), QStringLiteral("INVOICE_TEMPLATE_DETAIL_PKEY"));
    m_types = FixedQuery(this, "qryTemplateTypes", QStringLiteral("select * from invoice_template_type"),
                         QStringLiteral("invoice_template_type"), QStringLiteral("INVOICE_TEMPLATE_TYPE_PKEY"));

    // These checks run on each Post, including the implicit ones in Save and NewTemplateItem.
    // Throwing stops the caller too, so a template with a blank name or type never reaches the
    // save. Text of spaces only counts as blank.
    m_templates->BeforePost = [](TDataSet* ADataSet) {
        if (FieldText(ADataSet, "INVOICE_TEMPLATE_NAME").trimmed().isEmpty())
            throw Exception(QStringLiteral("You must fill in the Template Name."));
        if (FieldText(ADataSet, "INVOICE_TEMPLATE_TYPE_PKEY").trimmed().isEmpty())
            throw Exception(QStringLiteral("You must fill in the Template Type."));
    };
    m_items->BeforePost = [](TDataSet* ADataSet) {
        if (FieldText(ADataSet, "DESCRIPTION").trimmed().isEmpty())
            throw Exception(QStringLiteral("You must fill in the template Item Description"));
        if (FieldText(ADataSet, "ITEM_REF").trimmed().isEmpty())
            throw Exception(QStringLiteral("You must fill in the template Item Charge Ref."));
    };
    // The items shown are those of the current template.
    m_items->SetOnFilterRecord([this](TDataSet* ADataSet, bool& AAccept) {
        // Both keys are trimmed before the comparison, so padding in either column does not hide
        // an item. The key is read anew for each record, which is why a refresh is enough after
        // the template changes.
        AAccept = FieldText(ADataSet, "INVOICE_TEMPLATE_PKEY").trimmed() == CurrentTemplateKey();
    });
    m_templates->AfterScroll = [this](TDataSet*) { ShowItemsOfCurrentTemplate(); };

    grdTemplates = new TDataGrid(this);
    grdTemplates->setObjectName(QStringLiteral("grdTemplates"));
    grdTemplates->SetFilterRowVisible(false);
    grdTemplates->AddColumn(QStringLiteral("INVOICE_TEMPLATE_NAME"), QStringLiteral("Name"), 200);
    TGridColumn* type =
        grdTemplates->AddColumn(QStringLiteral("INVOICE_TEMPLATE_TYPE_PKEY"), QStringLiteral("Template Type"), 150);
    // AText arrives as the type's key and leaves as its name. The lookup moves the cursor of
    // m_types, so nothing else should rely on that query's current row. With the query closed or
    // the key not found, the key itself is shown.
    type->OnGetDisplayText = [this](TGridColumn*, int, QString& AText) {
        if (m_types->Active() && m_types->Locate(QStringLiteral("INVOICE_TEMPLATE_TYPE_PKEY"), AText, {}))
            AText = m_types->FieldByName(QStringLiteral("INVOICE_TEMPLATE_TYPE_NAME"))->AsString();
    };
    grdTemplates->AddColumn(QStringLiteral("INVOICE_TEMPLATE_NOTES"), QStringLiteral("Notes"), 300);
    grdTemplates->SetDataSource(m_templateSource.get());
    grdItems = new TDataGrid(this);
    grdItems->setObjectName(QStringLiteral("grdItems"));
    grdItems->SetFilterRowVisible(false);
    grdItems->AddColumn(QStringLiteral("DESCRIPTION"), QStringLiteral("Description"), 250);
    grdItems->AddColumn(QStringLiteral("ITEM_REF"), QStringLiteral("Charge Item"), 100);
    grdItems->AddColumn(QStringLiteral("DEFAULT_NO_ITEMS"), QStringLiteral("Default No. of Items"), 120);
    grdItems->AddColumn(QStringLiteral("DEFAULT_NET"), QStringLiteral("Default Net"), 100);
    grdItems->SetDataSource(m_itemSource.get());

    auto button = [this](const char* AName, const QString& ACaption) {
        auto* b = new QPushButton(ACaption, this);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    btnNewTemplate = button("btnNewTemplate", QStringLiteral("New Template"));
    btnDeleteTemplate = button("btnDeleteTemplate", QStringLiteral("Delete Template"));
    btnNewTemplateItem = button("btnNewTemplateItem", QStringLiteral("New Template Item"));
    btnDeleteTemplateItem = button("btnDeleteTemplateItem", QStringLiteral("Delete Template Item"));
    connect(btnNewTemplate, &QPushButton::clicked, this, ShowingErrors([this] { NewTemplate(); }));
    connect(btnDeleteTemplate, &QPushButton::clicked, this, ShowingErrors([this] { DeleteTemplate(); }));
    connect(btnNewTemplateItem, &QPushButton::clicked, this, ShowingErrors([this] { NewTemplateItem(); }));
    connect(btnDeleteTemplateItem, &QPushButton::clicked, this, ShowingErrors([this] { DeleteTemplateItem(); }));

    auto* templateButtons = new QHBoxLayout;
    templateButtons->addWidget(btnNewTemplate);
    templateButtons->addWidget(btnDeleteTemplate);
    templateButtons->addStretch(1);
    auto* itemButtons = new QHBoxLayout;
    itemButtons->addWidget(btnNewTemplateItem);
    itemButtons->addWidget(btnDeleteTemplateItem);
    itemButtons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Templates"), this));
    layout->addWidget(grdTemplates, 1);
    layout->addLayout(templateButtons);
    layout->addWidget(new QLabel(QStringLiteral("Template Items"), this));
    layout->addWidget(grdItems, 1);
    layout->addLayout(itemButtons);
}

TframeInvoiceTemplate::~TframeInvoiceTemplate()
{
    // The queries and grids are children of the frame and outlive this destructor's body, while
    // the data sources are members and go before them. The handler, which captures this, is
    // cleared and the grids are detached first, so none of them reaches something already
    // destroyed.
    m_templates->AfterScroll = nullptr;
    grdTemplates->SetDataSource(nullptr);
    grdItems->SetDataSource(nullptr);
}

void TframeInvoiceTemplate::Prepare()
{
    for (TMWClientQuery* q : {m_templates, m_items, m_types})
        if (q->Active()) {
            MessageDlg(q->objectName() + QStringLiteral(" was left open"), mtWarning, {mbOK});
            q->Close();
        }
}

QString TframeInvoiceTemplate::CurrentTemplateKey() const
{
    // An empty result means there is no current template, either because the query is closed or
    // because it has no rows. NewTemplateItem relies on this to do nothing.
    return m_templates->Active() && !m_templates->IsEmpty() ? FieldText(m_templates, "INVOICE_TEMPLATE_PKEY").trimmed()
                                                            : QString();
}

void TframeInvoiceTemplate::ShowItemsOfCurrentTemplate()
{
    // The template query can scroll while the items are closed, as on the first Reload, where it
    // is opened before them.
    if (!m_items->Active())
        return;
    m_items->SetFiltered(true);
    m_items->Refresh();
}

void TframeInvoiceTemplate::Reload()
{
    // The grids are detached while the queries close and reopen, and attached again once the first
    // template is current and its items are filtered.
    m_templateSource->SetDataSet(nullptr);
    m_itemSource->SetDataSet(nullptr);
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    // The types are opened once and kept over later reloads, since this frame only looks names up
    // in them.
    if (!m_types->Active())
        layer->OpenQuery(m_types, {}, true, 0);
    m_templates->Close();
    layer->OpenQuery(m_templates, {}, true, 0);
    m_items->Close();
    layer->OpenQuery(m_items, {}, true, 0);
    m_templates->First();
    ShowItemsOfCurrentTemplate();
    m_templateSource->SetDataSet(m_templates);
    m_itemSource->SetDataSet(m_items);
}

void TframeInvoiceTemplate::NewTemplate()
{
    m_templates->Append();
    // The key is assigned at once, before the user types anything, so that items can be tied to
    // the template ahead of any save.
    m_templates->FieldByName(QStringLiteral("INVOICE_TEMPLATE_PKEY"))
        ->SetValue(QuorvelApplication()->GetNextID(QStringLiteral("#")));
}

void TframeInvoiceTemplate::DeleteTemplate()
{
    if (!m_templates->Active() || m_templates->IsEmpty())
        return;
    // Its items go with it, in the same save (the items shown are the current template's).
    if (Editing(m_items))
        m_items->Cancel();
    // The items must go while their template is still current. After the template's own Delete
    // another row would be current, and the filter would show that one's items instead.
    if (m_items->Active()) {
        ShowItemsOfCurrentTemplate();
        // Each Delete takes the row out of the filtered view, so going to the first row repeatedly
        // ends when none is left. With three items the loop runs three times.
        while (!m_items->IsEmpty()) {
            m_items->First();
            m_items->Delete();
        }
    }
    m_templates->Delete();
}

void TframeInvoiceTemplate::NewTemplateItem()
{
    const QString key = CurrentTemplateKey();
    if (key.isEmpty())
        return;
    // A template still being typed is posted first. If its name or type is blank the check throws
    // here, and no item is appended.
    if (Editing(m_templates))
        m_templates->Post();
    m_items->Append();
    m_items->FieldByName(QStringLiteral("INVOICE_TEMPLATE_DETAIL_PKEY"))
        ->SetValue(QuorvelApplication()->GetNextID(QStringLiteral("#")));
    // The link to the template is what the filter tests; without it the new item would not show
    // under its template. The count and net start at 0 rather than null.
    m_items->FieldByName(QStringLiteral("INVOICE_TEMPLATE_PKEY"))->SetValue(key);
    m_items->FieldByName(QStringLiteral("DEFAULT_NO_ITEMS"))->SetValue(0);
    m_items->FieldByName(QStringLiteral("DEFAULT_NET"))->SetValue(0);
}

void TframeInvoiceTemplate::DeleteTemplateItem()
{
    if (m_items->Active() && !m_items->IsEmpty())
        m_items->Delete();
}

bool TframeInvoiceTemplate::ChangesPending()
{
    // The types are left out because they are not edited here.
    for (TMWClientQuery* q : {m_templates, m_items})
        if (q->Active() && (Editing(q) || q->HasChanges()))
            return true;
    return false;
}

void TframeInvoiceTemplate::Save()
{
    // Both posts come before anything is collected, so a failed required-field check leaves the
    // server untouched.
    if (Editing(m_templates))
        m_templates->Post();
    if (Editing(m_items))
        m_items->Post();
    TResolveArray resolve;
    QuorvelDataLayer()->AddChangedToResolveArray(m_items, resolve, false);
    QuorvelDataLayer()->AddChangedToResolveArray(m_templates, resolve, false);
    if (resolve.isEmpty())
        return;
    // The check points are reached only when the resolve returns normally. If it throws, they are
    // skipped and the changes are not marked as saved.
    QuorvelDataLayer()->ResolveDatasetArray(resolve);
    m_items->CheckPoint();
    m_templates->CheckPoint();
}
