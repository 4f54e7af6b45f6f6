/*
 * Shows one corporate association with its contact data, its report delivery method and a
 * read-only list of its reports. ShowAssociation has to run first, because it supplies the
 * association and the datasets that the controls, Save and Cancel work on. The text editors are
 * bound to the association's row, while the two delivery boxes are not: they are filled from the
 * preferred contact code and turned back into a code by Save. Ticking a box also recolours the
 * editor that delivery method depends on.
 */
#include "Source/organisation/UfrmCorporateAssociation.h"

#include "Source/organisation/uCorporateAssociation.h"
#include "Source/organisation/uCorporateAssociationUIManager.h"
#include "Source/organisation/uValidateEmail.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCorporateAssociation::TfrmCorporateAssociation(QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_source(std::make_unique<TDataSource>()),
      m_reports(std::make_unique<TDataSource>()),
      m_reportNames(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmCorporateAssociation"));
    SetCaption(QStringLiteral("Corporate Association"));
    m_source->SetAutoEdit(true);
    // Makes an editor bound to one field of the association. The case setting is upper for all but
    // the e-mail address, which is kept in lower case.
    auto edit = [this](const char* AName, const char* AField, TEditCharCase ACase) {
        auto* e = new TDBEdit(this);
        e->setObjectName(QString::fromLatin1(AName));
        e->SetDataSource(m_source.get());
        e->SetDataField(QString::fromLatin1(AField));
        e->SetCharCase(ACase);
        return e;
    };
    edtName = edit("edtName", "COMPANY_NAME", ecUpperCase);
    edtTelephoneNo = edit("edtTelephoneNo", "COMPANY_PHONE_NO", ecUpperCase);
    edtFaxNo = edit("edtFaxNo", "COMPANY_FAX_NO", ecUpperCase);
    edtEmailAddress = edit("edtEmailAddress", "COMPANY_EMAIL_ADDRESS", ecLowerCase);
    edtSuppliedID = edit("edtSuppliedID", "GIVEN_ID", ecUpperCase);
    SetControlColor(edtName, clYellow);
    SetControlColor(edtSuppliedID, clYellow);

    // The group is enabled: without it PREFERRED_CONTACT could never be chosen.
    gbMethodOfReportDelivery = new QGroupBox(QStringLiteral("Method Of Report Delivery"), this);
    gbMethodOfReportDelivery->setObjectName(QStringLiteral("gbMethodOfReportDelivery"));
    chkEmail = new QCheckBox(QStringLiteral("Email"), gbMethodOfReportDelivery);
    chkEmail->setObjectName(QStringLiteral("chkEmail"));
    chkFax = new QCheckBox(QStringLiteral("Fax"), gbMethodOfReportDelivery);
    chkFax->setObjectName(QStringLiteral("chkFax"));
    auto* delivery = new QHBoxLayout(gbMethodOfReportDelivery);
    delivery->addWidget(chkEmail);
    delivery->addWidget(chkFax);
    // Both boxes repaint on two routes, the toggled signal and the event filter, and both end in
    // PaintDeliveryEditors, which can be run any number of times.
    for (QCheckBox* box : {chkEmail, chkFax}) {
        box->installEventFilter(this);
        connect(box, &QCheckBox::toggled, this, &TfrmCorporateAssociation::PaintDeliveryEditors);
    }

    grdReports = new TDataGrid(this);
    grdReports->setObjectName(QStringLiteral("grdReports"));
    grdReports->SetEditing(false);
    TGridColumn* name = grdReports->AddColumn(QStringLiteral("report_id"), QStringLiteral("Report Name"));
    // The row holds only the report's id, so the text is swapped for the name found in the report
    // names dataset. With no dataset yet, or no name for the id, the id itself stays visible.
    name->OnGetDisplayText = [this](TGridColumn*, int, QString& AText) {
        if (TDataSet* names = m_reportNames->DataSet()) {
            const QVariant found =
                names->Lookup(QStringLiteral("REPORT_ID"), AText.toInt(), QStringLiteral("REPORT_NAME"));
            if (found.isValid() && !found.isNull())
                AText = found.toString();
        }
    };
    grdReports->AddColumn(QStringLiteral("runs_every_hours"), QStringLiteral("Runs every hour"));
    grdReports->AddColumn(QStringLiteral("next_time_to_run"), QStringLiteral("Next"));
    grdReports->SetDataSource(m_reports.get());

    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnSave, &QPushButton::clicked, this, &TfrmCorporateAssociation::Save);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmCorporateAssociation::Cancel);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), edtName);
    form->addRow(QStringLiteral("Telephone No"), edtTelephoneNo);
    form->addRow(QStringLiteral("Fax No"), edtFaxNo);
    form->addRow(QStringLiteral("Email Address"), edtEmailAddress);
    form->addRow(QStringLiteral("Supplied ID"), edtSuppliedID);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(gbMethodOfReportDelivery);
    layout->addWidget(grdReports);
    layout->addLayout(buttons);
}

