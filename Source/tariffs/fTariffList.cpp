/*
 * Runs a modal tariff list over a TTariff object that the caller supplies. Execute stores that
 * object and must come first, because the command methods use it directly. A mode helper, chosen
 * once in the constructor, supplies the search criteria, the search itself and the action states,
 * so the same window serves both editing and picking. The grid and the commands share the
 * dataset's current record: single-tariff commands act on it, while multi-row commands move it
 * through the selected rows. Changes are made in that dataset and sent on by a separate Save.
 */
#include "Source/tariffs/fTariffList.h"

#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "Source/tariffs/UfrmTariffCopyProgress.h"
#include "Source/tariffs/fKTNTariffDetailsDialog.h"
#include "Source/tariffs/uKTNTariffServiceHelper.h"
#include "Source/tariffs/uKTNTariffUIManager.h"
#include "Source/tariffs/uTariff.h"
#include "Source/tariffs/uTariffListUIHelper.h"
#include "Source/tariffs/uTariffManager.h"
#include "Source/tariffs/uTariffTemplate.h"
#include "Source/tariffs/uTariffUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/DateTime.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

// The helper is created last because it receives the form and can then find the actions, panels
// and grid in place. Until that point m_helper is null, so nothing before it may lead to
// UpdateActions, which uses the helper unchecked.
TfrmTariffList::TfrmTariffList(bool AEditMode, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_editMode(AEditMode), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmTariffList"));
    SetCaption(QStringLiteral("Tariff List"));
    resize(1100, 560);
    auto action = [this](const char* AName, const QString& ACaption, const QString& AHint = QString()) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        if (!AHint.isEmpty())
            a->setToolTip(AHint);
        return a;
    };
    actNewTariff = action("actNewTariff", QStringLiteral("&New Tariff"));
    actCopyTariff =
        action("actCopyTariff", QStringLiteral("Co&py Tariff"), QStringLiteral("Copy Tariff To New Tariff"));
    actEditTariff = action("actEditTariff", QStringLiteral("&Edit Tariff"));
    actDeleteTariff = action("actDeleteTariff", QStringLiteral("&Delete Tariff"));
    actOK = action("actOK", QStringLiteral("&OK"));
    actCancel = action("actCancel", QStringLiteral("&Cancel"));
    actFindTariffs = action("actFindTariffs", QStringLiteral("&Find Tariffs"));
    actFindTariffs->setCheckable(true);
    // Checked before the toggled signal is connected below, so the initial state matches the
    // search panel, which starts visible.
    actFindTariffs->setChecked(true);
    actConvertRateCard = action("actConvertRateCard", QStringLiteral("Con&vert Rate Card"));
    actClose = action("actClose", QStringLiteral("&Close"));
    actDeactivate = action("actDeactivate", QStringLiteral("&Deactivate"));
    connect(actNewTariff, &QAction::triggered, this, &TfrmTariffList::NewTariff);
    connect(actCopyTariff, &QAction::triggered, this, &TfrmTariffList::CopyCurrentTariff);
    connect(actEditTariff, &QAction::triggered, this, [this] { EditCurrentTariff(true); });
    connect(actDeleteTariff, &QAction::triggered, this, &TfrmTariffList::DeleteCurrentTariff);
    connect(actDeactivate, &QAction::triggered, this, &TfrmTariffList::DeactivateSelected);
    connect(actOK, &QAction::triggered, this, &TfrmTariffList::ConfirmSelection);
    // m_closing is set before the modal result, so a reject() that arrives while the window closes
    // goes straight to the base class.
    connect(actCancel, &QAction::triggered, this, [this] {
        m_closing = true;
        SetModalResult(mrCancel);
    });
    connect(actConvertRateCard, &QAction::triggered, this, &TfrmTariffList::ConvertRateCard);
    connect(actClose, &QAction::triggered, this, &TfrmTariffList::CloseList);
    tbActions = new TToolBar(this);
    tbActions->setObjectName(QStringLiteral("tbActions"));
    // actDeactivate is left out of the toolbar; it is reached through the context menu, which
    // opens in edit mode only.
    for (QAction* a : {actNewTariff, actCopyTariff, actEditTariff, actDeleteTariff, actOK, actCancel, actFindTariffs,
                       actConvertRateCard, actClose})
        tbActions->AddToolButton(a);

    pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    pnlCriteria = new QWidget(pnlSearch);
    pnlCriteria->setObjectName(QStringLiteral("pnlCriteria"));
    btnSearch = new QPushButton(QStringLiteral("&Search"), pnlSearch);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setDefault(true);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmTariffList::Search);
    connect(actFindTariffs, &QAction::toggled, pnlSearch, &QWidget::setVisible);
    auto* searchLayout = new QHBoxLayout(pnlSearch);
    searchLayout->addWidget(pnlCriteria, 1);
    searchLayout->addWidget(btnSearch, 0, Qt::AlignBottom);

    grdTariffs = new TDataGrid(this);
    grdTariffs->setObjectName(QStringLiteral("grdTariffs"));
    // Columns are read-only unless the caller passes false. What the user types into the editable
    // ones stays in the dataset until a Save, at the latest the one in CloseList.
    auto column = [this](const char* AField, const char* ACaption, int AWidth, bool AReadOnly = true) {
        TGridColumn* c = grdTariffs->AddColumn(QString::fromLatin1(AField), QString::fromLatin1(ACaption), AWidth);
        c->SetReadOnly(AReadOnly);
        return c;
    };
    TGridColumn* name = column("TARIFF_DISPLAY_NAME", "Name", 220);
    TGridColumn* templateName = column("Tmpl_Ref", "Template Name", 140);
    // The tariff's Tmpl_Ref holds a template key, while the template's own Tmpl_Ref holds its
    // name. A cell with key 17 therefore shows the name of the template whose TARIFF_TEMPLATE_PKEY
    // is 17. With no match the key itself stays visible.
    templateName->OnGetDisplayText = [this](TGridColumn*, int, QString& AText) {
        if (AText.isEmpty())
            return;
        const QVariant ref = TemplateNames()->GetDataset()->Lookup(QStringLiteral("TARIFF_TEMPLATE_PKEY"), AText,
                                                                   QStringLiteral("Tmpl_Ref"));
        if (!ref.isNull())
            AText = ref.toString();
    };
    column("Group", "Group", 60);
    column("Rate", "Rate Name", 90);
    column("Minimum_Age", "Min Age", 60);
    column("Valid_From", "Valid From", 90);
    column("Valid_Until", "Valid Until", 90);
    column("INS_XS_NOCDW", "XS NO CDW", 80, false);
    TGridColumn* withCdw = column("INS_XS_WITHCDW", "XS WITH CDW", 90, false);
    column("TARIFF_ACTIVE", "Active", 60)->SetKind(gckCheckBox);
    column("PROMOTIONAL_TARIFF", "Promotional", 80, false)->SetKind(gckCheckBox);
    grdTariffs->AddColumn(QStringLiteral("Tariff_No"), QString(), 0, false);
    withCdw->SetSortOrder(soAscending);
    templateName->SetSortOrder(soAscending);
    name->SetSortOrder(soAscending);
    grdTariffs->SetDataSource(m_source.get());
    // Connected after the data source is set, so a selection change raised by that binding can't
    // reach UpdateActions while m_helper is still null.
    connect(grdTariffs, &TDataGrid::SelectionChanged, this, &TfrmTariffList::UpdateActions);
    connect(grdTariffs, &TDataGrid::RecordDoubleClicked, this, [this](int) {
        if (m_editMode)
            EditCurrentTariff(true);
    });
    pmTariffs = new QMenu(this);
    pmTariffs->setObjectName(QStringLiteral("pmTariffs"));
    pmTariffs->addActions({actEditTariff, actCopyTariff, actDeleteTariff, actDeactivate});
    grdTariffs->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdTariffs, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        if (m_editMode)
            pmTariffs->popup(grdTariffs->mapToGlobal(APos));
    });

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbActions);
    layout->addWidget(pnlSearch);
    layout->addWidget(grdTariffs, 1);
    layout->addWidget(lblStatus);

    if (AEditMode)
        m_helper = std::make_unique<TTariffEditListUIHelper>(this);
    else
        m_helper = std::make_unique<TTariffSelectionListUIHelper>(this);
}

