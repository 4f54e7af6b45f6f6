#pragma once

#include "Common/qmFiler.h"

#include <QFile>

// Reads a text file line by line. Lines end with LF or CR LF; a line that is not valid
// UTF-8 is read as Latin-1, as files from older workstations are.
class TqmTextFiler : public TqmFiler
{
    Q_OBJECT
public:
    explicit TqmTextFiler(TComponent* AOwner = nullptr);
    ~TqmTextFiler() override;

    // EqmFiler 'File "<name>" does not exist'; EInOutError when it cannot be opened.
    void Open(const QString& AFileName) override;
    // The next line, or "EndOfFile" at (and after) the end.
    QString ReadLine() override;
    bool Eof() override;
    void Close() override;

private:
    void CheckOpen() const;

    QFile m_file;
};
