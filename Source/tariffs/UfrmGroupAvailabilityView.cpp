/*
 * Edits the current row of the borrowed rules dataset. Group, rule, value, status and period name
 * are bound to fields, but the dates sit in plain combos: LoadFromRecord parses them from stored
 * text, and they are written back on saving, or at once when Default is toggled. While m_loading
 * is set, the date and status handlers do nothing, so filling the controls does not change the
 * row. Saving, from either button, goes through CheckAndWriteDates first, and m_closing tells
 * reject that the window may really close.
 */
#include "Source/tariffs/UfrmGroupAvailabilityView.h"

#include "Common/uQVExceptions.h"
#include "Source/tariffs/uGroupAvailabilityRuleKinds.h"
#include "Source/tariffs/uGroupAvailabilityRules.h"
#include "Source/tariffs/uGroupAvailabilityUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/Bars.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/FormatSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Written to the start date, end date and period name in place of real values. LoadFromRecord
// recognises such a rule by its period name alone.
const QString Default = QStringLiteral("DEFAULT");

// Not editable, so the text always comes from the list and the index can be used as a month number
// or as a kind of year.
QComboBox* NewCombo(QWidget* AParent, const QString& AName)
{
    auto* combo = new QComboBox(AParent);
    combo->setObjectName(AName);
    combo->setEditable(false);
    return combo;
}

QTimeEdit* NewTime(QWidget* AParent, const QString& AName)
{
    auto* time = new QTimeEdit(AParent);
    time->setObjectName(AName);
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    return time;
}

// Sets the first year offered and stands in for the year when the day list has no real one to work
// with.
int CurrentYear()
{
    return YearOf(TRulesManager::Clock()());
}

} // namespace

