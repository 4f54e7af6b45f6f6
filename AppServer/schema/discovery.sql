-- The discovery service's record of each site: found by its PIN, it names the server a new
-- workstation connects to (the server answering fills in its own address and ports).
CREATE TABLE IF NOT EXISTS site_discovery (
    pin_no             VARCHAR(32) NOT NULL PRIMARY KEY,
    site_id            INTEGER NOT NULL,
    short_name         VARCHAR(50) NOT NULL,
    min_client_version VARCHAR(20),
    client_version_url VARCHAR(255),
    -- The SHA-256 (hexadecimal) of the download at client_version_url: a workstation installs
    -- nothing the site does not name by its hash.
    client_version_sha256 VARCHAR(64)
);
