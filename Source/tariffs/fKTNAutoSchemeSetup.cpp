/*
 * Lets the user edit one auto scheme record through a set of controls. The constructor builds the
 * controls, loads the scheme and its lookup data, fills the two combo boxes and then has
 * ShowScheme copy the record into the controls. That order matters, because ShowScheme selects
 * combo entries by searching the ones already there. Save copies the controls back, posts and
 * saves the record and closes with mrOk. Until then the record is untouched, so Exit just closes
 * with mrCancel.
 */
#include "Source/tariffs/fKTNAutoSchemeSetup.h"

#include "Source/tariffs/uKTNAutoScheme.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The control becomes a child of AParent, so Qt deletes it with its parent and the form holds
// plain pointers. The object name matches the member name it is assigned to.
template <class T>
T* Named(QWidget* AParent, const char* AName)
{
    auto* w = new T(AParent);
    w->setObjectName(QString::fromLatin1(AName));
    return w;
}

// QSpinBox pulls a value outside its range to the nearest bound. With 1 to 15, a stored 0 shows as
// 1, and a later Save writes 1.
QSpinBox* Spin(QWidget* AParent, const char* AName, int AMin, int AMax)
{
    auto* s = Named<QSpinBox>(AParent, AName);
    s->setRange(AMin, AMax);
    return s;
}

} // namespace

