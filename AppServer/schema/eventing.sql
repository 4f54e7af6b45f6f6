-- The event engine's tables: events waiting for, reserved by or handled by a client node, and
-- scheduled definitions that create events. event_status: 1 waiting, 2 reserved by
-- processor_id, 3 in progress, 10 completed, -1 failed for good.
CREATE TABLE IF NOT EXISTS evt_event (
    event_id               VARCHAR(38) NOT NULL PRIMARY KEY,
    event_type             INTEGER NOT NULL,
    event_sub_type         INTEGER NOT NULL,
    event_due              DATETIME NOT NULL,
    event_status           INTEGER NOT NULL,
    processor_id           VARCHAR(38),
    created                DATETIME NOT NULL,
    inflight_start         DATETIME,
    inflight_process_start DATETIME,
    inflight_end           DATETIME,
    event_data             TEXT,
    event_target           VARCHAR(38),
    process_count          INTEGER,
    error_text             TEXT
);

CREATE INDEX IF NOT EXISTS evt_event_status ON evt_event (event_status, processor_id);

CREATE TABLE IF NOT EXISTS evt_cron_event (
    cron_event_id   VARCHAR(38) NOT NULL PRIMARY KEY,
    cron_expression VARCHAR(100) NOT NULL,
    cron_target     VARCHAR(38),
    event_type      INTEGER NOT NULL,
    event_sub_type  INTEGER NOT NULL,
    event_data      TEXT,
    durable         INTEGER NOT NULL,
    enabled         INTEGER NOT NULL
);
