/*
 * Shows the rejections of a booking in a read-only grid, with the full comments of the focused row
 * in a memo below. The grid and the memo share the caller's dataset: a focus change moves the
 * dataset's cursor first, and ShowComments then reads the current record. The dataset is not owned
 * here and must outlive the window.
 */
#include "UfrmViewRejectReason.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmViewRejectReason::TfrmViewRejectReason(TDataSet* AReasons, QWidget* AParent)
    : TfrmQuorvelForm(AParent), m_reasons(AReasons), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmViewRejectReason"));
    SetCaption(QStringLiteral("View Reject Reason"));
    resize(800, 400);
    grdReasons = new TDataGrid(this);
    grdReasons->SetEditing(false);
    const std::pair<const char*, const char*> columns[] = {{"Booking No", "BOOKING_NO"},
                                                           {"Site", "OFFERED_SITE"},
                                                           {"Name", "FULLNAME"},
                                                           {"Reason", "REASON"},
                                                           {"Offered Date Time", "OFFERED_DT"},
                                                           {"Rejected Date Time", "REPLY_DT"}};
    for (const auto& [caption, field] : columns)
        grdReasons->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption), 120);
    m_source->SetDataSet(m_reasons);
    grdReasons->SetDataSource(m_source.get());
    mmComments = new QPlainTextEdit(this);
    mmComments->setReadOnly(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    connect(ok, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    // Grid records count from 0 and dataset records from 1, so grid record 0 becomes RecNo 1. With
    // three records, 0 to 2 are accepted, while -1 or 3 leaves the cursor where it is. The cursor
    // must move before ShowComments, which knows nothing of the grid.
    connect(grdReasons, &TDataGrid::FocusedRecordChanged, this, [this](int, int ARecord) {
        if (ARecord >= 0 && ARecord < m_reasons->RecordCount())
            m_reasons->SetRecNo(ARecord + 1);
        ShowComments();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdReasons, 1);
    layout->addWidget(mmComments);
    layout->addLayout(buttons);
    // Fills the memo for the row that is current at opening, without waiting for a focus change.
    ShowComments();
}

// The grid is a child widget and is deleted after m_source, so it has to let go of the source
// here.
TfrmViewRejectReason::~TfrmViewRejectReason()
{
    grdReasons->SetDataSource(nullptr);
}

// A closed or empty dataset clears the memo, so no comments of an earlier row stay behind.
void TfrmViewRejectReason::ShowComments()
{
    mmComments->setPlainText(m_reasons->Active() && !m_reasons->IsEmpty()
                                 ? m_reasons->FieldByName(QStringLiteral("COMMENTS"))->AsString()
                                 : QString());
}
