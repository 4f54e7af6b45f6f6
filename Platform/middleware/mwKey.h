#pragma once

#include <QByteArray>
#include <QString>

// The installation key that seals every frame (AES-256-GCM). Both ends read it from their
// settings: a key file of 64 hexadecimal digits that only its owner may read. The key is
// never written to a log and never built into the program.
class TMWKey
{
public:
    static constexpr int Size = 32;

    TMWKey() = default;
    // Raises EMWException unless the bytes are exactly Size long.
    static TMWKey FromBytes(const QByteArray& bytes);
    static TMWKey Generate();

    // Raises EInOutError when the file is missing, readable by others or not a key.
    static TMWKey LoadFromFile(const QString& path);
    // Writes a new random key to a file that does not exist yet, with permissions 0600,
    // creating its folder (0700) when needed. Raises EInOutError on failure.
    static TMWKey GenerateFile(const QString& path);
    // The key in the file, generating the file first when it does not exist.
    static TMWKey LoadOrGenerate(const QString& path);

    bool IsValid() const { return m_bytes.size() == Size; }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
