/*
 * Renders a stored template in a QTextDocument held in memory and exports it as HTML or plain
 * text. BeforeRender copies the template's bytes through m_stream into m_work and loads them into
 * m_document; GetTemplateText then supplies the text and ReplaceTag edits the document in place.
 * The exporter reads that same document, so it writes whatever has been replaced by then.
 */
#include "Source/reports/uRichViewTemplate.h"

#include "texttemplates/TextTemplateDocument.h"

#include <QTextCursor>
#include <QTextDocument>

TRichViewTemplateRenderer::TRichViewTemplateRenderer(TComponent* AOwner)
    : TTemplateRenderer(AOwner)
    , m_document(new QTextDocument(this))
    , m_stream(&m_work)
{}

TRichViewTemplateRenderer::~TRichViewTemplateRenderer() = default;

void TRichViewTemplateRenderer::LoadTemplateText()
{
    // Closing and reopening puts the buffer back at position 0 over the emptied array. With no
    // active, non-empty template m_work stays empty, so an earlier template's bytes are not loaded
    // again.
    m_stream.close();
    m_work.clear();
    m_stream.open(QIODevice::ReadWrite);
    if (Template && Template->IsActive() && !Template->IsEmpty())
        Template->SaveTextToStream(m_stream);
}

void TRichViewTemplateRenderer::BeforeRender()
{
    TTemplateRenderer::BeforeRender();
    LoadTemplateText();
    TextTemplateDocument::Load(*m_document, m_work);
}

QString TRichViewTemplateRenderer::GetTemplateText(const QString& ADefaultText)
{
    const QString text = m_document->toPlainText().trimmed();
    if (!text.isEmpty())
        return text;
    // The default text is put into the document as well as returned, because ReplaceTag looks for
    // tags there.
    QTextCursor cursor(m_document);
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(QString(ADefaultText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return m_document->toPlainText();
}

void TRichViewTemplateRenderer::ReplaceTag(const TTagMatch& AMatch)
{
    // The search starts at the top and replaces one occurrence, so a tag used twice needs two
    // calls.
    QTextCursor found = m_document->find(AMatch.TagText, 0,
                                         QTextDocument::FindCaseSensitively | QTextDocument::FindWholeWords);
    if (!found.isNull())
        found.insertText(QString(AMatch.Value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

const QMetaObject* TRichViewTemplateRenderer::GetExporterClass() const
{
    return &TRichViewTemplateExporter::staticMetaObject;
}

TRichViewTemplateExporter::TRichViewTemplateExporter(TComponent* AOwner)
    : TTemplateExporter(AOwner)
{}

TRichViewTemplateRenderer* TRichViewTemplateExporter::GetRichViewRenderer() const
{
    return qobject_cast<TRichViewTemplateRenderer*>(Renderer());
}

bool TRichViewTemplateExporter::ExportHTML()
{
    TRichViewTemplateRenderer* renderer = GetRichViewRenderer();
    if (!renderer)
        return false;
    Stream().write(renderer->Document()->toHtml().toUtf8());
    return true;
}

bool TRichViewTemplateExporter::ExportText()
{
    TRichViewTemplateRenderer* renderer = GetRichViewRenderer();
    if (!renderer)
        return false;
    Stream().write(TextTemplateDocument::PlainText(*renderer->Document()).toUtf8());
    return true;
}
