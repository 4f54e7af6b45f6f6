#pragma once

#include "ui/Forms.h"

class QListWidget;
class QPushButton;

// "Insert Template Tag": the tag groups of a template type, then the tags of the chosen group.
class TfrmInsertTemplateTag : public TForm
{
    Q_OBJECT
public:
    explicit TfrmInsertTemplateTag(QWidget* AParent = nullptr);

    // The chosen tag's text on OK, else ''. ETemplateManager for an unregistered type.
    QString ChooseTag(const QString& AIdentifier);
    void FillTagGroups();
    void FillTags();
    void UpdateOKButton();

    QListWidget* lbTemplateTagGroups = nullptr;
    QListWidget* lbTemplateTags = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QString m_identifier;
};
