/*
 * Shows one bad-risk row in data-bound controls, with AMode deciding which of them accept input.
 * The fields share m_source, which points at the client module's qBadRisk, so the form keeps no
 * copy of the values. OK and Cancel only set the modal result and leave storing to the module that
 * opened the form. Removal is the exception: it deletes through the module at once and then
 * closes.
 */
#include "UfrmClientBadRisk.h"

#include "UdmClient.h"

#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "Source/controls/uQuorvelMessage.h"
#include "ui/Dialogs.h"
#include "vcl/Graphics.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBadRisk::TfrmBadRisk(TdmClient* ADataModule, int AMode, QWidget* AParent)
    : TfrmBaseFormClass(ADataModule, AParent), m_dm(ADataModule), m_source(new TDataSource())
{
    setObjectName(QStringLiteral("frmBadRisk"));
    SetCaption(QStringLiteral("Bad Risk"));
    m_source->SetDataSet(ADataModule->qBadRisk());
    // Creates an edit bound to one column of qBadRisk. It reads m_source when called, so the
    // source has to exist by then; the initializer list sees to that.
    const auto edit = [this](const char* AName, const char* AField) {
        auto* e = new TDBEdit(this);
        e->setObjectName(QString::fromLatin1(AName));
        e->SetDataField(QString::fromLatin1(AField));
        e->SetDataSource(m_source);
        return e;
    };
    edtSurname = edit("edtSurname", "Surname");
    edtForenames = edit("edtForenames", "Forenames");
    edtDOB = edit("edtDOB", "DOB");
    edtTitle = edit("edtTitle", "Title");
    edtSex = edit("edtSex", "Sex");
    edtLicenceNo = edit("edtLicenceNo", "Licence No");
    SetControlColor(edtLicenceNo, clYellow);
    memReason = new TDBMemo(this);
    memReason->setObjectName(QStringLiteral("memReason"));
    memReason->SetDataField(QStringLiteral("Reason"));
    memReason->SetDataSource(m_source);

    // Only a record just made is the user's to fill; the reason may also be edited in mode 2.
    for (QWidget* w : std::initializer_list<QWidget*>{edtSurname, edtForenames, edtTitle, edtSex, edtLicenceNo, edtDOB})
        w->setEnabled(AMode == 1);
    // In mode 2 the reason is the one field left enabled; in mode 0 it is disabled like the rest.
    memReason->setEnabled(AMode == 1 || AMode == 2);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Mode 0 allows no edits, so there is nothing for Cancel to discard. The remove button does
    // not depend on AMode and is offered in mode 0 as well.
    btnCancel->setVisible(AMode != 0);
    btnRemove = new QPushButton(QStringLiteral("Remove Bad Risk"), this);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnRemove, &QPushButton::clicked, this, &TfrmBadRisk::RemoveBadRisk);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Surname"), edtSurname);
    fields->addRow(QStringLiteral("Forenames"), edtForenames);
    fields->addRow(QStringLiteral("Title"), edtTitle);
    fields->addRow(QStringLiteral("Sex"), edtSex);
    fields->addRow(QStringLiteral("Date of Birth"), edtDOB);
    fields->addRow(QStringLiteral("Licence No"), edtLicenceNo);
    fields->addRow(QStringLiteral("Reason"), memReason);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRemove);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(460, 380);
}

TfrmBadRisk::~TfrmBadRisk()
{
    // The dataset comes from the data module and is not deleted here; only the source is. The
    // bound controls still exist at this point, because Qt deletes child widgets in the base
    // destructor.
    m_source->SetDataSet(nullptr);
    delete m_source;
}

void TfrmBadRisk::RemoveBadRisk()
{
    // Any answer but mrYes leaves both the record and the form as they are.
    if (TQuorvelMessage::MessageDlg(QStringLiteral("Are you sure you wish to remove the Bad Risk for this client?"),
                                    mtWarning, mbYesNo)
        != mrYes)
        return;
    // Detached first, so the controls do not write into the row being deleted.
    m_source->SetDataSet(nullptr);
    m_dm->DeleteBadRisk();
    // Not mrOk: the module stores the record on OK, and after the deletion there is no row left to
    // store.
    SetModalResult(mrCancel);
}
