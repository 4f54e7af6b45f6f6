/*
 * Collects the booking search criteria in a modal dialog and writes them back to the caller's
 * structure when OK succeeds. The constructor builds the controls, and FormShow then fills the
 * lists that come from the shared cache and hides what the site or its settings do not use. OK
 * reads the controls into a fresh set of default criteria, checks the balance amount and that
 * something was entered, and only then copies the result out. Cancel leaves the caller's criteria
 * untouched, so CriteriaEntered tells the caller whether to search.
 */
#include "BookListSearchForm.h"

#include "ClientCommon/uGlobalCC.h"
#include "uBookingScreenCommands.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uKTNSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A setting read for the dialog's layout; without settings the item stays hidden.
template <class F>
bool SettingOrFalse(F ARead)
{
    // The read is passed as a function so that it runs inside this try, including the steps that
    // fetch the configuration manager and its group.
    try {
        return ARead();
    } catch (const std::exception&) {
        return false;
    }
}

// Builds an edit that turns typed text into capitals. textEdited is emitted for the user's edits
// and not for setText, so the handler does not trigger itself, and text set by code is not
// converted.
QLineEdit* UpperEdit(QWidget* AParent, const char* AName)
{
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& AText) {
        if (AText == AText.toUpper())
            return;
        // setText moves the cursor to the end, so its place is kept and restored. Typing "b"
        // between A and C gives "AbC" with the cursor at 2, then "ABC" with the cursor still at 2.
        const int at = edit->cursorPosition();
        edit->setText(AText.toUpper());
        edit->setCursorPosition(at);
    });
    return edit;
}

QComboBox* ChoiceBox(QWidget* AParent, const char* AName, const QStringList& AItems)
{
    auto* box = new QComboBox(AParent);
    box->setObjectName(QString::fromLatin1(AName));
    box->addItems(AItems);
    return box;
}

// The position is the stored value: OK puts the current index into the criteria, so blank is 0,
// Yes is 1 and No is 2, and AnythingEntered treats 0 as not set. Changing the order changes the
// meaning of the search.
const QStringList YesNoItems{QString(), QStringLiteral("Yes"), QStringLiteral("No")};

} // namespace

