/*
 * Edits a card's month and year in two combo boxes and stores them in one text field as MM/YYYY.
 * Each change goes to the field first, and the checks then read the field back before the label
 * shows Valid or Invalid. SetMode picks the list of years and the test: mode 2 treats the date as
 * an expiry, other modes as a start date. m_loading blocks the write-back while code fills the
 * boxes. SetField must come before LoadFromField.
 */
#include "Source/billing/fraCreditCardDates.h"

#include "Source/billing/CCardVer.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace {

const QString None = QStringLiteral("--");

bool IsNonZeroNumber(const QString& AText)
{
    // "--" fails to convert and "00" converts to zero, so both give false; "07" gives true.
    bool ok = false;
    const int value = AText.toInt(&ok);
    return ok && value != 0;
}

void ShowValidity(QLabel* ALabel, bool AValid)
{
    ALabel->setText(AValid ? QStringLiteral("Valid") : QStringLiteral("Invalid"));
    ALabel->setStyleSheet(AValid ? QStringLiteral("color: black;") : QStringLiteral("color: red;"));
    ALabel->setVisible(true);
}

} // namespace

TframeCreditCardDates::TframeCreditCardDates(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("frameCreditCardDates"));
    cbMonth = new QComboBox(this);
    cbMonth->setObjectName(QStringLiteral("cbMonth"));
    cbMonth->setEditable(true);
    cbMonth->addItem(None);
    for (int m = 1; m <= 12; ++m)
        cbMonth->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    cbYear = new QComboBox(this);
    cbYear->setObjectName(QStringLiteral("cbYear"));
    cbYear->setEditable(true);
    lblDateValid = new QLabel(this);
    lblDateValid->setObjectName(QStringLiteral("lblDateValid"));
    lblDateValid->setVisible(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cbMonth);
    layout->addWidget(new QLabel(QStringLiteral("/"), this));
    layout->addWidget(cbYear);
    layout->addWidget(lblDateValid);
    layout->addStretch(1);
    // Filled as for an expiry until a mode is set.
    m_mode = 2;
    FillYears();
    m_mode = 0;
    // The signals are connected only after the lists are filled. Both boxes share one handler
    // because either change rewrites the whole field value.
    for (QComboBox* box : {cbMonth, cbYear}) {
        connect(box, &QComboBox::currentTextChanged, this, [this] { cbMonthChange(); });
        box->installEventFilter(this);
    }
}

bool TframeCreditCardDates::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::FocusOut) {
        if (AWatched == cbMonth)
            cbMonthExit();
        else if (AWatched == cbYear)
            cbYearExit();
    }
    // The filter only watches for lost focus; the event is passed on so the boxes still handle it.
    return QWidget::eventFilter(AWatched, AEvent);
}

void TframeCreditCardDates::SetMode(int AMode)
{
    m_mode = AMode;
    FillYears();
}

void TframeCreditCardDates::FillYears()
{
    int year = 0, month = 0, day = 0;
    DecodeDate(Now(), year, month, day);
    // clear() also wipes the text of an editable box, so the chosen year is saved and put back
    // afterwards. It may be a year outside the new list, which an editable box accepts.
    const QString kept = cbYear->currentText();
    m_loading = true;
    cbYear->clear();
    cbYear->addItem(None);
    // In 2024, mode 2 offers 2023 to 2033 and the other modes 2019 to 2024.
    const int first = m_mode == 2 ? year - 1 : year - 5;
    const int last = m_mode == 2 ? year + 9 : year;
    for (int y = first; y <= last; ++y)
        cbYear->addItem(QString::number(y));
    cbYear->setCurrentText(kept.isEmpty() ? None : kept);
    m_loading = false;
}

void TframeCreditCardDates::SetField(TDataSet* ADataSet, const QString& AFieldName)
{
    m_dataSet = ADataSet;
    m_fieldName = AFieldName;
}

