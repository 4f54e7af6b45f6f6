// The vehicle data module's insurers' code, registration change and maintenance jobs.
#include "UdmVehicle.h"

#include "IVehicleCatalogue.h"
#include "UdmABICodes.h"
#include "fChangeRegistration.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uUser.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelEnvironment.h"
#include "Common/uReportConfigGroup.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

#include "ClientCommon/uGlobalCC.h"

#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Pricing/uMoneyRounding.h"
#include "Source/billing/uVatCalculator.h"
#include "Source/billing/uVatRate.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"
#include "contracts/VehicleServiceContract.h"

#include <cmath>
#include <memory>

namespace {

// Covers three tasks on the loaded vehicle: picking its insurers' code, changing its shown plate
// through a server call, and keeping its maintenance jobs. The job queries are made together on
// first use; a job is opened or started in the job set, edited in a window, then resolved or
// dropped. Change handlers on the job's fields work out VAT and gross price again from the
// supplier and job type lists, so those lists have to be open by then. The expense list is a
// separate query, reloaded after a job is applied, and its current row leads back into the job
// window.
const QString kJobNo = QStringLiteral("Job No");

// Every job of the vehicle, with its type, supplier and assignee where known, and the mileage in both units.
// The two distances are text: on SQLite an expression column is typed by its first row, so a
// list first opened empty would otherwise be read with other types once it has rows.
const QString ExpensesSql = QStringLiteral(
    "select m.\"Job No\", m.\"Registration No\", h.\"Description\", m.\"Current Mileage\", m.\"Date\", m.\"Net "
    "Price\", "
    "m.\"Gross Price\", s.Name, "
    "cast(cast(case when c.CONFIGURATION_VALUE = '1' then m.\"Current Mileage\" else trunc(m.\"Current Mileage\" * "
    "1.609344) end "
    "as integer) as varchar(20)) as KMs, "
    "cast(cast(case when c.CONFIGURATION_VALUE = '1' then trunc(m.\"Current Mileage\" / 1.609344) else m.\"Current "
    "Mileage\" end "
    "as integer) as varchar(20)) as miles, "
    "m.work_hours, u.fullname "
    "from \"Vehicle_Maintenence\" m "
    "left outer join \"Maintenace_Type_Hdr\" h on h.\"Job Type No\" = m.\"Job Type No\" "
    "left outer join SUPPLIER s on s.\"Supplier No\" = m.\"Supplier No\" "
    "cross join (select max(CONFIGURATION_VALUE) as CONFIGURATION_VALUE from CONFIGURATION "
    "where CONFIGURATION_NAME = 'MEASUREMENT_MILEAGE_UNIT') c "
    "left outer join secuserdefs u on u.userid = m.assigned_to "
    "where m.\"Registration No\" = :iRegNo");

// Flags are stored as -1 for true; 0, 1 and a field that was not found all count as false.
bool IsTrue(TField* AField)
{
    return AField && AField->AsInteger() == -1;
}

} // namespace

bool TdmVehicle::SelectABICode()
{
    if (!FormManager() || !m_vehicle->Active() || m_vehicle->IsEmpty())
        return false;
    TdmABICodes codes(nullptr, kbmmwPlClient());
    codes.SetTarget(m_vehicle);
    // Read as a number, so the picker starts from the code the vehicle row holds now.
    codes.LoadByCode(m_vehicle->FieldByName(QStringLiteral("ABICODE"))->AsInteger());
    return FormManager()->ShowForm(&codes);
}

bool TdmVehicle::CurrentRegNoExists(const QString& APlate)
{
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(nullptr, QString()));
    query->setObjectName(QStringLiteral("qCurrentRegNo"));
    // Another vehicle's registration counts as much as its shown plate; this vehicle's own do not.
    query->SetSQL(
        QStringLiteral("select current_reg_no from \"Vehicle\" where \"Vehicle Stock Code\" <> :iStockCode "
                       "and (trim(\"Registration No\") = :iRegNo or trim(current_reg_no) = :iCurrentRegNo)"));
    // The values follow the order of the parameters in the SQL, hence the plate twice. Both sides
    // are trimmed, so padding in the stored columns does not hide a match.
    QuorvelDataLayer()->OpenQuery(query.get(), {GetVehicleStockCode(), APlate.trimmed(), APlate.trimmed()}, true, 0);
    return !query->IsEmpty();
}