// The order matters: the date combos get their items, the bound controls their fields and lists,
// then the record source, and only then are the handlers connected. LoadFromRecord comes last
// because it needs all of these.
TfrmGroupAvailabilityView::TfrmGroupAvailabilityView(TGroupAvailabilityUIManager* AManager,
                                                     TGroupAvailabilityRules* ARules, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_manager(AManager),
      m_rules(ARules),
      m_source(std::make_unique<TDataSource>()),
      m_ruleSource(std::make_unique<TDataSource>()),
      m_statusSource(std::make_unique<TDataSource>()),
      m_groupSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmGroupAvailabilityView"));
    SetCaption(QStringLiteral("Group Availability View"));
    m_source->SetDataSet(m_rules->GetDataset());
    // Lets a change in a bound control put the row into edit mode by itself.
    m_source->SetAutoEdit(true);
    m_ruleSource->SetDataSet(m_manager->GetRuleList());
    m_statusSource->SetDataSet(m_manager->GetRuleStatusList());
    m_groupSource->SetDataSet(m_manager->GetGroupList());

    actSaveAndClose = new QAction(QStringLiteral("Save && Close"), this);
    actSaveAndClose->setObjectName(QStringLiteral("actSaveAndClose"));
    actClose = new QAction(QStringLiteral("      Close      "), this);
    actClose->setObjectName(QStringLiteral("actClose"));
    connect(actSaveAndClose, &QAction::triggered, this, &TfrmGroupAvailabilityView::SaveAndClose);
    connect(actClose, &QAction::triggered, this, &TfrmGroupAvailabilityView::CloseView);
    tbView = new TToolBar(this);
    tbView->setObjectName(QStringLiteral("tbView"));
    tbView->AddToolButton(actSaveAndClose);
    tbView->AddToolButton(actClose);

    gbPeriod = new QGroupBox(QStringLiteral("Period"), this);
    gbPeriod->setObjectName(QStringLiteral("gbPeriod"));
    cmbStartDay = NewCombo(gbPeriod, QStringLiteral("cmbStartDay"));
    cmbStartMonth = NewCombo(gbPeriod, QStringLiteral("cmbStartMonth"));
    cmbStartYear = NewCombo(gbPeriod, QStringLiteral("cmbStartYear"));
    tmStartTime = NewTime(gbPeriod, QStringLiteral("tmStartTime"));
    cmbEndDay = NewCombo(gbPeriod, QStringLiteral("cmbEndDay"));
    cmbEndMonth = NewCombo(gbPeriod, QStringLiteral("cmbEndMonth"));
    cmbEndYear = NewCombo(gbPeriod, QStringLiteral("cmbEndYear"));
    tmEndTime = NewTime(gbPeriod, QStringLiteral("tmEndTime"));
    // The blank entry takes index 0, so the index equals the month number: 3 is March.
    QStringList months{QString()};
    for (int m = 1; m <= 12; ++m)
        months << FormatSettings().LongMonthNames[m];
    // Index 0 is blank, 1 is Repeat Yearly, and 2 to 12 are the current year and the ten after it.
    // Other methods test these positions by number, so nothing may be put before index 2.
    QStringList years{QString(), QString::fromLatin1(RepeatYearly)};
    for (int y = CurrentYear(); y <= CurrentYear() + 10; ++y)
        years << QString::number(y);
    for (bool start : {true, false}) {
        const TDateControls c = Controls(start);
        c.Month->addItems(months);
        c.Year->addItems(years);
        RebuildDayList(start);
    }
    edtPeriodName = new TDBEdit(gbPeriod);
    edtPeriodName->setObjectName(QStringLiteral("edtPeriodName"));
    edtPeriodName->SetDataField(QStringLiteral("PERIOD_NAME"));
    // The name is made from the date combos by RebuildPeriodName or set by DefaultChanged, so it
    // cannot be typed.
    edtPeriodName->SetReadOnly(true);
    chkDefault = new QCheckBox(QStringLiteral("Default"), gbPeriod);
    chkDefault->setObjectName(QStringLiteral("chkDefault"));

    lcbRule = new TDBLookupComboBox(this);
    lcbRule->setObjectName(QStringLiteral("lcbRule"));
    lcbRule->SetDataField(QStringLiteral("RULE_ID"));
    lcbRule->SetKeyField(QStringLiteral("GROUP_RULES_ID"));
    lcbRule->SetListField(QStringLiteral("GROUP_RULES_NAME"));
    lcbRule->SetListSource(m_ruleSource.get());
    lblRuleDescription = new QLabel(this);
    lblRuleDescription->setObjectName(QStringLiteral("lblRuleDescription"));
    edtValue = new TDBSpinEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtValue->SetDataField(QStringLiteral("RULE_VALUE"));
    edtValue->setRange(0, 1e9);
    edtValue->setDecimals(2);
    lcbStatus = new TDBLookupComboBox(this);
    lcbStatus->setObjectName(QStringLiteral("lcbStatus"));
    lcbStatus->SetDataField(QStringLiteral("RULE_STATUS_ID"));
    lcbStatus->SetKeyField(QStringLiteral("GROUP_RULE_STATUS_ID"));
    lcbStatus->SetListField(QStringLiteral("GROUP_RULE_STATUS_NAME"));
    lcbStatus->SetListSource(m_statusSource.get());
    lcbGroup = new TDBLookupComboBox(this);
    lcbGroup->setObjectName(QStringLiteral("lcbGroup"));
    lcbGroup->SetDataField(QStringLiteral("GROUP_ID"));
    // Key and shown text are the same field here; the description goes to the label beside the
    // combo.
    lcbGroup->SetKeyField(QStringLiteral("Group"));
    lcbGroup->SetListField(QStringLiteral("Group"));
    lcbGroup->SetListSource(m_groupSource.get());
    lblGroupDescription = new QLabel(this);
    lblGroupDescription->setObjectName(QStringLiteral("lblGroupDescription"));
    // The record source comes after the lists, so the row's ids can be matched to names as soon as
    // the row is shown.
    for (TDBControl* control :
         std::initializer_list<TDBControl*>{edtPeriodName, lcbRule, edtValue, lcbStatus, lcbGroup})
        control->SetDataSource(m_source.get());

    auto* period = new QGridLayout(gbPeriod);
    period->addWidget(new QLabel(QStringLiteral("Start Date"), gbPeriod), 0, 0);
    period->addWidget(cmbStartDay, 0, 1);
    period->addWidget(cmbStartMonth, 0, 2);
    period->addWidget(cmbStartYear, 0, 3);
    period->addWidget(new QLabel(QStringLiteral("Start Time"), gbPeriod), 0, 4);
    period->addWidget(tmStartTime, 0, 5);
    period->addWidget(new QLabel(QStringLiteral("End Date"), gbPeriod), 1, 0);
    period->addWidget(cmbEndDay, 1, 1);
    period->addWidget(cmbEndMonth, 1, 2);
    period->addWidget(cmbEndYear, 1, 3);
    period->addWidget(new QLabel(QStringLiteral("End Time"), gbPeriod), 1, 4);
    period->addWidget(tmEndTime, 1, 5);
    period->addWidget(new QLabel(QStringLiteral("Period Name"), gbPeriod), 2, 0);
    period->addWidget(edtPeriodName, 2, 1, 1, 4);
    period->addWidget(chkDefault, 2, 5);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Rule"), this), 0, 0);
    fields->addWidget(lcbRule, 0, 1);
    fields->addWidget(lblRuleDescription, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("Value"), this), 1, 0);
    fields->addWidget(edtValue, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Status"), this), 2, 0);
    fields->addWidget(lcbStatus, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("Group"), this), 3, 0);
    fields->addWidget(lcbGroup, 3, 1);
    fields->addWidget(lblGroupDescription, 3, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbView);
    layout->addWidget(gbPeriod);
    layout->addLayout(fields);
    layout->addStretch();

    for (bool start : {true, false}) {
        const TDateControls c = Controls(start);
        // The lambda copies start and c, since both are gone when the loop turn ends; c holds only
        // pointers to the widgets. A month or year change can alter the number of days, so it
        // rebuilds the day list; a day change cannot.
        auto dateChanged = [this, start, c](bool ARebuildDays) {
            if (m_loading)
                return;
            if (ARebuildDays)
                RebuildDayList(start);
            // While the start year is Repeat Yearly, any change to the start date sets the end
            // year to match. That change fires the end year's own handler, which also rebuilds the
            // period name, so this call can stop. Choosing Repeat Yearly for the end leaves the
            // start year alone.
            if (start && c.Year == cmbStartYear && cmbStartYear->currentIndex() == 1
                && cmbEndYear->currentIndex() != 1) {
                cmbEndYear->setCurrentIndex(1); // rebuilds the end date in turn
                return;
            }
            RebuildPeriodName();
        };
        connect(c.Day, &QComboBox::currentIndexChanged, this, [dateChanged] { dateChanged(false); });
        connect(c.Month, &QComboBox::currentIndexChanged, this, [dateChanged] { dateChanged(true); });
        connect(c.Year, &QComboBox::currentIndexChanged, this, [dateChanged] { dateChanged(true); });
    }
    // Not guarded by m_loading; LoadFromRecord blocks the signal of this box instead.
    connect(chkDefault, &QCheckBox::toggled, this, &TfrmGroupAvailabilityView::DefaultChanged);
    // Guarded because StatusChanged can write a value to the row, which must not happen just by
    // opening it.
    connect(lcbStatus, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            StatusChanged();
    });
    connect(lcbRule, &QComboBox::currentIndexChanged, this, &TfrmGroupAvailabilityView::ShowDescriptions);
    connect(lcbGroup, &QComboBox::currentIndexChanged, this, &TfrmGroupAvailabilityView::ShowDescriptions);
    LoadFromRecord();
}

