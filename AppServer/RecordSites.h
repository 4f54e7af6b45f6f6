#pragma once

#include <QString>

struct TParamValues;
struct TServiceContext;
struct TSiteScope;
struct TTableWrite;

// The sites of a booking's and an invoice's rows: the one check the resolver, client
// statements and the services make. A user who does not edit all sites is refused a row of
// a site outside his scope with ERightsRefused ("You do not have permission!", and the
// dispatcher's AUDIT row). A row that does not exist, or names no site, is nobody's in
// particular and refused to nobody.
class TRecordSites
{
public:
    // The row of ATable whose AKeyColumn holds AKey: its own sites, or its owner's when the
    // write catalogue lists it with an owner.
    static void Require(TServiceContext& ACtx, const QString& ATable, const QString& AKeyColumn, const QString& AKey,
                        const TSiteScope& AScope);
    static void RequireBooking(TServiceContext& ACtx, const QString& ABookingNo);
    static void RequireInvoice(TServiceContext& ACtx, const QString& AInvoiceId);
    // A client statement's write of a table whose rows have an owner: the owners of the rows
    // it changes. A statement whose rows cannot be told (an insert, a join, an update of the
    // owner column) is refused to a user who does not edit all sites.
    static void RequireStatement(TServiceContext& ACtx, const QString& AClientSql, const TParamValues& AParams,
                                 const TTableWrite& AWrite);
};
