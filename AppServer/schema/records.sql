-- Notes and alerts kept against bookings, vehicles, clients, invoices and credits; the rows
-- that pass public notes to other hire companies of the broker network; and the tags (yes/no
-- questions asked about clients) with their usage stages and the answers per client.
CREATE TABLE IF NOT EXISTS notes_history (
    notes_history_pkey           VARCHAR(10) NOT NULL PRIMARY KEY,
    reference_no                 VARCHAR(10),
    entity_name                  VARCHAR(30) NOT NULL,
    entity_pkey                  VARCHAR(10) NOT NULL,
    notes_history_type_pkey      VARCHAR(38) NOT NULL,
    dateentered                  DATETIME,
    note                         TEXT,
    taken_at_site_details_id     VARCHAR(3) NOT NULL,
    secuserdefs_pkey             VARCHAR(100),
    alert_on_enter_booking       SMALLINT,
    alert_on_enter_object        SMALLINT,
    NOTE_STATUS                  VARCHAR(50),
    NOTE_VISIBILITY              INTEGER,
    ASSIGNED_TO_USER_ID          VARCHAR(100),
    ACTION_DATETIME              DATETIME,
    TARGET_SITE_ID               VARCHAR(50),
    TARGET_HIRE_COMPANY_ID       VARCHAR(38),
    HIRE_COMPANY_ID              VARCHAR(38),
    TARGET_HIRE_COMPANY_EDITABLE BOOLEAN
);
CREATE INDEX IF NOT EXISTS notes_history_entity ON notes_history (entity_pkey);
CREATE INDEX IF NOT EXISTS notes_history_reference ON notes_history (reference_no);

-- Work for the broker network's synchronisation (kind and key of what changed); an ID of -1 is
-- replaced by a new server key when the row is stored.
CREATE TABLE IF NOT EXISTS DATA_SYNC (
    ID                              VARCHAR(38) NOT NULL PRIMARY KEY,
    ENTITY_NAME                     VARCHAR(50),
    ENTITY_ID                       VARCHAR(50),
    ACTION                          VARCHAR(20),
    CREATED_AT                      DATETIME
);

CREATE TABLE IF NOT EXISTS TAG_SETUP (
    ID            VARCHAR(38) NOT NULL PRIMARY KEY,
    TAG_NAME      VARCHAR(30),
    DESCRIPTION   VARCHAR(100),
    QUESTION_TEXT VARCHAR(250),
    WEBLINK       VARCHAR(250),
    ENTITY_TYPE   VARCHAR(20),
    VALIDITY      VARCHAR(20),
    REQUIRED      VARCHAR(20)
);

-- The stages a tag may be required at; the ID is the stage name the client checks.
CREATE TABLE IF NOT EXISTS TAG_USAGE (
    ID             VARCHAR(38) NOT NULL PRIMARY KEY,
    TAG_USAGE_NAME VARCHAR(20),
    REQUIRED       VARCHAR(20)
);

CREATE TABLE IF NOT EXISTS TAG_SETUP_USAGE (
    TAG_SETUP_ID VARCHAR(38) NOT NULL,
    TAG_USAGE_ID VARCHAR(38) NOT NULL,
    REQUIRED     VARCHAR(20),
    PRIMARY KEY (TAG_SETUP_ID, TAG_USAGE_ID)
);

CREATE TABLE IF NOT EXISTS TAG (
    ID           VARCHAR(38) NOT NULL PRIMARY KEY,
    ENTITY_ID    VARCHAR(38) NOT NULL,
    TAG_SETUP_ID VARCHAR(38) NOT NULL,
    TAG_VALUE    VARCHAR(20),
    DATED        DATETIME
);
CREATE INDEX IF NOT EXISTS tag_entity ON TAG (ENTITY_ID, TAG_SETUP_ID);
-- One answer per entity and tag.
CREATE UNIQUE INDEX IF NOT EXISTS tag_once ON TAG (ENTITY_ID, TAG_SETUP_ID);

