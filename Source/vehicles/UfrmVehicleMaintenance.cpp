/*
 * Edits one maintenance job held in the data module's queries, so the form keeps no copy of its
 * own. Bound controls work on the job through m_job, while the lookup combos take their rows from
 * the supplier, job type and user lists. A change in the job fires OnDataChange, which refills the
 * unbound read-only edits and the VAT figure. OK checks the required fields and sets the modal
 * result without saving; the job is applied here just before printing. The data module is
 * borrowed, and the constructor uses it at once, so it must be there first.
 */
#include "UfrmVehicleMaintenance.h"

#include "UdmVehicle.h"
#include "fraMileageDB.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uUser.h"
#include "Common/qmUtils.h"
#include "IVehicleCatalogue.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"
#include "vcl/NumberFormat.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Runs a step and turns a std::exception into a message box, so the error doesn't escape into Qt's
// event loop from a button click. Whatever the step had still to do is skipped, and the caller
// carries on after the call.
template <class F>
void Guarded(F AStep)
{
    try {
        AStep();
    } catch (const std::exception& e) {
        ShowMessage(ExceptionMessage(e));
    }
}

// Makes an edit that is not bound to a field: its text changes when a Refresh method sets it.
TEdit* ReadOnlyEdit(QWidget* AParent, const char* AName)
{
    auto* edit = new TEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setReadOnly(true);
    return edit;
}

} // namespace

// Hands out a reference to one function object shared by every form, so assigning to it replaces
// the user list for forms built later. The constructor calls it straight away, so a replacement
// has to be in place before the form is created.
TfrmVehicleMaintenance::TUsersSource& TfrmVehicleMaintenance::UsersSource()
{
    static TUsersSource source = [] {
        QList<QPair<QString, QString>> users;
        TUser portal;
        try {
            portal.LoadUsersForCompany();
        } catch (const Exception&) {
            // The portal lists users to an administrator only; the lookup cache has the others'.
            TGlobalCC* cache = GlobalCC();
            // With no cache, or a closed one, the portal's own error is thrown on, and the
            // constructor shows it through Guarded.
            if (!cache || !cache->mtUserNonArchived->Active())
                throw;
            TkbmMemTable* known = cache->mtUserNonArchived;
            for (known->First(); !known->Eof(); known->Next())
                users.append({known->FieldByName(QStringLiteral("USERID"))->AsString(),
                              known->FieldByName(QStringLiteral("FULLNAME"))->AsString()});
            return users;
        }
        TkbmMemTable* table = portal.CurrentDataSet();
        // Moving the table is what moves portal from user to user: its getters are read once for
        // each row.
        for (table->First(); !table->Eof(); table->Next())
            if (!portal.GetArchived())
                users.append({portal.GetUserId(), portal.GetFullName()});
        return users;
    };
    return source;
}