// The grid is a child widget and is destroyed by the base class, after the member m_source has
// gone. Detaching it here keeps it from holding a pointer to a destroyed source.
TfrmTariffList::~TfrmTariffList()
{
    grdTariffs->SetDataSource(nullptr);
}

// Loads the templates on first use and keeps them. The grid's name column looks up here, so a
// newly created template shows its name only after a reload, as CopyTariffs does.
TTariffTemplate* TfrmTariffList::TemplateNames()
{
    if (!m_templateNames) {
        m_templateNames = TTariffManager::GetInstance()->NewTariffTemplate();
        m_templateNames->LoadAllTariffTemplates();
    }
    return m_templateNames.get();
}

// A second template list, kept apart from TemplateNames because the picker's chosen record is read
// back from it as the current one.
TTariffTemplate* TfrmTariffList::TemplateChooser()
{
    if (!m_templateChooser) {
        m_templateChooser = TTariffManager::GetInstance()->NewTariffTemplate();
        m_templateChooser->LoadAllTariffTemplates();
    }
    return m_templateChooser.get();
}

// Both tariff objects remain the caller's and must outlive the modal loop. The helper is
// initialised before its criteria controls are built. Template names are loaded before the grid is
// bound, so that painting the first rows doesn't have to load them.
int TfrmTariffList::Execute(TTariff* ATariff, TTariff* ABaseTariff)
{
    m_tariffs = ATariff;
    m_baseTariff = ABaseTariff;
    m_helper->Initialise();
    m_helper->Criteria()->BuildControls(pnlCriteria, 5);
    m_helper->ConfigureActions();
    m_helper->UpdateActions();
    TemplateNames();
    BindGrid(-1);
    return ShowModal();
}

