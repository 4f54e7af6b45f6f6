/*
 * Lists the tariff templates and starts creating, editing or copying one. A single template
 * object, loaded on first use, serves as both the list and the thing being edited: its current row
 * is the template that the editor opens. The grid shows its data set through m_source. Actions
 * therefore depend on the current row, and a copy reloads the list and then moves to the new row.
 */
#include "Source/tariffs/UfrmTariffTemplateList.h"

#include "Source/tariffs/uTariffManager.h"
#include "Source/tariffs/uTariffTemplate.h"
#include "Source/tariffs/uTariffUIManager.h"
#include "memtable/DataSource.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QVBoxLayout>

TfrmTariffTemplateList::TfrmTariffTemplateList(QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmTariffTemplateList"));
    SetCaption(QStringLiteral("Template List"));
    resize(560, 420);
    auto action = [this](const char* AName, const QString& ACaption) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actNewTemplate = action("actNewTemplate", QStringLiteral("&New Template"));
    actEditTemplate = action("actEditTemplate", QStringLiteral("&Edit Template"));
    actChargeItems = action("actChargeItems", QStringLiteral("&Charge Items"));
    actCopyTemplate = action("actCopyTemplate", QStringLiteral("Copy Template"));
    actClose = action("actClose", QStringLiteral("&Close"));
    connect(actNewTemplate, &QAction::triggered, this, &TfrmTariffTemplateList::NewTemplate);
    connect(actEditTemplate, &QAction::triggered, this, &TfrmTariffTemplateList::EditTemplate);
    connect(actChargeItems, &QAction::triggered, this, [] { TTariffUIManager::GetInstance()->ShowChargeableItems(); });
    connect(actCopyTemplate, &QAction::triggered, this, &TfrmTariffTemplateList::CopyTemplate);
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    tbActions = new TToolBar(this);
    tbActions->setObjectName(QStringLiteral("tbActions"));
    for (QAction* a : {actNewTemplate, actEditTemplate, actChargeItems, actCopyTemplate, actClose})
        tbActions->AddToolButton(a);

    grdTemplates = new TDataGrid(this);
    grdTemplates->setObjectName(QStringLiteral("grdTemplates"));
    grdTemplates->SetEditing(false);
    grdTemplates->AddColumn(QStringLiteral("Tmpl_Ref"), QStringLiteral("Name"), 180);
    grdTemplates->AddColumn(QStringLiteral("Description"), QStringLiteral("Description"), 300);
    // The record number is not used; EditTemplate() takes the current row, as the toolbar action
    // does.
    connect(grdTemplates, &TDataGrid::RecordDoubleClicked, this, [this](int) { EditTemplate(); });
    grdTemplates->SetDataSource(m_source.get());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbActions);
    layout->addWidget(grdTemplates, 1);
}

TfrmTariffTemplateList::~TfrmTariffTemplateList()
{
    // The grid outlives m_source, being a child widget deleted by the base class, so it must let
    // go of the source here.
    grdTemplates->SetDataSource(nullptr);
}

// Creates the list and loads it on the first call, then returns the same object. The form owns it,
// so the pointer is good as long as the form lives.
TTariffTemplate* TfrmTariffTemplateList::Templates()
{
    if (!m_templates) {
        m_templates = TTariffManager::GetInstance()->NewTariffTemplate();
        m_templates->LoadAllTariffTemplates();
    }
    return m_templates.get();
}

int TfrmTariffTemplateList::Execute()
{
    m_source->SetDataSet(Templates()->GetDataset());
    return ShowModal();
}

void TfrmTariffTemplateList::NewTemplate()
{
    TTariffTemplate* templates = Templates();
    // The row is appended before the editor opens, which makes the new template the current one.
    // If the editor returns mrCancel, the unfinished row is taken back.
    templates->Append();
    if (TTariffUIManager::GetInstance()->EditTariffTemplate(templates) == mrCancel)
        templates->Cancel();
}

void TfrmTariffTemplateList::EditTemplate()
{
    TTariffTemplate* templates = Templates();
    if (templates->IsEmpty())
        return;
    // Items and periods are read again for the current row before the editor shows them, as the
    // row may have changed since they were last loaded.
    templates->ReloadChildren();
    TTariffUIManager::GetInstance()->EditTariffTemplate(templates);
}

void TfrmTariffTemplateList::CopyTemplate()
{
    TTariffTemplate* templates = Templates();
    if (templates->IsEmpty())
        return;
    QString name;
    // Leaving the prompt without confirming ends the method before anything is copied.
    if (!InputQuery(QStringLiteral("New Template Id"), QStringLiteral("Please New Template Id"), name))
        return;
    QString key;
    // The name is stored in upper case, so abc becomes ABC. The key of the copy comes back in key
    // and is used below to find its row.
    TTariffManager::GetInstance()->CopyTemplate(name.toUpper(), templates->GetPkey(), key);
    // The list is read again so that the copy is in it.
    m_source->SetDataSet(nullptr);
    // The grid is detached while the rows are replaced. Locate then moves to the copy before the
    // grid is attached again, so the list comes back with the new template as its current row.
    templates->LoadAllTariffTemplates();
    templates->Locate(QStringLiteral("TARIFF_TEMPLATE_PKEY"), key);
    m_source->SetDataSet(templates->GetDataset());
}
