#pragma once

#include <QList>

class QBuffer;
class QIODevice;

// Several streams in one: "#", 01, the part count (32 bits), then per part "$", its length
// (64 bits) and its bytes, and a closing "~"; little-endian. The parts are registered in order
// and not owned.
class TMultiStream
{
public:
    void Add(QBuffer* APart) { m_parts.append(APart); }
    QBuffer* Items(int AIndex) const { return m_parts.at(AIndex); }
    int Count() const { return int(m_parts.size()); }

    void WriteTo(QIODevice& ATarget) const;
    // Exception when the count differs from the parts registered, or when a length is negative
    // or larger than what is left of the source (a damaged stream never allocates for it).
    void ReadFrom(QIODevice& ASource);

private:
    QList<QBuffer*> m_parts;
};
