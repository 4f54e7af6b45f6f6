/*
 * Shows the scheme's settings for editing, writes them back to the configuration groups and keeps
 * the day sheet schedule in step with its check box. LoadSettings has to be called after
 * construction, as the constructor only builds empty controls; it also puts the window into its
 * locked state. Edit asks for an access code and unlocks the protected controls through ApplyLock.
 * OK parses the four numbers before it stores anything, then writes the settings and adds or
 * removes the schedule row if the day sheet option changed.
 */
#include "UfrmRivalSetup.h"
#include "uDialogButtons.h"

#include "Common/qmUtils.h"
#include "Common/uDaySheetConfigGroup.h"
#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uRivalConfigGroup.h"
#include "Common/uSecretServiceHelper.h"
#include "Source/billing/uSchedule.h"
#include "Source/billing/uScheduleComponentsManager.h"
#include "ClientCommon/uPasswordInputQuery.h"
#include "memtable/DataSet.h"
#include "ui/Dialogs.h"
#include "vcl/DateTime.h"
#include "vcl/NumberFormat.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// One far-off date, 1 January 2099, used both as the limit when loading schedules and as the end
// date of a new one, so the two stay equal.
TDateTime FarDate()
{
    return EncodeDate(2099, 1, 1);
}

QDateEdit* DateBox(QWidget* AOwner, const QString& AName)
{
    auto* box = new QDateEdit(AOwner);
    box->setObjectName(AName);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return box;
}

// Returns no value after telling the user and moving the focus to the faulty box. Callers test
// whether a value is present and not the value itself, so an entry of 0 is accepted.
std::optional<double> Number(QLineEdit* ABox)
{
    double value = 0;
    if (TryStrToFloat(ABox->text().trimmed(), value))
        return value;
    MessageDlg(QStringLiteral("'%1' is not a valid floating point value").arg(ABox->text()), mtError, {mbOK});
    ABox->setFocus();
    return std::nullopt;
}

} // namespace

// Makes the stored schedule match AOn: a row exists when it is on and is removed when it is off.
// Both early returns leave without saving, because the wanted state is already there. Errors are
// not handled here and reach the caller.
void ApplyAutoDaySheetSchedule(bool AOn)
{
    std::unique_ptr<TSchedule> schedule(TScheduleComponentsManager::NewSchedule());
    schedule->LoadScheduledDaySheets(FarDate());
    TDataSet* rows = schedule->GetDataset();
    if (AOn) {
        // An existing schedule is kept with its dates, so switching on twice does not create a
        // second one.
        if (rows->RecordCount() > 0)
            return;
        schedule->Append();
        QString key;
        // GeneratePkey fills the string passed by reference; the new row needs its key before it
        // is posted.
        TQuorvelBusinessObject::GeneratePkey(key);
        schedule->SetPkey(key);
        schedule->SetScheduleState(TSchedule::ssNew);
        schedule->SetStartDate(Now());
        schedule->SetRelatedItemID(QString());
        schedule->SetRelatedItemType(QStringLiteral("DAY_SHEET"));
        schedule->SetScheduleType(QStringLiteral("BILLING"));
        schedule->SetEndDate(FarDate());
        // A date counts in days, so adding 1 gives tomorrow at midnight and 1/(24 * 60) of a day
        // adds one minute. Run on 5 March at any hour, this gives 6 March 00:01.
        const TDateTime next = TDateTime(Date().Value() + 1 + 1.0 / (24 * 60));
        schedule->SetNextDate(next);
        schedule->SetScheduleDate(next);
        // Ends the insert begun by Append, so that the row is in the dataset when Save runs below.
        rows->Post();
    } else {
        if (rows->RecordCount() == 0)
            return;
        // Moves to the first row, since Delete works on the current one.
        rows->First();
        rows->Delete();
    }
    // Shared by both branches: the added or deleted row reaches storage here and not before.
    schedule->Save(true);
}

