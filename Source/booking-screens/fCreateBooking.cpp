/*
 * Takes the charge period, site and group of a new booking and passes them to the booking module.
 * The to date and the days box describe the same period and are kept in step both ways: finished
 * date or time edits recompute the days, and typed days move the to date. Dates and times are
 * converted between Qt's types and TDateTime, a count of days with the time as its fraction.
 * CreateBooking checks the order of the period first, and the dialog closes only when the module
 * raises no error.
 */
#include "Source/booking-screens/fCreateBooking.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/tariffs/uTariffManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/ControlColor.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// The whole part counts days from 30 December 1899: 2.75 gives 1 January 1900, and the 0.75 is
// left to ToQTime.
QDate ToQDate(TDateTime AValue)
{
    return QDate(1899, 12, 30).addDays(qint64(std::floor(AValue.Value())));
}
TDateTime FromQDate(const QDate& ADate)
{
    return TDateTime(double(QDate(1899, 12, 30).daysTo(ADate)));
}
// The time as a fraction of a day's 86,400,000 milliseconds: 06:00 is 21,600,000 of them, so 0.25.
TDateTime FromQTime(const QTime& ATime)
{
    return TDateTime(ATime.msecsSinceStartOfDay() / 86400000.0);
}
QTime ToQTime(TDateTime AValue)
{
    const double fraction = AValue.Value() - std::floor(AValue.Value());
    // Rounded, because a time such as 08:00 is a third of a day and has no exact double. A
    // fraction just below 1 can round up to a full day; the remainder turns that into 00:00, where
    // QTime would otherwise get a value out of its range.
    return QTime::fromMSecsSinceStartOfDay(int(std::lround(fraction * 86400000.0)) % 86400000);
}

// The number from the start of the text up to ALetter; 9999 (no number) when there is none.
int NumberBefore(const QString& AText, QChar ALetter)
{
    const qsizetype at = AText.indexOf(ALetter);
    // Covers both a missing letter (-1) and a letter in first place (0), which has no number
    // before it.
    if (at <= 0)
        return 9999;
    bool ok = false;
    // All the text before the letter must be a number, so "2W3" before a D does not count.
    const int n = AText.left(at).trimmed().toInt(&ok);
    return ok ? n : 9999;
}

// Adds one entry per row, shown as "text (key)" with the bare key as item data, which is what the
// form reads back. A table without the text field shows the key alone. The table's cursor is left
// at the end.
void FillList(QComboBox* ACombo, TkbmMemTable* ATable, const char* AKey, const char* AText)
{
    if (!ATable || !ATable->Active())
        return;
    for (ATable->First(); !ATable->Eof(); ATable->Next()) {
        const QString key = ATable->FieldByName(QString::fromLatin1(AKey))->AsString();
        TField* text = ATable->FindField(QString::fromLatin1(AText));
        ACombo->addItem(text ? text->AsString() + QStringLiteral(" (") + key + u')' : key, key);
    }
}

} // namespace

// Tries a plain number, then days or weeks, then months. Case and outer spaces do not matter, and
// the time in AFrom is dropped, so ATo is a bare date.
bool TfrmCreateBooking::ToDateFromDaysText(const QString& AText, TDateTime AFrom, TDateTime& ATo)
{
    const QString text = AText.trimmed().toUpper();
    bool whole = false;
    const int n = text.toInt(&whole);
    if (whole) {
        // A minus sign is accepted here: -1 gives the day before AFrom.
        ATo = TDateTime(std::floor(AFrom.Value()) + n);
        return true;
    }
    // The number must open the text, so the first unit decides: "2W3D" is 14 days and "3D2W" is 3
    // days.
    int days = NumberBefore(text, u'D');
    const int weeks = NumberBefore(text, u'W');
    if (weeks != 9999)
        days = 7 * weeks;
    if (days != 9999) {
        ATo = TDateTime(std::floor(AFrom.Value()) + days);
        return true;
    }
    const int months = NumberBefore(text, u'M');
    if (months == 9999)
        return false;
    // Months follow the calendar instead of a fixed length. Qt keeps the result inside the target
    // month, so 31 January plus 1M is the last day of February.
    ATo = FromQDate(ToQDate(AFrom).addMonths(months));
    return true;
}

