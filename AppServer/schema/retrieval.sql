-- Revisions of named collections and datasets, unique sequences and the audit trail of the
-- rights model.
CREATE TABLE IF NOT EXISTS collection_revision (
    COLLECTION_REVISION_PKEY VARCHAR(38) NOT NULL PRIMARY KEY,
    COLLECTION_IDENTIFIER    VARCHAR(200) NOT NULL,
    COLLECTION_REVISION_NO   VARCHAR(100),
    UNIQUE (COLLECTION_IDENTIFIER)
);

-- Drawn only through the sequence service, never written by client statements.
CREATE TABLE IF NOT EXISTS unique_sequence (
    sequence_name VARCHAR(100) NOT NULL PRIMARY KEY,
    last_value    BIGINT NOT NULL
);

CREATE TABLE IF NOT EXISTS AUDIT (
    AUDIT_PKEY     VARCHAR(38) NOT NULL PRIMARY KEY,
    DATETIME       DATETIME NOT NULL,
    USERID         VARCHAR(100),
    ITEMNAME       VARCHAR(200),
    SITEID         VARCHAR(50),
    TOPIC          VARCHAR(200),
    TOPICID        VARCHAR(100),
    MESSAGESTR     TEXT,
    SUCCESS        BOOLEAN,
    ERRORMSG       TEXT,
    AUTHCODE       VARCHAR(200),
    EXTRATEXT      VARCHAR(200),
    FULLNAME       VARCHAR(200),
    INITIALS       VARCHAR(20),
    FORMCAPTION    VARCHAR(200),
    COMPCAPTION    VARCHAR(200),
    ROLENAME       VARCHAR(100),
    SESSION_USER_NAME VARCHAR(100)
);