// Builds the controls and connects them, without reading any setting.
TfrmRivalSetup::TfrmRivalSetup(QWidget* AOwner) : TForm(AOwner)
{
    setObjectName(QStringLiteral("frmRivalSetup"));
    SetCaption(QStringLiteral("Rival Setup"));
    auto* toolbar = new QToolBar(this);
    actEdit = toolbar->addAction(QStringLiteral("    Edit    "));
    actEdit->setObjectName(QStringLiteral("actEdit"));
    const auto check = [this](const char* AName, const char* ACaption) {
        auto* box = new QCheckBox(QString::fromLatin1(ACaption), this);
        box->setObjectName(QString::fromLatin1(AName));
        return box;
    };
    ckEnabled = check("ckEnabled", "Enabled");
    ckInvisible = check("ckInvisible", "Invisible");
    ckDefaultOnHOIBookings = check("ckDefaultOnHOIBookings", "Default on HOI Bookings");
    ckDefaultonCOIBookings = check("ckDefaultonCOIBookings", "Default on COI Bookings");
    ckCalcAllItems = check("ckCalcAllItems", "Calc On All Items");
    ckSeparateSites = check("ckSeparateSites", "Separate Sites");
    ckSwitchOffHidden = check("ckSwitchOffHidden", "Hide Booking Active Flag");
    ckAutoCreateDaySheets = check("ckAutoCreateDaySheets", "Auto Create Day Sheets");
    auto* method = new QGroupBox(QStringLiteral("Method Of Calculation"), this);
    grpMethod = method;
    rgMethod = new QButtonGroup(method);
    auto* methodLayout = new QVBoxLayout(method);
    // The ids 0, 1 and 2 follow the order of the captions and are the very numbers stored as the
    // calculation method. Reordering the captions would change what an already stored number
    // means.
    int index = 0;
    for (const char* caption :
         {"Percentage of Rental", "On Hire Minimum Premium", "Set Monthly Premium Per Vehicle"}) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), method);
        rgMethod->addButton(button, index++);
        methodLayout->addWidget(button);
    }
    const auto edit = [this](const char* AName, QWidget* AParent) {
        auto* box = new QLineEdit(AParent);
        box->setObjectName(QString::fromLatin1(AName));
        return box;
    };
    auto* email = new QGroupBox(QStringLiteral("Email"), this);
    edSiteName = edit("edSiteName", email);
    edSiteEmail = edit("edSiteEmail", email);
    edRivalName = edit("edRivalName", email);
    edRivalEmail = edit("edRivalEmail", email);
    edOberlaunName = edit("edOberlaunName", email);
    edOberlaunEmail = edit("edOberlaunEmail", email);
    // The three name boxes are in no layout and stay hidden, but they carry the names from
    // LoadSettings to OK, which writes them back unchanged.
    for (QLineEdit* hidden : {edSiteName, edRivalName, edOberlaunName})
        hidden->setVisible(false);
    auto* emailForm = new QFormLayout(email);
    emailForm->addRow(QStringLiteral("Site"), edSiteEmail);
    emailForm->addRow(QStringLiteral("Revenue"), edRivalEmail);
    emailForm->addRow(QStringLiteral("MID"), edOberlaunEmail);
    auto* due = new QGroupBox(QStringLiteral("Due to Run Next"), this);
    dtpInsurableRev = DateBox(due, QStringLiteral("dtpInsurableRev"));
    dtpNextMID = DateBox(due, QStringLiteral("dtpNextMID"));
    auto* dueForm = new QFormLayout(due);
    dueForm->addRow(QStringLiteral("Insurable Revenue"), dtpInsurableRev);
    dueForm->addRow(QStringLiteral("MID"), dtpNextMID);
    auto* rates = new QFormLayout;
    nedHCI_PremiumRate = edit("nedHCI_PremiumRate", this);
    nedCOI_PremiumRate = edit("nedCOI_PremiumRate", this);
    nedInsuranceTax = edit("nedInsuranceTax", this);
    nedMonthlyCharge = edit("nedMonthlyCharge", this);
    rates->addRow(QStringLiteral("HCI Premium Rate"), nedHCI_PremiumRate);
    rates->addRow(QStringLiteral("COI Premium Rate"), nedCOI_PremiumRate);
    rates->addRow(QStringLiteral("Insurance Tax"), nedInsuranceTax);
    rates->addRow(QStringLiteral("Monthly Charge per Site"), nedMonthlyCharge);

    auto* checks = new QVBoxLayout;
    for (QCheckBox* box : {ckEnabled, ckInvisible, ckDefaultOnHOIBookings, ckDefaultonCOIBookings, ckCalcAllItems,
                           ckSeparateSites, ckSwitchOffHidden, ckAutoCreateDaySheets})
        checks->addWidget(box);
    checks->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(method);
    right->addLayout(rates);
    right->addWidget(due);
    auto* body = new QHBoxLayout;
    body->addLayout(checks);
    body->addLayout(right, 1);
    const TOkCancelRow row = OkCancelRow(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"));
    QPushButton *ok = row.Ok, *cancel = row.Cancel;
    QHBoxLayout* buttons = row.Layout;
    auto* layout = new QVBoxLayout(this);
    // Set as the menu bar, the toolbar sits above the layout's content and is not one of its rows.
    layout->setMenuBar(toolbar);
    layout->addLayout(body);
    layout->addWidget(email);
    layout->addLayout(buttons);
    resize(640, 520);
    connect(actEdit, &QAction::triggered, this, [this] { Edit(); });
    connect(ok, &QPushButton::clicked, this, [this] { OK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

// Fills each control from the configuration and locks the window again, so a reload also ends an
// earlier unlock.
void TfrmRivalSetup::LoadSettings()
{
    TRivalConfigGroup* rival = QuorvelConfigManager()->RivalConfigGroup();
    ckEnabled->setChecked(rival->GetRivalEnabled());
    ckInvisible->setChecked(rival->GetRivalInvisible());
    ckDefaultOnHOIBookings->setChecked(rival->GetRivalDefaultOnHOI());
    ckDefaultonCOIBookings->setChecked(rival->GetRivalDefaultOnCOI());
    ckCalcAllItems->setChecked(rival->GetRivalCalcUsingAllItems());
    ckSeparateSites->setChecked(rival->GetRivalSeparateReportForEachSite());
    ckSwitchOffHidden->setChecked(rival->GetRivalSwitchOffPerBookingHidden());
    // The one value here that comes from the day sheet group and not from the Rival group; OK
    // writes it back to the same place.
    ckAutoCreateDaySheets->setChecked(QuorvelConfigManager()->DaySheetConfigGroup()->GetDaySheetAutoCreate());
    // button() returns null for an id outside 0 to 2, so an unknown stored method checks nothing
    // here.
    if (QAbstractButton* button = rgMethod->button(rival->GetRivalCalcMethod()))
        button->setChecked(true);
    edSiteName->setText(rival->GetRivalSiteEmailName());
    edSiteEmail->setText(rival->GetRivalSiteEmailAddress());
    edRivalName->setText(rival->GetRivalRevenueEmailName());
    edRivalEmail->setText(rival->GetRivalRevenueEmailAddress());
    edOberlaunName->setText(rival->GetRivalMidEmailName());
    edOberlaunEmail->setText(rival->GetRivalMidEmailAddress());
    dtpInsurableRev->setDate(rival->GetRivalNextEndOfMonthToRun().ToQDate());
    dtpNextMID->setDate(rival->GetRivalNextMID().ToQDate());
    nedHCI_PremiumRate->setText(FloatToStr(rival->GetRivalHCIPremium()));
    nedCOI_PremiumRate->setText(FloatToStr(rival->GetRivalCOIPremium()));
    nedInsuranceTax->setText(FloatToStr(rival->GetRivalInsuranceTax()));
    nedMonthlyCharge->setText(FloatToStr(rival->GetRivalMinimumMonthlyCharge().ToDouble()));
    m_unlocked = false;
    ApplyLock();
}

// Brings the enabled state of the controls in line with m_unlocked, so it must be called after
// each change of that flag. A new setting that needs the access code belongs in the first list.
void TfrmRivalSetup::ApplyLock()
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             ckEnabled, ckInvisible, ckAutoCreateDaySheets, ckCalcAllItems, ckSeparateSites, ckSwitchOffHidden,
             grpMethod, edRivalEmail, edOberlaunEmail, dtpInsurableRev, dtpNextMID, nedHCI_PremiumRate,
             nedCOI_PremiumRate, nedInsuranceTax, nedMonthlyCharge})
        control->setEnabled(m_unlocked);
    // These can be changed without the access code, so they are enabled whatever the flag says.
    for (QWidget* control : std::initializer_list<QWidget*>{ckDefaultOnHOIBookings, ckDefaultonCOIBookings,
                                                            edSiteName, edSiteEmail})
        control->setEnabled(true);
}

