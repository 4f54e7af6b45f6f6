-- The discovery service's record of each site: found by its PIN, it names the server a new
-- workstation connects to (the server answering fills in its own address and ports).
CREATE TABLE IF NOT EXISTS site_discovery (
    pin_no             VARCHAR(32) NOT NULL PRIMARY KEY,
    site_id            INTEGER NOT NULL,
    short_name         VARCHAR(50) NOT NULL,
    min_client_version VARCHAR(20),
    client_version_url VARCHAR(255),
    -- The SHA-256 (hexadecimal) of the download at client_version_url, or its publisher's
    -- signature (base64, checked against the public key the client ships with): a
    -- workstation installs nothing the site does not name by one of them.
    client_version_sha256 VARCHAR(64),
    client_version_signature VARCHAR(1024)
);