// Clearing the dataset first makes the second call a real change even when the dataset is the same
// object. A count of 12 shows "12 Tariffs Found" and 0 is shown too, while a negative count, as
// Execute passes, leaves the status text alone.
void TfrmTariffList::BindGrid(int ACount)
{
    m_source->SetDataSet(nullptr);
    m_source->SetDataSet(m_tariffs->GetDataset());
    if (ACount >= 0)
        lblStatus->setText(QStringLiteral("  ") + QString::number(ACount) + QStringLiteral(" Tariffs Found"));
    UpdateActions();
}

void TfrmTariffList::Search()
{
    m_helper->Search();
}

void TfrmTariffList::UpdateActions()
{
    m_helper->UpdateActions();
}

// Returns zero-based row indexes in ascending order, whatever order the grid gives. Record numbers
// start at 1, so callers add one: a selection of 4, 0, 2 comes back as 0, 2, 4 and addresses
// records 1, 3 and 5.
QList<int> TfrmTariffList::SelectedRecords()
{
    QList<int> records = grdTariffs->SelectedRecords();
    std::sort(records.begin(), records.end());
    return records;
}

void TfrmTariffList::NewTariff()
{
    TTariffTemplate* chooser = TemplateChooser();
    if (TTariffUIManager::GetInstance()->SelectTariffTemplate(chooser) != mrOk)
        return;
    if (chooser->IsEmpty())
        throw EfrmTariffList(QStringLiteral("No Tariff Template Selected"));
    m_tariffs->Append();
    // The template key must be set before EditCurrentTariff, which loads the tariff's template for
    // the editor.
    m_tariffs->SetTemplateRef(chooser->GetPkey());
    EditCurrentTariff(true);
}

// The editor expects a tariff whose template is already loaded, so loading comes before opening
// it. CopyCurrentTariff passes false to keep the price cells as CopyFrom left them.
void TfrmTariffList::EditCurrentTariff(bool ALoadPriceCells)
{
    if (!m_tariffs->IsActive() || m_tariffs->IsEmpty())
        return;
    m_tariffs->LoadTariffTemplate(true);
    if (ALoadPriceCells)
        m_tariffs->LoadTariffItems(QString(), true);
    TTariffUIManager::GetInstance()->EditTariff(m_tariffs);
}

void TfrmTariffList::DeleteCurrentTariff()
{
    if (!m_tariffs->IsActive() || m_tariffs->IsEmpty())
        return;
    const QString question =
        QStringLiteral("Are you sure you would like to delete tariff \"%1\"?").arg(m_tariffs->GetTariffDisplayName());
    if (MessageDlg(question, mtConfirmation, mbYesNo) != mrYes)
        return;
    m_tariffs->Delete();
    m_tariffs->Save();
}

// Works in two passes. Keys are collected first because posting a change can move rows in the
// dataset, after which the selected record numbers might point at other tariffs. The second pass
// finds each tariff by key, skips one that is no longer there, and a single Save covers them all.
void TfrmTariffList::DeactivateSelected()
{
    if (!m_tariffs->IsActive() || m_tariffs->IsEmpty())
        return;
    TDataSet* rows = m_tariffs->GetDataset();
    QStringList keys;
    for (int record : SelectedRecords()) {
        rows->SetRecNo(record + 1);
        keys << m_tariffs->GetPkey();
    }
    for (const QString& key : keys) {
        if (!m_tariffs->Locate(QStringLiteral("Tariff_No"), key))
            continue;
        m_tariffs->Edit();
        m_tariffs->SetTariffActive(false);
        m_tariffs->Post();
    }
    m_tariffs->Save();
}

