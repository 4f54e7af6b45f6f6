/*
 * Edits one vehicle group, with its controls bound through m_groupSource to the dataset inside the
 * caller's TVehicleGroup. The category list comes from the global cache, and the tariff list from
 * a query that the form opens and owns. Archiving does not wait for Ok: its buttons call the group
 * object at once and then refresh their own enabled state. Ok goes through Accept, which checks,
 * asks and saves before the window may close. The group pointer is not owned and must outlive the
 * form.
 */
#include "UfrmViewGroup.h"

#include "IVehicleCatalogue.h"
#include "uVehicleFrogs.h"
#include "uVehicleGroup.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/qmUtils.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TfrmViewGroup::TfrmViewGroup(TVehicleGroup* AGroup, TFrogList* AExteriorFrogs, TFrogList* AInteriorFrogs,
                             QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_group(AGroup),
      m_frogs(std::make_unique<TVehicleFrogs>(AExteriorFrogs, AInteriorFrogs)),
      m_groupSource(std::make_unique<TDataSource>()),
      m_categories(std::make_unique<TDataSource>()),
      m_rateSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmViewGroup"));
    SetCaption(QStringLiteral("View Group"));
    m_groupSource->SetDataSet(m_group->GetDataset());
    // A missing cache leaves the category list without a dataset; Accept makes the same check
    // before it refreshes the groups.
    if (TGlobalCC* cache = GlobalCC())
        m_categories->SetDataSet(cache->mtVehCategory);
    // The form holds the query in m_rates because the tariff list reads from it for as long as the
    // window is open.
    m_rates.reset(QuorvelDataLayer()->CreateQuery(nullptr, QString()));
    m_rates->setObjectName(QStringLiteral("qTariffRates"));
    // Many tariff rows can carry the same rate, and distinct offers each rate once.
    m_rates->SetSQL(QStringLiteral("select distinct t.\"Rate\" from tariff t"));
    QuorvelDataLayer()->OpenQuery(m_rates.get(), {}, true, 0);
    m_rateSource->SetDataSet(m_rates.get());

    auto bound = [this](auto* AControl, const char* AName, const char* AField) {
        AControl->setObjectName(QString::fromLatin1(AName));
        AControl->SetDataSource(m_groupSource.get());
        AControl->SetDataField(QString::fromLatin1(AField));
        return AControl;
    };
    // Captures by reference, bound included, which is fine only because it is called during
    // construction and never stored in a signal handler.
    auto spin = [&](const char* AName, const char* AField, int AMin, int AMax) {
        TDBSpinEdit* edit = bound(new TDBSpinEdit(this), AName, AField);
        edit->setDecimals(0);
        edit->setRange(AMin, AMax);
        return edit;
    };
    edtGroup = bound(new TDBEdit(this), "edtGroup", "Group");
    edtGroup->SetCharCase(ecUpperCase);
    edtGroup->setMaxLength(5);
    edtDescription = bound(new TDBEdit(this), "edtDescription", "DESCRIPTION");
    edtDescription->SetCharCase(ecUpperCase);
    cbCategory = bound(new TDBLookupComboBox(this), "cbCategory", "Category ID");
    cbCategory->SetListSource(m_categories.get());
    cbCategory->SetKeyField(QStringLiteral("VEH_CATEGORY_PKEY"));
    cbCategory->SetListField(QStringLiteral("CATEGORY"));
    // Rate serves as both key and list field, so what the user picks is exactly what goes into
    // Default_Tar_Rate.
    cbDefaultTariff = bound(new TDBLookupComboBox(this), "cbDefaultTariff", "Default_Tar_Rate");
    cbDefaultTariff->SetListSource(m_rateSource.get());
    cbDefaultTariff->SetKeyField(QStringLiteral("Rate"));
    cbDefaultTariff->SetListField(QStringLiteral("Rate"));
    edtDeposit = bound(new TDBEdit(this), "edtDeposit", "Deposit");
    edtEstimatedDailyCost = bound(new TDBEdit(this), "edtEstimatedDailyCost", "ESTIMATED_DAILYCOST");
    seGroupIndex = spin("seGroupIndex", "GROUP_INDEX", -1000000, 1000000);
    edtExteriorFrog = bound(new TDBEdit(this), "edtExteriorFrog", "exterior_frog_id");
    edtInteriorFrog = bound(new TDBEdit(this), "edtInteriorFrog", "interior_frog_id");
    btnExteriorFrog = new QPushButton(QStringLiteral("..."), this);
    btnExteriorFrog->setObjectName(QStringLiteral("btnExteriorFrog"));
    btnInteriorFrog = new QPushButton(QStringLiteral("..."), this);
    btnInteriorFrog->setObjectName(QStringLiteral("btnInteriorFrog"));
    chkArchived = bound(new TDBCheckBox(this), "chkArchived", "GROUP_STATUS");
    chkArchived->setText(QStringLiteral("Archived"));
    // The status field holds -1 for archived and 0 for live, not 1 and 0. The box is read-only
    // because the state is meant to change through the two buttons, which go through the group
    // object.
    chkArchived->SetValueChecked(-1);
    chkArchived->SetValueUnchecked(0);
    chkArchived->SetReadOnly(true);
    btnArchive = new QPushButton(QStringLiteral("Archive Group"), this);
    btnArchive->setObjectName(QStringLiteral("btnArchive"));
    btnUnarchive = new QPushButton(QStringLiteral("Unarchive Group"), this);
    btnUnarchive->setObjectName(QStringLiteral("btnUnarchive"));
    // Each spin box limits only its own value. A minimum of 30 and a maximum of 25 both fit their
    // ranges, so these controls do not enforce an order between the two ages.
    seHOIMinAge = spin("seHOIMinAge", "Minimum Age", 17, 100);
    seHOIMaxAge = spin("seHOIMaxAge", "HOI_MAX_AGE", 0, 1000);
    seCOIMinAge = spin("seCOIMinAge", "COI_MIN_AGE", 17, 100);
    seCOIMaxAge = spin("seCOIMaxAge", "COI_MAX_AGE", 0, 1000);
    seMilesPerDay = spin("seMilesPerDay", "Av Mileage per Day", 0, 500000);
    seMilesPerWeek = spin("seMilesPerWeek", "Av Mileage per Week", 0, 500000);
    seMilesPerWeekend = spin("seMilesPerWeekend", "Av Mileage per Weekend", 0, 500000);
    btnGroupQuestions = new QPushButton(QStringLiteral("Group Questions"), this);
    btnGroupQuestions->setObjectName(QStringLiteral("btnGroupQuestions"));
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // The group code is typed only while the group is new.
    edtGroup->setEnabled(m_group->GetDataset()->State() == dsInsert);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Group Code (5 Chars)"), edtGroup);
    form->addRow(QStringLiteral("Group Description"), edtDescription);
    form->addRow(QStringLiteral("Category"), cbCategory);
    form->addRow(QStringLiteral("Default Tariff"), cbDefaultTariff);
    form->addRow(QStringLiteral("Deposit Required"), edtDeposit);
    form->addRow(QStringLiteral("Estimated Daily Cost"), edtEstimatedDailyCost);
    form->addRow(QStringLiteral("Group Index"), seGroupIndex);
    // The edit takes all the spare width through its stretch of 1, and the button keeps its
    // natural size.
    auto withButton = [this](QWidget* AEdit, QPushButton* AButton) {
        auto* row = new QHBoxLayout;
        row->addWidget(AEdit, 1);
        row->addWidget(AButton);
        return row;
    };
    form->addRow(QStringLiteral("Exterior Frog"), withButton(edtExteriorFrog, btnExteriorFrog));
    form->addRow(QStringLiteral("Interior Frog"), withButton(edtInteriorFrog, btnInteriorFrog));
    auto* archive = new QHBoxLayout;
    archive->addWidget(chkArchived);
    archive->addWidget(btnArchive);
    archive->addWidget(btnUnarchive);
    form->addRow(archive);
    auto ages = [this](const QString& ACaption, QWidget* AMin, QWidget* AMax) {
        auto* box = new QGroupBox(ACaption, this);
        auto* layout = new QFormLayout(box);
        layout->addRow(QStringLiteral("Minimum Age"), AMin);
        layout->addRow(QStringLiteral("Maximum Age"), AMax);
        return box;
    };
    auto* miles = new QGroupBox(QStringLiteral("Average Miles"), this);
    auto* milesForm = new QFormLayout(miles);
    milesForm->addRow(QStringLiteral("Per Day"), seMilesPerDay);
    milesForm->addRow(QStringLiteral("Per Week"), seMilesPerWeek);
    milesForm->addRow(QStringLiteral("Per Weekend"), seMilesPerWeekend);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnGroupQuestions);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ages(QStringLiteral("Hire Company's Insurance"), seHOIMinAge, seHOIMaxAge));
    layout->addWidget(ages(QStringLiteral("Client's Own Insurance"), seCOIMinAge, seCOIMaxAge));
    layout->addWidget(miles);
    layout->addLayout(buttons);

    // Archive refusals reach the message box like any button's error.
    auto shown = [this](void (TfrmViewGroup::*AStep)()) {
        // AStep is a pointer to a member function, copied into the closure so that it is still
        // valid when the button is clicked. Archive and Unarchive let their errors through, and
        // this wrapper is what turns them into a message.
        return [this, AStep] {
            try {
                (this->*AStep)();
            } catch (const std::exception& e) {
                ShowMessage(ExceptionMessage(e));
            }
        };
    };
    connect(btnArchive, &QPushButton::clicked, this, shown(&TfrmViewGroup::Archive));
    // Builds the click handler for one frog field. The group's dataset is fetched at the click,
    // not captured now, so the handler works on whatever dataset the group returns at that time.
    auto choose = [this](TVehicleFrogs::TKind AKind, const char* AField) {
        return [this, AKind, AField] {
            try {
                m_frogs->Choose(AKind, m_group->GetDataset(), QString::fromLatin1(AField));
            } catch (const std::exception& e) {
                ShowMessage(ExceptionMessage(e));
            }
        };
    };
    connect(btnExteriorFrog, &QPushButton::clicked, this, choose(TVehicleFrogs::fkExterior, "exterior_frog_id"));
    connect(btnInteriorFrog, &QPushButton::clicked, this, choose(TVehicleFrogs::fkInterior, "interior_frog_id"));
    connect(btnUnarchive, &QPushButton::clicked, this, shown(&TfrmViewGroup::Unarchive));
    // Availability is tested once, while the form is built, so a provider registered later does
    // not enable the button in a window that is already open. The click looks the provider up
    // again.
    btnGroupQuestions->setEnabled(TUIManagerRegistry::Find<IGroupInsuranceQuestions>() != nullptr);
    connect(btnGroupQuestions, &QPushButton::clicked, this, [this] {
        try {
            // The questions are linked by the group's key, as the check-out asks them.
            TUIManagerRegistry::Require<IGroupInsuranceQuestions>()->ShowGroupQuestions(
                m_group->GetFieldAsString(QStringLiteral("GROUP_PKEY")));
        } catch (const std::exception& e) {
            ShowMessage(ExceptionMessage(e));
        }
    });
    // When Accept returns false no modal result is set, so the window stays open with the user's
    // input.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (Accept())
            SetModalResult(mrOk);
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // Must come after both buttons exist; it gives them their first state from the group's present
    // status.
    UpdateArchiveButtons();
}

