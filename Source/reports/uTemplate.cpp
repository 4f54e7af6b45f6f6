/*
 * Holds the machinery for text templates: the catalogue of template types, the access to stored
 * templates, and the base classes for rendering and export. Registrations form a tree, from the
 * manager's template registry through tag groups to tags, and each level refuses a name it already
 * has. A separate registry maps a tag group's name to the provider class for its values, which is
 * instantiated on request through Qt's meta-object system. A renderer owns a parser that lists the
 * tags in a text, and makes its exporter on first use.
 */
#include "Source/reports/uTemplate.h"

#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "texttemplates/TextTemplateCatalogue.h"
#include "vcl/StringList.h"

#include <QMetaClassInfo>

namespace {

// The steps shared by the registries here. The name is checked before anything is created, and
// AMessage needs a %1 to take it. The cast is unchecked, so T must be the class whose meta-object
// the registry was constructed with. If naming or adding throws, the new object is deleted here
// and the exception goes on to the caller.
template <class T>
T* Registered(TQmRegistry& ARegistry, const QString& AName, const QString& AMessage)
{
    if (ARegistry.IsRegistered(AName))
        throw EqmRegistry(AMessage.arg(AName));
    auto* registration = static_cast<T*>(ARegistry.CreateRegistration());
    try {
        registration->SetName(AName);
        registration->SetRegistry(&ARegistry);
        ARegistry.AddRegistration(AName, registration);
    } catch (...) {
        delete registration;
        throw;
    }
    return registration;
}

// Pairs each caption with its registration, in registry order. The objects are the registry's own,
// not copies, so the list is of use only while the registry lives.
std::unique_ptr<TStringList> CaptionList(const TQmRegistry& ARegistry, QString (*ACaption)(TqmRegistration*))
{
    auto list = std::make_unique<TStringList>();
    for (int i = 0; i < ARegistry.GetCount(); ++i)
        list->AddObject(ACaption(ARegistry.GetRegistration(i)), ARegistry.GetRegistration(i));
    return list;
}

} // namespace

// ---------------------------------------------------------------- registrations

TTemplateTagRegistration::TTemplateTagRegistration(TComponent* AOwner)
    : TqmRegistration(AOwner)
{}

// The meta-object names the class of the entries and has to agree with the type RegisterTag gives
// to Registered.
TTemplateTagRegistry::TTemplateTagRegistry(TTemplateTagGroupRegistration* AGroup)
    : TQmRegistry(AGroup, &TTemplateTagRegistration::staticMetaObject)
    , m_group(AGroup)
{}

TTemplateTagRegistration* TTemplateTagRegistry::RegisterTag(const QString& AName, const QString& ACaption)
{
    auto* tag = Registered<TTemplateTagRegistration>(*this, AName, QStringLiteral("Template Tag \"%1\" already Registered"));
    tag->Caption = ACaption;
    // GetTagText builds a tag's text from the group's name as well as the tag's, so it relies on
    // this link.
    tag->Group = m_group;
    return tag;
}

TTemplateTagGroupRegistration::TTemplateTagGroupRegistration(TComponent* AOwner)
    : TqmRegistration(AOwner)
    , m_tags(new TTemplateTagRegistry(this))
{}

TTemplateTagRegistration* TTemplateTagGroupRegistration::AddTag(const QString& AName, const QString& ACaption)
{
    return m_tags->RegisterTag(AName, ACaption);
}

std::unique_ptr<TStringList> TTemplateTagGroupRegistration::GetTagList() const
{
    return CaptionList(*m_tags, [](TqmRegistration* r) { return static_cast<TTemplateTagRegistration*>(r)->Caption; });
}

TTemplateTagGroupRegistry::TTemplateTagGroupRegistry(TComponent* AOwner)
    : TQmRegistry(AOwner, &TTemplateTagGroupRegistration::staticMetaObject)
{}

TTemplateTagGroupRegistration* TTemplateTagGroupRegistry::RegisterTagGroup(const QString& AName, const QString& ACaption)
{
    auto* group = Registered<TTemplateTagGroupRegistration>(*this, AName,
                                                            QStringLiteral("Template Tag Group \"%1\" already Registered"));
    group->Caption = ACaption;
    return group;
}

TTemplateRegistration::TTemplateRegistration(TComponent* AOwner)
    : TqmRegistration(AOwner)
    , m_groups(new TTemplateTagGroupRegistry(this))
{}

TTemplateTagGroupRegistration* TTemplateRegistration::AddTagGroup(const QString& AName, const QString& ACaption)
{
    return m_groups->RegisterTagGroup(AName, ACaption);
}

