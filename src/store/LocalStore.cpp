#include "store/LocalStore.h"

#include "store/SchemaSql.h"
#include "system/PathText.h"

#include <algorithm>
#include <sqlite3.h>

namespace vemto {

namespace {

// Each table with the columns the program reads and writes; opening a file checks them
// all so that a wrong file of the right name fails at once, before anything is written.
constexpr const char* kSchemaProbes[] = {
    "SELECT username, password FROM tbl_user LIMIT 0",
    "SELECT GID, GNAME, GTYPE, GSENDTIME, GSENDED, UNAME FROM tbl_goods LIMIT 0",
    "SELECT timespan FROM tbl_config LIMIT 0",
    "SELECT adv_minute, adv_second FROM tbl_advset LIMIT 0",
    "SELECT autorun, shutdown, settime FROM tbl_sysconfig LIMIT 0",
    "SELECT ltime FROM tbl_ltime LIMIT 0",
};

// The tables of later versions: an older database gains them when it is opened.
constexpr const char* kAddedTableProbes[] = {
    "SELECT HTIME, UNAME, GID, GNAME, GSENDTIME, HRESULT, HLATE, HDETAIL FROM tbl_history LIMIT 0",
    "SELECT SNAME, SVALUE FROM tbl_setting LIMIT 0",
};

// The indexes of later versions, made with the added tables.
constexpr const char* kAddedIndexes[] = {
    "idx_goods_account_gid",
};

constexpr std::size_t kStatementCacheLimit = 128;
constexpr int kBusyTimeoutMs = 5000;

} // namespace

std::unique_ptr<LocalStore> LocalStore::open(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        throw StoreError("unable to open database file: " + PathToUtf8(file));
    }
    sqlite3* db = nullptr;
    // Every use of the connection holds the store's own lock, so SQLite's lock around each of its
    // calls is left out: reading a million rows takes a seventh less.
    const int rc =
        sqlite3_open_v2(PathToUtf8(file).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw StoreError(text);
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        // The file may not be written. Refused before the first read: in WAL mode a reader
        // would leave a log and an index beside it with the file's read-only mode, and those
        // would keep the database read-only even after the file is made writable again.
        sqlite3_close(db);
        throw StoreError(sqlite3_errstr(SQLITE_READONLY));
    }
    std::unique_ptr<LocalStore> store(new LocalStore(db, file));
    // Before the first read: a file that another program holds locked for a moment is waited
    // for here as for every later statement, not refused at once.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    store->checkSchema();
    store->addMissingTables();
    // WAL lets a reader and a writer of other processes work side by side.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // 8 MB of pages instead of 2: a plan rewriting a million rows in one transaction otherwise
    // spills and reads pages again, and takes half as long again.
    sqlite3_exec(db, "PRAGMA cache_size=-8192", nullptr, nullptr, nullptr);
    return store;
}

LocalStore::LocalStore(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}

LocalStore::~LocalStore() {
    for (auto& [sql, statement] : statements_) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(db_);
}

bool LocalStore::compiles(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    sqlite3_finalize(statement);
    return rc == SQLITE_OK;
}

bool LocalStore::hasIndex(const char* name) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", -1,
                           &statement, nullptr) != SQLITE_OK) {
        fail();
    }
    sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return found;
}

void LocalStore::checkSchema() {
    for (const char* probe : kSchemaProbes) {
        if (!compiles(probe)) {
            throw StoreError(sqlite3_errmsg(db_));
        }
    }
}

void LocalStore::addMissingTables() {
    const bool complete = std::all_of(std::begin(kAddedTableProbes), std::end(kAddedTableProbes),
                                      [this](const char* probe) { return compiles(probe); }) &&
                          std::all_of(std::begin(kAddedIndexes), std::end(kAddedIndexes),
                                      [this](const char* name) { return hasIndex(name); });
    if (complete) {
        return; // nothing to write, so no lock is taken
    }
    const std::string script = std::string("BEGIN;") + AddedTablesSql() + "COMMIT;";
    char* error = nullptr;
    if (sqlite3_exec(db_, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw StoreError(text);
    }
    for (const char* probe : kAddedTableProbes) {
        if (!compiles(probe)) {
            throw StoreError(sqlite3_errmsg(db_)); // a table of that name with other columns
        }
    }
}

void LocalStore::fail() {
    throw StoreError(sqlite3_errmsg(db_));
}

sqlite3_stmt* LocalStore::prepare(std::string_view sql) {
    std::string key(sql);
    if (auto found = statements_.find(key); found != statements_.end()) {
        sqlite3_reset(found->second);
        sqlite3_clear_bindings(found->second);
        return found->second;
    }
    if (statements_.size() >= kStatementCacheLimit) {
        for (auto& [text, statement] : statements_) {
            sqlite3_finalize(statement);
        }
        statements_.clear();
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        fail();
    }
    statements_.emplace(std::move(key), statement);
    return statement;
}

void LocalStore::bind(sqlite3_stmt* statement, const SqlParams& params) {
    for (std::size_t i = 0; i < params.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        const auto& value = params[i].storage();
        if (auto number = std::get_if<std::int64_t>(&value)) {
            rc = sqlite3_bind_int64(statement, index, *number);
        } else if (auto text = std::get_if<std::string>(&value)) {
            rc = sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()),
                                   SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(statement, index);
        }
        if (rc != SQLITE_OK) {
            fail();
        }
    }
}

