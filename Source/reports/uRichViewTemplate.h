#pragma once

#include "Source/reports/uTemplate.h"

#include <QBuffer>

class QTextDocument;

// The renderer over a QTextDocument (no window): loads the stored document, gives its
// text, replaces tags in it; the exporter writes it as HTML or plain text.
class TRichViewTemplateRenderer : public TTemplateRenderer
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRichViewTemplateRenderer(TComponent* AOwner = nullptr);
    ~TRichViewTemplateRenderer() override;

    void BeforeRender() override;
    QString GetTemplateText(const QString& ADefaultText) override;
    void ReplaceTag(const TTagMatch& AMatch) override;
    const QMetaObject* GetExporterClass() const override;

    // Empties the work stream and copies the template's stored document into it.
    void LoadTemplateText();
    QTextDocument* Document() const { return m_document; }

private:
    QTextDocument* m_document;
    QByteArray m_work;
    QBuffer m_stream;
};

class TRichViewTemplateExporter : public TTemplateExporter
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRichViewTemplateExporter(TComponent* AOwner = nullptr);
    // False, writing nothing, when the renderer is of another class.
    bool ExportHTML() override;
    bool ExportText() override;
    TRichViewTemplateRenderer* GetRichViewRenderer() const;
};
