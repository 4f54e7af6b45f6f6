#pragma once

#include "Common/qmClasses.h"
#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <QBuffer>
#include <QList>
#include <QPointer>
#include <QRegularExpression>

#include <memory>

class TkbmMemTable;
class TStringList;
class TTemplate;
class TTemplateExporter;
class TTemplateTagGroupRegistration;
class QIODevice;

VCL_DECLARE_EXCEPTION(ETemplateManager, Exception)

// One tag of one tag group.
class TTemplateTagRegistration : public TqmRegistration
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTemplateTagRegistration(TComponent* AOwner = nullptr);
    QString Caption;
    TTemplateTagGroupRegistration* Group = nullptr;
};

// The tags of one group, by tag name; it knows its owning group.
class TTemplateTagRegistry : public TQmRegistry
{
    Q_OBJECT
public:
    explicit TTemplateTagRegistry(TTemplateTagGroupRegistration* AGroup);
    // EqmRegistry "Template Tag "%s" already Registered".
    TTemplateTagRegistration* RegisterTag(const QString& AName, const QString& ACaption);
    TTemplateTagGroupRegistration* Group() const { return m_group; }

private:
    TTemplateTagGroupRegistration* m_group;
};

// One tag group of one template type.
class TTemplateTagGroupRegistration : public TqmRegistration
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTemplateTagGroupRegistration(TComponent* AOwner = nullptr);
    QString Caption;
    TTemplateTagRegistry* Tags() const { return m_tags; }
    TTemplateTagRegistration* AddTag(const QString& AName, const QString& ACaption);
    // Tag captions in registration order, each with its registration as object.
    std::unique_ptr<TStringList> GetTagList() const;

private:
    TTemplateTagRegistry* m_tags;
};

class TTemplateTagGroupRegistry : public TQmRegistry
{
    Q_OBJECT
public:
    explicit TTemplateTagGroupRegistry(TComponent* AOwner);
    // EqmRegistry "Template Tag Group "%s" already Registered".
    TTemplateTagGroupRegistration* RegisterTagGroup(const QString& AName, const QString& ACaption);
};

// One template type.
class TTemplateRegistration : public TqmRegistration
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTemplateRegistration(TComponent* AOwner = nullptr);
    QString Identifier() const { return Name(); }
    QString DisplayName, Description, DefaultText;
    TTemplateTagGroupRegistry* TagGroups() const { return m_groups; }
    TTemplateTagGroupRegistration* AddTagGroup(const QString& AName, const QString& ACaption);
    // Group captions in registration order, each with its registration as object.
    std::unique_ptr<TStringList> GetTagGroupList() const;

private:
    TTemplateTagGroupRegistry* m_groups;
};

class TTemplateRegistry : public TQmRegistry
{
    Q_OBJECT
public:
    explicit TTemplateRegistry(TComponent* AOwner);
    // EqmRegistry "Template "%s" already Registered".
    TTemplateRegistration* RegisterTemplate(const QString& AIdentifier, const QString& ADisplayName,
                                            const QString& ADescription, const QString& ADefaultText);
    TTemplateRegistration* Find(const QString& AIdentifier) const;
};

// The abstract provider of one tag group's values. A concrete class names its group as the
// class info "TagGroupName" (readable without an instance) and has a Q_INVOKABLE
// constructor taking the owner.
class TTemplateTagValueProvider : public TComponent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTemplateTagValueProvider(TComponent* AOwner = nullptr);
    // The class's group name; '' for a class without one (the abstract base).
    static QString GetTagGroupName(const QMetaObject* AClass);
    virtual const QMetaObject* GetDataObjectClass() const { return nullptr; }
    // A tag it does not know (names compare exactly) leaves AValue as passed in.
    virtual void GetTagValue(const QString& ATagName, QString& AValue);
    // The business object read; not owned.
    QPointer<QObject> DataObject;
};
using TTemplateTagValueProviderClass = const QMetaObject*;

class TTemplateTagValueProviderRegistration : public TqmRegistration
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTemplateTagValueProviderRegistration(TComponent* AOwner = nullptr);
    TTemplateTagValueProviderClass ProviderClass = nullptr;
};

class TTemplateTagValueProviderRegistry : public TQmRegistry
{
    Q_OBJECT
public:
    explicit TTemplateTagValueProviderRegistry(TComponent* AOwner);
    // EqmRegistry "Cannot Register abstract Template Tag Value Provider "%s"" or
    // "Template Tag Value Provider "%s" already Registered".
    TTemplateTagValueProviderRegistration* RegisterProvider(TTemplateTagValueProviderClass AClass);
    // A new provider of the group's class owned by AOwner; nullptr when none is registered.
    TTemplateTagValueProvider* CreateProvider(const QString& AGroupName, TComponent* AOwner) const;
};

// Holds the tag expression: case-sensitive, greedy.
class TTemplateTextParser : public TComponent
{
    Q_OBJECT
public:
    explicit TTemplateTextParser(TComponent* AOwner = nullptr);
    const QRegularExpression& Expression() const { return m_expression; }
    // Every match in the text, in order.
    QStringList FindTags(const QString& AText) const;

private:
    QRegularExpression m_expression;
};