// The order matters: data sources are attached first, then the user table is filled, then controls
// are created and bound, and the change handler comes last because it writes to those controls.
TfrmVehicleMaintenance::TfrmVehicleMaintenance(TdmVehicle* ADataModule, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_dm(ADataModule),
      m_job(std::make_unique<TDataSource>()),
      m_suppliers(std::make_unique<TDataSource>()),
      m_types(std::make_unique<TDataSource>()),
      m_lines(std::make_unique<TDataSource>()),
      m_users(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmVehicleMaintenance"));
    SetCaption(QStringLiteral("Vehicle Maintenance"));
    m_job->SetDataSet(m_dm->qVehMain());
    m_suppliers->SetDataSet(m_dm->qSupplier());
    m_types->SetDataSet(m_dm->qMainHdr());
    m_lines->SetDataSet(m_dm->qMainDets());

    // Created without an owner and deleted in the destructor. The fields must be defined before
    // Open, and the table opened before rows are appended.
    mtUsers = new TkbmMemTable();
    mtUsers->setObjectName(QStringLiteral("mtUsers"));
    mtUsers->FieldDefs().Add(QStringLiteral("ID"), ftString, 38);
    mtUsers->FieldDefs().Add(QStringLiteral("username"), ftString, 50);
    mtUsers->Open();
    // If the user list can't be read, the message is shown and the form still opens, with the
    // Assigned To list empty.
    Guarded([this] {
        for (const auto& [id, name] : UsersSource()()) {
            mtUsers->Append();
            mtUsers->FieldByName(QStringLiteral("ID"))->SetAsString(id);
            mtUsers->FieldByName(QStringLiteral("username"))->SetAsString(name);
            mtUsers->Post();
        }
    });
    // Sorted once after filling, so the combo offers the users by name and not in the order the
    // source gave them.
    mtUsers->SortOn(QStringLiteral("username"));
    m_users->SetDataSet(mtUsers);

    // Names a control and ties it to one field of the job. It returns the control with its own
    // type, so creation, binding and assignment to the member fit in one statement.
    auto bound = [this](auto* AControl, const char* AName, const char* AField) {
        AControl->setObjectName(QString::fromLatin1(AName));
        AControl->SetDataSource(m_job.get());
        AControl->SetDataField(QString::fromLatin1(AField));
        return AControl;
    };
    // A combo with two sources: AField of the job holds the key, and AList supplies the rows to
    // choose from. For cbAssignedTo, the job's "assigned_to" holds a user's "ID" while the combo
    // shows the "username" of that row.
    auto lookup = [&](const char* AName, const char* AField, TDataSource* AList, const char* AKey, const char* AShown) {
        auto* combo = bound(new TDBLookupComboBox(this), AName, AField);
        combo->SetListSource(AList);
        combo->SetKeyField(QString::fromLatin1(AKey));
        combo->SetListField(QString::fromLatin1(AShown));
        return combo;
    };
    edtJobNo = ReadOnlyEdit(this, "edtJobNo");
    edtRegNo = ReadOnlyEdit(this, "edtRegNo");
    edtUserName = ReadOnlyEdit(this, "edtUserName");
    edtSite = ReadOnlyEdit(this, "edtSite");
    cbSupplier = lookup("cbSupplier", "Supplier No", m_suppliers.get(), "Supplier No", "Name");
    edtAccountNo = ReadOnlyEdit(this, "edtAccountNo");
    cbJobType = lookup("cbJobType", "Job Type No", m_types.get(), "Job Type No", "Description");
    memJobTypeNotes = new QPlainTextEdit(this);
    memJobTypeNotes->setObjectName(QStringLiteral("memJobTypeNotes"));
    memJobTypeNotes->setReadOnly(true);
    grdSchedule = new TDataGrid(this);
    grdSchedule->setObjectName(QStringLiteral("grdSchedule"));
    grdSchedule->SetEditing(false);
    grdSchedule->AddColumn(QStringLiteral("Description"), QStringLiteral("Description"));
    grdSchedule->SetDataSource(m_lines.get());
    edtSupplierInvNo = bound(new TDBEdit(this), "edtSupplierInvNo", "Supplier Invoice No");
    edtSupplierInvNo->SetCharCase(ecUpperCase);
    dtDate = bound(new TDBDateTimeEdit(this), "dtDate", "Date");
    edtTime = bound(new TDBEdit(this), "edtTime", "Time");
    frmMileage = new TframeMileageDB(this);
    frmMileage->setObjectName(QStringLiteral("frmMileage"));
    // The frame brings its own edit for the base mileage, so that inner edit is bound to the job
    // and renamed, not the frame itself.
    bound(frmMileage->edtMileageBase, "edtMileage", "Current Mileage");
    cbAssignedTo = lookup("cbAssignedTo", "assigned_to", m_users.get(), "ID", "username");
    edtJobHours = bound(new TDBSpinEdit(this), "edtJobHours", "work_hours");
    memNotes = bound(new TDBMemo(this), "memNotes", "Notes");
    edtNet = bound(new TDBEdit(this), "edtNet", "Net Price");
    // Left unbound because VAT is worked out by the data module; RefreshTotals writes it, while
    // Net and Gross are bound to fields of the job.
    edtVAT = ReadOnlyEdit(this, "edtVAT");
    edtGross = bound(new TDBEdit(this), "edtGross", "Gross Price");

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnPrintSchedule = new QPushButton(QStringLiteral("Print Schedule"), this);
    btnNewSupplier = new QPushButton(QStringLiteral("New Supplier"), this);
    btnNewJobType = new QPushButton(QStringLiteral("New Job Type"), this);
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {btnOK, btnCancel, btnPrintSchedule, btnNewSupplier, btnNewJobType})
        tools->addWidget(b);
    tools->addStretch();

    auto* header = new QFormLayout;
    header->addRow(QStringLiteral("Job No"), edtJobNo);
    header->addRow(QStringLiteral("Reg No"), edtRegNo);
    header->addRow(QStringLiteral("User Name"), edtUserName);
    header->addRow(QStringLiteral("Site"), edtSite);
    auto* supplierBox = new QGroupBox(QStringLiteral("Supplier"), this);
    auto* supplierForm = new QFormLayout(supplierBox);
    supplierForm->addRow(QStringLiteral("Supplier"), cbSupplier);
    supplierForm->addRow(QStringLiteral("Account No"), edtAccountNo);
    auto* typeBox = new QGroupBox(QStringLiteral("Job Type"), this);
    auto* typeForm = new QFormLayout(typeBox);
    typeForm->addRow(QStringLiteral("Job Type"), cbJobType);
    typeForm->addRow(QStringLiteral("Notes"), memJobTypeNotes);
    auto* scheduleBox = new QGroupBox(QStringLiteral("Job Schedule"), this);
    (new QVBoxLayout(scheduleBox))->addWidget(grdSchedule);
    auto* details = new QFormLayout;
    details->addRow(QStringLiteral("Supplier Inv. No."), edtSupplierInvNo);
    details->addRow(QStringLiteral("Date"), dtDate);
    details->addRow(QStringLiteral("Time"), edtTime);
    details->addRow(frmMileage);
    details->addRow(QStringLiteral("Assigned To"), cbAssignedTo);
    details->addRow(QStringLiteral("Job Hours"), edtJobHours);
    details->addRow(QStringLiteral("Notes"), memNotes);
    auto* totalsBox = new QGroupBox(QStringLiteral("Totals"), this);
    auto* totals = new QFormLayout(totalsBox);
    totals->addRow(QStringLiteral("Net"), edtNet);
    totals->addRow(QStringLiteral("VAT"), edtVAT);
    totals->addRow(QStringLiteral("Gross"), edtGross);
    auto* left = new QVBoxLayout;
    left->addLayout(header);
    left->addWidget(supplierBox);
    left->addWidget(typeBox);
    left->addWidget(scheduleBox, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(details);
    right->addWidget(totalsBox);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(body, 1);

    // The supplier and job type windows come from a registered manager. When none is registered,
    // both buttons stay disabled, so the Require calls in their handlers are not reached by a
    // click.
    const bool setup = TUIManagerRegistry::Find<IMaintenanceJobSetup>() != nullptr;
    btnNewSupplier->setEnabled(setup);
    btnNewJobType->setEnabled(setup);
    // Printing waits for the report engine's job reports.
    btnPrintSchedule->setEnabled(TUIManagerRegistry::Find<IVehicleJobReports>() != nullptr);
    connect(btnOK, &QPushButton::clicked, this, [this] { OK(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnPrintSchedule, &QPushButton::clicked, this, [this] { Guarded([this] { PrintSchedule(); }); });
    connect(btnNewSupplier, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            TUIManagerRegistry::Require<IMaintenanceJobSetup>()->NewSupplier();
            // The query is reopened after the window returns, so a supplier added there can appear
            // in the combo. If NewSupplier throws, the reopening is skipped and the list stays as
            // it was.
            m_dm->qSupplier()->Close();
            m_dm->qSupplier()->Open();
        });
    });
    connect(btnNewJobType, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            TUIManagerRegistry::Require<IMaintenanceJobSetup>()->NewJobType();
            // Both the job types and their schedule lines are reloaded, the types first.
            for (TMWClientQuery* q : {m_dm->qMainHdr(), m_dm->qMainDets()}) {
                q->Close();
                q->Open();
            }
        });
    });
    // Each change of a job field brings the totals and the header up to date.
    m_job->OnDataChange = [this](TObject*, TField*) {
        RefreshTotals();
        RefreshHeader();
    };
    // The handler above answers later changes, so the first filling is done by hand.
    RefreshHeader();
    RefreshTotals();
}

