-- The insurance product's history of a booking: one row per quote or event of the scheme.
CREATE TABLE IF NOT EXISTS BOOKING_VIS_HISTORY (
    BOOKING_VIS_HISTORY_PKEY  VARCHAR(38) NOT NULL PRIMARY KEY,
    BOOKING_VIS_HISTORY_TYPE  INTEGER NOT NULL DEFAULT 1,
    BOOKING_NO                VARCHAR(10) NOT NULL,
    QUOTE_DT                  DATETIME,
    FROM_DT                   DATETIME,
    TO_DT                     DATETIME,
    OUTCOME                   INTEGER NOT NULL DEFAULT 0,
    STATUS                    VARCHAR(10),
    INSURANCE_COST            CURRENCY,
    EXCESS_COST               CURRENCY,
    POLICY_NO                 VARCHAR(50),
    UPDATEDAT                 DATETIME
);
CREATE INDEX IF NOT EXISTS booking_vis_history_booking ON BOOKING_VIS_HISTORY (BOOKING_NO, QUOTE_DT);
