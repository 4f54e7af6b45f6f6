/*
 * Builds the shared controls of the insurance policy windows and returns pointers to the parts a
 * window still needs to reach. Build makes the company and broker boxes from one helper and lays
 * the policy controls out in a grid. The edits, dates and check box are bound to the data source,
 * while the two time boxes are not, so the window must carry their values to and from the row. The
 * widgets belong to their Qt parents, and the returned struct owns nothing.
 */
#include "uInsurancePolicyForm.h"

#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"

#include "ui/Forms.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTimeEdit>

namespace {
void MarkMandatory(QWidget* AControl, bool AMandatory)
{
    // An optional control gets no Tag property at all, rather than a Tag of 0.
    if (AMandatory)
        AControl->setProperty("Tag", 1);
}
} // namespace

QTimeEdit* TInsurancePolicyForm::NewTimeEdit(QWidget* AParent, const char* AName, bool AMandatory)
{
    auto* time = new QTimeEdit(AParent);
    time->setObjectName(QString::fromLatin1(AName));
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    MarkMandatory(time, AMandatory);
    return time;
}

TInsurancePolicyForm TInsurancePolicyForm::Build(QWidget* AOwner, TDataSource* ASource, bool AUpperCase,
                                                 bool ATimesMandatory)
{
    TInsurancePolicyForm form;
    // Creates an edit bound to one field; upper case applies to the party boxes and the policy
    // edits alike.
    const auto edit = [&](QWidget* ABox, const char* AName, const char* AField, bool AMandatory) {
        auto* e = new TDBEdit(ABox);
        e->setObjectName(QString::fromLatin1(AName));
        e->SetDataField(QString::fromLatin1(AField));
        e->SetDataSource(ASource);
        if (AUpperCase)
            e->SetCharCase(ecUpperCase);
        MarkMandatory(e, AMandatory);
        return e;
    };
    // Dates are mandatory whatever ATimesMandatory says; that flag governs the time boxes alone.
    const auto date = [&](QWidget* ABox, const char* AName, const char* AField) {
        auto* e = new TDBDateTimeEdit(ABox);
        e->setObjectName(QString::fromLatin1(AName));
        e->SetDataField(QString::fromLatin1(AField));
        e->SetDataSource(ASource);
        MarkMandatory(e, true);
        return e;
    };
    // Company and broker share one shape: company, contact, telephone, fax and extension.
    const auto party = [&](const QString& ACaption, const char* APrefix, const char* const AFields[5],
                           bool AMandatory) {
        auto* box = new QGroupBox(ACaption, AOwner);
        auto* rows = new QFormLayout(box);
        // The captions run in the same order as the field arrays below, and a change to one order
        // must be made in the others.
        const char* captions[] = {"Company", "Contact", "Tel. No.", "Fax. No.", "Ext."};
        // The index completes the object name, so the company edits are "edtCompany0" to
        // "edtCompany4". With AMandatory only the first three, company, contact and telephone, are
        // marked; fax and extension stay optional.
        for (int i = 0; i < 5; ++i)
            rows->addRow(
                QString::fromLatin1(captions[i]),
                edit(box, (QByteArray(APrefix) + QByteArray::number(i)).constData(), AFields[i], AMandatory && i < 3));
        return box;
    };
    static const char* const companyFields[5] = {"Insurance Company", "Contact Name", "Contact Telephone No",
                                                 "Contact Fax No", "Contact Ext No"};
    static const char* const brokerFields[5] = {"Broker", "BrokerName", "BrokerTelephoneNo", "BrokerFaxNo",
                                                "BrokerExtNo"};
    form.Company = party(QStringLiteral("Company"), "edtCompany", companyFields, true);
    form.Broker = party(QStringLiteral("Broker"), "edtBroker", brokerFields, false);

    form.Policy = new QGroupBox(QStringLiteral("Policy"), AOwner);
    // The grid is also handed out so that a window can add controls of its own; rows 0 to 4 are
    // filled here.
    QGridLayout* grid = form.PolicyGrid = new QGridLayout(form.Policy);
    grid->addWidget(new QLabel(QStringLiteral("Policy No"), form.Policy), 0, 0);
    // Spans columns 1 to 3, the width that the date, label and time take in the rows below.
    grid->addWidget(edit(form.Policy, "edtPolicyNo", "Policy No", true), 0, 1, 1, 3);
    form.StartTime = NewTimeEdit(form.Policy, "edtStartTime", ATimesMandatory);
    form.EndTime = NewTimeEdit(form.Policy, "edtEndTime", ATimesMandatory);
    grid->addWidget(new QLabel(QStringLiteral("Starting from: Date"), form.Policy), 1, 0);
    grid->addWidget(date(form.Policy, "edtStartDate", "Starting Date"), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Time"), form.Policy), 1, 2);
    grid->addWidget(form.StartTime, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Ending at: Date"), form.Policy), 2, 0);
    grid->addWidget(date(form.Policy, "edtEndDate", "Ending Date"), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Time"), form.Policy), 2, 2);
    grid->addWidget(form.EndTime, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Excess"), form.Policy), 3, 0);
    grid->addWidget(edit(form.Policy, "edtExcess", "POLICY_EXCESS", false), 3, 1);
    form.CoverNoteRequired = new TDBCheckBox(form.Policy);
    form.CoverNoteRequired->setObjectName(QStringLiteral("chkCoverNoteRequired"));
    form.CoverNoteRequired->setText(QStringLiteral("Cover Note details for each booking"));
    // The field stores -1 for checked and 0 for unchecked.
    form.CoverNoteRequired->SetValueChecked(-1);
    form.CoverNoteRequired->SetValueUnchecked(0);
    form.CoverNoteRequired->SetDataField(QStringLiteral("CoverNoteRequired"));
    form.CoverNoteRequired->SetDataSource(ASource);
    grid->addWidget(form.CoverNoteRequired, 4, 0, 1, 4);
    return form;
}

QHBoxLayout* TInsurancePolicyForm::Parties() const
{
    // The row has no parent yet, so the caller must add it to a window's layout. The boxes must
    // already have been made by Build.
    auto* row = new QHBoxLayout;
    row->addWidget(Company);
    row->addWidget(Broker);
    return row;
}

QHBoxLayout* TInsurancePolicyForm::OkCancel(TForm* AForm, std::function<void()> AOk)
{
    auto* ok = new QPushButton(QStringLiteral("OK"), AForm);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), AForm);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // OK only runs AOk and does not close the window, so AOk can keep it open when the input is
    // not acceptable and must close it otherwise. With AForm as context, the connection ends with
    // the form.
    QObject::connect(ok, &QPushButton::clicked, AForm, std::move(AOk));
    QObject::connect(cancel, &QPushButton::clicked, AForm, [AForm] { AForm->SetModalResult(mrCancel); });
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}