// Child widgets are destroyed by the QWidget base after this body and after the unique_ptr
// members, so links between controls, sources and the user table are undone here while both ends
// still exist.
TfrmVehicleMaintenance::~TfrmVehicleMaintenance()
{
    grdSchedule->SetDataSource(nullptr);
    // The handler captures this and writes to the edits, so it must not fire once the form is
    // being torn down.
    m_job->OnDataChange = nullptr;
    cbAssignedTo->SetListSource(nullptr);
    // The source lets go of the table before the table is deleted; the other way round it would
    // hold a dangling pointer.
    m_users->SetDataSet(nullptr);
    delete mtUsers;
}

// Fills the header again, since the job may have changed between construction and showing.
void TfrmVehicleMaintenance::FormShow()
{
    TfrmBaseFormClass::FormShow();
    RefreshHeader();
    MarkRequiredFields();
}

// Copies the job's identity into the read-only edits, then looks up the account number and the
// type notes by the job's keys. With the job query closed it returns early and leaves the old
// texts standing.
void TfrmVehicleMaintenance::RefreshHeader()
{
    TMWClientQuery* job = m_dm->qVehMain();
    if (!job->Active())
        return;
    // A field missing from the query gives an empty text instead of an error.
    auto text = [job](const char* AField) {
        TField* field = job->FindField(QString::fromLatin1(AField));
        return field ? field->AsString() : QString();
    };
    edtJobNo->setText(text("Job No"));
    edtRegNo->setText(text("Registration No"));
    edtUserName->setText(text("userid"));
    edtSite->setText(text("siteid"));
    TMWClientQuery* suppliers = m_dm->qSupplier();
    // The open check comes first, so Locate is not called on a closed query. A match leaves the
    // supplier query on that row, from which the account number is read; no match clears the edit,
    // so the previous supplier's number can't linger.
    edtAccountNo->setText(suppliers->Active() && suppliers->Locate(QStringLiteral("Supplier No"), text("Supplier No"))
                              ? suppliers->FieldByName(QStringLiteral("Account No"))->AsString()
                              : QString());
    TMWClientQuery* types = m_dm->qMainHdr();
    memJobTypeNotes->setPlainText(types->Active() && types->Locate(QStringLiteral("Job Type No"), text("Job Type No"))
                                      ? types->FieldByName(QStringLiteral("Notes"))->AsString()
                                      : QString());
}

void TfrmVehicleMaintenance::RefreshTotals()
{
    // Fixed format with two decimals, so 12.5 is shown with a trailing zero. Gross needs no work
    // here because its edit is bound.
    edtVAT->setText(CurrToStrF(m_dm->JobVAT(), ffFixed, 2));
}

// On a missing mandatory field the modal result stays unset, so the form remains open. On success
// the caller sees mrOk and has the job still to apply.
bool TfrmVehicleMaintenance::OK()
{
    if (!CheckMandatoryFields())
        return false;
    SetModalResult(mrOk);
    return true;
}

void TfrmVehicleMaintenance::PrintSchedule()
{
    if (!CheckMandatoryFields())
        return;
    // The job is applied before it is printed. If applying throws, nothing is printed; the button
    // shows the error through Guarded, while a direct caller gets the exception.
    m_dm->ApplyMaintenanceJob();
    m_dm->PrintMaintenanceJob();
}
