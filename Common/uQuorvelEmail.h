#pragma once

#include "Common/uQuorvelBusinessObject.h"

#include <QStringList>

#include <memory>

class QIODevice;
class TkbmMemTable;

// The attachments of an e-mail for the server's mailer service: one row per attachment
// (ID, NAME, BLOB) in a memory table of the data layer's stream format.
class TQuorvelEmailAttachment : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    // The parent and owner are not used.
    explicit TQuorvelEmailAttachment(TqmBusinessComponent* AParent = nullptr, TComponent* AOwner = nullptr);
    ~TQuorvelEmailAttachment() override;

    TDataSet* GetDataset() override;
    TkbmMemTable* Table() const { return m_table.get(); }
    QString GetKeyFieldName() override { return QStringLiteral("ID"); }
    QString GetPkey() override;
    void SetPkey(const QString& AValue) override;
    // The record's dataset is a memory table: EInvalidCast "Invalid class typecast".
    TMWClientQuery* GetQuery() override;

    // Exception "File does not exist: " and the name for a missing file; the row is named
    // after the file alone, without its folder, because the name reaches the recipient.
    void AddFile(const QString& AFileName);
    // A new row with its own key, the stream's remaining bytes and the name.
    void AddStream(const QString& AName, QIODevice* AStream);

protected:
    void DoAppend() override;
    void DoAfterAppend() override;

private:
    std::unique_ptr<TkbmMemTable> m_table;
};

// One e-mail for the server's mailer service ("QUORVEL_MAILER_SERVICE", "QUORVEL_EMAIL"):
// a memory table of exactly one row (ID, FROM, FROM_NAME, TO, CC, BCC, SUBJECT, CONTENT,
// HTML, SOURCE_REF_NO, SOURCE_TYPE) and its attachment record; both tables travel whole.
class TQuorvelEmail : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    // The parent and owner are not used. The row exists at once, with a new key.
    explicit TQuorvelEmail(TqmBusinessComponent* AParent = nullptr, TComponent* AOwner = nullptr);
    ~TQuorvelEmail() override;

    TDataSet* GetDataset() override;
    TkbmMemTable* Table() const { return m_table.get(); }
    TQuorvelEmailAttachment* Attachment() const { return m_attachment.get(); }
    // Names kept with the record; they are not sent.
    const QStringList& AttachmentFileNames() const { return m_fileNames; }

    QString GetKeyFieldName() override { return QStringLiteral("ID"); }
    QString GetPkey() override;
    void SetPkey(const QString& AValue) override;
    // The record's dataset is a memory table: EInvalidCast "Invalid class typecast".
    TMWClientQuery* GetQuery() override;

    void SetFrom(const QString& AValue);
    void SetTo(const QString& AValue);
    void SetCC(const QString& AValue);
    void SetBCC(const QString& AValue);
    void SetSubject(const QString& AValue);
    void SetSourceType(const QString& AValue);
    void SetContent(const QString& AValue);
    void SetHTML(bool AValue);
    // The content as plain text: HTML false.
    void SetPlainContent(const QString& AValue);
    void SetID(const QString& AValue);

    void AddAttachment(const QString& AFileName);
    void AddAttachmentFileName(const QString& AFileName);
    // Posts the e-mail row and the current attachment row where either is being edited.
    void PostPending();

protected:
    void DoAppend() override;
    void DoAfterAppend() override;

private:
    std::unique_ptr<TkbmMemTable> m_table;
    std::unique_ptr<TQuorvelEmailAttachment> m_attachment;
    QStringList m_fileNames;
};
