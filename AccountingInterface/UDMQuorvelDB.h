#pragma once

#include "vcl/Classes.h"

#include <QString>

class TMWClientQuery;

// The site list of the customer-specific export and the preparation of the invoice list of
// the invoices to post. The site list is read once, at creation. One instance at a time,
// reached through DMQuorvelDB() while it lives.
class TDMQuorvelDB : public TComponent
{
    Q_OBJECT
public:
    explicit TDMQuorvelDB(TComponent* AOwner = nullptr);
    ~TDMQuorvelDB() override;

    // "Sites.txt" in the folder, made anew: each site's name without blanks, cut to 8
    // characters, one a line.
    void WriteSitesFile(const QString& AFolder);
    // "UDMQuorvelDB.adoqry_Invoices" with the postable types merged into every UNION part;
    // configured, not opened.
    static void PrepareInvoicesQuery(TMWClientQuery* AQuery);

    TMWClientQuery* adoqry_SiteList = nullptr; // a child
};

TDMQuorvelDB* DMQuorvelDB();