void TdmVehicle::ChangeCurrentRegNo(const QString& ANewPlate, const QString& ANotes)
{
    // Read before the row is overwritten below, because the server call needs the old plate beside
    // the new one. The call comes first: if it raises, the loaded row still shows the old plate.
    const QString oldPlate = GetCurrentRegNo();
    m_services->Call(
        VehicleServiceContract::ChangeRegistration::Call,
        VehicleServiceContract::ChangeRegistration::Args(GetVehicleStockCode(), GetRegistrationNo(), oldPlate,
                                                         ANewPlate, ANotes, QVariant::fromValue(Clock())));
    // The server holds the new plate: the row takes it as stored unless other edits wait.
    const bool otherEdits = m_vehicle->HasChanges();
    // The check for other edits has to come before this, as the plate written here is itself a
    // change.
    m_vehicle->Edit();
    m_vehicle->FieldByName(QStringLiteral("CURRENT_REG_NO"))->SetAsString(ANewPlate);
    m_vehicle->Post();
    // CheckPoint takes the whole set as stored. With another edit waiting, such as a new "MOT
    // Due", it would mark that edit as saved and it would not be sent; the plate then stays
    // pending along with it.
    if (!otherEdits)
        m_vehicle->CheckPoint();
}

void TdmVehicle::ShowChangeRegistration()
{
    TfrmChangeRegistration::ShowChangeRegistration(this);
}

void TdmVehicle::EnsureJobQueries()
{
    // The first query stands for all five, which are made in the same pass.
    if (m_vehMain)
        return;
    m_vehMain = NewQuery(QStringLiteral("qVehMain"),
                         QStringLiteral("select * from \"Vehicle_Maintenence\" where \"Job No\" = :iJobNo"),
                         QStringLiteral("Vehicle_Maintenence"), kJobNo);
    m_mainHdr = NewQuery(
        QStringLiteral("qMainHdr"),
        QStringLiteral("select \"Job Type No\", UPDATEDAT, UPDATEDSITEID, \"Description\", \"VATable\", \"Notes\" "
                       "from \"Maintenace_Type_Hdr\" order by \"Description\""),
        QStringLiteral("Maintenace_Type_Hdr"), QStringLiteral("Job Type No"));
    m_mainDets = NewQuery(
        QStringLiteral("qMainDets"),
        QStringLiteral("select \"Job Type Line No\", UPDATEDAT, UPDATEDSITEID, \"Job Type No\", \"Description\" "
                       "from \"Maintenence_Type_Line\" order by \"Description\""),
        QStringLiteral("Maintenence_Type_Line"), QStringLiteral("Job Type Line No"));
    m_supplier = NewQuery(
        QStringLiteral("qSupplier"),
        QStringLiteral("select \"Supplier No\", UPDATEDAT, UPDATEDSITEID, \"Account No\", NoVATSupplier, Name, "
                       "\"Telephone No\", \"Ext No\", \"Fax No\", Notes from SUPPLIER order by Name"),
        QStringLiteral("SUPPLIER"), QStringLiteral("SUPPLIER_ID"));
    // Has no table or key, being a joined list that is only read. If the mileage unit setting is
    // '1', a reading of 1000 shows as 1000 KMs and 621 miles; otherwise as 1609 KMs and 1000
    // miles. The max() in the cross join yields one row even without the setting, so no job drops
    // out and the reading counts as miles.
    m_vehExpenses = NewQuery(QStringLiteral("qVehExpenses"), ExpensesSql, QString(), QString());
    // These queries are made on demand, after the module itself, so they are bound here if it has
    // a client.
    if (kbmmwPlClient())
        BindToConnection();
    // A job type's lines are those of the job's type, while a job is open.
    m_mainDets->SetOnFilterRecord([this](TDataSet* ADataSet, bool& AAccept) {
        // A job being inserted counts too, though the set is still empty until it is posted. With
        // no job open, no line is accepted.
        AAccept = m_vehMain->Active() && (!m_vehMain->IsEmpty() || m_vehMain->State() == dsInsert)
                  && ADataSet->FieldByName(QStringLiteral("Job Type No"))->AsString()
                         == m_vehMain->FieldByName(QStringLiteral("Job Type No"))->AsString();
    });
    m_vehMain->AfterInsert = [this](TDataSet*) { WireJobFields(); };
}