// The controls are child widgets, deleted by the base class after the source members are gone, so
// both their record and list links are cut here.
TfrmGroupAvailabilityView::~TfrmGroupAvailabilityView()
{
    for (TDBControl* control :
         std::initializer_list<TDBControl*>{edtPeriodName, lcbRule, edtValue, lcbStatus, lcbGroup})
        control->SetDataSource(nullptr);
    lcbRule->SetListSource(nullptr);
    lcbStatus->SetListSource(nullptr);
    lcbGroup->SetListSource(nullptr);
}

// Lets the same date code serve the start and the end. The struct only borrows the widgets.
TfrmGroupAvailabilityView::TDateControls TfrmGroupAvailabilityView::Controls(bool AStart) const
{
    return AStart ? TDateControls{cmbStartDay, cmbStartMonth, cmbStartYear, tmStartTime}
                  : TDateControls{cmbEndDay, cmbEndMonth, cmbEndYear, tmEndTime};
}

void TfrmGroupAvailabilityView::LoadFromRecord()
{
    m_loading = true;
    const bool isDefault = m_rules->GetPeriodName() == Default;
    {
        // Without the blocker, ticking the box here would run DefaultChanged and write to the row
        // just by opening it.
        QSignalBlocker block(chkDefault);
        chkDefault->setChecked(isDefault);
    }
    if (isDefault) {
        BlankDates();
    } else {
        ShowDate(true, m_rules->GetStartDate());
        ShowDate(false, m_rules->GetEndDate());
    }
    SetDatesEnabled(!isDefault);
    // Only locks the controls, going by the status name shown. Unlike StatusChanged, it leaves the
    // stored value alone.
    const bool no = lcbStatus->currentText() == QLatin1String("NO");
    lcbRule->setEnabled(!no);
    edtValue->setEnabled(!no);
    ShowDescriptions();
    m_loading = false;
}

