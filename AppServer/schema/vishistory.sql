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

-- What the built-in insurer was told: one row per message it took (referral results,
-- terminations, green card applications, claim documents). Written by the server only.
CREATE TABLE IF NOT EXISTS VIS_INSURER_MESSAGES (
    VIS_INSURER_MESSAGE_PKEY  VARCHAR(38) NOT NULL PRIMARY KEY,
    FUNCTION_NAME             VARCHAR(80) NOT NULL,
    BOOKING_NO                VARCHAR(10),
    POLICY_PKEY               VARCHAR(38),
    RECEIVED_DT               DATETIME,
    MESSAGE                   TEXT
);
CREATE INDEX IF NOT EXISTS vis_insurer_messages_booking ON VIS_INSURER_MESSAGES (BOOKING_NO, RECEIVED_DT);
