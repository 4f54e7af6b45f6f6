#pragma once

#include <QList>
#include <QString>

class TAppServer;
struct TServiceContext;

// One business object of a business-object retrieval: the catalogue query that loads it and
// the positions of the call's arguments that become its parameters, in order.
struct TBusinessObjectPart
{
    QString QueryName;
    QList<int> ArgumentIndexes;
};

// The dataset, revision, sequence, business-object and audit services (empty version):
//   "QuorvelDatasetRetrievalService" [query name, parameters, token] -> [false] when the
//       client's token is the dataset's current one, else [true, dataset, token]. The token
//       changes with the rows and with every stamp of the revision updater.
//   "QuorvelRevisionUpdaterService" [dataset name, revision] -> the revision stored (a new
//       key when the given one is empty).
//   "UNIQUE_SEQUENCE_SERVICE_NAME" [sequence name, prefix] -> prefix + the next number; a
//       number is never handed out twice, also to callers of several servers at once.
//   "LOG_AUDIT_SERVICE" [fifteen values] -> true; one AUDIT row, which also names the
//       session's user.
//   "QuorvelBusinessObjectRetrievalService" "RetrieveBookingBillingSchedule",
//       "RetrieveClientSchedules" and "RetrieveSplitBillingConfigurations": the billing
//       objects of a booking or a client (schema/billing.sql).
void RegisterRetrievalServices(TAppServer& AServer);

// The next number of the named unique sequence (1 first), on the caller's connection.
qlonglong NextSequenceNumber(TServiceContext& ctx, const QString& AName);

// "QuorvelBusinessObjectRetrievalService" AFunction [arguments] -> [found, package, ...]:
// a package [dataset, resolve table, resolve key fields, SQL text] per part, in order;
// found is false when every part is empty. Raises Exception for a second registration.
void RegisterBusinessObjectRetrieval(TAppServer& AServer, const QString& AFunction,
                                     const QList<TBusinessObjectPart>& AParts);
