#include "UfrmClientInsurance.h"

#include "UdmClient.h"

#include "memtable/DataSet.h"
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

TfrmClientInsurance::TfrmClientInsurance(TdmClient* ADataModule, QWidget* AParent)
    : TfrmBaseFormClass(ADataModule, AParent), m_dm(ADataModule), m_source(new TDataSource())
{
    setObjectName(QStringLiteral("frmClientInsurance"));
    SetCaption(QStringLiteral("Client Insurance"));
    m_source->SetDataSet(ADataModule->qClientIns());

    const auto edit = [this](QWidget* AParentBox, const char* AName, const char* AField, bool AMandatory) {
        auto* e = new TDBEdit(AParentBox);
        e->setObjectName(QString::fromLatin1(AName));
        e->SetDataField(QString::fromLatin1(AField));
        e->SetDataSource(m_source);
        if (AMandatory)
            SetControlColor(e, clYellow);
        return e;
    };
    const auto date = [this](QWidget* AParentBox, const char* AName, const char* AField) {
        auto* e = new TDBDateTimeEdit(AParentBox);
        e->setObjectName(QString::fromLatin1(AName));
        e->SetDataField(QString::fromLatin1(AField));
        e->SetDataSource(m_source);
        SetControlColor(e, clYellow);
        return e;
    };
    // Company and broker share one shape: company, contact, telephone, fax and extension.
    const auto party = [&](const QString& ACaption, const char* APrefix, const char* const AFields[5], bool AMandatory) {
        auto* box = new QGroupBox(ACaption, this);
        auto* form = new QFormLayout(box);
        const char* captions[] = {"Company", "Contact", "Tel. No.", "Fax. No.", "Ext."};
        for (int i = 0; i < 5; ++i)
            form->addRow(QString::fromLatin1(captions[i]),
                         edit(box, (QByteArray(APrefix) + QByteArray::number(i)).constData(), AFields[i], AMandatory && i < 3));
        return box;
    };
    static const char* const companyFields[5] = {"Insurance Company", "Contact Name", "Contact Telephone No", "Contact Fax No",
                                                 "Contact Ext No"};
    static const char* const brokerFields[5] = {"Broker", "BrokerName", "BrokerTelephoneNo", "BrokerFaxNo", "BrokerExtNo"};
    QGroupBox* company = party(QStringLiteral("Company"), "edtCompany", companyFields, true);
    QGroupBox* broker = party(QStringLiteral("Broker"), "edtBroker", brokerFields, false);

    auto* policy = new QGroupBox(QStringLiteral("Policy"), this);
    auto* policyForm = new QGridLayout(policy);
    policyForm->addWidget(new QLabel(QStringLiteral("Policy No"), policy), 0, 0);
    policyForm->addWidget(edit(policy, "edtPolicyNo", "Policy No", true), 0, 1, 1, 3);
    edtStartTime = new QTimeEdit(policy);
    edtStartTime->setObjectName(QStringLiteral("edtStartTime"));
    edtStartTime->setDisplayFormat(QStringLiteral("HH:mm"));
    edtEndTime = new QTimeEdit(policy);
    edtEndTime->setObjectName(QStringLiteral("edtEndTime"));
    edtEndTime->setDisplayFormat(QStringLiteral("HH:mm"));
    policyForm->addWidget(new QLabel(QStringLiteral("Starting from: Date"), policy), 1, 0);
    policyForm->addWidget(date(policy, "edtStartDate", "Starting Date"), 1, 1);
    policyForm->addWidget(new QLabel(QStringLiteral("Time"), policy), 1, 2);
    policyForm->addWidget(edtStartTime, 1, 3);
    policyForm->addWidget(new QLabel(QStringLiteral("Ending at: Date"), policy), 2, 0);
    policyForm->addWidget(date(policy, "edtEndDate", "Ending Date"), 2, 1);
    policyForm->addWidget(new QLabel(QStringLiteral("Time"), policy), 2, 2);
    policyForm->addWidget(edtEndTime, 2, 3);
    policyForm->addWidget(new QLabel(QStringLiteral("Excess"), policy), 3, 0);
    policyForm->addWidget(edit(policy, "edtExcess", "POLICY_EXCESS", false), 3, 1);
    auto* coverNote = new TDBCheckBox(policy);
    coverNote->setObjectName(QStringLiteral("chkCoverNoteRequired"));
    coverNote->setText(QStringLiteral("Cover Note details for each booking"));
    coverNote->SetDataField(QStringLiteral("CoverNoteRequired"));
    coverNote->SetDataSource(m_source);
    policyForm->addWidget(coverNote, 4, 0, 1, 4);

    auto* notesBox = new QGroupBox(QStringLiteral("Notes"), this);
    auto* notes = new TDBMemo(notesBox);
    notes->setObjectName(QStringLiteral("memNotes"));
    notes->SetDataField(QStringLiteral("Notes"));
    notes->SetDataSource(m_source);
    (new QVBoxLayout(notesBox))->addWidget(notes);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &TfrmClientInsurance::Ok);
    connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* parties = new QHBoxLayout;
    parties->addWidget(company);
    parties->addWidget(broker);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(parties);
    layout->addWidget(policy);
    layout->addWidget(notesBox, 1);
    layout->addLayout(buttons);
    resize(640, 520);
}

TfrmClientInsurance::~TfrmClientInsurance()
{
    m_source->SetDataSet(nullptr);
    delete m_source;
}

void TfrmClientInsurance::showEvent(QShowEvent* AEvent)
{
    edtStartTime->setTime(m_dm->GetInsuranceStartTime().ToQTime());
    edtEndTime->setTime(m_dm->GetInsuranceEndTime().ToQTime());
    TfrmBaseFormClass::showEvent(AEvent);
}

void TfrmClientInsurance::Ok()
{
    if (!CheckMandatoryFields())
        return;
    m_dm->SetInsuranceStartTime(TDateTime::FromQTime(edtStartTime->time()));
    m_dm->SetInsuranceEndTime(TDateTime::FromQTime(edtEndTime->time()));
    SetModalResult(mrOk);
}