// Saving comes before m_closing is set, so if Save throws, the window stays open and a later
// attempt to close runs through here again.
void TfrmTariffList::CloseList()
{
    if (m_tariffs && m_tariffs->IsActive() && m_tariffs->IsModified())
        m_tariffs->Save();
    m_closing = true;
    SetModalResult(mrOk);
}

// The picked tariff is handed back as the current record of the caller's object; the modal result
// only says that a choice was made.
void TfrmTariffList::ConfirmSelection()
{
    if (!m_tariffs->IsActive() || m_tariffs->IsEmpty())
        throw EfrmTariffList(QStringLiteral("No Tariff has been selected."));
    m_closing = true;
    SetModalResult(mrOk);
}

// Qt calls this for Escape. In edit mode it counts as Close, so pending edits are saved and the
// result is mrOk; in selection mode it counts as Cancel.
void TfrmTariffList::reject()
{
    if (m_closing) {
        TfrmBaseFormClass::reject();
        return;
    }
    if (m_editMode) {
        CloseList();
    } else {
        m_closing = true;
        SetModalResult(mrCancel);
    }
}

// The first question picks the route: Yes copies every tariff of the rate through CopyTariffs, No
// copies just the current one and opens it in the editor, Cancel stops.
void TfrmTariffList::CopyCurrentTariff()
{
    if (!m_tariffs->IsActive() || m_tariffs->IsEmpty())
        return;
    const QString rate = m_tariffs->GetRate();
    const TModalResult all = MessageDlg(QStringLiteral("Would you like to copy all tariffs for rate \"%1\"?").arg(rate),
                                        mtConfirmation, mbYesNoCancel);
    if (all == mrCancel)
        return;
    if (all == mrYes) {
        QString newRate = rate;
        // Repeats until the rate is unused or the user cancels. Upper-casing comes before the
        // check, so "summer" is tested, reported and stored as "SUMMER".
        for (;;) {
            if (!InputQuery(QStringLiteral("New Rate"), QStringLiteral("Please enter new rate for copied tariffs."),
                            newRate))
                return;
            newRate = newRate.toUpper();
            if (TTariffManager::GetInstance()->IsNewRate(newRate))
                break;
            MessageDlg(QStringLiteral("Tariffs with rate \"%1\" already exists. Please enter a new rate.").arg(newRate),
                       mtError, {mbOK});
        }
        CopyTariffs(newRate);
        return;
    }
    const TModalResult increase =
        MessageDlg(QStringLiteral("Would you like to increase the rental tariff item of the copied tariff?"),
                   mtConfirmation, mbYesNoCancel);
    if (increase == mrCancel)
        return;
    // Stays null when no increase is wanted, and CopyFrom is then given a null table.
    std::unique_ptr<TkbmMemTable> increases;
    if (increase == mrYes) {
        increases.reset(MemTableManager()->CreateMemTable(32));
        TTariffUIManager::GetInstance()->ShowCopyIncreases(rate, increases.get());
    }
    m_tariffs->CopyFrom(increases.get());
    EditCurrentTariff(false);
}

