-- The cloud file storage stand-in of the server: containers and the objects stored in them.
-- Only the server's storage service reads and writes these tables.
CREATE TABLE IF NOT EXISTS storage_container (
    container_name VARCHAR(100) NOT NULL PRIMARY KEY,
    cdn_enabled    SMALLINT NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS storage_object (
    container_name VARCHAR(100) NOT NULL,
    object_name    VARCHAR(255) NOT NULL,
    content_type   VARCHAR(100),
    object_data    BLOB,
    PRIMARY KEY (container_name, object_name)
);

-- The storage account's key opens every stored document: a session without a user never reads it.
INSERT INTO configuration_secret (configuration_name) VALUES ('RACKSPACE_API_PKEY') ON CONFLICT (configuration_name) DO NOTHING;
