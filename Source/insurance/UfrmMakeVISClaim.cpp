/*
 * Collects a claim reference plus a current vehicle row and rental agreement row, sends them
 * through the VIS service and hands the same values back to the caller. The two grids are bound to
 * the caller's datasets, so choosing a row moves the dataset that ClaimData later reads.
 * ShowMakeVISClaim builds the window and runs it modally, while OK does the validation and the
 * sending. The modal result becomes mrOk only after the service has accepted the claim, so a true
 * return means it was sent.
 */
#include "UfrmMakeVISClaim.h"

#include "uVIS_ServiceHelper.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TfrmMakeVISClaim::TfrmMakeVISClaim(const QString& ABookingNo, const QString& ARentalNo, TDataSet* ABookVehicles,
                                   TDataSet* ARentalAgreements, int ADriverCount, QWidget* AOwner)
    : TfrmQuorvelForm(AOwner),
      m_bookingNo(ABookingNo),
      m_rentalNo(ARentalNo),
      m_vehicles(ABookVehicles),
      m_agreements(ARentalAgreements),
      m_driverCount(ADriverCount),
      m_vehicleSource(std::make_unique<TDataSource>()),
      m_agreementSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmMakeVISClaim"));
    SetCaption(QuorvelConfigManager()->VISSettingsConfigGroup()->GetVISProductName() + QStringLiteral(" Claim"));
    edtClaimReference = new QLineEdit(this);
    edtClaimReference->setObjectName(QStringLiteral("edtClaimReference"));
    // Caps what can be typed or pasted at seven characters; ClaimData trims afterwards, so the
    // reference sent may be shorter.
    edtClaimReference->setMaxLength(7);
    auto* vehicles = new QGroupBox(QStringLiteral("Booking Vehicles"), this);
    grdVehicles = new TDataGrid(vehicles);
    grdVehicles->setObjectName(QStringLiteral("grdVehicles"));
    grdVehicles->AddColumn(QStringLiteral("RegistrationNo"), QStringLiteral("Registration No"), 120);
    grdVehicles->AddColumn(QStringLiteral("PUDate"), QStringLiteral("Pickup Date"), 100);
    grdVehicles->AddColumn(QStringLiteral("ReturnDate"), QStringLiteral("Return Date"), 100);
    // The grid must show the same dataset that m_vehicles points to, because ClaimData takes the
    // vehicle from that dataset and not from the grid.
    m_vehicleSource->SetDataSet(ABookVehicles);
    grdVehicles->SetDataSource(m_vehicleSource.get());
    (new QVBoxLayout(vehicles))->addWidget(grdVehicles);
    grpRentalAgreements = new QGroupBox(QStringLiteral("Rental Agreements"), this);
    grdRentalAgreements = new TDataGrid(grpRentalAgreements);
    grdRentalAgreements->setObjectName(QStringLiteral("grdRentalAgreements"));
    grdRentalAgreements->AddColumn(QStringLiteral("RENTAL_AGREEMENT_DESCRIPTION"), QStringLiteral("RA Description"),
                                   300);
    m_agreementSource->SetDataSet(ARentalAgreements);
    grdRentalAgreements->SetDataSource(m_agreementSource.get());
    (new QVBoxLayout(grpRentalAgreements))->addWidget(grdRentalAgreements);
    // One rental agreement needs no choosing.
    const bool choose = ARentalAgreements && ARentalAgreements->Active() && ARentalAgreements->RecordCount() > 1;
    // Hiding the group does not drop the agreement: with one row, ClaimData still reads its file
    // name from the dataset. Two rows show the grid and give the taller window, 382 instead of
    // 265; a null or closed dataset hides it as well.
    grpRentalAgreements->setVisible(choose);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* reference = new QHBoxLayout;
    reference->addWidget(new QLabel(QStringLiteral("Claim Reference No."), this));
    reference->addWidget(edtClaimReference, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(reference);
    layout->addWidget(vehicles, 1);
    layout->addWidget(grpRentalAgreements, 1);
    layout->addLayout(buttons);
    resize(420, choose ? 382 : 265);
    connect(btnOK, &QPushButton::clicked, this, [this] { OK(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

// Defined here, where TDataSource is a complete type, because the header only forward-declares it
// and unique_ptr needs the full type to delete it.
TfrmMakeVISClaim::~TfrmMakeVISClaim() = default;

// The dialog lives on the stack for one claim. On any result other than mrOk the function returns
// false and leaves AData as the caller passed it.
bool TfrmMakeVISClaim::ShowMakeVISClaim(const QString& ABookingNo, const QString& ARentalNo, TDataSet* ABookVehicles,
                                        TDataSet* ARentalAgreements, int ADriverCount, TMakeClaimData& AData)
{
    TfrmMakeVISClaim dialog(ABookingNo, ARentalNo, ABookVehicles, ARentalAgreements, ADriverCount);
    if (DialogPresenter().ShowModalForm(dialog) != mrOk)
        return false;
    AData = dialog.ClaimData();
    return true;
}

// Reads the datasets afresh at each call. OK calls it before sending and ShowMakeVISClaim again
// after closing, so the dataset positions must not change in between, or the returned data would
// differ from what was sent.
TMakeClaimData TfrmMakeVISClaim::ClaimData() const
{
    return {edtClaimReference->text().trimmed(), FieldText(m_agreements, "RENTAL_AGREEMENT_FILENAME").trimmed(),
            FieldText(m_vehicles, "BKVeh").trimmed(), FieldText(m_vehicles, "RegistrationNo").trimmed()};
}

void TfrmMakeVISClaim::OK()
{
    const TMakeClaimData claim = ClaimData();
    // The text is already trimmed, so a reference of blanks only is refused here too, before
    // anything is sent.
    if (claim.ClaimReferenceNo.isEmpty()) {
        MessageDlg(QStringLiteral("Please enter a claim reference no."), mtError, {mbOK});
        return;
    }
    // Offers just an OK button and its result is not used: it announces the wait and sending
    // follows in every case.
    MessageDlg(
        QStringLiteral(
            "It will take a few seconds to send the claim information. \r\nClick Ok to continue and please wait."),
        mtConfirmation, {mbOK});
    // Counts changes of vehicle, not vehicles: three rows on the booking mean two changes, one row
    // means none. A null or closed dataset also gives 0.
    const int vehicleChanges = m_vehicles && m_vehicles->Active() ? m_vehicles->RecordCount() - 1 : 0;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Declared inside the try block so that leaving it, normally or by an exception, restores
        // the cursor before the message boxes below appear.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        const QVariantList reply =
            VIS_ServiceHelper()
                ->SendClaimDocuments(m_bookingNo, claim.BKVeh, claim.RentalAgreementFileName, claim.RegistrationNo,
                                     m_rentalNo, claim.ClaimReferenceNo, m_driverCount, vehicleChanges)
                .toList();
        // Item 0 of the reply is the success flag and item 1 the error text. QVariantList::value
        // yields an empty variant for a missing item, so an empty reply counts as a failure with
        // no detail.
        if (!reply.value(0).toBool())
            throw Exception(QStringLiteral("The claim has not been recorded - there was an error.\r\n")
                            + reply.value(1).toString());
    } catch (const Exception& e) {
        // Errors thrown by the service call and the refusal thrown above both end here. No modal
        // result is set, so the entries stay and the user can press OK again.
        MessageDlg(e.Message(), mtError, {mbOK});
        return;
    }
    MessageDlg(QStringLiteral("The claim documents have been submitted."), mtInformation, {mbOK});
    SetModalResult(mrOk);
}
