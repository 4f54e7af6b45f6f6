/*
 * Lets the user pick a template type from a list and returns its identifier. ChooseTemplateType
 * fetches the types into a table the form owns, binds the grid to it and shows the form modally.
 * Moving through the grid moves the table's current record, which is where both the description
 * and the returned identifier are read from.
 */
#include "Source/reports/fChooseTemplateType.h"

#include "Source/reports/uTemplate.h"
#include "Source/uimanagers/uQuorvelUIHelper.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Uses the form's grid, so it can run only after the form's constructor has created it;
// ChooseTemplateType calls it.
void TChooseTemplateTypeUIHelper::Prepare()
{
    m_form->SetCaption(QStringLiteral("Choose Template Type"));
    TQuorvelUIHelper::AddGridColumn(m_form->grdList, QStringLiteral("Name"), QStringLiteral("TEMPLATE_DISPLAY_NAME"),
                                    QString(), true, false, 1, 70);
}

TfrmChooseTemplateType::TfrmChooseTemplateType(QWidget* AParent)
    : TfrmQuorvelForm(AParent)
    , m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmChooseTemplateType"));
    grdList = new TDataGrid(this);
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->SetEditing(false);
    mmoDescription = new QPlainTextEdit(this);
    mmoDescription->setObjectName(QStringLiteral("mmoDescription"));
    mmoDescription->setReadOnly(true);
    mmoDescription->setEnabled(false);
    mmoDescription->setMaximumHeight(70);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    SetModalResultOnClick(btnOK, mrOk);
    SetModalResultOnClick(btnCancel, mrCancel);
    connect(grdList, &TDataGrid::FocusedRecordChanged, this, &TfrmChooseTemplateType::ShowDescription);
    // A double click counts as OK on the focused row.
    connect(grdList, &TDataGrid::RecordDoubleClicked, this, [this] { SetModalResult(mrOk); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdList, 1);
    layout->addWidget(new QLabel(QStringLiteral("Description"), this));
    layout->addWidget(mmoDescription);
    layout->addLayout(buttons);
    resize(400, 440);
}

TfrmChooseTemplateType::~TfrmChooseTemplateType()
{
    // The form's own members, the data source among them, are destroyed before its child widgets,
    // so the grid has to let go of the source here.
    grdList->SetDataSource(nullptr);
}

// Also copes with being called before the types are loaded or with an empty list; the description
// is then blank.
void TfrmChooseTemplateType::ShowDescription()
{
    mmoDescription->setPlainText(m_types && !m_types->IsEmpty()
                                     ? m_types->FieldByName(QStringLiteral("TEMPLATE_DESCRIPTION"))->AsString()
                                     : QString());
}

QString TfrmChooseTemplateType::ChooseTemplateType()
{
    m_types = TemplateManager()->GetTemplateTypes();
    m_source->SetDataSet(m_types.get());
    m_helper.Prepare();
    grdList->SetDataSource(m_source.get());
    // Fills in the description for the first record without relying on a focus signal.
    ShowDescription();
    // The dialog is shown before the second test, so OK on an empty list gives '' just as Cancel
    // does.
    if (ShowModal() != mrOk || m_types->IsEmpty())
        return QString();
    return m_types->FieldByName(QStringLiteral("TEMPLATE_IDENTIFIER"))->AsString();
}
