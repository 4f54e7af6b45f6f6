/*
 * Lists makes and models in a read-only grid and opens the make/model window on the current or a
 * new row. Typing filters the loaded rows, while the tick for old rows loads the list anew. All of
 * this works on the TMakeModel given to Initialise; until that call, searching, ticking, New and
 * View do nothing. After the make/model window closes, the shared make and model lookup is
 * refreshed.
 */
#include "Source/catalogue/fraMakeModelList.h"

#include "ClientCommon/uGlobalCC.h"
#include "Source/catalogue/UfrmMakeNModel.h"
#include "Source/catalogue/uMakeModel.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The owner becomes the action's parent and frees it; the object name lets it be found by name.
QAction* NewAction(QObject* AOwner, const char* AName, const QString& ACaption)
{
    auto* action = new QAction(ACaption, AOwner);
    action->setObjectName(QLatin1String(AName));
    return action;
}

} // namespace

TframeMakeModelList::TframeMakeModelList(QWidget* AParent)
    : QFrame(AParent), m_dataSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frameMakeModelList"));
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    // textEdited fires for the user's typing and not for setText, so putting the upper-case text
    // back does not run this handler a second time.
    connect(edtSearch, &QLineEdit::textEdited, this, [this](const QString& AText) {
        const QString upper = AText.toUpper();
        if (upper != AText)
            edtSearch->setText(upper);
        if (m_makeModel)
            m_makeModel->SetSearchFilter(upper);
    });
    // The doubled ampersand shows as a single one; a single one would mark a keyboard shortcut.
    chkIncludeOld = new QCheckBox(QStringLiteral("Include old Makes && Models"), this);
    chkIncludeOld->setObjectName(QStringLiteral("chkIncludeOld"));
    connect(chkIncludeOld, &QCheckBox::toggled, this, &TframeMakeModelList::Reload);

    grdMakeModels = new TDataGrid(this);
    grdMakeModels->setObjectName(QStringLiteral("grdMakeModels"));
    grdMakeModels->SetEditing(false);
    const struct
    {
        const char* Field;
        const char* Caption;
    } columns[] = {{"Make", "Make"},
                   {"Model", "Model"},
                   {"ABICODE", "ABICODE"},
                   {"FUEL_TYPE", "Fuel Type"},
                   {"TRANSMISSION", "Transmission"},
                   {"BODY_STYLE", "Body Style"},
                   {"ENGINE_SIZE", "Engine Size"},
                   {"NUMBER_OF_DOORS", "No. of Doors"},
                   {"DRIVE_TYPE", "Drive Type"},
                   {"CATEGORY_DESCRIPTION", "Category Description"},
                   {"OL_Required", "Operators Licence Required"}};
    for (const auto& c : columns)
        grdMakeModels->AddColumn(QLatin1String(c.Field), QLatin1String(c.Caption));
    grdMakeModels->ColumnForField(QStringLiteral("ABICODE"))->SetVisible(false);
    TGridColumn* licence = grdMakeModels->ColumnForField(QStringLiteral("OL_Required"));
    // Shows the number as a tick or a blank: "-1", the stored form of true, gives a tick, while
    // "0" and an empty text give nothing.
    licence->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
        AText = AText.isEmpty() || AText.toInt() == 0 ? QString() : QStringLiteral("\u2714");
    };
    licence->SetSortOrder(soAscending);

    actNew = NewAction(this, "actNew", QStringLiteral("New"));
    actView = NewAction(this, "actView", QStringLiteral("View"));
    actSelect = NewAction(this, "actSelect", QStringLiteral("   Select   "));
    actCancel = NewAction(this, "actCancel", QStringLiteral("Cancel"));
    connect(actNew, &QAction::triggered, this, &TframeMakeModelList::actNewExecute);
    connect(actView, &QAction::triggered, this, &TframeMakeModelList::actViewExecute);
    tbActions = new TToolBar(this);
    tbActions->setObjectName(QStringLiteral("tbActions"));
    for (QAction* a : {actNew, actView, actSelect, actCancel})
        tbActions->AddToolButton(a);
    btnNew = new QPushButton(QStringLiteral("New"), this);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnView = new QPushButton(QStringLiteral("View"), this);
    btnView->setObjectName(QStringLiteral("btnView"));
    // The buttons go through the actions, so toolbar and button share one handler.
    connect(btnNew, &QPushButton::clicked, actNew, &QAction::trigger);
    connect(btnView, &QPushButton::clicked, actView, &QAction::trigger);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Search For Model"), this));
    top->addWidget(edtSearch, 1);
    top->addWidget(chkIncludeOld);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnNew);
    bottom->addWidget(btnView);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tbActions);
    layout->addLayout(top);
    layout->addWidget(grdMakeModels, 1);
    layout->addLayout(bottom);
}

TframeMakeModelList::~TframeMakeModelList()
{
    // The grid is destroyed by the base class after m_dataSource has gone, so it is detached
    // first.
    grdMakeModels->SetDataSource(nullptr);
}

// The model is not owned here and has to outlive the frame. The rows are loaded before the dataset
// is attached, so the grid first appears with its data.
void TframeMakeModelList::Initialise(TMakeModel* AMakeModel)
{
    m_makeModel = AMakeModel;
    m_makeModel->LoadCurrentMakeModels();
    m_dataSource->SetDataSet(m_makeModel->GetDataset());
    grdMakeModels->SetDataSource(m_dataSource.get());
}

void TframeMakeModelList::Reload()
{
    if (!m_makeModel)
        return;
    if (chkIncludeOld->isChecked())
        m_makeModel->LoadAllMakeModels();
    else
        m_makeModel->LoadCurrentMakeModels();
}

void TframeMakeModelList::RefreshLookup()
{
    // The cache may be absent, and then there is no lookup to refresh.
    if (TGlobalCC* cache = GlobalCC())
        cache->RefreshMakeAndModel();
}

void TframeMakeModelList::actNewExecute()
{
    if (!m_makeModel)
        return;
    // The new row has to be current before the window is built, since its edits bind to the
    // current record. Cancel in the window drops the row again.
    m_makeModel->Append();
    TfrmMakeNModel window(m_makeModel, true);
    window.ShowModal();
    RefreshLookup();
}

void TframeMakeModelList::actViewExecute()
{
    // An empty list has no current row to open.
    if (!m_makeModel || m_makeModel->IsEmpty())
        return;
    TfrmMakeNModel window(m_makeModel, false);
    window.ShowModal();
    // Runs however the window was closed, as the modal result is not looked at.
    RefreshLookup();
}
