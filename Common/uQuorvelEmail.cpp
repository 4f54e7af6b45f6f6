/*
 * Holds one email record and its attachments in memory tables. Constructing the email builds its
 * table and appends the record, which the setters then fill in. Attachments take two paths:
 * AddAttachment copies a file's content into the attachment table at once, while
 * AddAttachmentFileName only notes the name. Call PostPending once the values are set, as the
 * setters themselves do not post the record.
 */
#include "Common/uQuorvelEmail.h"

#include "Common/qmDataProvider.h"
#include "Common/uMemTableDefinition.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Exceptions.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The record's own table is always the target: its provider holds no dataset of its own.
void PostIfEditing(TDataSet* ADataSet)
{
    if (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert)
        ADataSet->Post();
}

} // namespace

// The base gets null for both arguments whatever the caller passes, so the holder must free the
// object, as TQuorvelEmail does through its unique_ptr.
TQuorvelEmailAttachment::TQuorvelEmailAttachment(TqmBusinessComponent*, TComponent*)
    : TQuorvelBusinessObject(nullptr, nullptr), m_table(MemTableManager()->NewMemTable(true))
{
    TMemTableManager* manager = MemTableManager();
    manager->AddFieldDef(m_table.get(), QStringLiteral("ID"), 255, ftString);
    manager->AddFieldDef(m_table.get(), QStringLiteral("NAME"), 255, ftString);
    manager->AddFieldDef(m_table.get(), QStringLiteral("BLOB"), 0, ftBlob);
    m_table->Open();
}

TQuorvelEmailAttachment::~TQuorvelEmailAttachment() = default;

TDataSet* TQuorvelEmailAttachment::GetDataset()
{
    return m_table.get();
}

QString TQuorvelEmailAttachment::GetPkey()
{
    return GetFieldAsString(GetKeyFieldName(), m_table.get());
}

void TQuorvelEmailAttachment::SetPkey(const QString& AValue)
{
    SetFieldValue(GetKeyFieldName(), AValue, m_table.get());
}

// The rows live in a memory table, not a client query, so code that needs the dataset must go
// through GetDataset; asking for a query raises.
TMWClientQuery* TQuorvelEmailAttachment::GetQuery()
{
    throw EInvalidCast(QStringLiteral("Invalid class typecast"));
}

void TQuorvelEmailAttachment::AddFile(const QString& AFileName)
{
    if (!QFileInfo::exists(AFileName))
        throw Exception(QStringLiteral("File does not exist: ") + AFileName);
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
    // Only the last part of the path becomes the name: "docs/invoice.pdf" is stored as
    // "invoice.pdf". The content is copied before the file closes at the end of this method.
    AddStream(QFileInfo(AFileName).fileName(), &file);
}

void TQuorvelEmailAttachment::AddStream(const QString& AName, QIODevice* AStream)
{
    Append();
    // Reads from the stream's current position to its end, so a stream that was just written must
    // be rewound first. The whole content is held in memory.
    SetFieldValue(QStringLiteral("BLOB"), AStream->readAll(), m_table.get());
    SetFieldAsString(QStringLiteral("NAME"), AName, m_table.get());
    m_table->Post();
}

void TQuorvelEmailAttachment::DoAppend()
{
    m_table->Append();
}

void TQuorvelEmailAttachment::DoAfterAppend()
{
    QString key;
    GeneratePkey(key);
    SetPkey(key);
}

TQuorvelEmail::TQuorvelEmail(TqmBusinessComponent*, TComponent*)
    : TQuorvelBusinessObject(nullptr, nullptr),
      m_table(MemTableManager()->NewMemTable(true)),
      m_attachment(std::make_unique<TQuorvelEmailAttachment>())
{
    TMemTableManager* manager = MemTableManager();
    struct TColumn
    {
        const char* Name;
        int Size;
        TFieldType Type;
    };
    static const TColumn Columns[] = {
        {"ID", 255, ftString},           {"FROM", 1000, ftString},
        {"FROM_NAME", 1000, ftString},   {"TO", 1000, ftString},
        {"CC", 1000, ftString},          {"BCC", 1000, ftString},
        {"SUBJECT", 1000, ftString},     {"CONTENT", 0, ftMemo},
        {"HTML", 0, ftBoolean},          {"SOURCE_REF_NO", 1000, ftString},
        {"SOURCE_TYPE", 1000, ftString},
    };
    for (const TColumn& c : Columns)
        manager->AddFieldDef(m_table.get(), QString::fromLatin1(c.Name), c.Size, c.Type);
    // The columns must be defined before the table is opened.
    m_table->Open();
    // Needs the open table. Virtual calls made during construction reach this class's overrides,
    // not those of a class derived from it.
    Append();
}

TQuorvelEmail::~TQuorvelEmail() = default;

TDataSet* TQuorvelEmail::GetDataset()
{
    return m_table.get();
}

QString TQuorvelEmail::GetPkey()
{
    return GetFieldAsString(GetKeyFieldName(), m_table.get());
}

void TQuorvelEmail::SetPkey(const QString& AValue)
{
    SetFieldValue(GetKeyFieldName(), AValue, m_table.get());
}

TMWClientQuery* TQuorvelEmail::GetQuery()
{
    throw EInvalidCast(QStringLiteral("Invalid class typecast"));
}

void TQuorvelEmail::SetFrom(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("FROM"), AValue, m_table.get());
}
void TQuorvelEmail::SetTo(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("TO"), AValue, m_table.get());
}
void TQuorvelEmail::SetCC(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("CC"), AValue, m_table.get());
}
void TQuorvelEmail::SetBCC(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("BCC"), AValue, m_table.get());
}

void TQuorvelEmail::SetSubject(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("SUBJECT"), AValue, m_table.get());
}

void TQuorvelEmail::SetSourceType(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("SOURCE_TYPE"), AValue, m_table.get());
}

void TQuorvelEmail::SetContent(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("CONTENT"), AValue, m_table.get());
}

void TQuorvelEmail::SetHTML(bool AValue)
{
    SetFieldValue(QStringLiteral("HTML"), AValue, m_table.get());
}

void TQuorvelEmail::SetPlainContent(const QString& AValue)
{
    // Also resets the HTML flag, so an earlier SetHTML(true) does not outlast plain content.
    SetContent(AValue);
    SetHTML(false);
}

void TQuorvelEmail::SetID(const QString& AValue)
{
    // Replaces the key generated when the record was appended.
    SetPkey(AValue);
}

void TQuorvelEmail::AddAttachment(const QString& AFileName)
{
    m_attachment->AddFile(AFileName);
}

void TQuorvelEmail::AddAttachmentFileName(const QString& AFileName)
{
    // The file is neither checked nor read here, so a missing one raises no error, unlike in
    // AddAttachment.
    m_fileNames.append(AFileName);
}

void TQuorvelEmail::PostPending()
{
    PostIfEditing(m_table.get());
    // AddStream posts its own row, so this matters only for an attachment row still being edited
    // or inserted.
    PostIfEditing(m_attachment->Table());
}

void TQuorvelEmail::DoAppend()
{
    m_table->Append();
}

void TQuorvelEmail::DoAfterAppend()
{
    QString key;
    GeneratePkey(key);
    SetPkey(key);
}
