/*
 * Lets the user choose a tag in two steps: the left list shows the groups of a template type, the
 * right one the tags of the current group. Each line carries a pointer to its registration object,
 * and those pointers, not the displayed texts, decide what is filled in and returned. ChooseTag
 * fills the groups, shows the dialog and turns the chosen registration into the tag text.
 */
#include "Source/reports/fInsertTemplateTag.h"

#include "Source/reports/uTemplate.h"
#include "vcl/StringList.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// The registration each list line stands for.
constexpr int RegistrationRole = Qt::UserRole + 1;

// Each string's attached object must be a TComponent, as the cast is not checked at run time. The
// lines hold plain pointers and own nothing, so the registrations must stay alive while the list
// is in use.
void Fill(QListWidget* AList, const TStringList& AItems)
{
    AList->clear();
    for (int i = 0; i < AItems.Count(); ++i) {
        auto* item = new QListWidgetItem(AItems.Strings(i), AList);
        // Stored as QObject* because RegistrationOf asks the variant for exactly that type.
        item->setData(RegistrationRole, QVariant::fromValue(static_cast<QObject*>(
                                            static_cast<TComponent*>(AItems.Objects(i)))));
    }
}

// Gives null for a missing line, a line without an object or an object of another class, so
// callers need only one test.
template <class T>
T* RegistrationOf(const QListWidgetItem* AItem)
{
    return AItem ? qobject_cast<T*>(AItem->data(RegistrationRole).value<QObject*>()) : nullptr;
}

} // namespace

TfrmInsertTemplateTag::TfrmInsertTemplateTag(QWidget* AParent)
    : TForm(AParent)
{
    setObjectName(QStringLiteral("frmInsertTemplateTag"));
    SetCaption(QStringLiteral("Insert Template Tag"));
    lbTemplateTagGroups = new QListWidget(this);
    lbTemplateTagGroups->setObjectName(QStringLiteral("lbTemplateTagGroups"));
    lbTemplateTags = new QListWidget(this);
    lbTemplateTags->setObjectName(QStringLiteral("lbTemplateTags"));
    auto* arrow = new QLabel(QStringLiteral("-->"), this);
    QFont bold = arrow->font();
    bold.setBold(true);
    arrow->setFont(bold);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    SetModalResultOnClick(btnOK, mrOk);
    SetModalResultOnClick(btnCancel, mrCancel);
    // Clicking the group that is already current does not change the row, so the handler below
    // stays silent; this one fills the tags again.
    connect(lbTemplateTagGroups, &QListWidget::itemClicked, this, [this] {
        if (lbTemplateTagGroups->currentItem())
            FillTags();
        UpdateOKButton();
    });
    connect(lbTemplateTagGroups, &QListWidget::currentRowChanged, this, [this] {
        FillTags();
        UpdateOKButton();
    });
    connect(lbTemplateTags, &QListWidget::currentRowChanged, this, &TfrmInsertTemplateTag::UpdateOKButton);
    connect(lbTemplateTags, &QListWidget::itemDoubleClicked, this, [this] {
        if (lbTemplateTags->currentItem())
            SetModalResult(mrOk);
    });
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Tag Group"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Tag"), this), 0, 2);
    grid->addWidget(lbTemplateTagGroups, 1, 0);
    grid->addWidget(arrow, 1, 1);
    grid->addWidget(lbTemplateTags, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    setLayout(grid);
    resize(460, 320);
}

void TfrmInsertTemplateTag::FillTagGroups()
{
    Fill(lbTemplateTagGroups, *TemplateManager()->GetTagGroups(m_identifier));
}

void TfrmInsertTemplateTag::FillTags()
{
    // Clearing first means that no tags of the previous group remain when no group is current.
    lbTemplateTags->clear();
    if (auto* group = RegistrationOf<TTemplateTagGroupRegistration>(lbTemplateTagGroups->currentItem()))
        Fill(lbTemplateTags, *group->GetTagList());
}

void TfrmInsertTemplateTag::UpdateOKButton()
{
    btnOK->setEnabled(RegistrationOf<TTemplateTagRegistration>(lbTemplateTags->currentItem()) != nullptr);
}

QString TfrmInsertTemplateTag::ChooseTag(const QString& AIdentifier)
{
    // Must be set first, because FillTagGroups reads it.
    m_identifier = AIdentifier;
    FillTagGroups();
    // Sets OK explicitly, since filling the lists need not emit a row change; with no current tag
    // it stays disabled.
    UpdateOKButton();
    if (ShowModal() != mrOk)
        return QString();
    const auto* tag = RegistrationOf<TTemplateTagRegistration>(lbTemplateTags->currentItem());
    return tag ? TTemplateManager::GetTagText(tag) : QString();
}
