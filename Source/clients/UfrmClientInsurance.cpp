/*
 * Edits the client's insurance row in qClientIns, while the start and end times live in two
 * separate editors. showEvent fills those editors from the data module and Ok writes them back, so
 * the times travel outside the data binding. Ok checks the mandatory fields, then the order of
 * start and end, and only then stores the times and sets mrOk. A failed check leaves the form open
 * and the module's times unchanged.
 */
#include "UfrmClientInsurance.h"

#include "UdmClient.h"

#include "Source/insurance/uInsurancePolicyForm.h"

#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "vcl/Graphics.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

TfrmClientInsurance::TfrmClientInsurance(TdmClient* ADataModule, QWidget* AParent)
    : TfrmBaseFormClass(ADataModule, AParent), m_dm(ADataModule), m_source(new TDataSource())
{
    setObjectName(QStringLiteral("frmClientInsurance"));
    SetCaption(QStringLiteral("Client Insurance"));
    m_source->SetDataSet(ADataModule->qClientIns());

    const TInsurancePolicyForm policyForm = TInsurancePolicyForm::Build(this, m_source, false, false);
    QGroupBox* policy = policyForm.Policy;
    edtStartTime = policyForm.StartTime;
    edtEndTime = policyForm.EndTime;
    MarkTaggedMandatoryFields(1);

    auto* notesBox = new QGroupBox(QStringLiteral("Notes"), this);
    auto* notes = new TDBMemo(notesBox);
    notes->setObjectName(QStringLiteral("memNotes"));
    notes->SetDataField(QStringLiteral("Notes"));
    notes->SetDataSource(m_source);
    (new QVBoxLayout(notesBox))->addWidget(notes);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(policyForm.Parties());
    layout->addWidget(policy);
    layout->addWidget(notesBox, 1);
    layout->addLayout(TInsurancePolicyForm::OkCancel(this, [this] { Ok(); }));
    resize(640, 520);
}

TfrmClientInsurance::~TfrmClientInsurance()
{
    // The source is a plain pointer owned by this form; the dataset behind it is the module's and
    // is only detached.
    m_source->SetDataSet(nullptr);
    delete m_source;
}

void TfrmClientInsurance::showEvent(QShowEvent* AEvent)
{
    // Filled on showing rather than in the constructor, so the editors take the module's values as
    // they are when the form appears.
    edtStartTime->setTime(m_dm->GetInsuranceStartTime().ToQTime());
    edtEndTime->setTime(m_dm->GetInsuranceEndTime().ToQTime());
    TfrmBaseFormClass::showEvent(AEvent);
}

void TfrmClientInsurance::Ok()
{
    if (!CheckMandatoryFields())
        return;
    // A policy that ends before it starts covers nothing.
    TDataSet* ds = m_source->DataSet();
    const TField* startDate = ds->FindField(QStringLiteral("Starting Date"));
    const TField* endDate = ds->FindField(QStringLiteral("Ending Date"));
    // The order can only be judged with both dates, so a missing field or a null date skips the
    // check.
    if (startDate && endDate && !startDate->IsNull() && !endDate->IsNull()) {
        // A TDateTime counts days, with the time as the fraction. floor() drops any time stored
        // with the date before the editor's time is added: 45000.75 with 06:00 gives 45000 + 0.25
        // = 45000.25.
        const double start =
            std::floor(startDate->AsDateTime().Value()) + TDateTime::FromQTime(edtStartTime->time()).Value();
        const double end = std::floor(endDate->AsDateTime().Value()) + TDateTime::FromQTime(edtEndTime->time()).Value();
        // Equal moments pass. On the same day, 09:00 to 08:00 is refused, as 0.375 is greater than
        // 0.333.
        if (end < start) {
            MessageDlg(QStringLiteral("The insurance cannot end before it starts."), mtWarning, {mbOK});
            return;
        }
    }
    m_dm->SetInsuranceStartTime(TDateTime::FromQTime(edtStartTime->time()));
    m_dm->SetInsuranceEndTime(TDateTime::FromQTime(edtEndTime->time()));
    SetModalResult(mrOk);
}
