/*
 * Opens the e-mail template windows. Each call puts its form on the stack, hands over to it and
 * returns the string it gives back, so no window outlives its call and a caller only deals with
 * keys and texts. CreateTemplate chains two windows, feeding the type picked in the chooser to the
 * editor.
 */
#include "Source/reports/uTemplateUIManager.h"

#include "Source/reports/fChooseTemplateType.h"
#include "Source/reports/fInsertTemplateTag.h"
#include "Source/reports/fTemplateEditor.h"
#include "Source/reports/fTemplateList.h"

TTemplateUIManager* TemplateUIManager()
{
    return TTemplateUIManager::GetInstance();
}

QString TTemplateUIManager::ShowTemplateList(bool APickMode)
{
    QString result;
    TfrmTemplateList form;
    result = form.ShowList(APickMode);
    return result;
}

QString TTemplateUIManager::EditTemplate(const QString& AKey, const QString& AIdentifier)
{
    QString result;
    TfrmTemplateEditor form;
    result = form.EditTemplate(AKey, AIdentifier);
    return result;
}

QString TTemplateUIManager::ChooseTemplateType()
{
    QString result;
    TfrmChooseTemplateType form;
    result = form.ChooseTemplateType();
    return result;
}

QString TTemplateUIManager::ChooseTag(const QString& AIdentifier)
{
    QString result;
    TfrmInsertTemplateTag form;
    result = form.ChooseTag(AIdentifier);
    return result;
}

QString TTemplateUIManager::CreateTemplate()
{
    // An empty type means the chooser was cancelled, so the editor is not opened and the caller
    // gets an empty string too.
    const QString identifier = ChooseTemplateType();
    return identifier.isEmpty() ? QString() : EditTemplate(QString(), identifier);
}