TfrmKTNAutoSchemeSetup::TfrmKTNAutoSchemeSetup(QWidget* AParent)
    : TfrmBaseFormClass(AParent),
      m_scheme(TKTNAutoSchemeManager::GetInstance()->NewAutoScheme()),
      m_lookup(TKTNAutoSchemeManager::GetInstance()->NewLookupData())
{
    setObjectName(QStringLiteral("frmKTNAutoSchemeSetup"));
    SetCaption(QStringLiteral("KTN Auto Scheme Setup"));
    seFleetMaxAgeCar = Spin(this, "seFleetMaxAgeCar", 1, 15);
    seFleetMaxAgeVan = Spin(this, "seFleetMaxAgeVan", 1, 15);
    seFleetMaxAgeTruck = Spin(this, "seFleetMaxAgeTruck", 1, 15);
    chkDelColProvided = Named<QCheckBox>(this, "chkDelColProvided");
    chkDelColProvided->setText(QStringLiteral("Provided"));
    edtDelColMinPerMile = Named<QDoubleSpinBox>(this, "edtDelColMinPerMile");
    edtDelColMinPerMile->setRange(0, 9999.99);
    edtDelColMinPerMile->setDecimals(2);
    chkGrossProvided = Named<QCheckBox>(this, "chkGrossProvided");
    chkGrossProvided->setText(QStringLiteral("Provided"));
    // The network accepts a commission of 5 to 30 per cent.
    seGrossMaxCommission = Named<QDoubleSpinBox>(this, "seGrossMaxCommission");
    // A stored commission outside the range also shows as the nearest bound, so 2 appears as 5.
    seGrossMaxCommission->setRange(5, 30);
    seGrossMaxCommission->setSingleStep(0.5);
    // The box rounds to one decimal, so a stored 12.34 shows as 12.3 and is written back as 12.3
    // on Save.
    seGrossMaxCommission->setDecimals(1);
    // This hides the arrows only; the arrow keys still step by 0.5.
    seGrossMaxCommission->setButtonSymbols(QAbstractSpinBox::NoButtons);
    chkNetProvided = Named<QCheckBox>(this, "chkNetProvided");
    chkNetProvided->setText(QStringLiteral("Provided"));
    cboNetMinTariffRate = Named<QComboBox>(this, "cboNetMinTariffRate");
    chkInvoiceHirer = Named<QCheckBox>(this, "chkInvoiceHirer");
    chkInvoiceHirer->setText(QStringLiteral("Hirer"));
    chkInvoiceBroker = Named<QCheckBox>(this, "chkInvoiceBroker");
    chkInvoiceBroker->setText(QStringLiteral("Broker"));
    chkCreditPreHire = Named<QCheckBox>(this, "chkCreditPreHire");
    chkCreditPreHire->setText(QStringLiteral("Pre Hire"));
    chkCreditProvided = Named<QCheckBox>(this, "chkCreditProvided");
    chkCreditProvided->setText(QStringLiteral("Provided"));
    cboCreditDays = Named<QComboBox>(this, "cboCreditDays");
    seMaxCreditLevel = Spin(this, "seMaxCreditLevel", 0, 999999);
    btnSave = Named<QPushButton>(this, "btnSave");
    btnSave->setText(QStringLiteral("&Save"));
    btnExit = Named<QPushButton>(this, "btnExit");
    btnExit->setText(QStringLiteral("&Exit"));
    connect(btnSave, &QPushButton::clicked, this, &TfrmKTNAutoSchemeSetup::Save);
    connect(btnExit, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    // Makes a titled box with a form layout inside. Adding a row to that layout moves the control
    // from the form into the box, which is why the controls can be created on the form first.
    auto group = [this](const QString& ATitle) {
        auto* box = new QGroupBox(ATitle, this);
        auto* form = new QFormLayout(box);
        return std::make_pair(box, form);
    };
    auto [fleet, fleetForm] = group(QStringLiteral("Fleet / Max Age"));
    fleetForm->addRow(QStringLiteral("Car"), seFleetMaxAgeCar);
    fleetForm->addRow(QStringLiteral("Van"), seFleetMaxAgeVan);
    fleetForm->addRow(QStringLiteral("Truck"), seFleetMaxAgeTruck);
    auto [delCol, delColForm] = group(QStringLiteral("Delivery & Collection"));
    delColForm->addRow(chkDelColProvided);
    delColForm->addRow(QStringLiteral("Min Price per Mile"), edtDelColMinPerMile);
    auto [tariff, tariffForm] = group(QStringLiteral("Tariff / Type"));
    tariffForm->addRow(QStringLiteral("Gross Rates"), chkGrossProvided);
    tariffForm->addRow(QStringLiteral("Maximum Commission"), seGrossMaxCommission);
    tariffForm->addRow(QStringLiteral("Net Rates"), chkNetProvided);
    tariffForm->addRow(QStringLiteral("Min Tariff Rate"), cboNetMinTariffRate);
    auto [payments, paymentsForm] = group(QStringLiteral("Payments / Invoice"));
    paymentsForm->addRow(chkInvoiceHirer);
    paymentsForm->addRow(chkInvoiceBroker);
    auto [credit, creditForm] = group(QStringLiteral("Credit Terms"));
    creditForm->addRow(chkCreditPreHire);
    creditForm->addRow(QStringLiteral("Account"), chkCreditProvided);
    creditForm->addRow(QStringLiteral("Credit Days"), cboCreditDays);
    creditForm->addRow(QStringLiteral("Maximum Credit Level"), seMaxCreditLevel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExit);
    auto* layout = new QVBoxLayout(this);
    for (QGroupBox* box : {fleet, delCol, tariff, payments, credit})
        layout->addWidget(box);
    layout->addLayout(buttons);

    // Both loads must come before the combo boxes are filled and before ShowScheme reads the
    // record.
    m_scheme->Load();
    m_lookup->Load();
    // The day choices arrive as one comma-separated text: "7,14,30" gives three entries, and empty
    // parts, as in "7,,14", are dropped. Parts are not trimmed, and ShowScheme later looks for the
    // exact text.
    for (const QString& days : m_lookup->GetMaxCreditDays().split(u',', Qt::SkipEmptyParts))
        cboCreditDays->addItem(days);
    // The blank entry stands for no minimum rate. It has to stay at index 0, because ShowScheme
    // falls back to that index.
    cboNetMinTariffRate->addItem(QString(), QString());
    TDataSet* rates = m_lookup->GetKTNNetTariffRates();
    // The name is what the user sees; the key travels as the entry's data, and that is what
    // ShowScheme searches and Save writes.
    for (rates->First(); !rates->Eof(); rates->Next())
        cboNetMinTariffRate->addItem(rates->FieldByName(QStringLiteral("NET_RATE_NAME"))->AsString(),
                                     rates->FieldByName(QStringLiteral("KTN_SCHEME_NET_RATES"))->AsString());
    ShowScheme();
}

// Defined here because the header only forward-declares the two classes held by unique_ptr, and
// deleting them needs their full definitions.
TfrmKTNAutoSchemeSetup::~TfrmKTNAutoSchemeSetup() = default;

// Copies the record into the controls. Without a record they keep their initial state: ages at 1,
// boxes unticked, commission at 5.
void TfrmKTNAutoSchemeSetup::ShowScheme()
{
    if (m_scheme->IsEmpty())
        return;
    TKTNAutoScheme& s = *m_scheme;
    // A value other than 0 counts as ticked, so 1 and -1 both tick the box, although Save writes
    // -1.
    auto flag = [&s](const char* AName) { return s.GetFieldAsInteger(QString::fromLatin1(AName)) != 0; };
    auto number = [&s](const char* AName) { return s.GetFieldAsInteger(QString::fromLatin1(AName)); };
    seFleetMaxAgeCar->setValue(number("FLEET_MAX_AGE_CAR"));
    seFleetMaxAgeVan->setValue(number("FLEET_MAX_AGE_VAN"));
    seFleetMaxAgeTruck->setValue(number("FLEET_MAX_AGE_TRUCK"));
    chkDelColProvided->setChecked(flag("TARIFF_DEL_COL_PROVIDED"));
    edtDelColMinPerMile->setValue(s.GetFieldAsFloat(QStringLiteral("TARIFF_DEL_COL_MIN_PER_MILE")));
    chkGrossProvided->setChecked(flag("TARIFF_TYPE_GROSS_PROVIDED"));
    seGrossMaxCommission->setValue(s.GetFieldAsFloat(QStringLiteral("TARIFF_TYPE_GROSS_MAX_COMM")));
    chkNetProvided->setChecked(flag("TARIFF_TYPE_NET_PROVIDED"));
    // findData gives -1 for a key that is not in the list; std::max turns that into 0, the blank
    // entry.
    cboNetMinTariffRate->setCurrentIndex(std::max(
        0, cboNetMinTariffRate->findData(s.GetFieldAsString(QStringLiteral("TARIFF_TYPE_NET_MIN_RATE_PKEY")))));
    chkInvoiceHirer->setChecked(flag("PAYMENTS_INVOICE_HIRER"));
    chkInvoiceBroker->setChecked(flag("PAYMENTS_INVOICE_BROKER"));
    chkCreditPreHire->setChecked(flag("CREDIT_TERMS_PRE_HIRE"));
    chkCreditProvided->setChecked(flag("CREDIT_TERMS_PROVIDED"));
    // Here a missing entry is not replaced: findText returns -1, which leaves the combo box with
    // nothing selected.
    cboCreditDays->setCurrentIndex(cboCreditDays->findText(s.GetFieldAsString(QStringLiteral("CREDIT_TERMS_DAYS"))));
    seMaxCreditLevel->setValue(number("CREDIT_TERMS_MAX_CREDIT_LEVEL"));
}

// Writes the controls to the scheme's single record. Values need no checks here, since the spin
// boxes already hold them within their ranges.
void TfrmKTNAutoSchemeSetup::Save()
{
    TKTNAutoScheme& s = *m_scheme;
    // The first save creates the record with the fixed id 1; later saves edit that same record.
    // The row must be in insert or edit state before a field is set.
    if (s.IsEmpty()) {
        s.Append();
        s.SetFieldValue(QStringLiteral("KTN_AUTO_SCHEME_ID"), 1);
    } else {
        s.Edit();
    }
    auto flag = [&s](const char* AName, QCheckBox* ABox) {
        s.SetFieldValue(QString::fromLatin1(AName), ABox->isChecked() ? -1 : 0);
    };
    s.SetFieldValue(QStringLiteral("FLEET_MAX_AGE_CAR"), seFleetMaxAgeCar->value());
    s.SetFieldValue(QStringLiteral("FLEET_MAX_AGE_VAN"), seFleetMaxAgeVan->value());
    s.SetFieldValue(QStringLiteral("FLEET_MAX_AGE_TRUCK"), seFleetMaxAgeTruck->value());
    flag("TARIFF_DEL_COL_PROVIDED", chkDelColProvided);
    s.SetFieldValue(QStringLiteral("TARIFF_DEL_COL_MIN_PER_MILE"), edtDelColMinPerMile->value());
    flag("TARIFF_TYPE_GROSS_PROVIDED", chkGrossProvided);
    s.SetFieldValue(QStringLiteral("TARIFF_TYPE_GROSS_MAX_COMM"), seGrossMaxCommission->value());
    flag("TARIFF_TYPE_NET_PROVIDED", chkNetProvided);
    // The key kept as entry data is stored, not the name shown.
    s.SetFieldAsString(QStringLiteral("TARIFF_TYPE_NET_MIN_RATE_PKEY"), cboNetMinTariffRate->currentData().toString(),
                       nullptr, true);
    flag("PAYMENTS_INVOICE_HIRER", chkInvoiceHirer);
    flag("PAYMENTS_INVOICE_BROKER", chkInvoiceBroker);
    flag("CREDIT_TERMS_PRE_HIRE", chkCreditPreHire);
    flag("CREDIT_TERMS_PROVIDED", chkCreditProvided);
    s.SetFieldAsString(QStringLiteral("CREDIT_TERMS_DAYS"), cboCreditDays->currentText(), nullptr, true);
    s.SetFieldValue(QStringLiteral("CREDIT_TERMS_MAX_CREDIT_LEVEL"), seMaxCreditLevel->value());
    // Post completes the row in the dataset before the scheme is saved.
    s.Post();
    s.Save();
    // An exception from Post or Save skips this line, so OK is reported only after both went
    // through.
    SetModalResult(mrOk);
}