TMWClientQuery* TdmVehicle::qVehMain()
{
    EnsureJobQueries();
    return m_vehMain;
}
TMWClientQuery* TdmVehicle::qMainHdr()
{
    EnsureJobQueries();
    return m_mainHdr;
}
TMWClientQuery* TdmVehicle::qMainDets()
{
    EnsureJobQueries();
    return m_mainDets;
}
TMWClientQuery* TdmVehicle::qSupplier()
{
    EnsureJobQueries();
    return m_supplier;
}
TMWClientQuery* TdmVehicle::qVehExpenses()
{
    EnsureJobQueries();
    return m_vehExpenses;
}

void TdmVehicle::OpenMaintenanceJob(const QString& AJobNo)
{
    EnsureJobQueries();
    TQuorvelDataLayer* data = QuorvelDataLayer();
    if (!m_mainHdr->Active())
        data->OpenQuery(m_mainHdr, {}, true, 0);
    if (!m_mainDets->Active())
        data->OpenQuery(m_mainDets, {}, true, 0);
    if (!m_supplier->Active())
        data->OpenQuery(m_supplier, {}, true, 0);
    // The lists above stay open from one job to the next, but the job is read afresh each time;
    // edits to the former job that were not applied are lost.
    m_vehMain->Close();
    // An empty number opens an empty set to insert into.
    data->OpenQuery(m_vehMain, {AJobNo}, true, 0);
    WireJobFields();
    // Switched on after the job is open, because the filter compares each line with the job's
    // type.
    m_mainDets->SetFiltered(true);
}

void TdmVehicle::WireJobFields()
{
    for (const char* name : {"Net Price", "Date", "Supplier No", "Job Type No"}) {
        TField* field = m_vehMain->FindField(QString::fromLatin1(name));
        // A handler already in place is kept, so wiring again after an insert does no harm to
        // these fields.
        if (field && !field->OnChange)
            field->OnChange = [this](TField*) { CalcMaintenanceVAT(); };
    }
    // The type needs more than the VAT, so the plain handler given by the loop is replaced here,
    // as is any other handler set on this field.
    if (TField* type = m_vehMain->FindField(QStringLiteral("Job Type No"))) {
        type->OnChange = [this](TField*) {
            CalcMaintenanceVAT();
            // The lines follow the job's type.
            m_mainDets->SetFiltered(false);
            m_mainDets->SetFiltered(true);
        };
    }
}

void TdmVehicle::NewMaintenanceJob(const QString& AUserID)
{
    OpenMaintenanceJob(QString());
    m_vehMain->Append();
    // Taken once, so that "Date" and "Time" come from the same moment: 14:05 today gives today's
    // date without a time and the text "14:05".
    const TDateTime now = Clock();
    m_vehMain->FieldByName(kJobNo)->SetAsString(GetNextID());
    m_vehMain->FieldByName(QStringLiteral("Registration No"))->SetAsString(GetRegistrationNo());
    // Without a statistics row the job starts at 0 miles.
    m_vehMain->FieldByName(QStringLiteral("Current Mileage"))
        ->SetAsInteger(m_stats->Active() && !m_stats->IsEmpty()
                           ? m_stats->FieldByName(QStringLiteral("Miles to Date"))->AsInteger()
                           : 0);
    m_vehMain->FieldByName(QStringLiteral("Date"))->SetAsDateTime(now.DatePart());
    m_vehMain->FieldByName(QStringLiteral("Time"))->SetAsString(FormatDateTime(QStringLiteral("hh:nn"), now));
    m_vehMain->FieldByName(QStringLiteral("siteid"))->SetAsString(QuorvelApplication()->GetCurrentSiteID());
    m_vehMain->FieldByName(QStringLiteral("userid"))->SetAsString(AUserID);
    // Assigned last, when the date is already there, since the type's change handler calculates
    // VAT and gross price and filters the lines anew.
    m_vehMain->FieldByName(QStringLiteral("Job Type No"))->SetAsString(QString());
}