TfrmViewGroup::~TfrmViewGroup() = default;

void TfrmViewGroup::UpdateArchiveButtons()
{
    // The second line reads what the first has just set, so their order matters. For a live group
    // the status is false: Archive becomes enabled and Unarchive disabled. For an archived group
    // it is the other way round.
    btnArchive->setEnabled(!m_group->GetGroupStatus());
    btnUnarchive->setEnabled(!btnArchive->isEnabled());
}

void TfrmViewGroup::Archive()
{
    // The guard runs on leaving the method, by return or by exception. The buttons therefore match
    // the group's real status even when the group refuses, and the error still travels on to the
    // caller.
    const auto update = qScopeGuard([this] { UpdateArchiveButtons(); });
    m_group->Archive();
}

void TfrmViewGroup::Unarchive()
{
    // Same guard as in Archive, so a refused call also leaves the buttons showing the actual
    // state.
    const auto update = qScopeGuard([this] { UpdateArchiveButtons(); });
    m_group->Unarchive();
}

bool TfrmViewGroup::Accept()
{
    try {
        // Runs before the group's own rules, so Validate is not reached while a mandatory field is
        // missing.
        if (!CheckMandatoryFields())
            return false;
        m_group->Validate();
        // The test for changes comes first, so an untouched group closes without a question.
        // Answering No skips the save but still falls through to the true below: the form closes
        // with mrOk and the edits stay in the group object, neither saved nor undone here.
        if (m_group->IsModified()
            && MessageDlg(QStringLiteral("Do you wish to save the changes?"), mtConfirmation, mbYesNo) == mrYes) {
            m_group->Save();
            // Comes after the save so that the cached groups are reloaded with the new values
            // already stored.
            if (TGlobalCC* cache = GlobalCC())
                cache->RefreshGroups();
        }
        // Reached when nothing was changed, when the save was declined and when it succeeded. A
        // caller cannot take mrOk as proof that something was written.
        return true;
    } catch (const std::exception& e) {
        // Catches errors from the checks, the save and the cache refresh alike, and false keeps
        // the window open.
        ShowMessage(ExceptionMessage(e));
        return false;
    }
}
