/*
 * Shows the rental agreements of one contract type in four read-only grids, one per stage, beside
 * a fifth grid with the cached agreements to copy from. The stage lists come from the UI manager,
 * the available list from the global cache, and additions go to the borrowed TContractTypeRAs
 * object. Stage numbers 1 to 4 tie the grids, the copy buttons and the add calls together. CopyTo
 * takes the agreement under the available grid's cursor, Save stores the additions, and closing
 * goes through CloseRAs, which puts the question about unsaved changes first.
 */
#include "Source/tariffs/UfrmContractTypeRAs.h"

#include "ClientCommon/uGlobalCC.h"
#include "Source/tariffs/uContractTypeAskToSave.h"
#include "Source/tariffs/uContractTypes.h"
#include "Source/tariffs/uContractUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fetched anew on every call rather than kept in a member. The result is null when there is no
// global cache, so callers test it before use.
TkbmMemTable* AvailableRAs()
{
    TGlobalCC* cache = GlobalCC();
    return cache ? cache->mtRAs : nullptr;
}

} // namespace

TfrmContractTypeRAs::TfrmContractTypeRAs(TContractTypeUIManager* AManager, TContractTypeRAs* ARAs,
                                         const QString& AContractTypePkey, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_manager(AManager),
      m_ras(ARAs),
      m_contractTypePkey(AContractTypePkey),
      m_availableSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmContractTypeRAs"));
    SetCaption(QStringLiteral("Contract Type R.A.s"));
    resize(980, 420);

    actSave = new QAction(QStringLiteral("Save"), this);
    actSave->setObjectName(QStringLiteral("actSave"));
    actClose = new QAction(QStringLiteral("Close"), this);
    actClose->setObjectName(QStringLiteral("actClose"));
    connect(actSave, &QAction::triggered, this, &TfrmContractTypeRAs::Save);
    connect(actClose, &QAction::triggered, this, &TfrmContractTypeRAs::CloseRAs);
    tbRAs = new TToolBar(this);
    tbRAs->setObjectName(QStringLiteral("tbRAs"));
    tbRAs->AddToolButton(actSave);
    tbRAs->AddToolButton(actClose);

    const QString headings[] = {QStringLiteral("Default RA"), QStringLiteral("Prehire RA"),
                                QStringLiteral("On Hire RA"), QStringLiteral("Post Hire RA")};
    const QString names[] = {QStringLiteral("grdDefaultRA"), QStringLiteral("grdPrehireRA"),
                             QStringLiteral("grdOnHireRA"), QStringLiteral("grdPostHireRA")};
    auto* stages = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* box = new QGroupBox(headings[i], this);
        TDataGrid* grid = new TDataGrid(box);
        grid->setObjectName(names[i]);
        grid->SetEditing(false);
        grid->SetFilterRowVisible(false);
        // The stage rows hold only the agreement's key, so the display text is swapped for the
        // description found in the cached list. If the cache is missing or closed, or the key is
        // not found, the cell is blank rather than showing a bare key.
        grid->AddColumn(QStringLiteral("RA_PKEY"), headings[i], 160)->OnGetDisplayText = [](TGridColumn*, int,
                                                                                            QString& AText) {
            TkbmMemTable* ras = AvailableRAs();
            const QVariant name = ras && ras->Active() ? ras->Lookup(QStringLiteral("RA_PKEY"), AText,
                                                                     QStringLiteral("RENTAL_AGREEMENT_DESCRIPTION"))
                                                       : QVariant();
            AText = name.isNull() || !name.isValid() ? QString() : name.toString();
        };
        m_stageSources[size_t(i)] = std::make_unique<TDataSource>();
        // The array index is zero-based and the stage number is not: i = 0 fills the "Default RA"
        // grid from RAList(1), i = 3 the "Post Hire RA" grid from RAList(4).
        m_stageSources[size_t(i)]->SetDataSet(m_manager->RAList(i + 1));
        grid->SetDataSource(m_stageSources[size_t(i)].get());
        grdStages[size_t(i)] = grid;
        (new QVBoxLayout(box))->addWidget(grid);
        stages->addWidget(box);
    }

    auto* available = new QGroupBox(QStringLiteral("Available RAs"), this);
    grdAvailableRAs = new TDataGrid(available);
    grdAvailableRAs->setObjectName(QStringLiteral("grdAvailableRAs"));
    grdAvailableRAs->SetEditing(false);
    grdAvailableRAs->AddColumn(QStringLiteral("RENTAL_AGREEMENT_DESCRIPTION"), QStringLiteral("RA Name"), 200);
    // Without a cache the grid simply stays unbound and empty; CopyTo makes the same test, so the
    // copy buttons then do nothing.
    if (TkbmMemTable* ras = AvailableRAs()) {
        m_availableSource->SetDataSet(ras);
        grdAvailableRAs->SetDataSource(m_availableSource.get());
    }
    auto newButton = [this, available](const QString& AName, const QString& ACaption, int AStage) {
        auto* button = new QPushButton(ACaption, available);
        button->setObjectName(AName);
        // The stage is captured by value because the lambda runs long after newButton has
        // returned.
        connect(button, &QPushButton::clicked, this, [this, AStage] { CopyTo(AStage); });
        return button;
    };
    btnCopyToDefault = newButton(QStringLiteral("btnCopyToDefault"), QStringLiteral("Copy To Default"), 1);
    btnCopyToPreHire = newButton(QStringLiteral("btnCopyToPreHire"), QStringLiteral("Copy To PreHire"), 2);
    btnCopyToOnHire = newButton(QStringLiteral("btnCopyToOnHire"), QStringLiteral("Copy To OnHire"), 3);
    btnCopyToPostHire = newButton(QStringLiteral("btnCopyToPostHire"), QStringLiteral("Copy To PostHire"), 4);
    auto* availableLayout = new QVBoxLayout(available);
    availableLayout->addWidget(grdAvailableRAs, 1);
    for (QPushButton* button : {btnCopyToDefault, btnCopyToPreHire, btnCopyToOnHire, btnCopyToPostHire})
        availableLayout->addWidget(button);
    stages->addWidget(available);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbRAs);
    layout->addLayout(stages, 1);
}