void TdmVehicle::ApplyMaintenanceJob()
{
    EnsureJobQueries();
    TResolveArray resolve;
    QuorvelDataLayer()->AddToResolveArray(m_vehMain, resolve);
    QuorvelDataLayer()->ResolveDatasetArray(resolve);
    // Run after the resolve so that the list shows the job as the server now has it. The job set
    // itself stays open.
    LoadExpenses();
}

void TdmVehicle::LoadExpenses()
{
    EnsureJobQueries();
    m_vehExpenses->Close();
    QuorvelDataLayer()->OpenQuery(m_vehExpenses, {GetRegistrationNo()}, true, 0);
    // The SQL has no order of its own, so the rows are sorted after each load.
    m_vehExpenses->SortOn(QStringLiteral("Date"));
}

Currency TdmVehicle::CalcMaintenanceVAT()
{
    EnsureJobQueries();
    // A job being inserted counts though the set holds no posted row yet.
    if (!m_vehMain->Active() || (m_vehMain->IsEmpty() && m_vehMain->State() != dsInsert))
        return m_jobVat = Currency();
    // With a net price of 100 and a rate of 20, the VAT is 20 and the gross price 120.
    const Currency net = m_vehMain->FieldByName(QStringLiteral("Net Price"))->AsCurrency();
    // A supplier that is not in the list counts as charging no VAT, and so does an unknown job
    // type below. Locate moves the current row of these shared lists.
    const bool supplierCharges = m_supplier->Active()
                                 && m_supplier->Locate(QStringLiteral("Supplier No"),
                                                       m_vehMain->FieldByName(QStringLiteral("Supplier No"))->Value())
                                 && !IsTrue(m_supplier->FieldByName(QStringLiteral("NoVATSupplier")));
    const bool typeCharges = m_mainHdr->Active()
                             && m_mainHdr->Locate(QStringLiteral("Job Type No"),
                                                  m_vehMain->FieldByName(QStringLiteral("Job Type No"))->Value())
                             && IsTrue(m_mainHdr->FieldByName(QStringLiteral("VATable")));
    Currency vat;
    // The rate is asked for only when both charge VAT, so a job without VAT does not need a rate
    // for its date.
    if (supplierCharges && typeCharges)
        vat = PercentOf(net, GetJobVatRate(m_vehMain->FieldByName(QStringLiteral("Date"))->AsDateTime()));
    m_jobVat = vat;
    TField* gross = m_vehMain->FieldByName(QStringLiteral("Gross Price"));
    // The gross price's own handler is taken off while the result is written, so it does not react
    // to a calculated value, and is put back afterwards.
    const auto handler = gross->OnChange;
    gross->OnChange = nullptr;
    // A row that was only being viewed goes into edit state here and is left there; posting it is
    // up to the caller.
    if (m_vehMain->State() != dsEdit && m_vehMain->State() != dsInsert)
        m_vehMain->Edit();
    gross->SetAsCurrency(net + vat);
    gross->OnChange = handler;
    return vat;
}

Currency TdmVehicle::GetJobVatRate(TDateTime ADate)
{
    // One rate is remembered, for the last date asked. The whole value is compared, so 1 March
    // 00:00 and 1 March 09:00 count as different dates. The flag makes the first call fetch
    // whatever the date is.
    if (!m_jobVatRateKnown || ADate.Value() != m_jobVatDate.Value()) {
        if (JobVatRateSource) {
            m_jobVatRate = JobVatRateSource(ADate);
        } else {
            // A date without a T0 rate is refused, not priced at 0 %.
            const Currency rate =
                TVatRateManager::GetInstance()->GetVatRateForTaxCode(QStringLiteral("T0"), QString(), ADate);
            // Checked before anything is stored, so a refused rate leaves the remembered date and
            // rate as they were. A rate from JobVatRateSource is taken without this check.
            TVatCalculator::CheckPercent(rate);
            m_jobVatRate = rate;
        }
        m_jobVatDate = ADate;
        m_jobVatRateKnown = true;
    }
    return m_jobVatRate;
}

