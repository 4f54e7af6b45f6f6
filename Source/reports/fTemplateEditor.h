#pragma once

#include "ui/Forms.h"

#include <QBuffer>
#include <QTextEdit>

#include <memory>

class QAction;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QMenuBar;
class QStatusBar;
class QToolBar;
class TTemplate;

// The editor's document: pasting inserts the clipboard's text only, never pictures or formats.
class TTemplateTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData* ASource) const override;
    void insertFromMimeData(const QMimeData* ASource) override;
};

// "Template Editor": one stored template's name and rich-text document.
class TfrmTemplateEditor : public TForm
{
    Q_OBJECT
public:
    explicit TfrmTemplateEditor(QWidget* AParent = nullptr);
    ~TfrmTemplateEditor() override;

    // The TEMPLATE_ID of the row edited; an empty key makes a new row of the type.
    QString EditTemplate(const QString& AKey, const QString& AIdentifier);
    void LoadTemplate();
    void SaveTemplate();
    void InsertTag();
    void InsertDefaultTextIfEmpty();
    // False when the user keeps the window open.
    bool ConfirmClose();
    bool Modified() const;
    // The document written to a file the user names: HTML, or plain text for ".txt".
    bool ExportDocument();

    QLineEdit* edtTemplateName = nullptr;
    TTemplateTextEdit* RichViewEdit1 = nullptr;
    QMenuBar* mnuMain = nullptr;
    QToolBar* tbMain = nullptr;
    QToolBar* tbFormatting = nullptr;
    QToolBar* tbFont = nullptr;
    QFontComboBox* cmbFont = nullptr;
    QComboBox* cmbFontSize = nullptr;
    QStatusBar* sbMain = nullptr;
    QAction* actSave = nullptr;
    QAction* actInsertTag = nullptr;
    QAction* actExit = nullptr;

    TTemplate* Template() const { return m_template.get(); }

protected:
    void done(int AResult) override;

private:
    void NewTemplateRow();
    void ShowTemplate();
    void LoadDocument();
    void BuildActions();
    void InsertPicture();
    void InsertTable();
    void InsertHyperlink();
    void Find(bool AReplace);
    void PrintPreview();
    void Print();
    void CurrentFormatChanged(const QTextCharFormat& AFormat);

    std::unique_ptr<TTemplate> m_template;
    QByteArray m_work;
    QString m_key, m_identifier;
    bool m_nameChanged = false;
    bool m_updatingFont = false;
    bool m_closing = false;
    QString m_lastFind;
};