// Splits day/month/year|time by hand, so missing parts become blank instead of failing.
// "5/3/2024|09:30" gives day 5, month 3, year 2024 and time 09:30; "5/3" gives only day and month,
// and text without a slash gives nothing at all.
void TfrmGroupAvailabilityView::ShowDate(bool AStart, const QString& AText)
{
    const TDateControls c = Controls(AStart);
    const qsizetype slash = AText.indexOf(u'/');
    QString day, month, year, time;
    if (slash >= 0) {
        day = AText.left(slash);
        const QString rest = AText.mid(slash + 1);
        const qsizetype second = rest.indexOf(u'/');
        if (second < 0) {
            month = rest.section(u'|', 0, 0);
        } else {
            month = rest.left(second);
            const QString tail = rest.mid(second + 1);
            const qsizetype bar = tail.indexOf(u'|');
            year = bar < 0 ? tail : tail.left(bar);
            time = bar < 0 ? QString() : tail.mid(bar + 1);
        }
    }
    bool ok = false;
    const int m = month.trimmed().toInt(&ok);
    // The month number is also the combo index; anything outside 1 to 12 selects the blank entry.
    c.Month->setCurrentIndex(ok && m >= 1 && m <= 12 ? m : 0);
    year = year.trimmed();
    if (year == QLatin1String("??")) {
        c.Year->setCurrentIndex(1);
    } else if (year.isEmpty()) {
        c.Year->setCurrentIndex(0);
    } else {
        // A stored year outside the offered ones is still shown.
        int index = c.Year->findText(year);
        // Inserted after the two fixed entries, so indexes 0 and 1 keep their meaning. Real years
        // are read by their text, so shifting the others does no harm.
        if (index < 0) {
            c.Year->insertItem(2, year);
            index = 2;
        }
        c.Year->setCurrentIndex(index);
    }
    // Month and year must be set first, because the list has to be long enough to hold the stored
    // day. A day it does not hold, such as 31 in April, shows as blank.
    RebuildDayList(AStart);
    const int dayIndex = c.Day->findText(day.trimmed());
    c.Day->setCurrentIndex(dayIndex < 0 ? 0 : dayIndex);
    TDateTime t;
    // A missing or unreadable time becomes midnight.
    c.Time->setTime(TryStrToTime(time.trimmed(), t) ? t.ToQTime() : QTime(0, 0));
}

