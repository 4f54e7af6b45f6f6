/*
 * Edits users, groups, their permissions and the membership on three pages, with one table frame
 * for each of five datasets. The constructor builds the pages and tells each frame its columns,
 * the key fields to ask for and, where needed, how to complete a new row. The frames write
 * straight into the caller's datasets, so OK has only to post what is still open and a cancelled
 * dialog to cancel it; saving is left to the caller. Both ways go through the list that Frames()
 * gives.
 */
#include "uilSecurityDlg.h"

#include "uSecurityTableFrame.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/PageControl.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The next group number: one above the highest there is.
void NumberNewGroup(TDataSet* AGroups)
{
    TField* id = AGroups->FieldByName(QStringLiteral("GROUPID"));
    int highest = 0;
    // Rows are read by number, so the loop does not have to move the cursor off the row being
    // inserted.
    for (int row = 0; row < AGroups->RecordCount(); ++row) {
        const QVariant value = AGroups->RowValue(row, id);
        // Rows without a number are passed over, as the new row itself may be.
        if (value.isValid() && !value.isNull())
            highest = std::max(highest, value.toInt());
    }
    // Numbers 1, 4 and none give 5; a table without numbers gives 1.
    id->SetAsInteger(highest + 1);
}

} // namespace

TuilSecurityDlg::TuilSecurityDlg(const TSecurityPackTables& ATables, QWidget* AParent) : TForm(AParent)
{
    setObjectName(QStringLiteral("uilSecurityDlg"));
    SetCaption(QStringLiteral("Security Settings"));
    pcSecurity = new TPageControl(this);
    pcSecurity->setObjectName(QStringLiteral("pcSecurity"));
    auto page = [this](const QString& ACaption, const char* AName) {
        TTabSheet* sheet = pcSecurity->AddPage(ACaption, QString::fromLatin1(AName));
        // The frame lambda adds to this layout, so for a page without one it would use a null
        // pointer.
        new QVBoxLayout(sheet);
        return sheet;
    };
    auto frame = [](TTabSheet* APage, TDataSet* ADataSet, const char* AName, const QString& ACaption) {
        auto* f = new TSecurityTableFrame(ADataSet, QString::fromLatin1(AName), ACaption, APage);
        APage->layout()->addWidget(f);
        return f;
    };

    TTabSheet* users = page(QStringLiteral("Users"), "tsUsers");
    fraUsers = frame(users, ATables.Users, "Users", QStringLiteral("Users"));
    // The key column is read-only: its value comes from the question on Add.
    fraUsers->AddColumn(QStringLiteral("LOGINNAME"), QStringLiteral("Login Name"), true);
    fraUsers->AddColumn(QStringLiteral("FULLNAME"), QStringLiteral("Full Name"));
    fraUsers->AddColumn(QStringLiteral("ENABLED"), QStringLiteral("Enabled"));
    fraUsers->AddColumn(QStringLiteral("LASTACCESS"), QStringLiteral("Last Access"), true);
    fraUsers->AskOnAdd(QStringLiteral("LOGINNAME"), QStringLiteral("Login Name"));
    fraUsers->OnNewRow = [](TDataSet* ADataSet) {
        // FindField, so that a table without the ENABLED column is let through.
        if (TField* enabled = ADataSet->FindField(QStringLiteral("ENABLED")))
            enabled->SetAsInteger(-1);
    };
    fraUserAccess = frame(users, ATables.UserAccess, "UserAccess", QStringLiteral("User Permissions"));
    fraUserAccess->AddColumn(QStringLiteral("LOGINNAME"), QStringLiteral("Login Name"), true);
    fraUserAccess->AddColumn(QStringLiteral("PERMISSION"), QStringLiteral("Permission"), true);
    // Two questions make the pair the key, so a login may have many permissions, but Add does not
    // enter the same one twice.
    fraUserAccess->AskOnAdd(QStringLiteral("LOGINNAME"), QStringLiteral("Login Name"));
    fraUserAccess->AskOnAdd(QStringLiteral("PERMISSION"), QStringLiteral("Permission"));

    TTabSheet* groups = page(QStringLiteral("Groups"), "tsGroups");
    fraGroups = frame(groups, ATables.Groups, "Groups", QStringLiteral("Groups"));
    fraGroups->AddColumn(QStringLiteral("GROUPNAME"), QStringLiteral("Group Name"));
    fraGroups->AddColumn(QStringLiteral("DESCRIPTION"), QStringLiteral("Description"));
    fraGroups->AskOnAdd(QStringLiteral("GROUPNAME"), QStringLiteral("Group Name"));
    // Called after the group name is set and before the post, so a row is stored with its number
    // already in it.
    fraGroups->OnNewRow = NumberNewGroup;
    fraGroupAccess = frame(groups, ATables.GroupAccess, "GroupAccess", QStringLiteral("Group Permissions"));
    fraGroupAccess->AddColumn(QStringLiteral("GROUPNAME"), QStringLiteral("Group Name"), true);
    fraGroupAccess->AddColumn(QStringLiteral("PERMISSION"), QStringLiteral("Permission"), true);
    fraGroupAccess->AskOnAdd(QStringLiteral("GROUPNAME"), QStringLiteral("Group Name"));
    fraGroupAccess->AskOnAdd(QStringLiteral("PERMISSION"), QStringLiteral("Permission"));

    TTabSheet* members = page(QStringLiteral("Membership"), "tsMembership");
    fraMembers = frame(members, ATables.Members, "Members", QStringLiteral("Membership"));
    fraMembers->AddColumn(QStringLiteral("USERNAME"), QStringLiteral("User Name"), true);
    fraMembers->AddColumn(QStringLiteral("GROUPNAME"), QStringLiteral("Group Name"), true);
    fraMembers->AskOnAdd(QStringLiteral("USERNAME"), QStringLiteral("User Name"));
    fraMembers->AskOnAdd(QStringLiteral("GROUPNAME"), QStringLiteral("Group Name"));

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // Each dataset can hold an open edit of its own, whichever page is in front.
        for (TSecurityTableFrame* f : Frames())
            f->PostPending();
        SetModalResult(mrOk);
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcSecurity);
    layout->addLayout(buttons);
    resize(640, 480);
}

QList<TSecurityTableFrame*> TuilSecurityDlg::Frames() const
{
    // A frame missing here would be neither posted on OK nor cancelled otherwise, so a new frame
    // has to be added.
    return {fraUsers, fraUserAccess, fraGroups, fraGroupAccess, fraMembers};
}

bool TuilSecurityDlg::Execute()
{
    const bool ok = ShowModal() == mrOk;
    if (!ok) {
        for (TSecurityTableFrame* f : Frames()) {
            // A table left out of TSecurityPackTables is null here.
            TDataSet* ds = f->DataSource()->DataSet();
            if (ds && ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert))
                ds->Cancel();
        }
    }
    return ok;
}