// Asks its questions before creating anything, so cancelling the increase question leaves no
// trace. The copies are added to m_tariffs and so appear in the list.
void TfrmTariffList::CopyTariffs(const QString& ANewRate)
{
    const QString rate = m_tariffs->GetRate();
    const TModalResult increase =
        MessageDlg(QStringLiteral("Would you like to increase the rental tariff item of the copied tariff?"),
                   mtConfirmation, mbYesNoCancel);
    if (increase == mrCancel)
        return;
    std::unique_ptr<TkbmMemTable> increases;
    if (increase == mrYes) {
        increases.reset(MemTableManager()->CreateMemTable(32));
        TTariffUIManager::GetInstance()->ShowCopyIncreases(rate, increases.get());
    }
    QString templateName;
    bool copyTemplate = false;
    // Cancelling the name prompt doesn't stop the copying; copyTemplate just stays false and no
    // new template is made.
    if (MessageDlg(QStringLiteral("Do you wish to also create a copy of the Tariff Template?"), mtConfirmation, mbYesNo)
        == mrYes)
        copyTemplate = InputQuery(QStringLiteral("New Tariff Template Name"),
                                  QStringLiteral("Please New Template Name"), templateName);

    TTariffManager* manager = TTariffManager::GetInstance();
    // The originals are read through a separate object, so adding copies to m_tariffs can't
    // disturb the loop over them.
    std::unique_ptr<TTariff> sources = manager->NewTariff();
    sources->LoadTariffByRate(rate, false);
    TfrmTariffCopyProgress progress(this);
    progress.SetTotal(sources->GetDataset()->RecordCount());
    progress.show();
    // The dialog lives on this method's stack, so a receiver must not keep the pointer after the
    // method returns.
    emit CopyProgressShown(&progress);

    std::unique_ptr<TTariffTemplate> newTemplate;
    sources->First();
    // The template is copied once, from the first source tariff, and the same new template is
    // passed for every copy. Otherwise newTemplate stays null.
    if (copyTemplate && !sources->IsEmpty()) {
        newTemplate = manager->NewTariffTemplate();
        QString key;
        manager->CopyTemplateTo(templateName.toUpper(), sources->GetTariffTemplate(), key, newTemplate.get());
        // The grid is detached while the template names reload, since drawing a row looks up its
        // name in that list. Reattaching makes the new template's name available to the rows.
        m_source->SetDataSet(nullptr);
        TemplateNames()->LoadAllTariffTemplates();
        m_source->SetDataSet(m_tariffs->GetDataset());
    }
    if (!m_tariffs->IsActive())
        m_tariffs->LoadEmptyTariff();
    // Each copy goes to the server with its cells in one transaction, so that a failure or a
    // cancel leaves only whole copies behind.
    for (sources->First(); !sources->Eof(); sources->Next()) {
        progress.Step();
        manager->CopyTariff(increases.get(), sources.get(), newTemplate.get(), m_tariffs);
        // The rate is set before the display name is built, so the name comes from the tariff as
        // it stands with its new rate.
        m_tariffs->SetRate(ANewRate);
        m_tariffs->SetTariffDisplayName(m_tariffs->BuildDisplayName());
        m_tariffs->Post();
        m_tariffs->Save();
        // Tested after the save, so the copy in hand is completed first: a cancel seen after the
        // third of ten leaves three copies.
        if (progress.Cancelled())
            break;
    }
    if (!progress.Cancelled())
        progress.MarkFinished();
    // A visible window doesn't take on a changed modality in Qt until it is hidden and shown
    // again, hence the hide before the dialog is presented modally.
    progress.hide();
    DialogPresenter().ShowModalForm(progress);
}

// Converts all selected tariffs or none: the groups are checked first, and one without an ACRISS
// group stops the whole conversion before the service is called.
void TfrmTariffList::ConvertRateCard()
{
    if (!m_tariffs->IsActive() || m_tariffs->IsEmpty())
        return;
    QString name, region;
    TDateTime startDate = Date();
    if (TfrmKTNTariffDetailsDialog::ShowDetails(name, region, startDate) != mrOk)
        return;
    // Vehicle groups are loaded on the first conversion and reused while the window exists.
    if (!m_vehicleGroups) {
        m_vehicleGroups = std::make_unique<TQuorvelBusinessObject>();
        TQuorvelDataProvider* p = m_vehicleGroups->GetDataProvider();
        p->OpenWithParams(p->SelectDataset(QStringLiteral("TVehicleGroup.LoadAllVehicleGroups"), QString(), false), {});
    }
    TDataSet* rows = m_tariffs->GetDataset();
    TDataSet* groups = m_vehicleGroups->GetDataset();
    QStringList tariffNos, unmapped;
    for (int record : SelectedRecords()) {
        rows->SetRecNo(record + 1);
        const QString group = m_tariffs->GetGroup();
        // Locate must run first, because it positions the group record whose ACRISS key is then
        // read. An unknown group and one with an empty key both count as unmapped.
        if (groups->Locate(QStringLiteral("Group"), group)
            && !m_vehicleGroups->GetFieldAsString(QStringLiteral("ACRISS_GROUP_PKEY")).isEmpty())
            tariffNos << m_tariffs->GetPkey();
        else
            unmapped << group;
    }
    if (!unmapped.isEmpty())
        throw EfrmTariffList(QStringLiteral("Unable to convert selected tariff(s). The following groups have not been "
                                            "assigned acriss groups: %1")
                                 .arg(unmapped.join(QStringLiteral(", "))));
    QString rateCardKey;
    {
        TTariffUIManager* ui = TTariffUIManager::GetInstance();
        ui->ShowTariffConversionPopup();
        // The guard hides the popup even when the conversion throws. The enclosing block ends
        // before OpenTariff, so the popup is gone when the new rate card opens.
        const auto hide = qScopeGuard([ui] { ui->HideTariffConversionPopup(); });
        TKTNTariffServiceHelper helper;
        helper.ConvertTariffsToKTNTariff(name, region, startDate, tariffNos, rateCardKey);
    }
    m_lastRateCardKey = rateCardKey;
    TKTNTariffUIManager::GetInstance()->OpenTariff(rateCardKey, nullptr, nullptr);
}
