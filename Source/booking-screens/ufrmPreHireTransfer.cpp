#include "Source/booking-screens/ufrmPreHireTransfer.h"

#include "ClientCommon/uGlobalCC.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "vcl/Graphics.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace BookingScreenControls;

TDBLookupComboBox* NewSiteList(QWidget* AParent, const char* AName, TDataSource* ARow, TDataSource* ASites, const char* AField)
{
    auto* list = new TDBLookupComboBox(AParent);
    list->setObjectName(QString::fromLatin1(AName));
    list->SetListSource(ASites);
    list->SetKeyField(QStringLiteral("Site ID"));
    list->SetListField(QStringLiteral("Site Name"));
    list->SetDataSource(ARow);
    list->SetDataField(QString::fromLatin1(AField));
    SetControlColor(list, clYellow);
    return list;
}

TfrmPreHireTransfer::TfrmPreHireTransfer(TCSBOOKING* ABooking, QWidget* AParent) : TfrmBaseFormClass(AParent), m_booking(ABooking)
{
    setObjectName(QStringLiteral("frmPreHireTransfer"));
    SetCaption(QStringLiteral("Pre Hire Transfer"));
    TGlobalCC* cache = GlobalCC();
    dsBookVehicle = Source(this, "dsBookVehicle", nullptr);
    dsSites = Source(this, "dsSites", cache ? cache->mtSite : nullptr);
    cbCheckOutSite = NewSiteList(this, "cbCheckOutSite", dsBookVehicle, dsSites, "PUSite");
    cbCheckInSite = NewSiteList(this, "cbCheckInSite", dsBookVehicle, dsSites, "ReturnSite");
    btnOK = NewButton(this, "btnOK", QStringLiteral("OK"));
    btnCancel = NewButton(this, "btnCancel", QStringLiteral("Cancel"));
    btnOK->setDefault(true);
    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("Check Out Site"), cbCheckOutSite);
    form->addRow(QStringLiteral("Check In Site"), cbCheckInSite);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(380, 140);
    connect(btnOK, &TQuorvelButton::Click, this, [this] {
        if (CheckMandatoryFields()) SetModalResult(mrOk);
    });
    connect(btnCancel, &TQuorvelButton::Click, this, [this] { SetModalResult(mrCancel); });
}

void TfrmPreHireTransfer::Prepare()
{
    m_booking->GotoFirstBookVehicle();
    dsBookVehicle->SetDataSet(m_booking->qryBookVehicle());
}

bool TfrmPreHireTransfer::ShowTransfer()
{
    Prepare();
    return ShowModal() == mrOk;
}
