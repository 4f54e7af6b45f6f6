-- The tokens the server hands out at log-on: the portal's bearer tokens and the wire log-on's
-- tokens that bind a new session to its user after a lost connection. Kept here, not in one
-- server's memory, so that any server of the database and a restarted one know them. Only the
-- SHA-256 of each token (hexadecimal) is stored. Server table: client statements cannot reach it.
CREATE TABLE IF NOT EXISTS user_tokens (
    token_digest  VARCHAR(64) NOT NULL PRIMARY KEY,
    purpose       VARCHAR(10) NOT NULL,
    user_name     VARCHAR(100) NOT NULL,
    -- The workstation a log-on token is bound to; empty for a portal token.
    workstation   VARCHAR(100) NOT NULL,
    must_change   BOOLEAN NOT NULL,
    -- Milliseconds since 1970 (UTC) of the token's last use: the idle time-out counts from it.
    last_used_ms  BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS user_tokens_user ON user_tokens (user_name);
