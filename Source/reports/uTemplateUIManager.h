#pragma once

#include "Source/uimanagers/uQuorvelUIManager.h"

#include <QString>

VCL_DECLARE_EXCEPTION(ETemplateUIManager, EQuorvelUIManager)

// The e-mail template windows: the list, the type chooser, the editor and the tag chooser.
class TTemplateUIManager : public TQuorvelUIManagerOf<TTemplateUIManager, ETemplateUIManager>
{
    Q_OBJECT
public:
    explicit TTemplateUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}

    // The TEMPLATE_ID of the list's current row when it closes ('' for an empty list).
    QString ShowTemplateList(bool APickMode);
    // The TEMPLATE_ID of the edited row; an empty key makes a new template of the type.
    QString EditTemplate(const QString& AKey, const QString& AIdentifier);
    // '' when cancelled.
    QString ChooseTemplateType();
    // The chosen tag's text, '' when cancelled.
    QString ChooseTag(const QString& AIdentifier);
    QString CreateTemplate();
};

TTemplateUIManager* TemplateUIManager();