// The defaults are set before the signals are connected, so the handlers do not run on a
// half-built form. The booking module is used, not owned, and must outlive the form.
TfrmCreateBooking::TfrmCreateBooking(TCSBOOKING* ABooking, QWidget* AParent)
    : TfrmBaseFormClass(ABooking, AParent), m_booking(ABooking)
{
    setObjectName(QStringLiteral("frmCreateBooking"));
    SetCaption(QStringLiteral("Create Booking"));
    resize(420, 230);
    const auto date = [this](const char* AName) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(AName));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        SetControlColor(d, clYellow);
        return d;
    };
    const auto time = [this](const char* AName) {
        auto* t = new QTimeEdit(this);
        t->setObjectName(QString::fromLatin1(AName));
        t->setDisplayFormat(QStringLiteral("HH:mm"));
        SetControlColor(t, clYellow);
        return t;
    };
    dtpFromDate = date("dtpFromDate");
    dtpFromTime = time("dtpFromTime");
    dtpToDate = date("dtpToDate");
    dtpToTime = time("dtpToTime");
    edtDays = new QLineEdit(this);
    edtDays->setObjectName(QStringLiteral("edtDays"));
    edtDays->setMaximumWidth(60);
    edtDays->setToolTip(QStringLiteral("Days: a number, or 2W for weeks, 1M for months"));
    cboSite = new QComboBox(this);
    cboSite->setObjectName(QStringLiteral("cboSite"));
    cboGroup = new QComboBox(this);
    cboGroup->setObjectName(QStringLiteral("cboGroup"));
    SetControlColor(cboSite, clYellow);
    SetControlColor(cboGroup, clYellow);
    btnCreateBooking = new QPushButton(QStringLiteral("Create Booking"), this);
    btnCreateBooking->setObjectName(QStringLiteral("btnCreateBooking"));
    btnCreateBooking->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    if (TGlobalCC* cache = GlobalCC()) {
        FillList(cboSite, cache->mtSite, "Site ID", "Site Name");
        FillList(cboGroup, cache->mtGroupNonArchived, "Group", "DESCRIPTION");
    }
    // Defaults: today to tomorrow at the setup's morning time, the current site, the first group.
    TQuorvelConfigManager* config = QuorvelConfigManager();
    // Both ends get the same time, so the default period is exactly one day. Without a
    // configuration manager that time is 08:00.
    const TDateTime morning =
        config ? config->SetupTableSettingsGroup()->GetDefaultAM() : StrToTime(QStringLiteral("08:00"));
    const QDate today = QDate::currentDate();
    dtpFromDate->setDate(today);
    dtpToDate->setDate(today.addDays(1));
    dtpFromTime->setTime(ToQTime(morning));
    dtpToTime->setTime(ToQTime(morning));
    if (QuorvelApplicationClass()) {
        // The search goes by key, not by the text shown. A site that is not in the list gives -1
        // and the combo keeps its selection.
        const int site = cboSite->findData(QuorvelApplication()->GetCurrentSiteID());
        if (site >= 0)
            cboSite->setCurrentIndex(site);
    }
    // With an empty list nothing is selected, and CreateBooking then passes an empty group.
    if (cboGroup->count() > 0)
        cboGroup->setCurrentIndex(0);

    // These fire when an edit is finished, so the days are not recomputed on each keystroke.
    for (QAbstractSpinBox* box :
         std::initializer_list<QAbstractSpinBox*>{dtpFromDate, dtpFromTime, dtpToDate, dtpToTime})
        connect(box, &QAbstractSpinBox::editingFinished, this, &TfrmCreateBooking::UpdateDays);
    // A new from date starts the period again at one day; the days box says so at once.
    connect(dtpFromDate, &QDateEdit::dateChanged, this, [this](const QDate& ADate) {
        // Setting the date from code does not raise editingFinished, hence the explicit UpdateDays
        // after it. The to time stays as it was.
        dtpToDate->setDate(ADate.addDays(1));
        UpdateDays();
    });
    connect(edtDays, &QLineEdit::textEdited, this, &TfrmCreateBooking::DaysTyped);
    connect(btnCreateBooking, &QPushButton::clicked, this, &TfrmCreateBooking::CreateBooking);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* form = new QFormLayout;
    auto* from = new QHBoxLayout;
    from->addWidget(dtpFromDate);
    from->addWidget(dtpFromTime);
    lblDays = new QLabel(QStringLiteral("Days"), this);
    lblDays->setObjectName(QStringLiteral("lblDays"));
    lblDays->setBuddy(edtDays);
    from->addWidget(lblDays);
    from->addWidget(edtDays);
    auto* to = new QHBoxLayout;
    to->addWidget(dtpToDate);
    to->addWidget(dtpToTime);
    to->addStretch();
    form->addRow(QStringLiteral("Charge from Date"), from);
    form->addRow(QStringLiteral("Charge to Date"), to);
    form->addRow(QStringLiteral("Site"), cboSite);
    form->addRow(QStringLiteral("Required Group"), cboGroup);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCreateBooking);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The defaults were set before the connections, so the days box is filled here for the first
    // time.
    UpdateDays();
}

