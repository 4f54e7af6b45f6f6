/*
 * Assigns sites to a managing master site, with the masters in the left grid and the sites to mark
 * in the right one. The data module holds the rows, the view filter and the current master; this
 * form passes on selections and button presses. Moving to another master saves the marks of the
 * one being left and loads those of the new one, so only one master's marks are on screen at a
 * time. Save therefore has just the current master left to write.
 */
#include "Source/organisation/UfrmManageSites.h"

#include "Source/organisation/UdmSite.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmManageSites::TfrmManageSites(TdmSite* ADataModule, QWidget* AOwner)
    : TfrmQuorvelForm(AOwner),
      m_dm(ADataModule),
      m_masterSource(std::make_unique<TDataSource>()),
      m_sitesSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmManageSites"));
    SetCaption(QStringLiteral("Manage Sites"));
    resize(820, 520);
    // The left grid lists mtAllSites, while mtMaster feeds the right grid with the sites that can
    // be marked.
    m_masterSource->SetDataSet(m_dm->mtAllSites);
    m_sitesSource->SetDataSet(m_dm->mtMaster);

    grdMasterSites = new TDataGrid(this);
    grdMasterSites->setObjectName(QStringLiteral("grdMasterSites"));
    grdMasterSites->SetEditing(false);
    grdMasterSites->AddColumn(QStringLiteral("Site Name"), QStringLiteral("Master Site Name"));
    grdMasterSites->AddColumn(QStringLiteral("Site ID"), QStringLiteral("Site ID"));
    grdMasterSites->SetDataSource(m_masterSource.get());

    grdSites = new TDataGrid(this);
    grdSites->setObjectName(QStringLiteral("grdSites"));
    grdSites->SetEditing(false);
    // Several sites can be marked in one go; SelectedSiteIDs collects them all.
    grdSites->SetMultiSelect(true);
    grdSites->AddColumn(QStringLiteral("Site Name"), QStringLiteral("Site Name"));
    grdSites->AddColumn(QStringLiteral("Site ID"), QStringLiteral("Site ID"));
    grdSites->AddColumn(QStringLiteral("Managed"), QStringLiteral("Managed"), 0, false);
    grdSites->SetDataSource(m_sitesSource.get());

    lblMasterSite = new QLabel(this);
    lblMasterSite->setObjectName(QStringLiteral("lblMasterSite"));

    auto* instructions = new QGroupBox(QStringLiteral("Instructions For Use"), this);
    instructions->setObjectName(QStringLiteral("gbInstructions"));
    auto* text = new QLabel(
        QStringLiteral("1. Pick the site to set up in the list of master sites.\n"
                       "2. Select the sites it should manage (hold Ctrl or Shift to select several).\n"
                       "3. Press Manage.\n"
                       "Sites can be un-managed on this screen with UnManage. A managed site is shown in sky blue."),
        instructions);
    text->setWordWrap(true);
    (new QVBoxLayout(instructions))->addWidget(text);

    auto* view = new QGroupBox(QStringLiteral("View Sites"), this);
    view->setObjectName(QStringLiteral("rgViewSites"));
    rbAll = new QRadioButton(QStringLiteral("All"), view);
    rbManaged = new QRadioButton(QStringLiteral("Managed"), view);
    rbUnManaged = new QRadioButton(QStringLiteral("UnManaged"), view);
    // Checked before the signals are connected, so building the form does not set a filter on the
    // data module.
    rbAll->setChecked(true);
    auto* viewLayout = new QHBoxLayout(view);
    for (auto* rb : {rbAll, rbManaged, rbUnManaged})
        viewLayout->addWidget(rb);
    // Switching buttons emits toggled twice, once for the button going off and once for the one
    // coming on. Only the latter may set the filter, or the result would depend on the order of
    // the signals. An empty filter goes with All, T with Managed and F with UnManaged.
    connect(rbAll, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_dm->SetViewFilter(QString());
    });
    connect(rbManaged, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_dm->SetViewFilter(QStringLiteral("T"));
    });
    connect(rbUnManaged, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_dm->SetViewFilter(QStringLiteral("F"));
    });

    auto button = [this](const char* AName, const QString& ACaption) {
        auto* b = new QPushButton(ACaption, this);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    btnManage = button("btnManage", QStringLiteral("Manage"));
    btnUnManage = button("btnUnManage", QStringLiteral("UnManage"));
    btnSave = button("btnSave", QStringLiteral("Save"));
    btnCancel = button("btnCancel", QStringLiteral("Cancel"));
    connect(btnManage, &QPushButton::clicked, this, [this] { Manage(true); });
    connect(btnUnManage, &QPushButton::clicked, this, [this] { Manage(false); });
    connect(btnSave, &QPushButton::clicked, this, &TfrmManageSites::Save);
    // Closes without calling SaveManagedFlags for the current master.
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* left = new QVBoxLayout;
    left->addWidget(grdMasterSites);
    left->addWidget(instructions);
    auto* right = new QVBoxLayout;
    right->addWidget(lblMasterSite);
    right->addWidget(view);
    right->addWidget(grdSites);
    auto* manage = new QHBoxLayout;
    manage->addWidget(btnManage);
    manage->addWidget(btnUnManage);
    manage->addStretch();
    right->addLayout(manage);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
}

