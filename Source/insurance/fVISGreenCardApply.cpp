/*
 * Collects the details of a green card application for a risk check's booking and sends them as
 * XML. The constructor builds the window, and Execute loads the vehicle, drivers and countries
 * before showing it. The vehicle editors write to the vehicle query and the purpose choices to an
 * in-memory driver table, and BuildApplicationXML reads both back. Apply posts pending edits,
 * checks the input, sends the XML and, once the service accepts it, adds a booking note and
 * records the period on the check.
 */
#include "fVISGreenCardApply.h"

#include "IVISBookingNotes.h"
#include "uGridRadioColumn.h"
#include "uVISGreenCardApplicationXML.h"
#include "uVISRiskCheck.h"
#include "uVIS_ServiceHelper.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uOnlineServiceSettings.h"
#include "Common/qmUtils.h"
#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/FieldAccess.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"
#include "vcl/Variants.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// These values are stored in the purpose column. BuildApplicationXML sends 0 as private and any
// other value as commercial.
constexpr int PurposePersonal = 0;
constexpr int PurposeCommercial = 1;

QDateTime ToEdit(TDateTime AValue)
{
    return AValue.ToQDateTime();
}

TDateTime FromEdit(const QDateTimeEdit* AEdit)
{
    return TDateTime::FromQDateTime(AEdit->dateTime());
}

// The memo's lines as a list of lines reads them: a final line break opens no line.
QStringList MemoLines(const QString& AText)
{
    // Splitting an empty string would give one empty line, so an empty memo is answered separately
    // with no lines.
    if (AText.isEmpty())
        return {};
    // "France\nSpain\n" splits into three parts, the last one empty; dropping that one leaves the
    // two countries.
    QStringList lines = AText.split(u'\n');
    if (AText.endsWith(u'\n'))
        lines.removeLast();
    return lines;
}

} // namespace

