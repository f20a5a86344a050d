#pragma once

#include "store/QueryResult.h"
#include "store/SqlValue.h"
#include "store/StoreError.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace vemto {

// One row of a query while it is read (LocalStore::forEachRow): its cells by position, valid
// only during the call that hands it over.
class RowCells {
public:
    explicit RowCells(sqlite3_stmt* statement) : statement_(statement) {}
    // The cell as text; empty for NULL.
    std::string_view text(int column) const;
    std::int64_t integer(int column) const;
    bool isNull(int column) const;

private:
    sqlite3_stmt* statement_;
};

// The parameters of one row of LocalStore::executeEach, bound without a copy: a text must stay
// unchanged until its row's statement has run. Indexes count from 1, as in SQL.
class RowParameters {
public:
    explicit RowParameters(sqlite3_stmt* statement) : statement_(statement) {}
    void text(int index, std::string_view value);
    void integer(int index, std::int64_t value);

private:
    sqlite3_stmt* statement_;
};

// The arguments of a call of a TextFunction, valid during the call.
class FunctionArguments {
public:
    FunctionArguments(int count, sqlite3_value** values) : count_(count), values_(values) {}
    // The argument as text (a number as its decimal text); empty for NULL. Counted from 0.
    std::string_view text(int index) const;

private:
    int count_;
    sqlite3_value** values_;
};

// A function that one statement calls for each row (LocalStore::executeWithFunction): a text, or
// nothing for NULL. The text must outlive the statement.
using TextFunction = std::function<std::optional<std::string_view>(const FunctionArguments&)>;

// The one database connection of the program, shared by every thread. Each statement,
// and each query with all its rows, is one call made under the store's lock, so no
// statement or cursor stays open between calls. Prepared statements are cached by their
// text, so a statement run many times is compiled once.
class LocalStore {
public:
    // Opens an existing Vemto database; never creates a file. A file that is not a Vemto
    // database, or that may not be written, is left untouched and raises StoreError with the
    // driver's text. A database of an earlier version gains the tables added since.
    static std::unique_ptr<LocalStore> open(const std::filesystem::path& file);
    ~LocalStore();

    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;

    // Runs a statement that returns no rows; returns the number of rows it changed.
    int execute(std::string_view sql, const SqlParams& params = {});
    // Runs sql once for each of count rows, bindRow(row, parameters) giving that row's values;
    // compiled once and bound without copies, for statements run a million times. Call it inside
    // transaction() so that the rows land together. Returns the number of rows changed in all.
    std::int64_t executeEach(std::string_view sql, std::size_t count,
                             const std::function<void(std::size_t, RowParameters&)>& bindRow);
    // Runs sql, in which name(...) with argumentCount arguments calls function: the way to give a
    // million rows values computed here while SQLite scans them once. Returns the rows changed.
    int executeWithFunction(std::string_view sql, const std::string& name, int argumentCount,
                            const TextFunction& function);
    // Runs a query and reads every row.
    QueryResult query(std::string_view sql, const SqlParams& params = {});
    // Runs a query and hands each row to each as it is read, without a copy of the whole result
    // (a million offers are read into their records directly). The store stays locked meanwhile.
    void forEachRow(std::string_view sql, const SqlParams& params,
                    const std::function<void(const RowCells&)>& each);
    // Runs body inside one transaction that holds the store's lock throughout: every
    // statement of body lands, or none does (body's exception is passed on). A transaction begun
    // inside another joins it.
    void transaction(const std::function<void()>& body);

    const std::filesystem::path& file() const { return file_; }

private:
    LocalStore(sqlite3* db, std::filesystem::path file);
    sqlite3_stmt* prepare(std::string_view sql);
    void bind(sqlite3_stmt* statement, const SqlParams& params);
    [[noreturn]] void fail();
    bool compiles(const char* sql);
    bool hasIndex(const char* name);
    void checkSchema();
    void addMissingTables();

    mutable std::recursive_mutex mutex_;
    sqlite3* db_;
    std::filesystem::path file_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

} // namespace vemto