bool TdmVehicle::NewMaintenanceJob()
{
    // The function is called on the spot. No rights module, no user from the prompt or a user that
    // is not valid all end as an empty ID, which is refused below.
    const QString user = AuthoriseJobUser ? AuthoriseJobUser() : [] {
        TdmSecurity* security = GetSecurity();
        TIntf<IUser> prompted = security ? security->PromptForUser(QString()) : TIntf<IUser>();
        return prompted && prompted->IsValid() ? prompted->GetId() : QString();
    }();
    if (user.isEmpty()) {
        ShowMessage(QStringLiteral("Invalid Password, aborting!"));
        return false;
    }
    NewMaintenanceJob(user);
    return EditMaintenanceJob();
}

bool TdmVehicle::EditMaintenanceJob()
{
    EnsureJobQueries();
    if (!m_vehMain->Active())
        throw EAssertionFailed(QStringLiteral("Maintenance record is not active"));
    TQuorvelDataLayer* data = QuorvelDataLayer();
    // The lists are opened here as well, since a caller can open the job set through qVehMain
    // without going through OpenMaintenanceJob.
    if (!m_mainHdr->Active())
        data->OpenQuery(m_mainHdr, {}, true, 0);
    if (!m_mainDets->Active())
        data->OpenQuery(m_mainDets, {}, true, 0);
    if (!m_supplier->Active())
        data->OpenQuery(m_supplier, {}, true, 0);
    m_mainHdr->SortOn(QStringLiteral("Description"));
    m_mainDets->SortOn(QStringLiteral("Description"));
    m_supplier->SortOn(QStringLiteral("Name"));
    if (ShowWindow(QStringLiteral("TfrmVehicleMaintenance"), {}) == mrOk) {
        ApplyMaintenanceJob();
        return true;
    }
    // An edit not yet posted is cancelled before the set closes. After a cancelled window the job
    // has to be opened again before this method is called once more.
    if (m_vehMain->State() == dsEdit || m_vehMain->State() == dsInsert)
        m_vehMain->Cancel();
    // Edits posted by the window are dropped with the set.
    m_vehMain->Close();
    return false;
}

bool TdmVehicle::ViewExpenseJob()
{
    EnsureJobQueries();
    if (!m_vehExpenses->Active() || m_vehExpenses->IsEmpty())
        return false;
    // The number is read from the expense row first; OK in the window then reloads the expense
    // list, so its current row may differ afterwards.
    OpenMaintenanceJob(m_vehExpenses->FieldByName(kJobNo)->AsString());
    return EditMaintenanceJob();
}

void TdmVehicle::ShowExpenses()
{
    LoadExpenses();
    ShowWindow(QStringLiteral("TfrmVehicleExpenses"), {});
}

void TdmVehicle::PrintMaintenanceJob()
{
    EnsureJobQueries();
    const QString jobNo = m_vehMain->Active() ? m_vehMain->FieldByName(kJobNo)->AsString() : QString();
    const QString report = QuorvelConfigManager()->ReportConfigGroup()->GetReportInternalVehicleJob();
    IVehicleJobReports* reports = TUIManagerRegistry::Require<IVehicleJobReports>();
    // The ending is matched in either case and its 4 characters are cut off: "Job.FR3" is printed
    // as "Job". This branch lies outside the try, so its errors do reach the caller.
    if (report.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive)) {
        reports->PrintJobReport(report.left(report.size() - 4), jobNo);
        return;
    }
    try {
        reports->RunJobProject(TQuorvelEnvironment::GetExeDirectory() + QStringLiteral("VehicleJob.rav"),
                               {{QStringLiteral("dscVehMain"), m_vehMain}, {QStringLiteral("dscMainDets"), m_mainDets}});
    } catch (const std::exception&) {
        // The older report engine's failures are not shown.
    }
}
