#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

#include <QVariantList>

class TkbmMemTable;

// Fetches a named dataset only when the server's copy differs from the one the client holds
// ("QuorvelDatasetRetrievalService").
class TQuorvelDatasetRetrievalServiceHelper
    : public TQuorvelServiceHelper,
      public TServiceHelperSingleton<TQuorvelDatasetRetrievalServiceHelper, EQuorvelDatasetRetrievalServiceHelper>
{
    Q_OBJECT
public:
    TQuorvelDatasetRetrievalServiceHelper();
    ~TQuorvelDatasetRetrievalServiceHelper() override;

    // Sends [query name, parameters, token]. When the reply's element 0 is true, element 1
    // replaces the table's rows (nothing to load leaves them) and element 2 becomes the
    // token; otherwise table and token stay as they are.
    void RetrieveDataset(TkbmMemTable* ATable, const QString& AQueryName, const QVariantList& AParams,
                         QString& ARevisionToken);
};