std::unique_ptr<TStringList> TTemplateRegistration::GetTagGroupList() const
{
    return CaptionList(*m_groups,
                       [](TqmRegistration* r) { return static_cast<TTemplateTagGroupRegistration*>(r)->Caption; });
}

TTemplateRegistry::TTemplateRegistry(TComponent* AOwner)
    : TQmRegistry(AOwner, &TTemplateRegistration::staticMetaObject)
{}

// The new type is returned so that the caller can build the tree downwards: AddTagGroup on the
// type gives a group, and AddTag on the group gives a tag. A duplicate identifier throws before
// any of the fields are set.
TTemplateRegistration* TTemplateRegistry::RegisterTemplate(const QString& AIdentifier, const QString& ADisplayName,
                                                           const QString& ADescription, const QString& ADefaultText)
{
    auto* type = Registered<TTemplateRegistration>(*this, AIdentifier, QStringLiteral("Template \"%1\" already Registered"));
    type->DisplayName = ADisplayName;
    type->Description = ADescription;
    type->DefaultText = ADefaultText;
    return type;
}

TTemplateRegistration* TTemplateRegistry::Find(const QString& AIdentifier) const
{
    return static_cast<TTemplateRegistration*>(FindRegistration(AIdentifier));
}

// ---------------------------------------------------------------- providers

TTemplateTagValueProvider::TTemplateTagValueProvider(TComponent* AOwner)
    : TComponent(AOwner)
{}

// Reads the name from the class's own Q_CLASSINFO entry, so no instance is needed. One comparison
// covers two cases, because indexOfClassInfo gives -1 for a missing entry and a base's entries are
// numbered below the class's offset. With an offset of 1, index 0 is inherited and yields an empty
// name, while index 1 is the class's own.
QString TTemplateTagValueProvider::GetTagGroupName(const QMetaObject* AClass)
{
    // An entry inherited from a base does not name the class's group.
    if (!AClass || AClass->indexOfClassInfo("TagGroupName") < AClass->classInfoOffset())
        return QString();
    return QString::fromLatin1(AClass->classInfo(AClass->indexOfClassInfo("TagGroupName")).value());
}

// A provider class that does not override this still compiles and can be registered; the gap shows
// as an exception on the first call.
void TTemplateTagValueProvider::GetTagValue(const QString&, QString&)
{
    throw Exception(QStringLiteral("Abstract Error"));
}

TTemplateTagValueProviderRegistration::TTemplateTagValueProviderRegistration(TComponent* AOwner)
    : TqmRegistration(AOwner)
{}

TTemplateTagValueProviderRegistry::TTemplateTagValueProviderRegistry(TComponent* AOwner)
    : TQmRegistry(AOwner, &TTemplateTagValueProviderRegistration::staticMetaObject)
{}

// Providers are keyed by tag group and not by class, so a group has one provider and a second
// class for the same group is refused.
TTemplateTagValueProviderRegistration* TTemplateTagValueProviderRegistry::RegisterProvider(
    TTemplateTagValueProviderClass AClass)
{
    const QString className = QString::fromLatin1(AClass->className());
    if (AClass == &TTemplateTagValueProvider::staticMetaObject)
        throw EqmRegistry(QStringLiteral("Cannot Register abstract Template Tag Value Provider \"%1\"").arg(className));
    const QString group = TTemplateTagValueProvider::GetTagGroupName(AClass);
    // Checked ahead of Registered so that the message names the class; Registered itself would put
    // in the group name.
    if (IsRegistered(group))
        throw EqmRegistry(QStringLiteral("Template Tag Value Provider \"%1\" already Registered").arg(className));
    auto* registration = Registered<TTemplateTagValueProviderRegistration>(*this, group, QStringLiteral("%1"));
    registration->ProviderClass = AClass;
    return registration;
}

// Gives null when the group has no provider. newInstance works only with a constructor marked
// Q_INVOKABLE that takes a TComponent*; for a class without one it returns null, and so does this
// method. Callers therefore have to check the result in either case.
TTemplateTagValueProvider* TTemplateTagValueProviderRegistry::CreateProvider(const QString& AGroupName,
                                                                           TComponent* AOwner) const
{
    auto* registration = static_cast<TTemplateTagValueProviderRegistration*>(FindRegistration(AGroupName));
    if (!registration)
        return nullptr;
    return qobject_cast<TTemplateTagValueProvider*>(
        registration->ProviderClass->newInstance(Q_ARG(TComponent*, AOwner)));
}