QString TframeCreditCardDates::FieldText() const
{
    TField* f = m_dataSet && m_dataSet->Active() ? m_dataSet->FindField(m_fieldName) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

void TframeCreditCardDates::SplitMonthYear(const QString& AText, QString& AMonth, QString& AYear)
{
    TCreditCardVerify::SplitCardDateText(AText, AMonth, AYear);
    // A two-digit year such as "27" becomes "2027". An empty year stays empty, so that
    // LoadFromField shows it as "--".
    if (!AYear.isEmpty() && AYear.size() < 4)
        AYear.prepend(QStringLiteral("20"));
}

void TframeCreditCardDates::LoadFromField()
{
    if (!m_dataSet || !m_dataSet->Active())
        return;
    QString month, year;
    SplitMonthYear(FieldText(), month, year);
    m_loading = true;
    // The month is padded to match the list entries: 7 is shown as "07". Anything that is not a
    // non-zero number is shown as "--".
    cbMonth->setCurrentText(IsNonZeroNumber(month) ? QStringLiteral("%1").arg(month.toInt(), 2, 10, QLatin1Char('0'))
                                                   : None);
    cbYear->setCurrentText(IsNonZeroNumber(year) ? year : None);
    m_loading = false;
}

void TframeCreditCardDates::WriteToField()
{
    if (!m_dataSet || !m_dataSet->Active())
        return;
    const QString value = cbMonth->currentText() + u'/' + cbYear->currentText();
    TField* f = m_dataSet->FieldByName(m_fieldName);
    // An unchanged value returns early, so the dataset is not put into edit for nothing.
    if (f->AsString() == value)
        return;
    // Only a browsing dataset needs Edit; one already in edit or insert takes the value directly.
    if (m_dataSet->State() == dsBrowse)
        m_dataSet->Edit();
    f->SetAsString(value);
}

bool TframeCreditCardDates::IsComplete() const
{
    // Seven characters is the length of MM/YYYY, as in "07/2027". "7/2027" has six and stays
    // incomplete until cbMonthExit pads the month.
    return cbMonth->currentText() != None && cbYear->currentText() != None && FieldText().size() == 7
           && IsNonZeroNumber(cbMonth->currentText()) && IsNonZeroNumber(cbYear->currentText());
}

bool TframeCreditCardDates::IsDateValid() const
{
    const QString text = FieldText();
    if (text.isEmpty())
        return false;
    TCreditCardVerify verify;
    verify.SetExpiryDate(text);
    // The date comes from the field, not the boxes, so WriteToField has to run before this.
    return m_mode == 2 ? verify.IsNotExpired(Now()) : !verify.IsBeforeStartMonth(Now());
}

void TframeCreditCardDates::cbMonthChange()
{
    if (m_loading)
        return;
    WriteToField();
    if (cbMonth->currentText() == None || cbYear->currentText() == None)
        return;
    if (!IsComplete()) {
        lblDateValid->setVisible(false);
        return;
    }
    bool valid = false;
    // An exception from the date check counts as an invalid date instead of leaving the signal
    // handler.
    try {
        valid = IsDateValid();
    } catch (const Exception&) {
        valid = false;
    }
    ShowValidity(lblDateValid, valid);
}

void TframeCreditCardDates::cbMonthExit()
{
    const QString month = cbMonth->currentText();
    if (month.size() == 1 && month[0].isDigit()) {
        // "7" becomes "07" on leaving the box. The new text also triggers cbMonthChange, which
        // writes the field, so the call below normally finds the value already there and does
        // nothing.
        cbMonth->setCurrentText(u'0' + month);
        WriteToField();
    }
}

void TframeCreditCardDates::cbYearExit()
{
    const QString year = cbYear->currentText();
    // Only two digits are completed, "27" to "2027"; other text stays as typed.
    if (year.size() == 2 && year[0].isDigit() && year[1].isDigit()) {
        cbYear->setCurrentText(QStringLiteral("20") + year);
        WriteToField();
    }
}
