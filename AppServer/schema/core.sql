-- The server's own machinery: the query catalogue, the key sequence and the portal's users.
-- Portable between SQLite and PostgreSQL; DATE/TIME/DATETIME/TIMESTAMP, BOOLEAN and CURRENCY
-- are mapped by the server (day serials, -1/0 smallints, NUMERIC(19,4)). One column a line.
CREATE TABLE IF NOT EXISTS queries (
    query_name                VARCHAR(100) NOT NULL PRIMARY KEY,
    query_str                 TEXT NOT NULL,
    dev_completed             INTEGER NOT NULL,
    resolve_table_name        VARCHAR(100),
    resolve_table_pkey_fields VARCHAR(200)
);

CREATE TABLE IF NOT EXISTS key_sequence (
    sequence_name VARCHAR(50) NOT NULL PRIMARY KEY,
    next_value    BIGINT NOT NULL
);

INSERT INTO key_sequence (sequence_name, next_value) VALUES ('GLOBAL', 1)
    ON CONFLICT (sequence_name) DO NOTHING;

CREATE TABLE IF NOT EXISTS portal_users (
    user_name     VARCHAR(100) NOT NULL PRIMARY KEY,
    password_salt VARCHAR(64) NOT NULL,
    password_hash VARCHAR(128) NOT NULL,
    iterations    INTEGER NOT NULL,
    created_at    DATETIME NOT NULL,
    is_active     BOOLEAN NOT NULL
);
