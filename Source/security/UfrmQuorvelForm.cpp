/*
 * Gives a window its security identity and the keys that open the policy administration. The
 * identity methods derive the item name, caption and record texts from the object name, the
 * caption and the security data. FormKeyDown sends Ctrl+F9 to Ctrl+F11 to the log-in dialog and
 * the two editors. Both editors keep one order: check the setup right, refresh the tables, take a
 * TPolicyEdit snapshot, run the dialog, save. Leaving before the save, by cancel or by exception,
 * makes the snapshot's destructor put the tables back.
 */
#include "UfrmQuorvelForm.h"

#include "uilFormPolicyDlg.h"
#include "uilLoginDlg.h"
#include "uilSecurityDlg.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "middleware/mwClientQuery.h"

#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QKeyEvent>

namespace {

// One edit of policy tables: unless it is saved, the tables go back to what was read.
class TPolicyEdit
{
public:
    explicit TPolicyEdit(const QList<TMWClientQuery*>& ATables) : m_tables(ATables)
    {
        // An inactive table is recorded as an empty array, which the destructor later reads as
        // "close it again". The entries stay parallel to m_tables.
        for (TMWClientQuery* t : m_tables)
            m_read.append(t->Active() ? t->SaveToByteArray() : QByteArray());
    }
    ~TPolicyEdit()
    {
        if (m_saved)
            return;
        for (qsizetype i = 0; i < m_tables.size(); ++i) {
            TMWClientQuery* t = m_tables[i];
            // A row still being edited or inserted is dropped first, so that the table is in
            // browse state when it is emptied and reloaded.
            if (t->Active() && (t->State() == dsEdit || t->State() == dsInsert))
                t->Cancel();
            if (m_read[i].isEmpty()) {
                t->Close();
                continue;
            }
            t->EmptyTable();
            t->LoadFromByteArray(m_read[i]);
            t->CheckPoint();
        }
    }
    TPolicyEdit(const TPolicyEdit&) = delete;
    TPolicyEdit& operator=(const TPolicyEdit&) = delete;

    // m_saved is set last: when Resolve throws, it is still false and the destructor restores the
    // tables.
    void Save(TMWClientTransactionResolver* AResolver)
    {
        QList<TkbmCustomMemTable*> tables(m_tables.begin(), m_tables.end());
        AResolver->Resolve(tables);
        for (TMWClientQuery* t : m_tables)
            if (t->Active())
                t->CheckPoint();
        m_saved = true;
    }

private:
    QList<TMWClientQuery*> m_tables;
    QList<QByteArray> m_read;
    bool m_saved = false;
};

// Throws rather than returning null, so the editors can use the cache without a check of their
// own.
TGlobalCC* PolicyCache()
{
    TGlobalCC* cache = GlobalCC();
    if (!cache)
        throw EQVException(QStringLiteral("The lookup tables are not loaded"));
    return cache;
}

} // namespace

TfrmQuorvelForm::TfrmQuorvelForm(QWidget* AOwner) : TForm(AOwner), m_securityData(new TSecurityData(this))
{
    m_securityData->setObjectName(QStringLiteral("SecurityData"));
    SetCaption(QStringLiteral("frmQuorvelForm"));
    resize(782, 530);
}

TfrmQuorvelForm::~TfrmQuorvelForm() = default;

// For example "frmBooking_2" gives "frmBooking"; a name without "_" is returned whole.
QString TfrmQuorvelForm::GetItemName()
{
    const QString name = objectName();
    const qsizetype underscore = name.indexOf(u'_');
    return underscore < 0 ? name : name.left(underscore);
}

// The text after the colon is cut before the underscores go: "Credit_Card: A_1" becomes
// "CreditCard:".
QString TfrmQuorvelForm::GetCaption()
{
    QString caption = Caption();
    const qsizetype colon = caption.indexOf(u':');
    if (colon >= 0)
        caption = caption.left(colon + 1);
    return caption.remove(u'_');
}

