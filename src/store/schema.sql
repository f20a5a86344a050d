-- The Vemto database. vemto-initdb creates a file with exactly these tables. The program
-- never changes a table's columns; it only adds the tables and indexes below the line "Added
-- tables" to a database made by an earlier version, when it opens it.

-- One row per marketplace account. password holds the protected form ("v1:..."),
-- or a plain value written by an earlier version.
CREATE TABLE tbl_user (
    username TEXT NOT NULL,
    password TEXT NOT NULL
);

-- One row per offer of an account.
CREATE TABLE tbl_goods (
    GID       INTEGER NOT NULL,           -- the marketplace's offer identifier
    GNAME     TEXT,                       -- title; fixed-price titles end in "  一口价"
    GTYPE     TEXT,                       -- category as the marketplace shows it
    GSENDTIME TEXT,                       -- planned time of day, HH:MM:SS; NULL until planned
    GSENDED   INTEGER NOT NULL DEFAULT 0, -- 1 once reposted today
    UNAME     TEXT NOT NULL               -- tbl_user.username of the owning account
);
CREATE INDEX idx_goods_uname ON tbl_goods (UNAME);
CREATE INDEX idx_goods_gid ON tbl_goods (GID);

-- At most one row: the daily time windows, "HH:MM:SS---HH:MM:SS|" per window.
CREATE TABLE tbl_config (
    timespan TEXT
);

-- At most one row: the minute and second publish rules, "%d " per value.
CREATE TABLE tbl_advset (
    adv_minute TEXT,
    adv_second TEXT
);

-- At most one row: the software options, 0 or 1 each.
CREATE TABLE tbl_sysconfig (
    autorun  INTEGER,
    shutdown INTEGER,
    settime  INTEGER
);

-- At most one row: local date and time of the daily reset's last look, "%Y-%m-%d %H:%M:%S".
CREATE TABLE tbl_ltime (
    ltime TEXT
);

-- Added tables: each is created "IF NOT EXISTS", since opening an older database runs
-- this part of the file again (so every statement here may run more than once).

-- One row per outcome of a repost attempt, kept for 90 days.
CREATE TABLE IF NOT EXISTS tbl_history (
    HTIME     TEXT NOT NULL,              -- local time of the outcome, "%Y-%m-%d %H:%M:%S"
    UNAME     TEXT NOT NULL,              -- the account's user name
    GID       TEXT NOT NULL,              -- the offer's identifier
    GNAME     TEXT,                       -- its title at that moment
    GSENDTIME TEXT,                       -- its planned time of day, HH:MM:SS; NULL when none
    HRESULT   TEXT NOT NULL,              -- reposted, failed, skipped or refreshed
    HLATE     INTEGER NOT NULL DEFAULT 0, -- seconds after the planned time
    HDETAIL   TEXT                        -- why it failed, or how it went ("caught up")
);
CREATE INDEX IF NOT EXISTS idx_history_time ON tbl_history (HTIME);

-- The settings that later versions added, one row each: the daily refresh (daily_refresh on or
-- off, daily_refresh_time HH:MM), the plan mode last applied to each account (plan_mode:NAME),
-- the group-chat robots (a webhook or secret is stored protected as the passwords are).
CREATE TABLE IF NOT EXISTS tbl_setting (
    SNAME  TEXT PRIMARY KEY, -- e.g. dingtalk_webhook
    SVALUE TEXT NOT NULL
);

-- Each offer once per account. A file of an earlier version may hold an offer twice (a list
-- that shifted between its pages during a download): the copies go before the index is made,
-- the one with a planned time kept, else the first stored.
DELETE FROM tbl_goods WHERE rowid IN (
    SELECT rowid FROM (
        SELECT rowid, row_number() OVER (PARTITION BY UNAME, GID ORDER BY GSENDTIME IS NULL, rowid) AS copy
        FROM tbl_goods)
    WHERE copy > 1);
CREATE UNIQUE INDEX IF NOT EXISTS idx_goods_account_gid ON tbl_goods (UNAME, GID);

-- The repost requests that went out and whose outcome is not stored yet: a row is written before
-- the request and removed with the outcome's history row, so a program that ended between the two
-- knows the offer may have been reposted that day and does not send it again.
CREATE TABLE IF NOT EXISTS tbl_sending (
    UNAME TEXT NOT NULL, -- the account's user name
    GID   TEXT NOT NULL, -- the offer's identifier
    SDAY  TEXT NOT NULL, -- the repost day, "%Y-%m-%d"
    PRIMARY KEY (UNAME, GID, SDAY)
);
