/*
 * Shows one dataset in a grid and adds or deletes its rows. The owner sets it up first with
 * AddColumn, AskOnAdd and OnNewRow; AddRow then asks for the key values, looks for an existing
 * row, and only then appends, fills and posts a new one. An edit still open in the grid is posted
 * before either button's work.
 */
#include "uSecurityTableFrame.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSecurityTableFrame::TSecurityTableFrame(TDataSet* ADataSet, const QString& AName, const QString& ACaption,
                                         QWidget* AParent)
    : QWidget(AParent), m_source(new TDataSource()), m_grid(new TDataGrid(this)), m_caption(ACaption)
{
    m_source->setParent(this);
    setObjectName(QStringLiteral("fra") + AName);
    m_source->setObjectName(QStringLiteral("ds") + AName);
    m_source->SetDataSet(ADataSet);
    m_grid->setObjectName(QStringLiteral("tv") + AName);
    m_grid->SetDataSource(m_source);
    btnAdd = new QPushButton(QStringLiteral("Add"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd") + AName);
    btnDelete = new QPushButton(QStringLiteral("Delete"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete") + AName);
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddRow(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteRow(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(ACaption, this));
    layout->addWidget(m_grid);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addStretch();
    layout->addLayout(buttons);
}

void TSecurityTableFrame::AddColumn(const QString& AFieldName, const QString& ACaption, bool AReadOnly)
{
    m_grid->AddColumn(AFieldName, ACaption)->SetReadOnly(AReadOnly);
}

void TSecurityTableFrame::AskOnAdd(const QString& AFieldName, const QString& APrompt)
{
    // The two lists run in parallel: prompt i belongs to field i.
    m_askFields.append(AFieldName);
    m_askPrompts.append(APrompt);
}

void TSecurityTableFrame::PostPending()
{
    TDataSet* ds = m_source->DataSet();
    if (ds && (ds->State() == dsEdit || ds->State() == dsInsert))
        ds->Post();
}

void TSecurityTableFrame::AddRow()
{
    TDataSet* ds = m_source->DataSet();
    if (!ds || !ds->Active())
        return;
    PostPending();
    QVariantList values;
    for (int i = 0; i < m_askFields.size(); ++i) {
        QString value;
        // The new row has not been appended yet, so giving up here leaves no half-made row behind.
        if (!InputQuery(m_caption, m_askPrompts[i], value) || value.trimmed().isEmpty())
            return;
        values.append(value.trimmed());
    }
    const QString fields = m_askFields.join(u';');
    // One field takes a plain value, several take a list in the same order: "LOGINNAME" with
    // "ann", but "LOGINNAME;PERMISSION" with "ann" and "Edit".
    const QVariant key = values.size() == 1 ? values.first() : QVariant(values);
    // Without key fields there is nothing to compare, and a row is added each time.
    if (!values.isEmpty() && ds->Locate(fields, key))
        return;
    ds->Append();
    for (int i = 0; i < m_askFields.size(); ++i)
        ds->FieldByName(m_askFields[i])->SetAsString(values[i].toString());
    // Runs while the row is still inserting, so that what it sets is stored by the same Post.
    if (OnNewRow)
        OnNewRow(ds);
    ds->Post();
}

void TSecurityTableFrame::DeleteRow()
{
    TDataSet* ds = m_source->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    PostPending();
    ds->Delete();
}
