/*
 * Edits the age limits and availability type of vehicle group codes in a grid. Init binds the
 * caller's code object, which Validate and Save then work through; until a non-null one is given,
 * both leave the codes alone.
 */
#include "fraAcrissCodes.h"

#include "uAcrissCode.h"

#include "memtable/DataSource.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QVBoxLayout>

TframeAcrissCodes::TframeAcrissCodes(QWidget* AParent) : QFrame(AParent), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frameAcrissCodes"));
    grdCodes = new TDataGrid(this);
    grdCodes->setObjectName(QStringLiteral("grdCodes"));
    grdCodes->AddColumn(QStringLiteral("ACRISS_GROUP_PKEY"), QStringLiteral("KTN Vehicle Group"));
    grdCodes->AddColumn(QStringLiteral("DESCRIPTION"), QStringLiteral("Description"));
    grdCodes->AddColumn(QStringLiteral("HOI_MIN_AGE"), QStringLiteral("HOI Min Age"));
    grdCodes->AddColumn(QStringLiteral("HOI_YOUNG_DRIVER_AGE"), QStringLiteral("HOI Young Driver Age"));
    grdCodes->AddColumn(QStringLiteral("AVAILABILITY_TYPE"), QStringLiteral("Availability Type"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grdCodes);
}

TframeAcrissCodes::~TframeAcrissCodes()
{
    // The child grid is deleted after m_source, so it is detached while the source still exists.
    grdCodes->SetDataSource(nullptr);
}

void TframeAcrissCodes::Init(TKTNAcrissCode* ACodes)
{
    // The pointer is borrowed, so the codes must outlive their use here. Null empties the source.
    m_codes = ACodes;
    m_source->SetDataSet(ACodes ? ACodes->GetDataset() : nullptr);
    grdCodes->SetDataSource(m_source.get());
}

void TframeAcrissCodes::Validate(TValidationResult& AResult)
{
    // Cleared first, so no earlier findings remain, even when there are no codes.
    AResult = TValidationResult();
    if (!m_codes)
        return;
    // Only a warning: the ages are checked whatever the user answers.
    if (m_codes->HasSiteAvailability())
        MessageDlg(
            QStringLiteral(
                "You have selected Site availability.  In order for this to work, each of the vehicles must have a "
                "base site set."),
            mtWarning, {mbOK});
    m_codes->ValidateAges(AResult);
}

void TframeAcrissCodes::Save()
{
    if (m_codes)
        m_codes->Save();
}