void TfrmGroupAvailabilityView::RebuildDayList(bool AStart)
{
    const TDateControls c = Controls(AStart);
    const int month = c.Month->currentIndex();
    // With a blank or yearly choice there is no real year, so the current one decides whether
    // February has 28 or 29 days.
    int year = CurrentYear();
    if (c.Year->currentIndex() > 1)
        year = c.Year->currentText().toInt();
    const int days = month <= 0 ? 31 : DaysInAMonth(year, month);
    // Read before clearing; a blank day converts to 0.
    const int oldDay = c.Day->currentText().toInt();
    // Clearing and refilling would otherwise fire the day handler for each passing state. Callers
    // that need a new period name rebuild it afterwards.
    QSignalBlocker block(c.Day);
    c.Day->clear();
    c.Day->addItem(QString());
    for (int d = 1; d <= days; ++d)
        c.Day->addItem(QString::number(d));
    // The index equals the day number because of the leading blank. A chosen day is kept if it
    // fits, else cut to the last one: 31 becomes 30 when the month changes to April.
    c.Day->setCurrentIndex(oldDay <= 0 ? 0 : qMin(oldDay, days));
}

void TfrmGroupAvailabilityView::BlankDates()
{
    // LoadFromRecord calls this with the flag already set and DefaultChanged with it clear, so the
    // old state is put back. Unguarded, each combo change would rebuild the period name and
    // overwrite the DEFAULT just written.
    const bool wasLoading = m_loading;
    m_loading = true;
    for (bool start : {true, false}) {
        const TDateControls c = Controls(start);
        c.Month->setCurrentIndex(0);
        c.Year->setCurrentIndex(0);
        RebuildDayList(start);
        // The rebuild keeps the chosen day, so it has to be blanked separately.
        c.Day->setCurrentIndex(0);
        c.Time->setTime(QTime(0, 0));
    }
    m_loading = wasLoading;
}

// The Default box is left out, so the user can always untick it again.
void TfrmGroupAvailabilityView::SetDatesEnabled(bool AEnabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{cmbStartDay, cmbStartMonth, cmbStartYear, tmStartTime, cmbEndDay,
                                                      cmbEndMonth, cmbEndYear, tmEndTime})
        w->setEnabled(AEnabled);
}

void TfrmGroupAvailabilityView::RebuildPeriodName()
{
    auto part = [this](bool AStart) {
        const TDateControls c = Controls(AStart);
        const QString year = c.Year->currentIndex() == 1 ? QStringLiteral("??") : c.Year->currentText();
        return c.Day->currentText() + u'/' + c.Month->currentText() + u'/' + year;
    };
    m_rules->SetPeriodName(part(true) + QStringLiteral(" => ") + part(false));
}

void TfrmGroupAvailabilityView::DefaultChanged(bool AChecked)
{
    if (AChecked) {
        m_rules->SetStartDate(Default);
        m_rules->SetEndDate(Default);
        m_rules->SetPeriodName(Default);
        BlankDates();
    } else {
        // The combos were blanked when Default was set, so the fields start empty as well, and
        // DateString asks for both dates again before a save.
        m_rules->SetStartDate(QString());
        m_rules->SetEndDate(QString());
        m_rules->SetPeriodName(QString());
    }
    SetDatesEnabled(!AChecked);
}

// With status NO the rule and value are locked and the value becomes 0, while the chosen rule
// stays. Another status unlocks both but does not bring the old value back.
void TfrmGroupAvailabilityView::StatusChanged()
{
    const bool no = lcbStatus->currentText() == QLatin1String("NO");
    lcbRule->setEnabled(!no);
    edtValue->setEnabled(!no);
    if (no)
        m_rules->SetFieldValue(QStringLiteral("RULE_VALUE"), 0);
}

