/*
 * Moves one vehicle to another site. ShowTransfer loads the vehicle, fills the site list, presets
 * the target and minutes and keeps what the transfer will need, so it must run before Transfer.
 * Transfer works out the target, refuses a pointless or missing one, gets the authorising user and
 * hands everything to the transfer manager. Refusals are exceptions, which the button turns into
 * messages.
 */
#include "fVehicleTransferDialog.h"

#include "IVehicleTransfer.h"
#include "uVehicle.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "Common/qmUtils.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmVehicleTransferDialog::TfrmVehicleTransferDialog(QWidget* AOwner) : TfrmQuorvelForm(AOwner)
{
    setObjectName(QStringLiteral("frmVehicleTransferDialog"));
    SetCaption(QStringLiteral("Transfer Vehicle"));
    lblFromSite = new QLabel(this);
    lblFromSite->setObjectName(QStringLiteral("lblFromSite"));
    cbToSite = new TComboBox(this);
    cbToSite->setObjectName(QStringLiteral("cbToSite"));
    chkUpdateBaseSite = new TCheckBox(this);
    chkUpdateBaseSite->setObjectName(QStringLiteral("chkUpdateBaseSite"));
    chkUpdateBaseSite->setText(QStringLiteral("Update Base Site to Match New Site"));
    edtDriverName = new TEdit(this);
    edtDriverName->setObjectName(QStringLiteral("edtDriverName"));
    seTransferTime = new QSpinBox(this);
    seTransferTime->setObjectName(QStringLiteral("seTransferTime"));
    seTransferTime->setRange(0, 100000);
    seTransferTime->setValue(30);
    btnTransfer = new QPushButton(QStringLiteral("&Transfer"), this);
    btnTransfer->setObjectName(QStringLiteral("btnTransfer"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("From Site"), lblFromSite);
    form->addRow(QStringLiteral("To Site"), cbToSite);
    form->addRow(QString(), chkUpdateBaseSite);
    form->addRow(QStringLiteral("Driver Name"), edtDriverName);
    auto* time = new QHBoxLayout;
    time->addWidget(seTransferTime);
    time->addWidget(new QLabel(QStringLiteral("Minutes"), this));
    form->addRow(QStringLiteral("Transfer Time"), time);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnTransfer);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // Transfer sets mrOk as its last step, so whatever it throws is shown here and the dialog
    // stays open for another try.
    connect(btnTransfer, &QPushButton::clicked, this, [this] {
        try {
            Transfer();
        } catch (const std::exception& e) {
            ShowMessage(ExceptionMessage(e));
        }
    });
    // The default way to get the user; a caller replaces it by assigning after construction. A
    // missing security module, a missing user and an invalid one all end in the same exception.
    AuthorisedUserName = [] {
        TdmSecurity* security = GetSecurity();
        TIntf<IUser> user = security ? security->GetAuthorisedUser(QString()) : TIntf<IUser>();
        if (!user || !user->IsValid())
            throw Exception(QStringLiteral("User not authorised"));
        return user->GetUserName();
    };
}

TfrmVehicleTransferDialog::~TfrmVehicleTransferDialog() = default;

TModalResult TfrmVehicleTransferDialog::ShowTransfer(const QString& AStockCode, const QString& ARegistrationNo,
                                                     const QString& ATargetSite, int AMinutes,
                                                     const QString& ATransferStatus)
{
    m_registration = ARegistrationNo;
    m_stockCode = AStockCode;
    // Each showing gets a fresh vehicle object, and reset frees the one from the showing before.
    m_vehicle.reset(TVehicleManager::GetInstance()->NewVehicle());
    m_vehicle->LoadDetailedVehicles({AStockCode}, true);
    // Thrown before the list is filled or the window shown, so it reaches the caller of
    // ShowTransfer and not the button's catch.
    if (m_vehicle->IsEmpty())
        throw EfrmVehicleTransferDialog(QStringLiteral("Vehicle \"%1\" not found.").arg(AStockCode));

    TkbmMemTable* sites = GlobalCC()->mtSiteNonArchived;
    cbToSite->clear();
    // The list shows the site name but carries the Site ID as item data; the searches and the
    // target below work on that ID.
    for (sites->First(); !sites->Eof(); sites->Next())
        cbToSite->addItem(sites->FieldByName(QStringLiteral("Site Name"))->AsString(),
                          sites->FieldByName(QStringLiteral("Site ID"))->AsString());
    // A combo box selects the first item added to it when empty. Clearing that keeps the first
    // site from passing as the user's choice.
    cbToSite->setCurrentIndex(-1);
    edtDriverName->clear();
    seTransferTime->setValue(30);

    const QString current = m_vehicle->GetCurrentSite();
    m_standingSite.clear();
    // A current site that is not in the list leaves m_standingSite empty, and ATargetSite is then
    // not applied. Otherwise the standing site is the current one, or the preset target if given.
    // With A and B listed and the vehicle at A, target B selects B; an unlisted target X selects
    // nothing but still stands as X.
    if (cbToSite->findData(current) < 0) {
        lblFromSite->setText(QStringLiteral("Unknown"));
    } else {
        lblFromSite->setText(current);
        m_standingSite = current;
        if (!ATargetSite.isEmpty()) {
            cbToSite->setCurrentIndex(cbToSite->findData(ATargetSite));
            m_standingSite = ATargetSite;
        }
    }
    // The caller's minutes hold wherever the vehicle stands.
    if (AMinutes != -1)
        seTransferTime->setValue(AMinutes);
    Reference = AStockCode;
    Topic = QStringLiteral("Vehicle");
    m_status = ATransferStatus;
    return ShowModal();
}

QString TfrmVehicleTransferDialog::TargetSite() const
{
    // With no row selected the standing site answers. For a vehicle at A without a preset that is
    // A, which Transfer refuses as the site it is already at.
    return cbToSite->currentIndex() >= 0 ? cbToSite->currentData().toString() : m_standingSite;
}

void TfrmVehicleTransferDialog::Transfer()
{
    const QString target = TargetSite();
    if (target == m_vehicle->GetCurrentSite())
        throw EfrmVehicleTransferDialog(QStringLiteral("Vehicle already at selected site."));
    // A vehicle at an unknown site with no site chosen would move to none.
    if (target.isEmpty())
        throw EfrmVehicleTransferDialog(QStringLiteral("Please select a site to transfer to."));
    // Asked only after the site checks, so nobody has to authorise a transfer that would be
    // refused anyway. If it throws, no transfer is made.
    const QString user = AuthorisedUserName().toUpper();
    // Each value goes to its own parameter of the transfer, by name.
    TUIManagerRegistry::Require<IVehicleTransfer>()->CreateTransfer(
        m_stockCode, target, m_status, chkUpdateBaseSite->isChecked(), m_registration, edtDriverName->text(), user,
        seTransferTime->value());
    SetModalResult(mrOk);
}