QString TfrmQuorvelForm::GetFullCaption()
{
    // With the caption "Booking: 7" and the suffix "B1" the result is "Booking:.B1".
    const QString caption = GetCaption();
    return CaptionSuffix.isEmpty() ? caption : caption + u'.' + CaptionSuffix;
}

QString TfrmQuorvelForm::GetReference()
{
    // An empty override means "not set", so a window cannot blank the default text by assigning an
    // empty string.
    return Reference.isEmpty() ? m_securityData->Reference : Reference;
}

QString TfrmQuorvelForm::GetTopicId()
{
    return TopicId.isEmpty() ? m_securityData->TopicId : TopicId;
}

QString TfrmQuorvelForm::GetTopic()
{
    return Topic.isEmpty() ? m_securityData->Topic : Topic;
}

void TfrmQuorvelForm::CopyToClipboard(const QString& AText)
{
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setText(AText);
}

void TfrmQuorvelForm::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TForm::FormKeyDown(key, shift);
    if (!(shift & Qt::ControlModifier) || key < Qt::Key_F8 || key > Qt::Key_F11)
        return;
    TGlobalCC* cache = GlobalCC();
    if (!cache || !cache->SecurityAdminEnabled())
        return;
    const int pressed = key;
    // Zero marks the key as used, which keyPressEvent tests. F8 is used up as well, though it does
    // nothing.
    key = 0;
    switch (pressed) {
    case Qt::Key_F9: ShowPolicyLogin(); break;
    case Qt::Key_F10: EditFormPolicy(); break;
    case Qt::Key_F11: EditUsersAndGroups(); break;
    default: // F8: the policy restricts nothing while its manager is not active
        break;
    }
}

void TfrmQuorvelForm::keyPressEvent(QKeyEvent* AEvent)
{
    if (!KeyPreview()) {
        int key = AEvent->key();
        FormKeyDown(key, AEvent->modifiers());
        if (key == 0) {
            AEvent->accept();
            return;
        }
    }
    TForm::keyPressEvent(AEvent);
}

void TfrmQuorvelForm::ShowPolicyLogin()
{
    TuilLoginDlg dialog(this);
    dialog.Execute();
}

bool TfrmQuorvelForm::EditFormPolicy()
{
    TGlobalCC* cache = PolicyCache();
    if (!TdmSecurity::CheckSecuritySetupRight(QStringLiteral("Form Policy")))
        return false;
    // The refresh comes before the snapshot, so a cancelled edit returns to the freshly read rows
    // and not to older cached ones.
    cache->RefreshSecurityPack();
    TPolicyEdit edit({cache->qPermissions});
    {
        // The inner block destroys the dialog before the tables are saved or rolled back under it.
        TuilFormPolicyDlg dialog(cache->qPermissions, GetItemName(), this);
        if (!dialog.Execute())
            return false;
    }
    edit.Save(cache->kbmMWClientTransactionResolver1());
    return true;
}

bool TfrmQuorvelForm::EditUsersAndGroups()
{
    TGlobalCC* cache = PolicyCache();
    if (!TdmSecurity::CheckSecuritySetupRight(QStringLiteral("Security Settings")))
        return false;
    cache->RefreshSecurityPack();
    // The five tables form one edit: they are resolved in a single call and, without a save,
    // restored together.
    TPolicyEdit edit({cache->qGroupAccess, cache->qGroupMembers, cache->qGroups, cache->qSecUser, cache->qUserAccess});
    {
        TSecurityPackTables tables;
        tables.Users = cache->qSecUser;
        tables.UserAccess = cache->qUserAccess;
        tables.Groups = cache->qGroups;
        tables.GroupAccess = cache->qGroupAccess;
        tables.Members = cache->qGroupMembers;
        TuilSecurityDlg dialog(tables, this);
        if (!dialog.Execute())
            return false;
    }
    edit.Save(cache->kbmMWClientTransactionResolver1());
    return true;
}