// ---------------------------------------------------------------- parser, renderer, exporter

TTemplateTextParser::TTemplateTextParser(TComponent* AOwner)
    : TComponent(AOwner)
    , m_expression(TextTemplateCatalogue::TagExpression())
{}

// Returns the first capture group of each match, not the whole match, in the order of the text. A
// tag that occurs twice is listed twice.
QStringList TTemplateTextParser::FindTags(const QString& AText) const
{
    QStringList tags;
    for (auto it = m_expression.globalMatch(AText); it.hasNext();)
        tags << it.next().captured(1);
    return tags;
}

TTemplateRenderer::TTemplateRenderer(TComponent* AOwner)
    : TComponent(AOwner)
    , m_parser(new TTemplateTextParser(this))
{}

TTemplateRenderer::~TTemplateRenderer() = default;

QString TTemplateRenderer::GetTemplateText(const QString&)
{
    throw Exception(QStringLiteral("Abstract Error"));
}

void TTemplateRenderer::ReplaceTag(const TTagMatch&)
{
    throw Exception(QStringLiteral("Abstract Error"));
}

const QMetaObject* TTemplateRenderer::GetExporterClass() const
{
    throw Exception(QStringLiteral("Abstract Error"));
}

// Created on first use and then kept. The renderer passes itself as owner, which is how the
// exporter's Renderer() finds its way back. If the instance cannot be made, m_exporter stays null
// and the next call tries again.
TTemplateExporter* TTemplateRenderer::Exporter()
{
    if (!m_exporter)
        m_exporter = qobject_cast<TTemplateExporter*>(GetExporterClass()->newInstance(Q_ARG(TComponent*, this)));
    return m_exporter;
}

TTemplateExporter::TTemplateExporter(TComponent* AOwner)
    : TComponent(AOwner)
    , m_stream(&m_data)
{
    // Opened once for the exporter's whole life, so that the export methods can write without
    // opening anything.
    m_stream.open(QIODevice::ReadWrite);
}

bool TTemplateExporter::ExportHTML()
{
    throw Exception(QStringLiteral("Abstract Error"));
}

bool TTemplateExporter::ExportText()
{
    throw Exception(QStringLiteral("Abstract Error"));
}

// Gives null when the exporter's parent is not a renderer, so an override has to check before
// using it.
TTemplateRenderer* TTemplateExporter::Renderer() const
{
    return qobject_cast<TTemplateRenderer*>(parent());
}

// ---------------------------------------------------------------- stored templates

void TTemplate::Open(const QString& AQueryName, const QVariantList& AParams)
{
    TQuorvelDataProvider* p = GetDataProvider();
    TDataSet* ds = p->SelectDataset(AQueryName, QString(), false);
    // Closed first so that a dataset left open by an earlier load is fetched again with the new
    // parameters.
    ds->Close();
    p->OpenWithParams(ds, AParams);
}

void TTemplate::PrepareAllTemplatesNoBlobs()
{
    // Selects the query and leaves it closed; opening it is a separate step.
    GetDataProvider()->SelectDataset(QStringLiteral("TTemplate.LoadAllTemplatesNoBlobs"), QString(), false)->Close();
}

// The choice of query decides whether TEMPLATE_TEXT_BLOB is among the fields. After a load without
// texts, LoadTextFromStream and SaveTextToStream throw.
void TTemplate::LoadAllTemplates(bool AWithTexts)
{
    try {
        Open(AWithTexts ? QStringLiteral("TTemplate.LoadAllTemplatesWithBlobs")
                        : QStringLiteral("TTemplate.LoadAllTemplatesNoBlobs"),
             {});
    } catch (const Exception& e) {
        // Rethrown under the module's own exception type with the cause in the message, so callers
        // of the load methods can catch ETemplateManager alone.
        throw ETemplateManager(QStringLiteral("Unable to load all Templates: %1").arg(e.Message()));
    }
}

void TTemplate::LoadTemplateByID(const QString& AID)
{
    try {
        Open(QStringLiteral("TTemplate.LoadTemplateByID"), {AID});
    } catch (const Exception& e) {
        throw ETemplateManager(QStringLiteral("Unable to load Template with ID \"%1\": %2").arg(AID, e.Message()));
    }
}

