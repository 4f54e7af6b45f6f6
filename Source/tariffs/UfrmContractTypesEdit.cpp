/*
 * Binds a form to the current row of a borrowed contract type, so that name, lookups and flags are
 * read from and written to its dataset without copying values by hand. The manager supplies the
 * three lookup lists and opens the rental agreements window. In read-only mode the same form is
 * built and then its field panel and Save action are switched off. Save first collects pending
 * input and then stores; closing goes through CloseEditor, which asks about unsaved changes before
 * the window ends.
 */
#include "Source/tariffs/UfrmContractTypesEdit.h"

#include "Source/tariffs/uContractTypeAskToSave.h"
#include "Source/tariffs/uContractTypes.h"
#include "Source/tariffs/uContractUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "ui/Bars.h"
#include "ui/DBCtrls.h"

#include <QAction>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {

// AField is the column of the edited row that holds the id; AKey and AList are the id and name
// columns of the lookup list. For the tariff type, TARIFF_TYPE is matched with CT_TARIFF_TYPE_ID
// and CT_TARIFF_TYPE_NAME is shown. The data source is left unset here, since the constructor
// binds the controls together.
TDBLookupComboBox* NewLookup(QWidget* AParent, const QString& AName, const QString& AField, const QString& AKey,
                             const QString& AList, TDataSource* AListSource)
{
    auto* combo = new TDBLookupComboBox(AParent);
    combo->setObjectName(AName);
    combo->SetDataField(AField);
    combo->SetKeyField(AKey);
    combo->SetListField(AList);
    combo->SetListSource(AListSource);
    return combo;
}

TDBCheckBox* NewFlag(QWidget* AParent, const QString& AName, const QString& ACaption, const QString& AField)
{
    auto* box = new TDBCheckBox(AParent);
    box->setObjectName(AName);
    box->setText(ACaption);
    box->SetDataField(AField);
    // The flag columns are numeric: a ticked box stands for -1 and a cleared one for 0, so code
    // reading these columns should not test for 1.
    box->SetValueChecked(-1);
    box->SetValueUnchecked(0);
    return box;
}

std::unique_ptr<TDataSource> SourceOf(TDataSet* ADataSet)
{
    // The caller owns the source but not the dataset behind it, which has to outlive the source.
    auto source = std::make_unique<TDataSource>();
    source->SetDataSet(ADataSet);
    return source;
}

} // namespace

