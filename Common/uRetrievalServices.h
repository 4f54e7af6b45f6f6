#pragma once

// The server's dataset, revision, sequence, business-object and audit services, called by
// the service helpers of the framework (empty version; function empty unless named).

// [query name, parameters, revision token] -> [new data?, dataset, revision token]
inline constexpr char DATASET_RETRIEVAL_SERVICE_NAME[] = "QuorvelDatasetRetrievalService";
// [dataset name, revision] -> the revision now stored
inline constexpr char REVISION_UPDATER_SERVICE_NAME[] = "QuorvelRevisionUpdaterService";
// [sequence name, prefix] -> the next sequence text
inline constexpr char UNIQUE_SEQUENCE_SERVICE_NAME[] = "UNIQUE_SEQUENCE_SERVICE_NAME";
// [arguments...] -> [found?, business-object package, ...]
inline constexpr char BUSINESS_OBJECT_RETRIEVAL_SERVICE_NAME[] = "QuorvelBusinessObjectRetrievalService";
inline constexpr char RETRIEVE_BOOKING_BILLING_SCHEDULE_FUNCTION[] = "RetrieveBookingBillingSchedule";
inline constexpr char RETRIEVE_CLIENT_SCHEDULES_FUNCTION[] = "RetrieveClientSchedules";
inline constexpr char RETRIEVE_SPLIT_BILLING_CONFIGURATIONS_FUNCTION[] = "RetrieveSplitBillingConfigurations";
// the fifteen audit values -> ignored
inline constexpr char LOG_AUDIT_SERVICE_NAME[] = "LOG_AUDIT_SERVICE";
