/*
 * Edits the check-out and check-in sites of a booking's first vehicle row in two lookup lists. The
 * constructor builds the lists while dsBookVehicle has no dataset; Prepare moves to the first row
 * and attaches the query, so it must run before the window is shown, as ShowTransfer does. Nothing
 * here posts or cancels the row: the caller decides that from the returned bool. NewSiteList and
 * LayOutSiteWindow are free functions, so other site windows can use them too.
 */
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

TDBLookupComboBox* NewSiteList(QWidget* AParent, const char* AName, TDataSource* ARow, TDataSource* ASites,
                               const char* AField)
{
    auto* list = new TDBLookupComboBox(AParent);
    list->setObjectName(QString::fromLatin1(AName));
    // Two sources are in play: ASites supplies the choices, shown by Site Name, while ARow
    // receives the chosen Site ID in AField.
    list->SetListSource(ASites);
    list->SetKeyField(QStringLiteral("Site ID"));
    list->SetListField(QStringLiteral("Site Name"));
    list->SetDataSource(ARow);
    list->SetDataField(QString::fromLatin1(AField));
    SetControlColor(list, clYellow);
    return list;
}

// Only Cancel is connected here. The caller must connect AOK itself, and only after the call,
// because the button does not exist before it.
void LayOutSiteWindow(TfrmBaseFormClass* AWindow, const QList<std::pair<QString, QWidget*>>& ARows,
                      TQuorvelButton*& AOK, TQuorvelButton*& ACancel)
{
    AOK = NewButton(AWindow, "btnOK", QStringLiteral("OK"));
    ACancel = NewButton(AWindow, "btnCancel", QStringLiteral("Cancel"));
    AOK->setDefault(true);
    auto* form = new QFormLayout();
    for (const auto& [caption, control] : ARows)
        form->addRow(caption, control);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(AOK);
    buttons->addWidget(ACancel);
    auto* layout = new QVBoxLayout(AWindow);
    layout->addLayout(form);
    layout->addLayout(buttons);
    QObject::connect(ACancel, &TQuorvelButton::Click, AWindow, [AWindow] { AWindow->SetModalResult(mrCancel); });
}

TfrmPreHireTransfer::TfrmPreHireTransfer(TCSBOOKING* ABooking, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_booking(ABooking)
{
    setObjectName(QStringLiteral("frmPreHireTransfer"));
    SetCaption(QStringLiteral("Pre Hire Transfer"));
    TGlobalCC* cache = GlobalCC();
    dsBookVehicle = Source(this, "dsBookVehicle", nullptr);
    // Without a lookup cache the site lists have no dataset to choose from.
    dsSites = Source(this, "dsSites", cache ? cache->mtSite : nullptr);
    cbCheckOutSite = NewSiteList(this, "cbCheckOutSite", dsBookVehicle, dsSites, "PUSite");
    cbCheckInSite = NewSiteList(this, "cbCheckInSite", dsBookVehicle, dsSites, "ReturnSite");
    LayOutSiteWindow(
        this, {{QStringLiteral("Check Out Site"), cbCheckOutSite}, {QStringLiteral("Check In Site"), cbCheckInSite}},
        btnOK, btnCancel);
    resize(380, 140);
    // A failed mandatory check sets no result, so the window stays open for correction.
    connect(btnOK, &TQuorvelButton::Click, this, [this] {
        if (CheckMandatoryFields())
            SetModalResult(mrOk);
    });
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
