/*
 * Edits the sale state and dates of one vehicle through a for-sale object it does not own. The
 * vehicle ID has to be set before Bind, because Reload loads the row by that ID and fills the
 * controls from it. User input then stays in the controls and two picked flags until Stage
 * compares them with the row and writes them into the object. m_loading marks changes made by
 * Reload, so they are not taken for the user's.
 */
#include "fraVehicleSales.h"

#include "IVehicleNeighbours.h"
#include "uVehicle.h"

#include "Common/qmUtils.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Date values count days, so multiplying by 86400 gives seconds: 0.5 becomes 43200. Rounding keeps
// tiny conversion differences from looking like a changed date.
bool SameMoment(TDateTime a, TDateTime b)
{
    // Pickers hold whole seconds.
    return qRound64(a.Value() * 86400.0) == qRound64(b.Value() * 86400.0);
}

QDateTimeEdit* Picker(QWidget* AParent, const char* AName)
{
    auto* picker = new QDateTimeEdit(AParent);
    picker->setObjectName(QString::fromLatin1(AName));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dddd, d MMMM yyyy"));
    // The start value is set before the change signals are connected, so it does not count as a
    // date the user picked.
    picker->setDateTime(TframeVehicleSales::Now().ToQDateTime());
    return picker;
}

TDateTime PickerValue(const QDateTimeEdit* APicker)
{
    return TDateTime::FromQDateTime(APicker->dateTime());
}

} // namespace

TDateTime TframeVehicleSales::Now()
{
    // The global qualifier is needed: a plain call would find this member again and recurse
    // without end.
    return ::Now();
}

TframeVehicleSales::TframeVehicleSales(QWidget* AParent) : QFrame(AParent)
{
    setObjectName(QStringLiteral("frameVehicleSales"));
    chkForSale = new QCheckBox(QStringLiteral("For Sale"), this);
    chkForSale->setObjectName(QStringLiteral("chkForSale"));
    dtForSaleFrom = Picker(this, "dtForSaleFrom");
    dtAvailableFrom = Picker(this, "dtAvailableFrom");
    edtState = new QLineEdit(this);
    edtState->setObjectName(QStringLiteral("edtState"));
    edtState->setReadOnly(true);
    dtDateSold = Picker(this, "dtDateSold");
    // The sold date is for display; Reload shows it for state 2 and the user cannot edit it.
    dtDateSold->setEnabled(false);
    dtDateSold->setVisible(false);
    btnViewSalesEnquiries = new QPushButton(QStringLiteral("View Sales Enquiries"), this);
    btnViewSalesEnquiries->setObjectName(QStringLiteral("btnViewSalesEnquiries"));
    // Looked up once, at construction: a provider registered later does not enable this button.
    btnViewSalesEnquiries->setEnabled(TUIManagerRegistry::Find<IVehicleSalesEnquiries>() != nullptr);
    auto* form = new QFormLayout(this);
    form->addRow(chkForSale);
    form->addRow(QStringLiteral("For Sale From"), dtForSaleFrom);
    form->addRow(QStringLiteral("Available From"), dtAvailableFrom);
    form->addRow(QStringLiteral("State"), edtState);
    form->addRow(QStringLiteral("Date Sold"), dtDateSold);
    form->addRow(btnViewSalesEnquiries);
    // A tick changes just the shown text; the for-sale object is not touched until Stage.
    connect(chkForSale, &QCheckBox::toggled, this, [this](bool AOn) {
        if (!m_loading)
            ShowState(AOn ? 1 : 0);
    });
    // Once set, the flag holds until Reload or Stage clears it, so picking a date and then going
    // back to the old one still counts as a pick.
    connect(dtForSaleFrom, &QDateTimeEdit::dateTimeChanged, this,
            [this] { m_forSalePicked = m_forSalePicked || !m_loading; });
    connect(dtAvailableFrom, &QDateTimeEdit::dateTimeChanged, this,
            [this] { m_availablePicked = m_availablePicked || !m_loading; });
    connect(btnViewSalesEnquiries, &QPushButton::clicked, this, [this] {
        try {
            TUIManagerRegistry::Require<IVehicleSalesEnquiries>()->ShowSalesEnquiries(m_vehicleID);
            // Reads the row again so that a state changed in the enquiries window shows here.
            Reload();
        } catch (const std::exception& e) {
            ShowMessage(ExceptionMessage(e));
        }
    });
}

