#include "UfrmQuorvelForm.h"

#include <QApplication>
#include <QClipboard>

TfrmQuorvelForm::TfrmQuorvelForm(QWidget* AOwner) : TForm(AOwner), m_securityData(new TSecurityData(this))
{
    m_securityData->setObjectName(QStringLiteral("SecurityData"));
    SetCaption(QStringLiteral("frmQuorvelForm"));
    resize(782, 530);
}

TfrmQuorvelForm::~TfrmQuorvelForm() = default;

QString TfrmQuorvelForm::GetItemName()
{
    const QString name = objectName();
    const qsizetype underscore = name.indexOf(u'_');
    return underscore < 0 ? name : name.left(underscore);
}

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
    const QString caption = GetCaption();
    return CaptionSuffix.isEmpty() ? caption : caption + u'.' + CaptionSuffix;
}

QString TfrmQuorvelForm::GetReference()
{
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