// Only sets label text, so it may also run while the row is loading. A missing list or an empty
// choice clears the label.
void TfrmGroupAvailabilityView::ShowDescriptions()
{
    auto lookup = [](TDataSet* AList, const QString& AKey, const QVariant& AValue, const QString& AResult) {
        if (!AList || !AValue.isValid() || AValue.isNull())
            return QString();
        const QVariant found = AList->Lookup(AKey, AValue, AResult);
        return found.isNull() ? QString() : found.toString();
    };
    lblRuleDescription->setText(lookup(m_manager->GetRuleList(), QStringLiteral("GROUP_RULES_ID"), lcbRule->KeyValue(),
                                       QStringLiteral("GROUP_RULES_DESCRIPTION")));
    lblGroupDescription->setText(lookup(m_manager->GetGroupList(), QStringLiteral("Group"), lcbGroup->KeyValue(),
                                        QStringLiteral("DESCRIPTION")));
}

QString TfrmGroupAvailabilityView::DateString(bool AStart) const
{
    const TDateControls c = Controls(AStart);
    if (c.Day->currentText().trimmed().isEmpty() || c.Month->currentIndex() <= 0 || c.Year->currentIndex() <= 0)
        throw EQVGroupAvailability(QStringLiteral("Ensure that the date is filled in."));
    const QString year = c.Year->currentIndex() == 1 ? QStringLiteral("??") : c.Year->currentText();
    const QString time = FormatDateTime(FormatSettings().LongTimeFormat, TDateTime::FromQTime(c.Time->time()));
    return c.Day->currentText().trimmed() + u'/' + QString::number(c.Month->currentIndex()) + u'/' + year + u'|' + time;
}

void TfrmGroupAvailabilityView::CheckAndWriteDates()
{
    // Brings what is still in the bound controls into the row, so the duplicate check sees the
    // current entries.
    m_rules->GetDataset()->UpdateRecord();
    if (m_rules->IsDuplicateRule())
        throw EQVGroupAvailability(QStringLiteral("This rule already exists, please correct, or cancel changes."));
    // A default rule already has DEFAULT in its date fields, and its combos are blank, so
    // DateString would reject it.
    if (chkDefault->isChecked())
        return;
    // Both texts are built before either is written, so a blank end date leaves the stored dates
    // as they were.
    const QString start = DateString(true);
    const QString end = DateString(false);
    m_rules->SetStartDate(start);
    m_rules->SetEndDate(end);
    // A yearly start has no year to compare, so its order is not checked. The fields are already
    // written when this throws, but nothing has been saved, and the next attempt writes them
    // again.
    if (!start.contains(QStringLiteral("??"))
        && TGroupAvailabilityRules::ParseRuleDate(start) > TGroupAvailabilityRules::ParseRuleDate(end))
        throw EQVGroupAvailability(QStringLiteral("Please ensure that the End Date is greater than the Start Date"));
}

void TfrmGroupAvailabilityView::SaveAndClose()
{
    // A failed check leaves by exception, so neither the save nor the closing below takes place.
    CheckAndWriteDates();
    m_rules->SaveRules();
    m_closing = true;
    SetModalResult(mrOk);
}

// Returns true when the window may close: nothing was changed, the changes were dropped, or they
// were saved.
bool TfrmGroupAvailabilityView::AskToSave()
{
    // Must come before IsModified, or an entry still sitting in a control would be missed.
    m_rules->GetDataset()->UpdateRecord();
    if (!m_rules->IsModified())
        return true;
    if (MessageDlg(QStringLiteral("Do you wish to save the Changes?"), mtConfirmation, mbYesNo) != mrYes) {
        m_rules->Cancel();
        return true;
    }
    // The error is shown here and turned into false, so the window stays open with the entries in
    // place.
    try {
        CheckAndWriteDates();
        m_rules->Save(true);
    } catch (const Exception& e) {
        ShowError(e.Message());
        return false;
    }
    return true;
}

void TfrmGroupAvailabilityView::CloseView()
{
    if (!AskToSave())
        return;
    // Set before the result, so a reject that follows passes straight through and does not ask
    // again.
    m_closing = true;
    SetModalResult(mrCancel);
}

// Escape also ends a Qt dialog through reject, so without this override unsaved changes could be
// left without a question.
void TfrmGroupAvailabilityView::reject()
{
    // The close box takes the same way as Close.
    if (m_closing) {
        TfrmBaseFormClass::reject();
        return;
    }
    CloseView();
}
