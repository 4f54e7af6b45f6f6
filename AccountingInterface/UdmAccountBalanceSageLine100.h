#pragma once

#include "AccountingInterface/UdmAccountBalance.h"

#include <QString>
#include <QStringList>

// The accounting package's balance file: lines "reference,balance,credit limit" read up to the
// first line whose reference is empty or the end-of-file character. A file is marked processed
// by a first line "Processed at <date and time>" once its balances reached the server, and is
// refused from then on.
class TdmAccountBalanceSageLine100 : public TdmAccountBalance
{
    Q_OBJECT
public:
    using TdmAccountBalance::TdmAccountBalance;

    // ReadBalanceFile, SendAccountBalances, then the file marked processed.
    void ImportAccountBalances();
    // Asks for the file and fills mtAccData. EQVException "No File Selected" when the chooser is
    // cancelled, "File does not exist" for a name that is no file, "File has already been
    // processed. <first value>" for a marked one. A line whose amount is not a number, or that
    // cannot be stored, is shown and skipped.
    void ReadBalanceFile();
    // The first line "Processed at " + the current date and time, put before the file's text.
    void MarkFileProcessed();

    // The three values of a line: each is the text up to the next comma of what remains; when
    // no comma remains, all that remains, again for each value still to come.
    static QStringList LineValues(const QString& ALine);

    QString FileName() const { return m_fileName; }

private:
    void AppendLine(const QStringList& AValues);

    QString m_fileName;
};