// Builds one term per identifier: A and O'B give (TEMPLATE_IDENTIFIER = 'A') OR
// (TEMPLATE_IDENTIFIER = 'O''B'). Doubling the apostrophe keeps it inside the SQL literal. An
// empty list gives an empty string, which the caller has to handle itself.
QString TTemplate::IdentifierCondition(const QStringList& AIdentifiers)
{
    QStringList terms;
    for (QString identifier : AIdentifiers)
        terms << QStringLiteral("(TEMPLATE_IDENTIFIER = '") + identifier.replace(u'\'', QStringLiteral("''"))
                     + QStringLiteral("')");
    return terms.join(QStringLiteral(" OR "));
}

void TTemplate::LoadTemplatesByIdentifiers(const QStringList& AIdentifiers)
{
    try {
        const QString name = QStringLiteral("TTemplate.LoadAllTemplatesNoBlobs");
        // The condition is worked into the query's statement, which takes a TMWClientQuery; a
        // dataset of another kind ends in an exception.
        auto* query = qobject_cast<TMWClientQuery*>(GetDataProvider()->SelectDataset(name, QString(), false));
        if (!query)
            throw ETemplateManager(QStringLiteral("The templates query is not a server query"));
        // Closed before its statement is prepared anew. The parentheses put around the joined
        // terms keep the ORs together as a single condition.
        query->Close();
        // An empty list matches no row rather than every row.
        QuorvelDataLayer()->PrepareQuery(query, name,
                                         AIdentifiers.isEmpty() ? QStringLiteral("1 = 0")
                                                                : QStringLiteral("(") + IdentifierCondition(AIdentifiers)
                                                                      + QStringLiteral(")"));
        // No parameters are passed, because the identifiers already stand in the condition as
        // literals.
        GetDataProvider()->OpenWithParams(query, {});
    } catch (const Exception& e) {
        throw ETemplateManager(QStringLiteral("Unable to load Templates by Template Identifiers: %1").arg(e.Message()));
    }
}

// Reads a field of the current row without throwing for absent data: no dataset, a closed one, no
// row, an unknown field and a null all give an empty string, so the caller cannot tell these
// apart.
QString TTemplate::Text(const QString& AField)
{
    TDataSet* ds = GetDataset();
    // A row being appended counts, though the dataset holds no posted row yet.
    if (!ds || !ds->Active() || (ds->IsEmpty() && ds->State() != dsInsert))
        return QString();
    TField* f = ds->FindField(AField);
    return f && !f->IsNull() ? f->AsString() : QString();
}

// Needs a loaded dataset. A dataset that is only being browsed is switched to editing, while an
// edit or insert under way is carried on, so several fields can be set in turn on one row. Nothing
// is posted here; that is left to the caller.
void TTemplate::SetText(const QString& AField, const QString& AValue)
{
    TDataSet* ds = GetDataset();
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    ds->FieldByName(AField)->SetAsString(AValue);
}

// Asks whether the query brought the field along, not whether the row has any text in it.
bool TTemplate::HasTextField()
{
    TDataSet* ds = GetDataset();
    return ds && ds->FindField(QStringLiteral("TEMPLATE_TEXT_BLOB"));
}

void TTemplate::LoadTextFromStream(QIODevice& AStream)
{
    if (!HasTextField())
        throw ETemplateManager(QStringLiteral("Unable to load Stream into Template Text, Template Text BLOB field was "
                                              "not loaded with the dataset."));
    TDataSet* ds = GetDataset();
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    // The stream is often still at its end after being written; rewinding stores its whole content
    // and not just the remainder. As in SetText, the row is left unposted.
    AStream.seek(0);
    ds->FieldByName(QStringLiteral("TEMPLATE_TEXT_BLOB"))->SetAsBytes(AStream.readAll());
}

// Writes at the stream's current position and neither clears nor rewinds it, so the caller
// supplies an empty stream and seeks back before reading. With no row nothing is written, but a
// missing text field throws even then.
void TTemplate::SaveTextToStream(QIODevice& AStream)
{
    if (!HasTextField())
        throw ETemplateManager(QStringLiteral("Unable to load Template Text into Stream, Template Text BLOB field was "
                                              "not loaded with the dataset."));
    TDataSet* ds = GetDataset();
    if (ds->Active() && !ds->IsEmpty())
        AStream.write(ds->FieldByName(QStringLiteral("TEMPLATE_TEXT_BLOB"))->AsBytes());
}

// Takes the text registered for this template's type. A row without an identifier and an
// identifier nobody registered both give an empty string.
QString TTemplate::GetDefaultText()
{
    const QString identifier = GetTemplateIdentifier();
    return identifier.isEmpty() ? QString() : TemplateManager()->GetDefaultTemplateText(identifier);
}