TfrmManageSites::~TfrmManageSites() = default;

// Connects the focus handler on the first show only. Focus changes during construction are thus
// not taken for the user picking a master, and the flag prevents a second connection, which would
// save and load twice, when the form is shown again.
void TfrmManageSites::showEvent(QShowEvent* AEvent)
{
    TfrmQuorvelForm::showEvent(AEvent);
    ShowMasterSiteName();
    if (!m_focusHandlerAttached) {
        m_focusHandlerAttached = true;
        connect(grdMasterSites, &TDataGrid::FocusedRecordChanged, this, &TfrmManageSites::MasterSiteChanged);
    }
}

// Turns a record number of the left grid into a site id. A number outside the dataset gives an
// empty string, which MasterSiteChanged reads as no site: with 3 records only 0 to 2 are looked
// up, and -1 gives empty.
QString TfrmManageSites::SiteIDOfMasterRow(int ARecord)
{
    TDataSet* ds = m_dm->mtAllSites;
    if (ARecord < 0 || ARecord >= ds->RecordCount())
        return QString();
    return ds->RowValue(ARecord, ds->FieldByName(QStringLiteral("Site ID"))).toString();
}

// Saves before it loads, since the marks on screen belong to the previous master until the load.
// Going from site A to site B saves A and then loads B; coming from no row skips the save, and
// going to no row skips the load.
void TfrmManageSites::MasterSiteChanged(int APrevious, int ACurrent)
{
    const QString previous = SiteIDOfMasterRow(APrevious);
    const QString current = SiteIDOfMasterRow(ACurrent);
    // Also covers the same site turning up at another record number, where a reload is not needed.
    if (previous == current)
        return;
    if (!previous.isEmpty())
        m_dm->SaveManagedFlags(previous);
    if (!current.isEmpty())
        m_dm->LoadManagedFlags(current);
    ShowMasterSiteName();
}

// Reads the master from the data module and not from the grid's focus, so the label names the site
// whose marks are being edited. Without a matching name only the caption is shown.
void TfrmManageSites::ShowMasterSiteName()
{
    const QVariant name =
        m_dm->mtAllSites->Lookup(QStringLiteral("Site ID"), m_dm->MasterSiteID(), QStringLiteral("Site Name"));
    lblMasterSite->setText(QStringLiteral("Master Site : ")
                           + (name.isValid() && !name.isNull() ? name.toString() : QString()));
}

// Maps the selected record numbers to site ids; with nothing selected the list is empty.
QStringList TfrmManageSites::SelectedSiteIDs()
{
    QStringList ids;
    TDataSet* ds = m_dm->mtMaster;
    const TField* id = ds->FieldByName(QStringLiteral("Site ID"));
    for (int record : grdSites->SelectedRecords())
        ids << ds->RowValue(record, id).toString();
    return ids;
}

// The ids are collected before SetManaged changes any row, while the selected record numbers still
// fit the rows. The selection is cleared afterwards, so a second press does not act on the same
// sites again.
void TfrmManageSites::Manage(bool AManaged)
{
    const QStringList ids = SelectedSiteIDs();
    m_dm->SetManaged(ids, AManaged);
    grdSites->ClearSelection();
}

// Masters visited earlier were saved by MasterSiteChanged when the focus left them, so only the
// current one is written here.
void TfrmManageSites::Save()
{
    m_dm->SaveManagedFlags(m_dm->MasterSiteID());
    SetModalResult(mrOk);
}
