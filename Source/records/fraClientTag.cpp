/*
 * Shows one client's tag answers in a grid and lets the user change the focused row's answer
 * through a combo box. Grid and combo both work on the tag dataset of the module passed to Bind,
 * so the dataset's current row is the one that gets edited. Until Bind has run the module pointer
 * is null, and the editing and saving calls return without effect. A changed answer is posted to
 * that dataset at once; storing it is a separate step through Save or AddToSave.
 */
#include "fraClientTag.h"

#include "dTags.h"

#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "vcl/Graphics.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
const QString EntityType = QStringLiteral("CLIENT");
}

TframeClientTag::TframeClientTag(QWidget* AParent) : QWidget(AParent), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frameClientTag"));
    grdTags = new TDataGrid(this);
    grdTags->setObjectName(QStringLiteral("grdTags"));
    grdTags->SetEditing(false);
    grdTags->SetFilterRowVisible(false);
    // The set-up's texts of each answer row.
    auto lookup = [this](const char* AField) {
        // AText arrives as the row's TAG_SETUP_ID and leaves as the named set-up field, which is
        // how three columns over one field show different texts. Without an open set-up dataset
        // the cell is blanked rather than showing the raw ID.
        return [this, AField](TGridColumn*, int, QString& AText) {
            TDataSet* setups = m_tags ? m_tags->qTagSetupForEntity() : nullptr;
            AText = setups && setups->Active()
                        ? setups->Lookup(QStringLiteral("ID"), AText, QString::fromLatin1(AField)).toString()
                        : QString();
        };
    };
    // RowRequired uses this column's cell value as the set-up ID, whatever text is displayed.
    m_setupColumn = grdTags->AddColumn(QStringLiteral("TAG_SETUP_ID"), QStringLiteral("Name"), 150, true,
                                       QStringLiteral("colName"));
    m_setupColumn->OnGetDisplayText = lookup("TAG_NAME");
    grdTags
        ->AddColumn(QStringLiteral("TAG_SETUP_ID"), QStringLiteral("Description"), 200, true,
                    QStringLiteral("colDescription"))
        ->OnGetDisplayText = lookup("DESCRIPTION");
    grdTags
        ->AddColumn(QStringLiteral("TAG_SETUP_ID"), QStringLiteral("Question"), 250, true,
                    QStringLiteral("colQuestion"))
        ->OnGetDisplayText = lookup("QUESTION_TEXT");
    grdTags->AddColumn(QStringLiteral("TAG_VALUE"), QStringLiteral("Response"), 90);
    grdTags->AddColumn(QStringLiteral("DATED"), QStringLiteral("Date"), 120);
    // A selected row keeps its selection colour even when its question is required.
    grdTags->OnGetCellStyle = [this](const TGridCellInfo& ACell, TColor& ABackground, TColor&, QFont&) {
        if (ACell.Record >= 0 && !ACell.Selected && RowRequired(ACell.Record))
            ABackground = clYellow;
    };

    cbResponse = new QComboBox(this);
    cbResponse->setObjectName(QStringLiteral("cbResponse"));
    // The empty entry must stay at index 0, because ShowResponse falls back to that index.
    cbResponse->addItem(QString(), QString());
    cbResponse->addItem(QStringLiteral("Yes"), QStringLiteral("YES"));
    cbResponse->addItem(QStringLiteral("No"), QStringLiteral("NO"));
    cbResponse->addItem(QStringLiteral("Don't Know"), QStringLiteral("DONT_KNOW"));
    btnConfirm = new QPushButton(QStringLiteral("Confirm"), this);
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    btnUpdateTags = new QPushButton(QStringLiteral("Update GDPR Marketing Tags"), this);
    btnUpdateTags->setObjectName(QStringLiteral("btnUpdateTags"));
    // Qt emits activated only for a choice made by the user, so ShowResponse setting the index
    // does not write back to the row.
    connect(cbResponse, &QComboBox::activated, this,
            [this](int AIndex) { SetResponse(cbResponse->itemData(AIndex).toString()); });
    connect(btnConfirm, &QPushButton::clicked, this, &TframeClientTag::Confirm);
    connect(btnUpdateTags, &QPushButton::clicked, this, &TframeClientTag::UpdateTags);
    connect(grdTags, &TDataGrid::FocusedRecordChanged, this, [this] { ShowResponse(); });

    auto* answer = new QHBoxLayout;
    answer->addWidget(new QLabel(QStringLiteral("Response"), this));
    answer->addWidget(cbResponse);
    answer->addWidget(btnConfirm);
    answer->addStretch();
    answer->addWidget(btnUpdateTags);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdTags);
    layout->addLayout(answer);
}

