/*
 * A modal picker in which the grid and the picture follow one dataset cursor. A cursor move
 * arrives through the data source's change event, restarts a single-shot timer and paints whatever
 * picture the row already holds. When the timer fires, the frog list fetches the missing picture
 * and the label is painted again. The dataset stays with the caller's frog list, so the choice is
 * read from its current row after the window has closed.
 */
#include "Source/catalogue/UfrmFrogList.h"

#include "Source/catalogue/uFrogList.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmFrogList::TfrmFrogList(TFrogList* AFrogList, QWidget* AOwner)
    : TfrmQuorvelForm(AOwner), m_frogList(AFrogList), m_dataSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmFrogList"));
    SetCaption(QStringLiteral("Frog Picker"));
    setSizeGripEnabled(true);
    resize(640, 420);

    grdFrogs = new TDataGrid(this);
    grdFrogs->setObjectName(QStringLiteral("grdFrogs"));
    grdFrogs->SetEditing(false);
    grdFrogs->AddColumn(QStringLiteral("VALUE"), QStringLiteral("Name"));
    imgFrog = new QLabel(this);
    imgFrog->setObjectName(QStringLiteral("imgFrog"));
    imgFrog->setAlignment(Qt::AlignCenter);
    imgFrog->setMinimumSize(240, 240);
    btnSelect = new QPushButton(QStringLiteral("    Select    "), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnSelect, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    tmrLoadImage = new QTimer(this);
    tmrLoadImage->setObjectName(QStringLiteral("tmrLoadImage"));
    tmrLoadImage->setSingleShot(true);
    tmrLoadImage->setInterval(500);
    connect(tmrLoadImage, &QTimer::timeout, this, &TfrmFrogList::LoadCurrentImage);

    auto* panes = new QHBoxLayout;
    panes->addWidget(grdFrogs, 1);
    panes->addWidget(imgFrog, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panes, 1);
    layout->addLayout(buttons);

    // A null field means the row as a whole changed, as on a cursor move; changes to a single
    // field are passed over. The handler uses the timer and the label, so both are created before
    // the dataset is attached.
    m_dataSource->OnDataChange = [this](TObject*, TField* AField) {
        if (!AField)
            CurrentFrogChanged();
    };
    m_dataSource->SetDataSet(m_frogList->GetDataSet());
    grdFrogs->SetDataSource(m_dataSource.get());
    ShowCurrentImage();
}

TfrmFrogList::~TfrmFrogList()
{
    // The grid is a child widget and outlives the m_dataSource member, so it must let go of the
    // data source here. The handler captures this form and is cleared for the same reason.
    grdFrogs->SetDataSource(nullptr);
    m_dataSource->OnDataChange = nullptr;
}

int TfrmFrogList::PickFrog(TFrogList* AFrogList, QString& AFrogID)
{
    AFrogID.clear();
    TfrmFrogList form(AFrogList);
    const int result = form.ShowModal();
    TDataSet* frogs = AFrogList->GetDataSet();
    // OK on an empty list still returns mrOk, but the id stays empty, so a caller has to check
    // both.
    if (result == mrOk && !frogs->IsEmpty())
        AFrogID = frogs->FieldByName(QStringLiteral("ID"))->AsString();
    return result;
}

void TfrmFrogList::CurrentFrogChanged()
{
    // Restarted on every move, so a quick scroll fetches only where it stops.
    tmrLoadImage->start();
    ShowCurrentImage();
}

void TfrmFrogList::LoadCurrentImage()
{
    m_frogList->EnsureCurrentImage();
    // Storing the picture notifies like a move; that is no reason to fetch again.
    tmrLoadImage->stop();
    ShowCurrentImage();
}

void TfrmFrogList::ShowCurrentImage()
{
    TDataSet* frogs = m_frogList->GetDataSet();
    QPixmap picture;
    if (frogs->Active() && !frogs->IsEmpty())
        picture.loadFromData(frogs->FieldByName(QStringLiteral("IMAGE"))->AsBytes());
    // Missing or unreadable bytes clear the label. Otherwise the picture keeps its proportions:
    // 800 x 600 in a 240 x 240 label becomes 240 x 180.
    imgFrog->setPixmap(
        picture.isNull() ? QPixmap() : picture.scaled(imgFrog->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