// ---------------------------------------------------------------- manager

TTemplateManager::TTemplateManager(TComponent* AOwner)
    : TQuorvelBusinessObjectManager(AOwner, staticMetaObject,
                                    [](const QString&) {
                                        // Handed to the base class to report a second instance; it
                                        // throws, so that the second manager is not constructed.
                                        throw ETemplateManager(QStringLiteral("Singleton violation for TTemplateManager"));
                                    })
    , m_templates(new TTemplateRegistry(this))
    , m_providers(new TTemplateTagValueProviderRegistry(this))
{}

TTemplateManager* TTemplateManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TTemplateManager>();
}

TTemplateManager* TemplateManager()
{
    return TTemplateManager::GetInstance();
}

// The caller owns the new object and the manager keeps no reference to it.
std::unique_ptr<TTemplate> TTemplateManager::NewTemplate()
{
    return std::make_unique<TTemplate>();
}

TTemplateRegistration* TTemplateManager::RegisterTemplate(const QString& AIdentifier, const QString& ADisplayName,
                                                          const QString& ADescription, const QString& ADefaultText)
{
    return m_templates->RegisterTemplate(AIdentifier, ADisplayName, ADescription, ADefaultText);
}

// One renderer class is held at a time: a later call replaces the earlier class, whereas templates
// and providers refuse a second registration. Only the base class itself is turned away here.
void TTemplateManager::RegisterRenderer(TTemplateRendererClass AClass)
{
    if (AClass == &TTemplateRenderer::staticMetaObject)
        throw ETemplateManager(
            QStringLiteral("Cannot Register abstract Template Renderer \"%1\"").arg(QLatin1String(AClass->className())));
    m_rendererClass = AClass;
}

TTemplateTagValueProviderRegistration* TTemplateManager::RegisterTagValueProvider(TTemplateTagValueProviderClass AClass)
{
    return m_providers->RegisterProvider(AClass);
}

void RegisterTemplateTagValueProvider(TTemplateTagValueProviderClass AClass)
{
    TemplateManager()->RegisterTagValueProvider(AClass);
}

// Lists the registered types as a dataset, one row each in registry order. The table is built
// afresh on each call and belongs to the caller, so types registered later do not appear in a
// table already handed out.
std::unique_ptr<TkbmMemTable> TTemplateManager::GetTemplateTypes()
{
    std::unique_ptr<TkbmMemTable> table(MemTableManager()->CreateMemTable(40));
    for (int i = 0; i < m_templates->GetCount(); ++i) {
        auto* type = static_cast<TTemplateRegistration*>(m_templates->GetRegistration(i));
        table->Append();
        table->FieldByName(QStringLiteral("TEMPLATE_IDENTIFIER"))->SetAsString(type->Identifier());
        table->FieldByName(QStringLiteral("TEMPLATE_DISPLAY_NAME"))->SetAsString(type->DisplayName);
        table->FieldByName(QStringLiteral("TEMPLATE_DESCRIPTION"))->SetAsString(type->Description);
        table->Post();
    }
    // Appending leaves the cursor on the last row, so it is moved back for a reader that starts
    // from the current one.
    table->First();
    return table;
}

// An unregistered identifier gives an empty string, the same as a type registered without a
// default text.
QString TTemplateManager::GetDefaultTemplateText(const QString& AIdentifier) const
{
    const TTemplateRegistration* type = m_templates->Find(AIdentifier);
    return type ? type->DefaultText : QString();
}

QString TTemplateManager::GetTemplateDisplayName(const QString& AIdentifier) const
{
    const TTemplateRegistration* type = m_templates->Find(AIdentifier);
    return type ? type->DisplayName : QString();
}

// An unknown identifier throws here, unlike in the two lookups above, so an empty list means a
// registered type that has no tag groups. The list's objects are the group registrations.
std::unique_ptr<TStringList> TTemplateManager::GetTagGroups(const QString& AIdentifier) const
{
    const TTemplateRegistration* type = m_templates->Find(AIdentifier);
    if (!type)
        throw ETemplateManager(QStringLiteral("Template \"%1\" not Registered").arg(AIdentifier));
    return type->GetTagGroupList();
}

// Needs a tag made through RegisterTag, which fills in Group. The text comes from the same
// catalogue that gives the parser its expression, so how a tag is written is settled in one place.
QString TTemplateManager::GetTagText(const TTemplateTagRegistration* ATag)
{
    return TextTemplateCatalogue::TagText(ATag->Group->Name(), ATag->Name());
}