TframeClientTag::~TframeClientTag()
{
    // The grid is a child widget and is deleted by the QWidget base after m_source has gone, so it
    // must let go of the source here.
    grdTags->SetDataSource(nullptr);
    m_source->SetDataSet(nullptr);
}

// ATags is used unchecked and kept as a plain pointer: it must not be null and must outlive the
// frame.
void TframeClientTag::Bind(TdmTags* ATags, const QString& AClientNo)
{
    m_tags = ATags;
    m_clientNo = AClientNo;
    m_tags->LoadTags(AClientNo, EntityType, QString());
    m_source->SetDataSet(m_tags->qTags());
    grdTags->SetDataSource(m_source.get());
    ShowResponse();
}

void TframeClientTag::ShowResponse()
{
    TDataSet* tags = m_tags ? m_tags->qTags() : nullptr;
    const bool row = tags && tags->Active() && !tags->IsEmpty();
    // Silences the combo's change signals while it merely mirrors the row.
    const QSignalBlocker quiet(cbResponse);
    // findData gives -1 for a value outside the list, which qMax turns into the empty entry; "NO"
    // gives 2.
    cbResponse->setCurrentIndex(
        row ? qMax(0, cbResponse->findData(tags->FieldByName(QStringLiteral("TAG_VALUE"))->AsString())) : 0);
    cbResponse->setEnabled(row);
    btnConfirm->setEnabled(row);
}

void TframeClientTag::SetResponse(const QString& AValue)
{
    TDataSet* tags = m_tags ? m_tags->qTags() : nullptr;
    if (!tags || !tags->Active() || tags->IsEmpty())
        return;
    // A row already being edited or inserted is not put into edit again; the Post below then
    // completes that pending change too.
    if (tags->State() != dsEdit && tags->State() != dsInsert)
        tags->Edit();
    // The module dates a changed response itself.
    tags->FieldByName(QStringLiteral("TAG_VALUE"))->SetAsString(AValue);
    tags->Post();
    ShowResponse();
}

void TframeClientTag::Confirm()
{
    if (m_tags)
        m_tags->StampTagDate();
}

void TframeClientTag::UpdateTags()
{
    if (!m_tags)
        return;
    m_tags->PromptTags(m_clientNo, EntityType, QString(), QString(), true);
    // The answers may have changed in the window, so the combo is read from the row again.
    ShowResponse();
}

bool TframeClientTag::RowRequired(int ARecord)
{
    TDataSet* setups = m_tags ? m_tags->qTagSetupForEntity() : nullptr;
    // A set-up dataset without a REQUIRED field makes every row optional instead of raising an
    // error.
    if (!setups || !setups->Active() || !setups->FindField(QStringLiteral("REQUIRED")))
        return false;
    const QVariant setup = grdTags->CellValue(ARecord, m_setupColumn);
    return setups->Lookup(QStringLiteral("ID"), setup, QStringLiteral("REQUIRED")).toString() == QLatin1String("YES");
}

void TframeClientTag::Save()
{
    TDataSet* tags = m_tags ? m_tags->qTags() : nullptr;
    if (tags && tags->Active())
        m_tags->SaveTags();
}

// The alternative to Save: the rows are handed to the caller's batch instead of being stored by
// this call.
void TframeClientTag::AddToSave(TResolveBatch& ABatch)
{
    TDataSet* tags = m_tags ? m_tags->qTags() : nullptr;
    if (tags && tags->Active())
        m_tags->AddTagsToSave(ABatch);
}