// ACriteria must outlive the dialog, since OK writes to it. Its values are not loaded into the
// controls, so the dialog opens with its own defaults.
TfrmSearchBookList::TfrmSearchBookList(TSearchCriteria& ACriteria, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_criteria(ACriteria), m_cresStatuses(new TkbmMemTable(nullptr))
{
    setObjectName(QStringLiteral("frmSearchBookList"));
    SetCaption(QStringLiteral("Search Book List"));

    m_cresStatuses->setObjectName(QStringLiteral("mtCResStatus"));
    // The fields have to be defined before the table is opened, and the rows can only be added
    // after that.
    m_cresStatuses->FieldDefs().Add(QStringLiteral("CRES_ASSIGN_ID"), ftString, 1);
    m_cresStatuses->FieldDefs().Add(QStringLiteral("CRES_ASSIGN_VALUE"), ftString, 20);
    m_cresStatuses->Open();
    for (const auto& [id, value] : {std::pair{"A", "Accepted"}, std::pair{"E", "Enquiry"}, std::pair{"P", "Pending"},
                                    std::pair{"R", "Rejected"}, std::pair{"T", "Timed Out"}})
        m_cresStatuses->AppendRecord({QString::fromLatin1(id), QString::fromLatin1(value)});

    edBookingNo = UpperEdit(this, "edBookingNo");
    edRentalNo = UpperEdit(this, "edRentalNo");
    edOrderRef = UpperEdit(this, "edOrderRef");
    edBookedBy = UpperEdit(this, "edBookedBy");
    edContactPostcode = UpperEdit(this, "edContactPostcode");
    fraRequiredGroup = new TframeQuorvelCriteriaGroupMultiSelector(this);
    fraRequiredGroup->setObjectName(QStringLiteral("fraRequiredGroup"));
    auto* general = new QGroupBox(QStringLiteral("General"), this);
    auto* generalForm = new QFormLayout(general);
    generalForm->addRow(QStringLiteral("Booking No"), edBookingNo);
    generalForm->addRow(QStringLiteral("Rental No"), edRentalNo);
    generalForm->addRow(QStringLiteral("Order Reference"), edOrderRef);
    generalForm->addRow(QStringLiteral("Booked By"), edBookedBy);
    generalForm->addRow(QStringLiteral("Contact Postcode"), edContactPostcode);
    generalForm->addRow(QStringLiteral("Required Group"), fraRequiredGroup);

    // The blank first entry means that the balance is not searched. Any other entry is passed on
    // as its text, not as an index.
    cbBalanceOperator = ChoiceBox(this, "cbBalanceOperator",
                                  {QString(), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<"),
                                   QStringLiteral("<="), QStringLiteral("="), QStringLiteral("<>")});
    edBalanceAmount = new QLineEdit(this);
    edBalanceAmount->setObjectName(QStringLiteral("edBalanceAmount"));
    cbVOR = ChoiceBox(this, "cbVOR", YesNoItems);
    // Holds just the blank entry for now. FormShow fills this list and the one for the second ID
    // from the shared cache.
    cbReferrer = ChoiceBox(this, "cbReferrer", {QString()});
    cbSecondId = ChoiceBox(this, "cbSecondId", {QString()});
    // Editable, so that an ID missing from the list can be typed.
    cbSecondId->setEditable(true);
    cbXSShield = ChoiceBox(this, "cbXSShield", YesNoItems);
    cbCResStatus = ChoiceBox(this, "cbCResStatus", {QString()});
    // The list shows the value and carries the ID as item data, so choosing "Accepted" searches
    // for "A". The blank first entry has no data and reads back as an empty string.
    for (m_cresStatuses->First(); !m_cresStatuses->Eof(); m_cresStatuses->Next())
        cbCResStatus->addItem(m_cresStatuses->FieldByName(QStringLiteral("CRES_ASSIGN_VALUE"))->AsString(),
                              m_cresStatuses->FieldByName(QStringLiteral("CRES_ASSIGN_ID"))->AsString());
    fraRequiredRate = new TframeQuorvelCriteriaRateMultiSelector(this);
    fraRequiredRate->setObjectName(QStringLiteral("fraRequiredRate"));
    auto* other = new QGroupBox(this);
    auto* otherForm = new QFormLayout(other);
    auto* balance = new QHBoxLayout;
    balance->addWidget(cbBalanceOperator);
    balance->addWidget(edBalanceAmount, 1);
    otherForm->addRow(QStringLiteral("Balance"), balance);
    otherForm->addRow(QStringLiteral("VOR"), cbVOR);
    otherForm->addRow(QStringLiteral("Referrer"), cbReferrer);
    otherForm->addRow(QStringLiteral("Second ID"), cbSecondId);
    otherForm->addRow(QStringLiteral("XS Shield"), cbXSShield);
    lblCResStatus = new QLabel(QStringLiteral("C.Res Status"), this);
    otherForm->addRow(lblCResStatus, cbCResStatus);
    otherForm->addRow(QStringLiteral("Required Rate"), fraRequiredRate);

    edRegNo = UpperEdit(this, "edRegNo");
    fraGroup = new TframeQuorvelCriteriaGroupMultiSelector(this);
    fraGroup->setObjectName(QStringLiteral("fraGroup"));
    auto* vehicle = new QGroupBox(QStringLiteral("Vehicle"), this);
    auto* vehicleForm = new QFormLayout(vehicle);
    vehicleForm->addRow(QStringLiteral("Reg No"), edRegNo);
    vehicleForm->addRow(QStringLiteral("Group"), fraGroup);

    edName = UpperEdit(this, "edName");
    edFirstName = UpperEdit(this, "edFirstName");
    edClientNo = UpperEdit(this, "edClientNo");
    edAccountNo = UpperEdit(this, "edAccountNo");
    auto* client = new QGroupBox(QStringLiteral("Client"), this);
    auto* clientForm = new QFormLayout(client);
    clientForm->addRow(QStringLiteral("Name"), edName);
    clientForm->addRow(QStringLiteral("First Name"), edFirstName);
    clientForm->addRow(QStringLiteral("Client No"), edClientNo);
    clientForm->addRow(QStringLiteral("Account No"), edAccountNo);

    edAddDriverName = UpperEdit(this, "edAddDriverName");
    edAddDriverPostcode = UpperEdit(this, "edAddDriverPostcode");
    auto* driver = new QGroupBox(QStringLiteral("Additional Driver"), this);
    auto* driverForm = new QFormLayout(driver);
    driverForm->addRow(QStringLiteral("Name"), edAddDriverName);
    driverForm->addRow(QStringLiteral("Postcode"), edAddDriverPostcode);

    fraCheckOutFrom = new TframeQuorvelCriteriaSiteMultiSelector(this);
    fraCheckOutFrom->setObjectName(QStringLiteral("fraCheckOutFrom"));
    fraCheckOutFrom->SetManagedSitesOnly(false);
    fraCheckInTo = new TframeQuorvelCriteriaSiteMultiSelector(this);
    fraCheckInTo->setObjectName(QStringLiteral("fraCheckInTo"));
    fraCheckInTo->SetManagedSitesOnly(false);
    auto* sites = new QGroupBox(QStringLiteral("Sites"), this);
    auto* sitesForm = new QFormLayout(sites);
    sitesForm->addRow(QStringLiteral("Check Out From"), fraCheckOutFrom);
    sitesForm->addRow(QStringLiteral("Check In To"), fraCheckInTo);

    edBrokerRef = UpperEdit(this, "edBrokerRef");
    cbBrokerBooking = ChoiceBox(this, "cbBrokerBooking", YesNoItems);
    edQVNResRef = UpperEdit(this, "edQVNResRef");
    // Kept as a member because FormShow shows or hides the whole group according to the settings.
    gbQuorvelNetwork = new QGroupBox(QStringLiteral("Quorvel Network"), this);
    auto* networkForm = new QFormLayout(gbQuorvelNetwork);
    networkForm->addRow(QStringLiteral("Broker Reference"), edBrokerRef);
    networkForm->addRow(QStringLiteral("Broker Booking"), cbBrokerBooking);
    networkForm->addRow(QStringLiteral("QVN Res. Ref."), edQVNResRef);

    // Each range starts today and ends a month later, unticked.
    const QDate today = Date().ToQDate();
    auto* dates = new QGroupBox(QStringLiteral("Dates"), this);
    auto* datesGrid = new QGridLayout(dates);
    // Creates one row of the date group and hands the new controls back through the pointer
    // references, so each call fills three members of the form.
    auto range = [&](const char* ACaption, const char* ABox, QCheckBox*& ATick, QDateEdit*& AFrom, QDateEdit*& ATo,
                     int ARow) {
        ATick = new QCheckBox(QString::fromLatin1(ACaption), dates);
        ATick->setObjectName(QString::fromLatin1(ABox));
        AFrom = new QDateEdit(today, dates);
        // addMonths stays within the target month, so a range starting on 31 January ends on the
        // last day of February.
        ATo = new QDateEdit(today.addMonths(1), dates);
        for (QDateEdit* edit : {AFrom, ATo}) {
            edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            edit->setCalendarPopup(true);
            edit->setEnabled(false);
        }
        datesGrid->addWidget(ATick, ARow, 0);
        datesGrid->addWidget(new QLabel(QStringLiteral("between"), dates), ARow, 1);
        datesGrid->addWidget(AFrom, ARow, 2);
        datesGrid->addWidget(new QLabel(QStringLiteral("and"), dates), ARow, 3);
        datesGrid->addWidget(ATo, ARow, 4);
        // The toggle handler outlives this call, so it captures copies of the two pointers and not
        // the lambda's reference parameters.
        QDateEdit* from = AFrom;
        QDateEdit* to = ATo;
        connect(ATick, &QCheckBox::toggled, this, [from, to](bool AOn) {
            from->setEnabled(AOn);
            to->setEnabled(AOn);
        });
    };
    // Column 5 holds no widget and takes the spare width, which keeps the date controls together
    // on the left.
    datesGrid->setColumnStretch(5, 1);
    range("Pick Up", "cbPickUp", cbPickUp, dtPickUpFrom, dtPickUpTo, 0);
    range("Actual Return", "cbActualReturn", cbActualReturn, dtReturnFrom, dtReturnTo, 1);
    range("Booked On", "cbBookedOn", cbBookedOn, dtBookedOnFrom, dtBookedOnTo, 2);
    dtPickUpFrom->setObjectName(QStringLiteral("dtPickUpFrom"));
    dtPickUpTo->setObjectName(QStringLiteral("dtPickUpTo"));

    auto* statuses = new QGroupBox(QStringLiteral("Booking Status"), this);
    auto* statusGrid = new QGridLayout(statuses);
    // Places the boxes five to a row: "Checking Out" at 4 lands in row 0, column 4, and "Returned"
    // at 6 in row 1, column 1.
    auto status = [&](const char* ACaption, const char* AName, int AAt) {
        auto* box = new QCheckBox(QString::fromLatin1(ACaption), statuses);
        box->setObjectName(QString::fromLatin1(AName));
        statusGrid->addWidget(box, AAt / 5, AAt % 5);
        return box;
    };
    cbAll = status("All", "cbAll", 0);
    cbEnquiry = status("Enquiry", "cbEnquiry", 1);
    cbBooking = status("Booking", "cbBooking", 2);
    cbUnconfirmed = status("UnConfirmed", "cbUnconfirmed", 3);
    cbCheckingOut = status("Checking Out", "cbCheckingOut", 4);
    cbOnHire = status("On Hire", "cbOnHire", 5);
    cbReturned = status("Returned", "cbReturned", 6);
    cbCheckedIn = status("Checked In", "cbCheckedIn", 7);
    cbCentral = status("Central", "cbCentral", 8);
    cbFinalised = status("Finalised", "cbFinalised", 9);
    // Must come after the status boxes are created, because AllToggled reaches them through
    // StatusBoxes. Ticking All here sets the starting state, in which the single statuses are
    // cleared and disabled.
    connect(cbAll, &QCheckBox::toggled, this, [this](bool AOn) { AllToggled(AOn); });
    cbAll->setChecked(true);
    AllToggled(true);

    pbOK = NewCommandButton(this, "OK", "pbOK");
    pbOK->setDefault(true);
    pbCancel = NewCommandButton(this, "Cancel", "pbCancel");
    connect(pbOK, &TQuorvelButton::Click, this, [this] { OK(); });
    connect(pbCancel, &TQuorvelButton::Click, this, [this] { SetModalResult(mrCancel); });

    auto* grid = new QGridLayout;
    grid->addWidget(general, 0, 0);
    // Spans two rows, beside both the General and the Vehicle groups. The dates and statuses
    // further down span both columns.
    grid->addWidget(other, 0, 1, 2, 1);
    grid->addWidget(vehicle, 1, 0);
    grid->addWidget(client, 2, 0);
    grid->addWidget(driver, 2, 1);
    grid->addWidget(sites, 3, 0);
    grid->addWidget(gbQuorvelNetwork, 3, 1);
    grid->addWidget(dates, 4, 0, 1, 2);
    grid->addWidget(statuses, 5, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pbOK);
    buttons->addWidget(pbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

TfrmSearchBookList::~TfrmSearchBookList()
{
    // The table was created without an owner, so it is freed here. The controls are child widgets
    // and go with the form.
    delete m_cresStatuses;
}

void TfrmSearchBookList::FormShow()
{
    TfrmBaseFormClass::FormShow();
    // Both site selectors return to their default whenever the dialog is shown.
    fraCheckOutFrom->ResetToDefault();
    fraCheckInTo->ResetToDefault();
    gbQuorvelNetwork->setVisible(
        SettingOrFalse([] { return QuorvelConfigManager()->KTNSettingsConfigGroup()->IsKTNStatusAbove4(); }));
    TGlobalCC* cache = GlobalCC();
    // Kept for OK, which reads the C.Res status only at a central reservations site. Without a
    // cache it is false and the control stays hidden.
    m_cresSite = cache && cache->ThisSiteIsCRes();
    lblCResStatus->setVisible(m_cresSite);
    cbCResStatus->setVisible(m_cresSite);
    // Both lists are emptied and given their blank entry again, so that showing the dialog a
    // second time does not double the items.
    cbReferrer->clear();
    cbReferrer->addItem(QString());
    cbSecondId->clear();
    cbSecondId->addItem(QString());
    // Shows the name and carries the ID as item data, which is what OK reads. With the table
    // inactive, only the blank entry remains.
    if (cache && cache->mtReferrer->Active())
        for (cache->mtReferrer->First(); !cache->mtReferrer->Eof(); cache->mtReferrer->Next())
            cbReferrer->addItem(cache->mtReferrer->FieldByName(QStringLiteral("REFERRER_NAME"))->AsString(),
                                cache->mtReferrer->FieldByName(QStringLiteral("REFERRER_ID"))->AsString());
    if (cache && cache->mtCheckOutID->Active())
        for (cache->mtCheckOutID->First(); !cache->mtCheckOutID->Eof(); cache->mtCheckOutID->Next())
            cbSecondId->addItem(
                cache->mtCheckOutID->FieldByName(QStringLiteral("CHECKOUT_IDENTIFICATION"))->AsString());
    // While hidden, the box cannot be ticked by the user, so FINALISED is not picked as a single
    // status.
    cbFinalised->setVisible(SettingOrFalse(
        [] { return QuorvelConfigManager()->BookingConfigGroup()->GetBookingDealWithFinalisedReturnsEnabled(); }));
    edBookingNo->setFocus();
}

// Ticking All clears and disables the single statuses, so the two kinds of choice cannot be
// combined. Unticking it enables them again, still cleared.
void TfrmSearchBookList::AllToggled(bool AChecked)
{
    for (const auto& [box, index] : StatusBoxes()) {
        (void)index;
        if (AChecked)
            box->setChecked(false);
        box->setEnabled(!AChecked);
    }
}

// The one place that ties a check box to its index in Statuses, used both for enabling the boxes
// and for reading them, so a new status box has to be added here. cbAll is left out, as AllToggled
// would otherwise clear and disable the box just ticked.
QList<std::pair<QCheckBox*, int>> TfrmSearchBookList::StatusBoxes() const
{
    return {{cbEnquiry, TSearchCriteria::stEnquiry},         {cbBooking, TSearchCriteria::stBooking},
            {cbUnconfirmed, TSearchCriteria::stUnconfirmed}, {cbCheckingOut, TSearchCriteria::stCheckingOut},
            {cbOnHire, TSearchCriteria::stOnHire},           {cbReturned, TSearchCriteria::stReturned},
            {cbCheckedIn, TSearchCriteria::stCheckedIn},     {cbCentral, TSearchCriteria::stCentral},
            {cbFinalised, TSearchCriteria::stFinalised}};
}

// Tells whether the criteria narrow the search at all. It compares with the unset state of each
// kind of value: an empty string, a zero date, index 0, or All still ticked.
bool TfrmSearchBookList::AnythingEntered(const TSearchCriteria& C)
{
    for (const QString* text :
         {&C.Surname,           &C.FirstName, &C.Registration,  &C.BookingNo,      &C.RentalNo,     &C.OrderRef,
          &C.ContactPostCode,   &C.ClientNo,  &C.AccountNo,     &C.CheckOutSites,  &C.CheckInSites, &C.AddDriverName,
          &C.AddDriverPostCode, &C.BookedBy,  &C.VehicleGroups, &C.BrokerOrderRef, &C.BrokerResRef, &C.RequiredGroups,
          &C.CResAssignStatus,  &C.Referrer,  &C.SecondId,      &C.RequiredRates})
        if (!text->isEmpty())
            return true;
    // Testing the start dates is enough, because OK sets the start and end of a range together.
    if (C.PickUpFrom.Value() != 0 || C.ReturnFrom.Value() != 0 || C.BookedOnFrom.Value() != 0)
        return true;
    // Unticking All counts as a criterion in itself, whichever single statuses are ticked.
    if (!C.Statuses[TSearchCriteria::stAll].Selected)
        return true;
    // A balance counts by its operator. An amount typed without one is not read by OK and does not
    // count.
    return C.VOR != 0 || C.XSShield != 0 || C.BrokerBooking != 0 || !C.BalanceOperator.isEmpty();
}

void TfrmSearchBookList::OK()
{
    // Filled as a local copy, so a failed check can return with the dialog still open and the
    // caller's criteria unchanged.
    TSearchCriteria c = TdmBookList::GetDefaultSearchCriteria();
    auto text = [](QLineEdit* AEdit) { return AEdit->text().trimmed(); };
    c.BookingNo = text(edBookingNo);
    c.RentalNo = text(edRentalNo);
    c.OrderRef = text(edOrderRef);
    c.BookedBy = text(edBookedBy);
    c.ContactPostCode = text(edContactPostcode);
    c.RequiredGroups = fraRequiredGroup->Value();
    c.Registration = text(edRegNo);
    c.VehicleGroups = fraGroup->Value();
    c.Surname = text(edName);
    c.FirstName = text(edFirstName);
    c.ClientNo = text(edClientNo);
    c.AccountNo = text(edAccountNo);
    c.AddDriverName = text(edAddDriverName);
    c.AddDriverPostCode = text(edAddDriverPostcode);
    c.CheckOutSites = fraCheckOutFrom->Value();
    c.CheckInSites = fraCheckInTo->Value();
    c.BrokerOrderRef = text(edBrokerRef);
    // Stored as the index into YesNoItems, as are VOR and XSShield below.
    c.BrokerBooking = cbBrokerBooking->currentIndex();
    c.BrokerResRef = text(edQVNResRef);
    c.VOR = cbVOR->currentIndex();
    c.XSShield = cbXSShield->currentIndex();
    c.Referrer = cbReferrer->currentData().toString();
    // This box does not capitalise while typing as the edits do, so the text is converted here.
    c.SecondId = cbSecondId->currentText().trimmed().toUpper();
    c.RequiredRates = fraRequiredRate->Value();
    if (!cbBalanceOperator->currentText().isEmpty()) {
        Currency amount;
        // An empty amount is accepted and leaves the default value of Currency, while text that
        // does not parse is refused. With ">" chosen, "abc" brings up the message and returns the
        // focus to the amount.
        if (!text(edBalanceAmount).isEmpty() && !Currency::TryParse(text(edBalanceAmount), amount)) {
            ShowMessage(QStringLiteral("'%1' is not a valid balance amount").arg(text(edBalanceAmount)));
            edBalanceAmount->setFocus();
            return;
        }
        c.BalanceOperator = cbBalanceOperator->currentText();
        c.OutstandingBalance = amount;
    }
    // Elsewhere the control is hidden, and the criterion keeps its default.
    if (m_cresSite)
        c.CResAssignStatus = cbCResStatus->currentData().toString();
    auto dates = [](QCheckBox* ATick, QDateEdit* AFrom, QDateEdit* ATo, TDateTime& AStart, TDateTime& AEnd) {
        // An unticked range leaves both dates at their defaults, even though the disabled editors
        // show dates.
        if (!ATick->isChecked())
            return;
        AStart = TDateTime::FromQDate(AFrom->date());
        AEnd = TDateTime::FromQDate(ATo->date());
    };
    dates(cbPickUp, dtPickUpFrom, dtPickUpTo, c.PickUpFrom, c.PickUpTo);
    dates(cbActualReturn, dtReturnFrom, dtReturnTo, c.ReturnFrom, c.ReturnTo);
    dates(cbBookedOn, dtBookedOnFrom, dtBookedOnTo, c.BookedOnFrom, c.BookedOnTo);
    // Copied separately, because StatusBoxes does not contain the All box.
    c.Statuses[TSearchCriteria::stAll].Selected = cbAll->isChecked();
    for (const auto& [box, index] : StatusBoxes())
        c.Statuses[size_t(index)].Selected = box->isChecked();
    // Has to follow the reading of the controls, since it judges the finished criteria. The dialog
    // stays open when nothing was entered.
    if (!AnythingEntered(c)) {
        ShowMessage(QStringLiteral("Please enter criteria or Cancel to exit"));
        return;
    }
    // RunSearch goes by this flag, so it is set only once the checks have passed, and before the
    // criteria are copied to the caller.
    c.CriteriaEntered = true;
    m_criteria = c;
    SetModalResult(mrOk);
}