TfrmCorporateAssociation::~TfrmCorporateAssociation() = default;

// Connects the form to its data and runs it modally. Both arguments are checked before anything is
// assigned, so a refused call leaves the form as it was. The form keeps plain pointers, so both
// objects must live until the call returns.
int TfrmCorporateAssociation::ShowAssociation(TCorporateAssociation* AAssociation,
                                              TCorporateAssociationReports* AReports)
{
    if (!AAssociation)
        throw Exception(QStringLiteral("ACorporateAssociation may not be nil"));
    if (!AReports)
        throw Exception(QStringLiteral("ACorporateAssociationReports may not be nil"));
    m_association = AAssociation;
    m_source->SetDataSet(AAssociation->GetDataset());
    m_reports->SetDataSet(AReports->GetDataset());
    m_reportNames->SetDataSet(TCorporateAssociationUIManager::GetInstance()->GetReportNames());
    // The code works as a sum of Email 1 and Fax 2. A stored 3 ticks both boxes, 2 ticks only Fax,
    // and a value outside 1 to 3 ticks neither.
    const int preferred = AAssociation->GetPreferredContact();
    chkEmail->setChecked(preferred == 1 || preferred == 3);
    chkFax->setChecked(preferred == 2 || preferred == 3);
    // Called directly because toggled is emitted only when a box changes; a code that leaves both
    // boxes as they were would otherwise not paint.
    PaintDeliveryEditors();
    return ShowModal();
}

// The reverse of the decoding in ShowAssociation, so the two must be changed together. The case of
// both boxes has to be tested first, or Email alone would win and give 1.
int TfrmCorporateAssociation::DeliveryCode() const
{
    if (chkEmail->isChecked() && chkFax->isChecked())
        return 3;
    if (chkEmail->isChecked())
        return 1;
    if (chkFax->isChecked())
        return 2;
    return 0;
}

// Derives both colours from the boxes each time, so unticking a box returns its editor to the
// normal window colour.
void TfrmCorporateAssociation::PaintDeliveryEditors()
{
    SetControlColor(edtEmailAddress, chkEmail->isChecked() ? clYellow : clWindow);
    SetControlColor(edtFaxNo, chkFax->isChecked() ? clYellow : clWindow);
}

// Repaints when a delivery box loses focus or a key is released on it. The event is then passed on
// to the base class, so this filter does not swallow it.
bool TfrmCorporateAssociation::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if ((AWatched == chkEmail || AWatched == chkFax)
        && (AEvent->type() == QEvent::FocusOut || AEvent->type() == QEvent::KeyRelease))
        PaintDeliveryEditors();
    return TfrmBaseFormClass::eventFilter(AWatched, AEvent);
}

// Brings the row up to date from the controls before checking it, then adds the delivery code and
// saves the association. When a mandatory field is missing it returns with the form open and
// nothing saved.
void TfrmCorporateAssociation::Save()
{
    m_source->DataSet()->UpdateRecord();
    if (!CheckMandatoryFields())
        return;
    // The address reports are sent to is checked as every other e-mail address is.
    TValidateEmail::Validate(edtEmailAddress->text());
    // The code is written only when it differs, so an unchanged choice does not touch the field.
    // With 1 stored and Fax ticked as well, DeliveryCode gives 3 and the field is set.
    const int code = DeliveryCode();
    if (code != m_association->GetPreferredContact())
        m_association->SetPreferredContact(code);
    m_association->Save();
    SetModalResult(mrOk);
}

// Drops pending changes to the association's row. The dataset is tested for null because it is
// assigned only in ShowAssociation.
void TfrmCorporateAssociation::Cancel()
{
    TDataSet* ds = m_source->DataSet();
    if (ds && (ds->State() == dsEdit || ds->State() == dsInsert))
        ds->Cancel();
    SetModalResult(mrCancel);
}