TfrmCreateBooking::~TfrmCreateBooking() = default;

// Day count plus fraction: 1 January 1900 at 06:00 is 2 + 0.25 = 2.25.
TDateTime TfrmCreateBooking::ChargeFrom() const
{
    return TDateTime(FromQDate(dtpFromDate->date()).Value() + FromQTime(dtpFromTime->time()).Value());
}

TDateTime TfrmCreateBooking::ChargeTo() const
{
    return TDateTime(FromQDate(dtpToDate->date()).Value() + FromQTime(dtpToTime->time()).Value());
}

// The count comes from the tariff manager and takes in the times and the grace minutes, so it may
// differ from the plain difference of the dates. Without a configuration manager the grace is 0.
void TfrmCreateBooking::UpdateDays()
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    const int grace = config ? config->SetupTableSettingsGroup()->GetGraceMinutes() : 0;
    const int days = TTariffManager::GetInstance()->CalculateChargeableDays(grace, QString(), ChargeFrom(), ChargeTo());
    // Written without running the typed-days handler (it listens to typing only).
    edtDays->setText(QString::number(days));
}

void TfrmCreateBooking::DaysTyped(const QString& AText)
{
    TDateTime to;
    // Empty or half-typed text leaves the to date alone until it can be read.
    if (!ToDateFromDaysText(AText, FromQDate(dtpFromDate->date()), to))
        return;
    // The date moves without signals, so no listener can rewrite the days box while the user
    // types. A typed "2W" therefore stays as it is until one of the date or time edits is
    // finished.
    const QSignalBlocker block(dtpToDate);
    dtpToDate->setDate(ToQDate(to));
}

void TfrmCreateBooking::CreateBooking()
{
    const TDateTime from = ChargeFrom(), to = ChargeTo();
    // Compared to the minute: both sides come from whole minutes.
    if (std::lround(from.Value() * 1440.0) > std::lround(to.Value() * 1440.0)) {
        MessageDlg(QStringLiteral("The Charge From Date is after the Charge To Date.\r\nCannot create booking."),
                   mtError, {mbOK});
        // The dialog stays open with its entries, so the user can correct them. Equal moments pass
        // the test.
        return;
    }
    try {
        // Dates and times go in separately, and the group and site go as the keys FillList stored,
        // not as their display texts.
        m_booking->CreateNewBooking(cboGroup->currentData().toString(), QString(), FromQDate(dtpFromDate->date()),
                                    FromQTime(dtpFromTime->time()), FromQDate(dtpToDate->date()),
                                    FromQTime(dtpToTime->time()), QString(), cboSite->currentData().toString(), false);
    } catch (const Exception& e) {
        // An error raised by the module is shown and the entries stay for another try.
        MessageDlg(e.Message(), mtError, {mbOK});
        return;
    }
    SetModalResult(mrOk);
}
