-- A small table of demonstration items with every kind of column, and their lines; the
-- middleware's own tests and benchmark use them.
CREATE TABLE IF NOT EXISTS demo_items (
    item_pkey   VARCHAR(38) NOT NULL PRIMARY KEY,
    "Item Name" VARCHAR(100),
    ItemCode    VARCHAR(20),
    category    VARCHAR(30),
    quantity    INTEGER,
    price       CURRENCY,
    weight      DOUBLE PRECISION,
    start_date  DATETIME,
    end_date    DATETIME,
    in_stock    BOOLEAN,
    notes       TEXT,
    owner_pkey  VARCHAR(36)
);

CREATE TABLE IF NOT EXISTS demo_lines (
    line_pkey  VARCHAR(36) NOT NULL PRIMARY KEY,
    item_pkey  VARCHAR(38) NOT NULL,
    line_no    INTEGER NOT NULL,
    amount     CURRENCY,
    UNIQUE (item_pkey, line_no)
);