// Unlocking lasts until LoadSettings runs again. A cancelled prompt, an empty entry or a refused
// code leaves the flag as it was, so a failed second try does not lock an unlocked window.
void TfrmRivalSetup::Edit()
{
    QString entry;
    if (TPasswordInputQuery::Execute(QStringLiteral("Please enter password"), QString(), entry) && !entry.isEmpty()) {
        try {
            TSecretServiceHelper service;
            if (service.CheckRivalScoringAccessCode(entry))
                m_unlocked = true;
        } catch (const std::exception& e) {
            // If the service cannot check the code, the user sees why and the lock state does not
            // change.
            MessageDlg(ExceptionMessage(e), mtError, {mbOK});
        }
    }
    ApplyLock();
}

// Checks first and stores afterwards: the numbers are parsed one by one, and the first bad one
// ends the method before any setting is written. With a valid HCI rate and "abc" as COI rate, just
// the COI message appears and nothing is stored.
void TfrmRivalSetup::OK()
{
    const std::optional<double> hci = Number(nedHCI_PremiumRate);
    if (!hci)
        return;
    const std::optional<double> coi = Number(nedCOI_PremiumRate);
    if (!coi)
        return;
    const std::optional<double> tax = Number(nedInsuranceTax);
    if (!tax)
        return;
    const std::optional<double> monthly = Number(nedMonthlyCharge);
    if (!monthly)
        return;
    try {
        TRivalConfigGroup* rival = QuorvelConfigManager()->RivalConfigGroup();
        TDaySheetConfigGroup* daySheets = QuorvelConfigManager()->DaySheetConfigGroup();
        const bool autoDaySheets = ckAutoCreateDaySheets->isChecked();
        // Must be compared before SetDaySheetAutoCreate below; afterwards the stored value would
        // equal the check box and a change would never be noticed.
        const bool autoChanged = autoDaySheets != daySheets->GetDaySheetAutoCreate();
        rival->SetRivalEnabled(ckEnabled->isChecked());
        rival->SetRivalInvisible(ckInvisible->isChecked());
        rival->SetRivalDefaultOnHOI(ckDefaultOnHOIBookings->isChecked());
        rival->SetRivalDefaultOnCOI(ckDefaultonCOIBookings->isChecked());
        rival->SetRivalCalcUsingAllItems(ckCalcAllItems->isChecked());
        rival->SetRivalSiteEmailName(edSiteName->text());
        rival->SetRivalSiteEmailAddress(edSiteEmail->text());
        rival->SetRivalRevenueEmailName(edRivalName->text());
        rival->SetRivalRevenueEmailAddress(edRivalEmail->text());
        rival->SetRivalMidEmailName(edOberlaunName->text());
        rival->SetRivalMidEmailAddress(edOberlaunEmail->text());
        rival->SetRivalNextEndOfMonthToRun(TDateTime::FromQDate(dtpInsurableRev->date()));
        rival->SetRivalNextMID(TDateTime::FromQDate(dtpNextMID->date()));
        rival->SetRivalHCIPremium(*hci);
        rival->SetRivalCOIPremium(*coi);
        rival->SetRivalInsuranceTax(*tax);
        rival->SetRivalMinimumMonthlyCharge(Currency(*monthly));
        // checkedId() is -1 when no button is checked, which as quint8 would become 255; qMax
        // turns it into method 0.
        rival->SetRivalCalcMethod(quint8(qMax(0, rgMethod->checkedId())));
        rival->SetRivalSeparateReportForEachSite(ckSeparateSites->isChecked());
        daySheets->SetDaySheetAutoCreate(autoDaySheets);
        rival->SetRivalSwitchOffPerBookingHidden(ckSwitchOffHidden->isChecked());
        // The schedule is touched only when the option was switched, so an ordinary OK does not
        // load or save it.
        if (autoChanged)
            ApplyAutoDaySheetSchedule(autoDaySheets);
        // Reached only after the settings and any schedule change went through without an
        // exception.
        TQuorvelDBConfigRepositoryServiceHelper::GetInstance()->ResetQuery();
    } catch (const std::exception& e) {
        MessageDlg(ExceptionMessage(e), mtError, {mbOK});
        // Leaves the window open after an error, with the entries still in place.
        return;
    }
    SetModalResult(mrOk);
}
