#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// All rows of one query, read into memory inside one locked call of the store.
// Columns are addressed by name without regard to case; NULL reads as empty text.
class QueryResult {
public:
    class Row {
    public:
        Row(const QueryResult& result, std::size_t index) : result_(&result), index_(index) {}
        // The column's value as text; empty for NULL or for a column the query does not have.
        const std::string& text(std::string_view column) const;
        // The column's value read as a decimal integer (text that is no number gives 0).
        std::int64_t integer(std::string_view column) const;

    private:
        const QueryResult* result_;
        std::size_t index_;
    };

    explicit QueryResult(std::vector<std::string> columns = {});

    void appendCell(std::string value) { cells_.push_back(std::move(value)); }

    std::size_t size() const { return columns_.empty() ? 0 : cells_.size() / columns_.size(); }
    bool empty() const { return size() == 0; }
    Row operator[](std::size_t index) const { return Row(*this, index); }
    // Index of a column by name without regard to case, or -1.
    int columnIndex(std::string_view name) const;
    const std::vector<std::string>& columns() const { return columns_; }

    class Iterator {
    public:
        Iterator(const QueryResult& result, std::size_t index) : result_(&result), index_(index) {}
        Row operator*() const { return Row(*result_, index_); }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return index_ != other.index_; }

    private:
        const QueryResult* result_;
        std::size_t index_;
    };
    Iterator begin() const { return Iterator(*this, 0); }
    Iterator end() const { return Iterator(*this, size()); }

private:
    friend class Row;
    std::vector<std::string> columns_;
    std::vector<std::string> cells_;
};

} // namespace vemto
