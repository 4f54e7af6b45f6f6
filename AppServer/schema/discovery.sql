-- The discovery service's record of each site: found by its PIN, it names the server a new
-- workstation connects to (the server answering fills in its own address and ports).
CREATE TABLE IF NOT EXISTS site_discovery (
    pin_no             VARCHAR(32) NOT NULL PRIMARY KEY,
    site_id            INTEGER NOT NULL,
    short_name         VARCHAR(50) NOT NULL,
    min_client_version VARCHAR(20),
    client_version_url VARCHAR(255)
);