struct TTagMatch
{
    QString TagText;
    QString Value;
};

class TTemplateRenderer : public TComponent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTemplateRenderer(TComponent* AOwner = nullptr);
    ~TTemplateRenderer() override;

    virtual void BeforeRender() {}
    virtual void AfterRender() {}
    // ETemplateManager on the abstract base.
    virtual QString GetTemplateText(const QString& ADefaultText);
    virtual void ReplaceTag(const TTagMatch& AMatch);
    virtual const QMetaObject* GetExporterClass() const;

    TTemplate* Template = nullptr;
    TTemplateTextParser* Parser() const { return m_parser; }
    QList<TTemplateTagValueProvider*>& Providers() { return m_providers; }
    // Made on first use, of GetExporterClass, bound to this renderer.
    TTemplateExporter* Exporter();

private:
    TTemplateTextParser* m_parser;
    QList<TTemplateTagValueProvider*> m_providers;
    TTemplateExporter* m_exporter = nullptr;
};
using TTemplateRendererClass = const QMetaObject*;

class TTemplateExporter : public TComponent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTemplateExporter(TComponent* AOwner = nullptr);
    virtual bool ExportHTML();
    virtual bool ExportText();
    // The renderer the exporter is bound to (its owner).
    TTemplateRenderer* Renderer() const;
    // Receives the output.
    QBuffer& Stream() { return m_stream; }

private:
    QByteArray m_data;
    QBuffer m_stream;
};

// Stored templates: TEMPLATE_ID, TEMPLATE_IDENTIFIER, TEMPLATE_NAME and TEMPLATE_TEXT_BLOB.
class TTemplate : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("TEMPLATE_ID"); }
    QVariant GetKeyValue() override { return GetTemplateID(); }

    // ETemplateManager "Unable to load all Templates: %s".
    void LoadAllTemplates(bool AWithTexts);
    // The no-texts query made current and closed, not opened.
    void PrepareAllTemplatesNoBlobs();
    // ETemplateManager "Unable to load Template with ID "%s": %s".
    void LoadTemplateByID(const QString& AID);
    // ETemplateManager "Unable to load Templates by Template Identifiers: %s".
    void LoadTemplatesByIdentifiers(const QStringList& AIdentifiers);
    // The condition LoadTemplatesByIdentifiers adds.
    static QString IdentifierCondition(const QStringList& AIdentifiers);

    QString GetTemplateID() { return Text(QStringLiteral("TEMPLATE_ID")); }
    QString GetTemplateIdentifier() { return Text(QStringLiteral("TEMPLATE_IDENTIFIER")); }
    QString GetTemplateName() { return Text(QStringLiteral("TEMPLATE_NAME")); }
    void SetTemplateID(const QString& AValue) { SetText(QStringLiteral("TEMPLATE_ID"), AValue); }
    void SetTemplateIdentifier(const QString& AValue) { SetText(QStringLiteral("TEMPLATE_IDENTIFIER"), AValue); }
    void SetTemplateName(const QString& AValue) { SetText(QStringLiteral("TEMPLATE_NAME"), AValue); }

    bool HasTextField();
    // ETemplateManager when the current dataset lacks TEMPLATE_TEXT_BLOB.
    void LoadTextFromStream(QIODevice& AStream);
    void SaveTextToStream(QIODevice& AStream);
    QString GetDefaultText();

private:
    void Open(const QString& AQueryName, const QVariantList& AParams);
    QString Text(const QString& AField);
    void SetText(const QString& AField, const QString& AValue);
};

// The singleton of the template catalogue.
class TTemplateManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TTemplateManager(TComponent* AOwner = nullptr);
    static TTemplateManager* GetInstance();

    std::unique_ptr<TTemplate> NewTemplate();
    TTemplateRegistration* RegisterTemplate(const QString& AIdentifier, const QString& ADisplayName,
                                            const QString& ADescription, const QString& ADefaultText);
    // ETemplateManager "Cannot Register abstract Template Renderer "%s"".
    void RegisterRenderer(TTemplateRendererClass AClass);
    TTemplateTagValueProviderRegistration* RegisterTagValueProvider(TTemplateTagValueProviderClass AClass);

    // A new kind-40 table of the types in registration order, owned by the caller.
    std::unique_ptr<TkbmMemTable> GetTemplateTypes();
    QString GetDefaultTemplateText(const QString& AIdentifier) const;
    QString GetTemplateDisplayName(const QString& AIdentifier) const;
    // ETemplateManager "Template "%s" not Registered".
    std::unique_ptr<TStringList> GetTagGroups(const QString& AIdentifier) const;
    static QString GetTagText(const TTemplateTagRegistration* ATag);

    TTemplateRegistry* Templates() const { return m_templates; }
    TTemplateTagValueProviderRegistry* Providers() const { return m_providers; }
    TTemplateRendererClass RendererClass() const { return m_rendererClass; }

private:
    TTemplateRegistry* m_templates;
    TTemplateTagValueProviderRegistry* m_providers;
    TTemplateRendererClass m_rendererClass = nullptr;
};

TTemplateManager* TemplateManager();
void RegisterTemplateTagValueProvider(TTemplateTagValueProviderClass AClass);