TfrmContractTypesEdit::TfrmContractTypesEdit(TContractTypeUIManager* AManager, TContractType* AContractType,
                                             bool AReadOnly, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_manager(AManager),
      m_contractType(AContractType),
      m_source(SourceOf(AContractType->GetDataset()))
{
    setObjectName(QStringLiteral("frmContractTypesEdit"));
    SetCaption(QStringLiteral("Contract Types"));
    // Must come before the three lists are read below, because the sources take whatever dataset
    // pointers the manager returns at that moment.
    m_manager->EnsureLookupLists();
    m_tariffTypes = SourceOf(m_manager->TariffTypes());
    m_rivalStatuses = SourceOf(m_manager->RivalStatuses());
    m_vorStatuses = SourceOf(m_manager->VORStatuses());
    // In read-only mode the source may not put the row into edit state by itself; this backs up
    // the disabled panel set at the end.
    m_source->SetAutoEdit(!AReadOnly);

    actSave = new QAction(QStringLiteral("Save"), this);
    actSave->setObjectName(QStringLiteral("actSave"));
    actViewRAs = new QAction(QStringLiteral("View R.A.s"), this);
    actViewRAs->setObjectName(QStringLiteral("actViewRAs"));
    actClose = new QAction(QStringLiteral("Close"), this);
    actClose->setObjectName(QStringLiteral("actClose"));
    connect(actSave, &QAction::triggered, this, &TfrmContractTypesEdit::Save);
    connect(actViewRAs, &QAction::triggered, this, &TfrmContractTypesEdit::ViewRAs);
    connect(actClose, &QAction::triggered, this, &TfrmContractTypesEdit::CloseEditor);
    tbEdit = new TToolBar(this);
    tbEdit->setObjectName(QStringLiteral("tbEdit"));
    for (QAction* action : {actSave, actViewRAs, actClose})
        tbEdit->AddToolButton(action);

    pnlFields = new QWidget(this);
    pnlFields->setObjectName(QStringLiteral("pnlFields"));
    edtName = new TDBEdit(pnlFields);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->SetDataField(QStringLiteral("CONTRACT_TYPE_NAME"));
    lcbTariffType =
        NewLookup(pnlFields, QStringLiteral("lcbTariffType"), QStringLiteral("TARIFF_TYPE"),
                  QStringLiteral("CT_TARIFF_TYPE_ID"), QStringLiteral("CT_TARIFF_TYPE_NAME"), m_tariffTypes.get());
    lcbRivalInsurance =
        NewLookup(pnlFields, QStringLiteral("lcbRivalInsurance"), QStringLiteral("RIVAL_STATUS"),
                  QStringLiteral("CT_RIVAL_STATUS_ID"), QStringLiteral("CT_RIVAL_STATUS_NAME"), m_rivalStatuses.get());
    lcbVOR = NewLookup(pnlFields, QStringLiteral("lcbVOR"), QStringLiteral("VOR_STATUS"),
                       QStringLiteral("CT_VOR_STATUS_ID"), QStringLiteral("CT_VOR_STATUS_NAME"), m_vorStatuses.get());
    chkGenerateInvoice = NewFlag(pnlFields, QStringLiteral("chkGenerateInvoice"), QStringLiteral("Generate Invoice"),
                                 QStringLiteral("GENERATE_INVOICE"));
    chkActive = NewFlag(pnlFields, QStringLiteral("chkActive"), QStringLiteral("Active"), QStringLiteral("ACTIVE"));
    chkUseRANo =
        NewFlag(pnlFields, QStringLiteral("chkUseRANo"), QStringLiteral("Use RA No"), QStringLiteral("USE_RA_NO"));
    // The list type is spelled out because the controls are of different classes, and the compiler
    // could not deduce a common element type from them.
    for (TDBControl* control : std::initializer_list<TDBControl*>{edtName, lcbTariffType, lcbRivalInsurance, lcbVOR,
                                                                  chkGenerateInvoice, chkActive, chkUseRANo})
        control->SetDataSource(m_source.get());

    auto* fields = new QFormLayout(pnlFields);
    fields->addRow(QStringLiteral("Name"), edtName);
    fields->addRow(QStringLiteral("Tariff Type"), lcbTariffType);
    fields->addRow(QStringLiteral("Rival Insurance"), lcbRivalInsurance);
    fields->addRow(QStringLiteral("V.O.R."), lcbVOR);
    fields->addRow(chkGenerateInvoice);
    fields->addRow(chkActive);
    fields->addRow(chkUseRANo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbEdit);
    layout->addWidget(pnlFields);

    // Disabling the panel disables the controls inside it in one step. The toolbar lies outside
    // the panel, so View R.A.s and Close keep working while Save is greyed out and hidden.
    if (AReadOnly) {
        pnlFields->setEnabled(false);
        actSave->setEnabled(false);
        actSave->setVisible(false);
    }
}

TfrmContractTypesEdit::~TfrmContractTypesEdit()
{
    // The sources are members and are destroyed before the child controls, so the controls must
    // let go of them here. The lookups hold two, the row's source and their list source, hence the
    // second loop.
    for (TDBControl* control : std::initializer_list<TDBControl*>{edtName, lcbTariffType, lcbRivalInsurance, lcbVOR,
                                                                  chkGenerateInvoice, chkActive, chkUseRANo})
        control->SetDataSource(nullptr);
    for (TDBLookupComboBox* combo : {lcbTariffType, lcbRivalInsurance, lcbVOR})
        combo->SetListSource(nullptr);
}

void TfrmContractTypesEdit::Save()
{
    // The method is public and can be called without the action, so the disabled action also
    // serves as the read-only test.
    if (!actSave->isEnabled())
        return;
    // Lets the bound controls hand over input that has not reached the row yet; otherwise the text
    // still being typed could be left out of the save.
    m_contractType->GetDataset()->UpdateRecord();
    m_contractType->Save();
}

void TfrmContractTypesEdit::ViewRAs()
{
    m_manager->ShowContractTypeRAs(m_contractType);
}

void TfrmContractTypesEdit::CloseEditor()
{
    AskToSaveChanges(m_contractType);
    // Set before the modal result, so that a reject() during closing ends the window without
    // asking a second time.
    m_closing = true;
    SetModalResult(mrOk);
}

void TfrmContractTypesEdit::reject()
{
    // Dismissing the window in another way, such as with the Escape key, is led through
    // CloseEditor until that method has run once.
    if (m_closing) {
        TfrmBaseFormClass::reject();
        return;
    }
    CloseEditor();
}