TfrmContractTypeRAs::~TfrmContractTypeRAs()
{
    // The data sources are members and are destroyed before the child grids, which go with the
    // QWidget base. The grids are detached first so that none is left pointing at a destroyed
    // source.
    for (TDataGrid* grid : grdStages)
        grid->SetDataSource(nullptr);
    grdAvailableRAs->SetDataSource(nullptr);
}

void TfrmContractTypeRAs::CopyTo(int AStage)
{
    TkbmMemTable* ras = AvailableRAs();
    // With no cache, a closed list or no rows there is no current agreement to read a key from, so
    // the click is ignored.
    if (!ras || !ras->Active() || ras->IsEmpty())
        return;
    const QString ra = ras->FieldByName(QStringLiteral("RA_PKEY"))->AsString();
    // Takes the same numbering as the buttons. Stage 4 is handled by the default branch, so any
    // other number would also count as post-hire.
    switch (AStage) {
    case 1: m_ras->AddDefaultRA(m_contractTypePkey, ra); break;
    case 2: m_ras->AddPreHireRA(m_contractTypePkey, ra); break;
    case 3: m_ras->AddOnHireRA(m_contractTypePkey, ra); break;
    default: m_ras->AddPostHireRA(m_contractTypePkey, ra); break;
    }
}

void TfrmContractTypeRAs::Save()
{
    m_ras->Save();
}

void TfrmContractTypeRAs::CloseRAs()
{
    AskToSaveChanges(m_ras);
    // Set after the question and before the modal result, so that a reject() arriving while the
    // window closes goes straight to the base class and does not ask again.
    m_closing = true;
    SetModalResult(mrOk);
}

void TfrmContractTypeRAs::reject()
{
    // A dismissal that did not start in CloseRAs, such as the Escape key in a Qt dialog, is turned
    // into a normal close so that the question is still asked.
    if (m_closing) {
        TfrmBaseFormClass::reject();
        return;
    }
    CloseRAs();
}