TfrmVISGreenCardApply::TfrmVISGreenCardApply(TVISRiskCheck* ARiskCheck, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_check(ARiskCheck),
      m_drivers(MemTableManager()->NewMemTable(false)),
      m_vehicleSource(std::make_unique<TDataSource>()),
      m_driverSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmVISGreenCardApply"));
    SetCaption(QuorvelConfigManager()->VISSettingsConfigGroup()->GetVISProductName()
               + QStringLiteral(" Green Card Application"));
    // The columns have to be defined before the table is opened. The name column is 75 wide, the
    // length to which FillDrivers cuts the names.
    TMemTableManager* tables = MemTableManager();
    tables->AddFieldDef(m_drivers.get(), QStringLiteral("client_no"), 10, ftString);
    tables->AddFieldDef(m_drivers.get(), QStringLiteral("client_name"), 75, ftString);
    tables->AddFieldDef(m_drivers.get(), QStringLiteral("dob"), 0, ftDateTime);
    tables->AddFieldDef(m_drivers.get(), QStringLiteral("licence_type"), 0, ftInteger);
    tables->AddFieldDef(m_drivers.get(), QStringLiteral("pass_date"), 0, ftDateTime);
    tables->AddFieldDef(m_drivers.get(), QStringLiteral("expiry_date"), 0, ftDateTime);
    tables->AddFieldDef(m_drivers.get(), QStringLiteral("purpose"), 0, ftSmallint);
    m_drivers->Open();
    m_driverSource->SetDataSet(m_drivers.get());

    auto* details = new QGroupBox(QStringLiteral("Green Card Details"), this);
    edtBookingNo = new QLineEdit(details);
    edtBookingNo->setObjectName(QStringLiteral("edtBookingNo"));
    edtBookingNo->setReadOnly(true);
    edtFromDate = new QDateTimeEdit(details);
    edtFromDate->setObjectName(QStringLiteral("edtFromDate"));
    edtToDate = new QDateTimeEdit(details);
    edtToDate->setObjectName(QStringLiteral("edtToDate"));
    for (QDateTimeEdit* e : {edtFromDate, edtToDate}) {
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
        e->setCalendarPopup(true);
    }
    auto* detailsForm = new QFormLayout(details);
    detailsForm->addRow(QStringLiteral("Booking No."), edtBookingNo);
    detailsForm->addRow(QStringLiteral("From Date"), edtFromDate);
    detailsForm->addRow(QStringLiteral("To Date"), edtToDate);

    auto* vehicles = new QGroupBox(QStringLiteral("Vehicles"), this);
    // Binds an editor to the vehicle source and hands it back, so creating and binding fit in one
    // expression. The source has no dataset yet; Execute attaches it, and from then on edits go
    // into the vehicle query's row.
    const auto bound = [this, vehicles](auto* AEdit, const char* AName, const char* AField) {
        AEdit->setObjectName(QString::fromLatin1(AName));
        AEdit->SetDataField(QString::fromLatin1(AField));
        AEdit->SetDataSource(m_vehicleSource.get());
        return AEdit;
    };
    edtRegNo = bound(new TDBEdit(vehicles), "edtRegNo", "reg_no");
    edtRegNo->SetReadOnly(true);
    edtMakeModel = bound(new TDBEdit(vehicles), "edtMakeModel", "make_model");
    edtMakeModel->SetReadOnly(true);
    edtYear = bound(new TDBSpinEdit(vehicles), "edtYear", "yr");
    edtGVW = bound(new TDBSpinEdit(vehicles), "edtGVW", "gvw");
    // Both ranges start at 0, and Apply treats a year of 0 as not filled in.
    edtYear->setRange(0, 9999);
    edtGVW->setRange(0, 999999);
    for (TDBSpinEdit* e : {edtYear, edtGVW})
        e->setDecimals(0);
    auto* vehicleForm = new QFormLayout(vehicles);
    vehicleForm->addRow(QStringLiteral("Reg No"), edtRegNo);
    vehicleForm->addRow(QStringLiteral("Make and Model"), edtMakeModel);
    vehicleForm->addRow(QStringLiteral("Year of Manufacture"), edtYear);
    vehicleForm->addRow(QStringLiteral("GVW"), edtGVW);
    // The layout created this label, so it is fetched here to be hidden or shown together with its
    // editor.
    lblGVW = vehicleForm->labelForField(edtGVW);

    auto* drivers = new QGroupBox(QStringLiteral("Drivers"), this);
    grdDrivers = new TDataGrid(drivers);
    grdDrivers->setObjectName(QStringLiteral("grdDrivers"));
    grdDrivers->AddColumn(QStringLiteral("client_name"), QStringLiteral("Name"), 180)->SetReadOnly(true);
    grdDrivers->AddColumn(QStringLiteral("dob"), QStringLiteral("Date of Birth"), 100)->SetReadOnly(true);
    TGridColumn* licence = grdDrivers->AddColumn(QStringLiteral("licence_type"), QStringLiteral("Licence"), 130);
    licence->SetReadOnly(true);
    // The licence type's description from the lookup cache.
    licence->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
        // Without the cache or an open licence table, the cell keeps the plain number.
        TGlobalCC* cache = GlobalCC();
        if (!cache || !cache->mtLicenceType || !cache->mtLicenceType->Active())
            return;
        // AText arrives holding the number and is replaced only when a description is found, so
        // type 3 without an entry shows as 3.
        const QVariant text = cache->mtLicenceType->Lookup(QStringLiteral("ID"), AText.toInt(), QStringLiteral("DESCRIPTION"));
        if (text.isValid() && !VarIsNull(text))
            AText = text.toString();
    };
    TGridColumn* purpose = grdDrivers->AddColumn(QStringLiteral("purpose"), QStringLiteral("Purpose of Hire"), 200);
    // Ordinary cell editing is off, so the purpose changes through the radio column's callback
    // below.
    grdDrivers->SetEditing(false);
    grdDrivers->SetDataSource(m_driverSource.get());
    MakeRadioColumn(grdDrivers, purpose,
                    {{PurposePersonal, QStringLiteral("Personal")}, {PurposeCommercial, QStringLiteral("Commercial")}},
                    [this](int ARecord, int AValue) {
                        // The value is written to the table's current row, so the clicked record
                        // has to be focused first. Without this, the choice could land on another
                        // driver.
                        grdDrivers->SetFocusedRecord(ARecord);
                        TQuorvelDataLayer::SetFieldValue(m_drivers.get(), QStringLiteral("purpose"), AValue, true);
                    });
    (new QVBoxLayout(drivers))->addWidget(grdDrivers);

    auto* destination = new QGroupBox(QStringLiteral("Destination"), this);
    cbCountry = new QComboBox(destination);
    cbCountry->setObjectName(QStringLiteral("cbCountry"));
    btnAdd = new QPushButton(QStringLiteral("Add"), destination);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    memCountries = new QPlainTextEdit(destination);
    memCountries->setObjectName(QStringLiteral("memCountries"));
    auto* country = new QHBoxLayout;
    country->addWidget(cbCountry, 1);
    country->addWidget(btnAdd);
    auto* destinationForm = new QFormLayout(destination);
    destinationForm->addRow(QStringLiteral("Country"), country);
    destinationForm->addRow(QStringLiteral("Countries to Visit"), memCountries);

    btnApply = new QPushButton(QStringLiteral("Apply"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);

    auto* top = new QHBoxLayout;
    top->addWidget(details, 1);
    top->addWidget(vehicles, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(drivers, 1);
    layout->addWidget(destination);
    layout->addLayout(buttons);
    resize(760, 620);

    // Execute reads this text as the vehicle query's parameter, so it has to be set before the
    // window is shown.
    edtRegNo->setText(m_check->RegistrationNo());
    const int type = m_check->VehicleType();
    // Vehicle types 1, 4 and 6 show the GVW field; type 2, for example, hides the editor and its
    // label. This affects the display only, as the XML includes the vehicle's gvw value for any
    // type.
    const bool gvw = type == 1 || type == 4 || type == 6;
    edtGVW->setVisible(gvw);
    if (lblGVW)
        lblGVW->setVisible(gvw);
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddCountry(); });
    connect(btnApply, &QPushButton::clicked, this, [this] {
        // Apply reports invalid input and a refusal by raising. Catching that here turns it into a
        // message and keeps exceptions from passing through Qt's signal handling. Code that calls
        // Apply directly has to catch them itself.
        try {
            Apply();
        } catch (const std::exception& e) {
            MessageDlg(ExceptionMessage(e), mtError, {mbOK});
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

TfrmVISGreenCardApply::~TfrmVISGreenCardApply()
{
    // The grid is a child widget, destroyed by the base class after this form's members are gone,
    // so it must drop its source first. The sources then let go of their datasets.
    grdDrivers->SetDataSource(nullptr);
    m_vehicleSource->SetDataSet(nullptr);
    m_driverSource->SetDataSet(nullptr);
}

TMWClientQuery* TfrmVISGreenCardApply::VehicleDetails()
{
    // Created on first use and then kept, so the editors, the checks in Apply and the XML all work
    // on the same query and row.
    if (!m_vehicle)
        m_vehicle.reset(
            QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TfrmVISGreenCardApply.LoadVehicleDetails")));
    return m_vehicle.get();
}

void TfrmVISGreenCardApply::FillDrivers()
{
    // Emptied first, so running Execute again does not list the drivers twice.
    m_drivers->EmptyTable();
    QList<TVISRiskCheckClient*> drivers{m_check->PrimaryDriver()};
    drivers.append(m_check->AdditionalDrivers());
    for (TVISRiskCheckClient* driver : std::as_const(drivers)) {
        // The driver's details are copied, so what is chosen in this window does not alter the
        // check's own driver data.
        TDataSet* row = driver->ClientDataset();
        m_drivers->Append();
        m_drivers->FieldByName(QStringLiteral("client_no"))->SetAsString(driver->ClientNo());
        // Cut to the width of the client_name column.
        m_drivers->FieldByName(QStringLiteral("client_name"))->SetAsString(driver->GetFullName().left(75));
        m_drivers->FieldByName(QStringLiteral("dob"))->SetAsDateTime(FieldDate(row, QStringLiteral("DOB")));
        m_drivers->FieldByName(QStringLiteral("licence_type"))
            ->SetAsInteger(row->FieldByName(QStringLiteral("LicenceType"))->AsInteger());
        m_drivers->FieldByName(QStringLiteral("pass_date"))->SetAsDateTime(FieldDate(row, QStringLiteral("Date of Test")));
        m_drivers->FieldByName(QStringLiteral("expiry_date"))
            ->SetAsDateTime(FieldDate(row, QStringLiteral("Expiry Date")));
        // Drivers start as personal until the user picks otherwise, so the purpose needs no check
        // in Apply.
        m_drivers->FieldByName(QStringLiteral("purpose"))->SetAsInteger(PurposePersonal);
        m_drivers->Post();
    }
    // Appending leaves the last driver current; this puts the table back on the first.
    m_drivers->First();
}

int TfrmVISGreenCardApply::Execute()
{
    edtBookingNo->setText(m_check->BookingNo());
    edtFromDate->setDateTime(ToEdit(m_check->FromDT()));
    edtToDate->setDateTime(ToEdit(m_check->ToDT()));
    FillDrivers();
    TMWClientQuery* vehicle = VehicleDetails();
    // Closed before it is opened with the registration, since the query may still be open from an
    // earlier Execute.
    vehicle->Close();
    QuorvelDataLayer()->OpenQuery(vehicle, {edtRegNo->text()}, true, 0);
    // Attached only once the query is open, after the registration has been read from the editor
    // that this source feeds.
    m_vehicleSource->SetDataSet(vehicle);
    QStringList names;
    // If the cache or its country list is missing, the combo box stays empty and Add does nothing,
    // but countries can still be typed into the memo.
    if (TGlobalCC* cache = GlobalCC())
        if (TDataSet* countries = cache->GetISOCountries())
            for (countries->First(); !countries->Eof(); countries->Next())
                names << FieldText(countries, QStringLiteral("COMMON_NAME"));
    names.sort(Qt::CaseInsensitive);
    // Cleared so that a repeated Execute does not add the names a second time.
    cbCountry->clear();
    cbCountry->addItems(names);
    return DialogPresenter().ShowModalForm(*this);
}

void TfrmVISGreenCardApply::AddCountry()
{
    // The index is -1 when the combo box is empty or nothing is selected.
    if (cbCountry->currentIndex() < 0)
        return;
    // Adds a line without looking for the country in the memo, so adding one twice lists it twice.
    memCountries->appendPlainText(cbCountry->currentText());
}

QString TfrmVISGreenCardApply::BuildApplicationXML()
{
    // The vehicle values come from the dataset, not from the editors, so a pending edit must be
    // posted first, as Apply does. The booking number and dates are read straight from their
    // editors.
    TDataSet* vehicle = VehicleDetails();
    const auto application = NewGreenCardApplication();
    application->Source().SetCompanyID(OnlineServiceSettings().GetCompanyDetailsPkey());
    const VISGreenCardApplication::TXMLRental rental = application->Rental();
    rental.SetBookingNo(edtBookingNo->text());
    rental.SetISOPickupDate(FromEdit(edtFromDate));
    rental.SetISOReturnDate(FromEdit(edtToDate));
    const VISGreenCardApplication::TXMLVehicle item = application->Vehicles().Add();
    item.SetRegistration(FieldText(vehicle, QStringLiteral("reg_no")));
    item.SetModel(FieldText(vehicle, QStringLiteral("make_model")));
    item.SetGVW(QString::number(FieldInt(vehicle, QStringLiteral("gvw"))));
    item.SetYearOfRegistration(FieldInt(vehicle, QStringLiteral("yr")));
    const VISGreenCardApplication::TXMLHirerList hirers = application->Hirers();
    // Walks the same table the grid shows, so the current row moves and ends up past the last
    // driver.
    for (m_drivers->First(); !m_drivers->Eof(); m_drivers->Next()) {
        const VISGreenCardApplication::TXMLHirer hirer = hirers.Add();
        hirer.SetName(FieldText(m_drivers.get(), QStringLiteral("client_name")));
        hirer.SetISODOB(FieldDate(m_drivers.get(), QStringLiteral("dob")));
        hirer.SetISOLicenceIssued(FieldDate(m_drivers.get(), QStringLiteral("pass_date")));
        hirer.SetISOLicenceExpiry(FieldDate(m_drivers.get(), QStringLiteral("expiry_date")));
        hirer.SetLicenceType(FieldInt(m_drivers.get(), QStringLiteral("licence_type")));
        // The grid calls purpose 0 "Personal", while the application's word for it is "Private".
        hirer.SetPurposeOfJourney(FieldInt(m_drivers.get(), QStringLiteral("purpose")) != 0 ? QStringLiteral("Commercial")
                                                                                              : QStringLiteral("Private"));
    }
    const VISGreenCardApplication::TXMLString_List destinations = application->Destinations();
    // Each memo line becomes one destination, whether it was added from the combo box or typed.
    for (const QString& line : MemoLines(memCountries->toPlainText()))
        destinations.Add(line);
    return application->XML();
}

void TfrmVISGreenCardApply::Apply()
{
    TDataSet* vehicle = VehicleDetails();
    // A value still being edited is not yet in the row, and both the year check and the XML read
    // the row. Posting is limited to the edit and insert states because a dataset that is only
    // browsing has nothing to post.
    if (vehicle->Active() && (vehicle->State() == dsEdit || vehicle->State() == dsInsert))
        vehicle->Post();
    // Problems are gathered before raising, so a missing year and missing countries appear in one
    // message.
    QStringList errors;
    if (FieldInt(vehicle, QStringLiteral("yr")) == 0)
        errors << QStringLiteral("Please fill in the year of manufacture.");
    // Trimmed first, so a memo holding only spaces or line breaks counts as empty.
    if (memCountries->toPlainText().trimmed().isEmpty())
        errors << QStringLiteral("Please fill in the countries to visit.");
    if (!errors.isEmpty())
        throw Exception(QStringLiteral("Please correct these errors.\n\r") + errors.join(QStringLiteral("\r\n")));
    QVariantList reply;
    {
        // The inner block ends the wait cursor before the success message opens, and the guard
        // also restores it if building or sending raises.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // The reply is read as a list: item 0 tells whether the application was accepted and item
        // 1 holds the text shown when it was not.
        reply = VIS_ServiceHelper()->SendGreenCardData(BuildApplicationXML()).toList();
    }
    // value() gives an invalid variant for a missing item, so an empty reply counts as a refusal,
    // with an empty message.
    if (reply.value(0) != QVariant(true))
        throw Exception(reply.value(1).toString());
    MessageDlg(QStringLiteral("You have successfully applied for a green card."), mtConfirmation, {mbOK});
    SetModalResult(mrOk);
    // Reached only after acceptance, so a refused application leaves no note on the booking.
    TUIManagerRegistry::Require<IVISBookingNotes>()->InsertNote(
        QStringLiteral("Green Card applied for with ") + QuorvelConfigManager()->VISSettingsConfigGroup()->GetVISProductName(),
        m_check->BookingNo(), QStringLiteral("Booking"), QuorvelApplication()->GetCurrentSiteID(), QStringLiteral("SYSTEM"));
    // Takes the dates from the same editors that fed the XML, so the check records the period that
    // was applied for, including changes the user made to the booking's dates.
    m_check->RecordGreenCardApplication(FromEdit(edtFromDate), FromEdit(edtToDate));
}
