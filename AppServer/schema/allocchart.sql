-- The allocation chart's change clock and the nodes its changes are pushed to. Both are the
-- server's own: the clock is moved by the change-stamp triggers of "Booking", "BookVehicle",
-- "Vehicle" and "Vehicle Stats" (AppServer/ChartStamps.cpp); the subscriptions are kept here,
-- not in a server's memory, so that every server of one database pushes to every node.
CREATE TABLE IF NOT EXISTS chart_clock (
    clock_id            INTEGER NOT NULL PRIMARY KEY,
    chart_stamp         DOUBLE PRECISION NOT NULL
);

CREATE TABLE IF NOT EXISTS alloc_chart_subscription (
    node_id             VARCHAR(100) NOT NULL PRIMARY KEY,
    bookings_stamp      DATETIME,
    vehicles_stamp      DATETIME,
    server_id           VARCHAR(300),
    session_token       VARCHAR(200),
    subscribed_at       DATETIME
);

-- The vehicles deleted from "Vehicle", each with the chart stamp of its deletion, so that the
-- banded charts drop them (AppServer/ChartStamps.cpp fills it).
CREATE TABLE IF NOT EXISTS chart_deleted_vehicle (
    registration_no     VARCHAR(20) NOT NULL PRIMARY KEY,
    deleted_at          DOUBLE PRECISION NOT NULL
);