INSERT INTO TAG_USAGE (ID, TAG_USAGE_NAME, REQUIRED) VALUES ('NEW_CLIENT', 'New Client', 'NO') ON CONFLICT (ID) DO NOTHING;
INSERT INTO TAG_USAGE (ID, TAG_USAGE_NAME, REQUIRED) VALUES ('CONFIRM', 'Confirm', 'NO') ON CONFLICT (ID) DO NOTHING;
INSERT INTO TAG_USAGE (ID, TAG_USAGE_NAME, REQUIRED) VALUES ('CHECK_OUT', 'Check Out', 'NO') ON CONFLICT (ID) DO NOTHING;

-- Two demonstration questions: a marketing consent every new client answers, and a newsletter
-- question asked at no stage.
INSERT INTO TAG_SETUP (ID, TAG_NAME, DESCRIPTION, QUESTION_TEXT, ENTITY_TYPE, REQUIRED)
    VALUES ('7c2e4a10-5b3d-4f6e-8a9b-000000000701', 'MARKETING', 'Marketing consent',
            'May we send the client offers by e-mail?', 'CLIENT', 'YES') ON CONFLICT (ID) DO NOTHING;
INSERT INTO TAG_SETUP (ID, TAG_NAME, DESCRIPTION, QUESTION_TEXT, ENTITY_TYPE, REQUIRED)
    VALUES ('7c2e4a10-5b3d-4f6e-8a9b-000000000702', 'NEWSLETTER', 'Newsletter',
            'Does the client want the monthly newsletter?', 'CLIENT', 'NO') ON CONFLICT (ID) DO NOTHING;
INSERT INTO TAG_SETUP_USAGE (TAG_SETUP_ID, TAG_USAGE_ID, REQUIRED)
    VALUES ('7c2e4a10-5b3d-4f6e-8a9b-000000000701', 'NEW_CLIENT', 'YES') ON CONFLICT (TAG_SETUP_ID, TAG_USAGE_ID) DO NOTHING;
INSERT INTO TAG_SETUP_USAGE (TAG_SETUP_ID, TAG_USAGE_ID, REQUIRED)
    VALUES ('7c2e4a10-5b3d-4f6e-8a9b-000000000701', 'CONFIRM', 'NO') ON CONFLICT (TAG_SETUP_ID, TAG_USAGE_ID) DO NOTHING;
INSERT INTO TAG_SETUP_USAGE (TAG_SETUP_ID, TAG_USAGE_ID, REQUIRED)
    VALUES ('7c2e4a10-5b3d-4f6e-8a9b-000000000701', 'CHECK_OUT', 'NO') ON CONFLICT (TAG_SETUP_ID, TAG_USAGE_ID) DO NOTHING;
INSERT INTO TAG_SETUP_USAGE (TAG_SETUP_ID, TAG_USAGE_ID, REQUIRED)
    VALUES ('7c2e4a10-5b3d-4f6e-8a9b-000000000702', 'NEW_CLIENT', 'NO') ON CONFLICT (TAG_SETUP_ID, TAG_USAGE_ID) DO NOTHING;
INSERT INTO TAG_SETUP_USAGE (TAG_SETUP_ID, TAG_USAGE_ID, REQUIRED)
    VALUES ('7c2e4a10-5b3d-4f6e-8a9b-000000000702', 'CONFIRM', 'NO') ON CONFLICT (TAG_SETUP_ID, TAG_USAGE_ID) DO NOTHING;
INSERT INTO TAG_SETUP_USAGE (TAG_SETUP_ID, TAG_USAGE_ID, REQUIRED)
    VALUES ('7c2e4a10-5b3d-4f6e-8a9b-000000000702', 'CHECK_OUT', 'NO') ON CONFLICT (TAG_SETUP_ID, TAG_USAGE_ID) DO NOTHING;