void TframeVehicleSales::ShowState(int AState)
{
    QString text;
    TVehicleManager::GetSaleStateText(AState, text);
    edtState->setText(text);
}

void TframeVehicleSales::Bind(TVehicleForSale* AForSale)
{
    m_forSale = AForSale;
    Reload();
}

void TframeVehicleSales::Reload()
{
    if (!m_forSale)
        return;
    m_forSale->LoadByVehicleID(m_vehicleID);
    // Must be set before the first control is filled, or the handlers would mark the dates as
    // picked.
    m_loading = true;
    const bool any = !m_forSale->IsEmpty();
    // A vehicle without a for-sale row is shown as state 0.
    const int state = any ? m_forSale->GetState() : 0;
    chkForSale->setChecked(state == 1);
    // State 2 is sold, which the tick can neither set nor undo.
    chkForSale->setEnabled(state != 2);
    // Dates not set keep what the pickers show.
    if (any && m_forSale->GetForSaleFromDate().Value() != 0)
        dtForSaleFrom->setDateTime(m_forSale->GetForSaleFromDate().ToQDateTime());
    if (any && m_forSale->GetAvailableFromDate().Value() != 0)
        dtAvailableFrom->setDateTime(m_forSale->GetAvailableFromDate().ToQDateTime());
    ShowState(state);
    dtDateSold->setVisible(state == 2);
    if (state == 2)
        dtDateSold->setDateTime(m_forSale->GetSoldDate().ToQDateTime());
    m_forSalePicked = m_availablePicked = false;
    m_loading = false;
}

bool TframeVehicleSales::HasChanges()
{
    if (!m_forSale)
        return false;
    const bool any = !m_forSale->IsEmpty();
    const int stored = any ? m_forSale->GetState() : 0;
    // The tick stands for state 1 when set and 0 when clear, and is compared with the stored
    // state.
    if ((chkForSale->isChecked() ? 1 : 0) != stored)
        return true;
    // A date counts when it was picked, or when a stored one differs from its picker.
    auto dateChanged = [any](TDateTime AStored, const QDateTimeEdit* APicker, bool APicked) {
        if (APicked)
            return true;
        // Without a stored date the picker shows a value nobody chose, so a difference there means
        // nothing and a pick is what counts.
        return any && AStored.Value() != 0 && !SameMoment(AStored, PickerValue(APicker));
    };
    return dateChanged(any ? m_forSale->GetForSaleFromDate() : TDateTime(), dtForSaleFrom, m_forSalePicked)
           || dateChanged(any ? m_forSale->GetAvailableFromDate() : TDateTime(), dtAvailableFrom, m_availablePicked);
}

bool TframeVehicleSales::Stage()
{
    if (!HasChanges())
        return false;
    const bool any = !m_forSale->IsEmpty();
    const int stored = any ? m_forSale->GetState() : 0;
    // The first change for a vehicle creates its row with a new ID; later ones edit the row that
    // was loaded.
    if (!any) {
        m_forSale->Append();
        m_forSale->SetVehicleForSaleID(CreateGUIDString(false, true));
    } else {
        m_forSale->Edit();
    }
    // A sold vehicle would otherwise fall back to state 0, because its tick is clear.
    if (stored != 2)
        m_forSale->SetState(chkForSale->isChecked() ? 1 : 0);
    m_forSale->SetVehicleID(m_vehicleID);
    // Both dates are written whichever value changed, so a date not set before takes what its
    // picker shows.
    m_forSale->SetForSaleFromDate(PickerValue(dtForSaleFrom));
    m_forSale->SetAvailableFromDate(PickerValue(dtAvailableFrom));
    m_forSale->Post();
    // The picks are now in the row and no longer count as changes of their own.
    m_forSalePicked = m_availablePicked = false;
    return true;
}