int LocalStore::execute(std::string_view sql, const SqlParams& params) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* statement = prepare(sql);
    bind(statement, params);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) {
        fail();
    }
    return sqlite3_changes(db_);
}

std::int64_t LocalStore::executeEach(std::string_view sql, std::size_t count,
                                     const std::function<void(std::size_t, RowParameters&)>& bindRow) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* statement = prepare(sql);
    RowParameters parameters(statement);
    std::int64_t changed = 0;
    for (std::size_t row = 0; row < count; ++row) {
        bindRow(row, parameters);
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            fail();
        }
        changed += sqlite3_changes(db_);
    }
    return changed;
}

namespace {

void CallTextFunction(sqlite3_context* context, int count, sqlite3_value** values) {
    const auto& function = *static_cast<const TextFunction*>(sqlite3_user_data(context));
    try {
        const std::optional<std::string_view> result = function(FunctionArguments(count, values));
        if (result) {
            sqlite3_result_text(context, result->data(), static_cast<int>(result->size()), SQLITE_STATIC);
        } else {
            sqlite3_result_null(context);
        }
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

} // namespace

int LocalStore::executeWithFunction(std::string_view sql, const std::string& name, int argumentCount,
                                    const TextFunction& function) {
    std::lock_guard lock(mutex_);
    if (sqlite3_create_function_v2(db_, name.c_str(), argumentCount, SQLITE_UTF8,
                                   const_cast<TextFunction*>(&function), CallTextFunction, nullptr, nullptr,
                                   nullptr) != SQLITE_OK) {
        fail();
    }
    // Compiled for this call alone: the function is gone afterwards.
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        }
    }
    const int changed = sqlite3_changes(db_);
    const std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    sqlite3_create_function_v2(db_, name.c_str(), argumentCount, SQLITE_UTF8, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
    if (!error.empty()) {
        throw StoreError(error);
    }
    return changed;
}

std::string_view FunctionArguments::text(int index) const {
    if (index < 0 || index >= count_) {
        return {};
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values_[index]));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(values_[index])))
                : std::string_view();
}

void RowParameters::text(int index, std::string_view value) {
    sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
}

void RowParameters::integer(int index, std::int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
}

QueryResult LocalStore::query(std::string_view sql, const SqlParams& params) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* statement = prepare(sql);
    bind(statement, params);
    const int columnCount = sqlite3_column_count(statement);
    std::vector<std::string> columns;
    columns.reserve(static_cast<std::size_t>(columnCount));
    for (int c = 0; c < columnCount; ++c) {
        columns.emplace_back(sqlite3_column_name(statement, c));
    }
    QueryResult result(std::move(columns));
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int c = 0; c < columnCount; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            result.appendCell(
                text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c)))
                     : std::string());
        }
    }
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) {
        fail();
    }
    return result;
}

void LocalStore::forEachRow(std::string_view sql, const SqlParams& params,
                            const std::function<void(const RowCells&)>& each) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* statement = prepare(sql);
    bind(statement, params);
    const RowCells cells(statement);
    int rc;
    try {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            each(cells);
        }
    } catch (...) {
        sqlite3_reset(statement);
        throw;
    }
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) {
        fail();
    }
}

std::string_view RowCells::text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string_view();
}

std::int64_t RowCells::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

bool RowCells::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

void LocalStore::transaction(const std::function<void()>& body) {
    std::lock_guard lock(mutex_);
    // A transaction holds the lock throughout, so one that is open is this thread's own.
    if (sqlite3_get_autocommit(db_) == 0) {
        body();
        return;
    }
    execute("BEGIN IMMEDIATE");
    try {
        body();
        execute("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace vemto
